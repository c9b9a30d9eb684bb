// Which of the two passes scores a node's moves: the trial pass for the
// simplified endings where trying each move once says most, the analysis
// pass for the rest.

#include "search/heuristics/preselection/PreselectionRoute.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/FileBlockers.h"
#include "board/predicates/reach/BishopReach.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/preselection/FirstPass.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/preselection/RootPredicates.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/runtime/SearchContext.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/scans/KingZone.h"
#include "board/movegen/AttackTests.h"

namespace {

// Node flag bits the decision reads: the promotion analysis after a capture
// is settled (0x2) and still open to a black promotion (0x4), the black king
// is known not to be hemmed in (0x8), White's material was tested (0x100).
constexpr uint16_t kSettled = 0x0002;
constexpr uint16_t kOpen = 0x0004;

} // namespace

int ClassifyLoneQueen(TChessboard& node)
{
    if (node.m_nWhiteQueens != 1 || node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights != 0)
        return 0;
    const int blackOfficers = endgame_material::BlackOfficers(node);
    if (blackOfficers >= 2 || node.m_nBlackRooks + node.m_nBlackQueens > 0) {
        // Under the root solve's limits, a black pawn running while Black
        // has at most one man to move decides the ending.
        const int8_t* limits = node.m_pContext ? SolveStateOf(node).m_anRootLimits : nullptr;
        const bool bLimited = limits && (limits[0] | limits[1] | limits[2] | limits[3]) != 0;
        return bLimited && ProbeNextPly(node, 0) <= 1 && FindRunningBlackPawn(node) < 64 ? -1 : 0;
    }
    const int m = CountBlackPiecesAroundBlackKing(node);
    const bool bNearEdge = node.BlackKingEdgeDistance() != 0;
    if ((m <= 2 && bNearEdge) || (m <= 1 && !endgame_material::IsCorner(node.BlackKingSquare())))
        return 1;
    bool bPawnOnSeventh = false;
    for (int f = 0; f < 8; ++f)
        bPawnOnSeventh = bPawnOnSeventh || node.m_squares[MakeSquare(f, 6)] == WHITE_PAWN;
    if (SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) > 3 && CountWhitePawnsNearBlackKing(node) == 0 &&
        !bPawnOnSeventh)
        return 1;
    return node.m_nWhitePawns == 0 && bNearEdge && m <= 3 ? 1 : 0;
}

namespace {

// The decision loop; true for the first pass, false to go on to the
// promotion re-check.
bool LoopChoosesFirstPass(TChessboard& node, uint8_t callerFlag, const TPreselectionFrame& frame)
{
    const uint16_t flags = node.m_nodeFlags;
    const uint32_t mask = node.m_specialHeuristics;
    const int WQ = node.m_nWhiteQueens, WR = node.m_nWhiteRooks, WB = node.m_nWhiteBishops, WN = node.m_nWhiteKnights;
    const int officers = WQ + WR + WB + WN;
    const bool bNearEdge = node.BlackKingEdgeDistance() != 0;
    const int bk = node.BlackKingSquare();
    const int kingDistance = SquareDistance(node.WhiteKingSquare(), bk);

    // A queen Black wins for nothing in check no longer counts (the frame's
    // count).
    if (((flags & kSettled) && (flags & kOpen) && frame.nWhiteQueens == 0) || officers == 0 || (mask & SH_CAPTUREKNIGHT) ||
        (flags & NF_BLACK_KING_NOT_HEMMED) || (node.m_kingFlags & KF_SINGLE_QUEEN_DROPPED))
        return false;
    if ((flags & NF_WHITE_MATERIAL_TESTED) && WQ == 0 && bNearEdge && WR + WB + WN <= 1 && CountLiftedBlackKingFlights(node) >= 2)
        return false;
    if ((flags & kSettled) && WR + WQ == 0) {
        if (endgame_material::BlackOfficers(node) == 0 &&
            !IsKingConfinementHeuristicActive(node, true))
            return false;
        if (bNearEdge && CountLiftedBlackKingFlights(node) >= 3)
            return false;
    }
    if (node.OneColorPlayMode() + ClassifyLoneQueen(node) > 0 || (callerFlag && WR + WQ < 2) ||
        frame.bCaptureLeadsToPawnRace || frame.bPawnRaceNegative || frame.nPawnRaceClass != 0)
        return false;
    if (IsLockedPositionWithShuttlingKing(node))
        return false;

    const int h = WR + WQ;
    const int minors = WB + WN;
    if (h >= 2)
        return true;
    if (h == 0)
        return minors >= 2 || CountLiftedBlackKingFlights(node) < 3;
    if (minors >= 2)
        return true;
    const int pawnsNear = CountWhitePawnsNearBlackKing(node);
    const int neighbours = CountBlackPiecesAroundBlackKing(node);
    if (WR == 1) {
        if (pawnsNear >= 2)
            return true;
        if (bNearEdge) {
            const int flights = CountLiftedBlackKingFlights(node);
            if (flights >= 5)
                return false;
            return flights < 2 || neighbours > std::max(flights, 2) || kingDistance <= 3;
        }
        return kingDistance <= 4 || pawnsNear >= 1 || neighbours >= 2;
    }
    // One queen.
    const int blackMinors = node.m_nBlackBishops + node.m_nBlackKnights;
    const int blackHeavy = node.m_nBlackRooks + node.m_nBlackQueens;
    if (bNearEdge) {
        if (kingDistance >= 4 && blackMinors <= 1 && blackHeavy == 0 && pawnsNear == 0 && neighbours == 0)
            return false;
        if (node.m_nWhitePawns == 0 && WB == 0 &&
            !(mask & (SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE)))
            return false;
    } else if (WB == 0 && blackMinors == 1 && blackHeavy == 0 && kingDistance >= 5 && pawnsNear == 0 &&
               neighbours == 0) {
        return false;
    }
    // Queen and bishop.
    if (WB != 1 || (!bNearEdge && kingDistance < 4) || blackHeavy > 0)
        return true;
    // A free bishop that bears on the king's zone and has a step to make
    // joins the hunt: trying the moves says most.
    const int b = node.m_bWhitePieceSquaresValid ? node.m_whiteBishopSquares[0]
                                                 : endgame_material::FirstSquareHolding(node, WHITE_BISHOP);
    if (b >= 0 && !TestLinesThroughNeighboursDeep(node, b) && CanBishopReachKingZone(node, b, bk) &&
        CanBishopStepIntoCentre(node, b))
        return true;
    const int q = endgame_material::FirstSquareHolding(node, WHITE_QUEEN);
    const int t = q >= 0 && SquareDistance(q, bk) == 2 && neighbours == 0 ? 1 : 2;
    return CountLiftedBlackKingFlights(node) < t;
}

// The wrong-bishop blockade: a rook's pawn on file f, all White's pawns on
// it, Black's pawns in front of it and beside it, and White's bishops of the
// colour that does not control the promotion square.
bool IsWrongBishopBlockade(const TChessboard& node)
{
    if (endgame_material::BlackOfficers(node) != 0 || node.m_nWhiteKnights + node.m_nWhiteRooks + node.m_nWhiteQueens ||
        node.m_nWhitePawns == 0 || node.m_nBlackPawns == 0 || node.m_nWhiteBishops == 0)
        return false;
    int bishops[2] = {-1, -1}, nBishops = 0;
    for (int s = 0; s < 64 && nBishops < 2; ++s)
        if (node.m_squares[s] == WHITE_BISHOP)
            bishops[nBishops++] = s;
    if (node.m_nWhiteBishops >= 2 && (nBishops < 2 || SquareColor(bishops[0]) != SquareColor(bishops[1])))
        return false;
    const int p = endgame_material::FirstSquareHolding(node, WHITE_PAWN);
    if (p < 0)
        return false;
    const int f = SquareFile(p);
    if (f != 0 && f != 7)
        return false;
    if (bishops[0] < 0 || ((SquareFile(bishops[0]) + SquareRank(bishops[0])) & 1) == ((f + 7) & 1))
        return false;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_PAWN && SquareFile(s) != f)
            return false;
    const auto hasBlackPawn = [&](int file, int fromRank) {
        for (int r = fromRank; r <= 6; ++r)
            if (PieceKind(node.m_squares[MakeSquare(file, r)]) == KIND_PAWN &&
                IsBlackPiece(node.m_squares[MakeSquare(file, r)]))
                return true;
        return false;
    };
    return hasBlackPawn(f, SquareRank(p) + 1) && hasBlackPawn(f == 0 ? 1 : 6, SquareRank(p) + 1);
}

} // namespace

namespace {

// The forced-mate switch sends the node to the trial pass whatever its
// material: below the root, or at the root with three white officers.
bool IsForcedMateRoute(const TChessboard& node)
{
    const bool bRoot = node.m_shPliesLeft == node.m_shPliesAtRoot;
    return (node.m_specialHeuristics & SH_FINDFORCEDMATE) && (!bRoot || endgame_material::WhiteOfficers(node) >= 3);
}

// One of the simplified endings the trial pass is meant for.
bool IsTrialPassEnding(TChessboard& node, uint8_t callerFlag, const TPreselectionFrame& frame)
{
    for (;;) {
        if (LoopChoosesFirstPass(node, callerFlag, frame))
            return true;
        // A black promotion White cannot take opens the analysis again once.
        const TChessboard* parent = node.m_pParent;
        if (parent && (node.m_lastMove.m_flags & 0x08) && (node.m_nodeFlags & kSettled) &&
            (node.m_nodeFlags & kOpen) && node.m_nWhiteRooks + node.m_nWhiteQueens == 0 &&
            !IsSquareAttackedByWhite(node, SquareFile(node.m_lastMove.m_to), SquareRank(node.m_lastMove.m_to))) {
            node.m_nodeFlags &= static_cast<uint16_t>(~kOpen);
            continue;
        }
        return IsWrongBishopBlockade(node);
    }
}

} // namespace

bool ChoosesFirstPass(TChessboard& node, uint8_t callerFlag, const TPreselectionFrame& frame)
{
    return IsForcedMateRoute(node) || IsTrialPassEnding(node, callerFlag, frame);
}

uint8_t RunPreselectionRoute(TChessboard& node, TPreselectionFrame& frame, uint8_t* pMarkedMoves, uint8_t callerFlag,
                             bool*)
{
    const bool bFirstPass = ChoosesFirstPass(node, callerFlag, frame);
    // The quicker-mate look-ups below learn whether the node's moves come
    // from the trial pass.
    if (node.m_pContext)
        SolveStateOf(node).m_bPreselectionPatternFound = bFirstPass ? 1 : 0;
    if (!bFirstPass)
        return RunSecondPass(node, frame);
    bool bHandOver = false;
    const uint8_t count = RunFirstPass(node, frame, pMarkedMoves, bHandOver);
    if (!bHandOver)
        return count;
    frame.nMoves = count;
    return RunSecondPass(node, frame);
}
