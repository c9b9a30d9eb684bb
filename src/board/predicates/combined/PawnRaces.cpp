#include "board/predicates/combined/PawnRaces.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/pawns/PawnBreakthrough.h"
#include "board/predicates/combined/PawnStops.h"
#include "board/predicates/figures/SingleQueenMatePattern.h"
#include "board/predicates/figures/WhitePieceSafeMoves.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/movegen/AttackTests.h"

namespace {

bool WhitePinAllows(const TChessboard& b, int from, int to)
{
    return !attacker_scan::IsPinnedFor<true>(b, from, to);
}

// The promotion square t, the pawn lifted: Black does not attack it, or it
// lies next to the black king and White covers it.
bool IsPromotionUnopposed(TChessboard& b, int t)
{
    const int f = SquareFile(t), r = SquareRank(t);
    if (!IsSquareAttackedByBlack(b, f, r))
        return true;
    return SquareDistance(b.BlackKingSquare(), t) == 1 && IsSquareCoveredByWhite(b, f, r);
}

// The squares ahead hold no black man and Black does not attack them (only by
// men other than the king where White covers the square).
bool IsRunFree(const TChessboard& b, int square)
{
    for (int t = square + 8; t < 64; t += 8) {
        const int f = SquareFile(t), r = SquareRank(t);
        if (IsBlackPiece(b.m_squares[t]))
            return false;
        const bool bAttacked = IsSquareAttackedByWhite(b, f, r) ? IsSquareAttackedByBlackExceptKing(b, f, r) : IsSquareAttackedByBlack(b, f, r);
        if (bAttacked)
            return false;
    }
    return true;
}

uint8_t WhiteToMoveRace(TChessboard& b, bool bCaptures)
{
    uint8_t best = 255;
    const int8_t checker = b.m_whiteKingChecker;
    const bool bGuarded = (b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0;
    const bool bHeavyOut = bGuarded ? CountSpecialHeuristicPieceTestsQ(b) == b.m_nBlackQueens &&
                                          CountSpecialHeuristicPieceTestsR(b) == b.m_nBlackRooks
                                    : b.m_nBlackQueens + b.m_nBlackRooks == 0;
    const bool bBishopsOut = bGuarded ? CountSpecialHeuristicPieceTestsB(b) == b.m_nBlackBishops : b.m_nBlackBishops == 0;
    for (int s = 32; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = SquareFile(s), r = SquareRank(s);
        const uint8_t m = static_cast<uint8_t>(7 - r);
        if (r == 6) {
            board_scratch::TLiftedMan lifted(b, s);
            if (checker == NO_CHECK && b.m_squares[s + 8] == EMPTY && IsPromotionUnopposed(b, s + 8))
                return 1;
            for (int df : {-1, 1}) {
                const int t = s + 8 + df;
                if (f + df < 0 || f + df > 7 || !IsBlackPiece(b.m_squares[t]))
                    continue;
                if ((checker == NO_CHECK || checker == t) && IsPromotionUnopposed(b, t))
                    return 1;
            }
        }
        if (bHeavyOut && (bBishopsOut || (r == 5 && !AreAllPawnStepsStoppable(b, s))) && IsRunFree(b, s)) {
            best = std::min(best, m);
            continue;
        }
        if (!bCaptures)
            continue;
        for (int df : {-1, 1}) {
            const int t = s + 8 + df;
            if (f + df < 0 || f + df > 7 || !IsBlackPiece(b.m_squares[t]) || b.m_squares[t] == BLACK_KING || !WhitePinAllows(b, s, t))
                continue;
            const int king = b.BlackKingSquare();
            uint8_t found;
            if ((SquareDistance(king, t) == 1 && !IsAttackedWithSquareVacated(b, SquareFile(t), SquareRank(t), king)) ||
                b.FindBlackPieceReachingSquare(SquareFile(t), SquareRank(t), &found))
                continue;
            if (r == 6) {
                best = 1;
                continue;
            }
            TChessboard& child = CopyToChildSlot(b);
            TMove move = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t));
            if (child.MakeWhiteMove(move) && FindUnstoppableWhitePawn(child, false) != 255)
                best = std::min(best, m);
        }
    }
    return best;
}

} // namespace

uint8_t FindUnstoppableWhitePawn(TChessboard& b, bool bCaptures)
{
    if (b.m_nWhitePawns == 0 || !b.m_pContext)
        return 255;
    if (b.IsWhiteToMove())
        return WhiteToMoveRace(b, bCaptures);
    if (b.m_shPliesLeft == 0)
        return 255;
    if (b.m_blackKingChecker == NO_CHECK) {
        TChessboard& child = board_scratch::MakePassChild(b, b.BlackKingSquare());
        child.m_whiteKingChecker = NO_CHECK;
        return WhiteToMoveRace(child, bCaptures);
    }
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(b, moves);
    TLegalBlackReplies walk(b, moves, n);
    if (walk.Next())
        return WhiteToMoveRace(walk.Child(), bCaptures);
    if (walk.Refuted())
        return 255;
    return 1; // mated
}

uint8_t TryWhiteKingStepForPawnRace(TChessboard& b, int t)
{
    const int officers = b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens;
    if (!(officers == 0 || (officers == 1 && b.m_squares[t] >= BLACK_BISHOP && IsBlackPiece(b.m_squares[t]))))
        return 255;
    const int king = b.WhiteKingSquare();
    if (SquareDistance(king, t) != 1)
        return 255;
    {
        board_scratch::TSquareOverride lifted(b, king, EMPTY);
        if (IsSquareAttackedByBlack(b, SquareFile(t), SquareRank(t)))
            return 255;
    }
    TChessboard& child = CopyToChildSlot(b);
    TMove move = PackMove(static_cast<uint8_t>(king), static_cast<uint8_t>(t));
    if (!child.MakeWhiteMove(move))
        return 255;
    return FindUnstoppableWhitePawn(child, true);
}

bool AreAllPawnStepsStoppable(TChessboard& b, int s)
{
    const int f = SquareFile(s);
    const int8_t checker = b.m_whiteKingChecker;
    int targets[3], n = 0;
    if (s + 8 < 64 && b.m_squares[s + 8] == EMPTY && checker == NO_CHECK)
        targets[n++] = s + 8;
    for (int df : {-1, 1}) {
        const int t = s + 8 + df;
        if (f + df >= 0 && f + df <= 7 && t < 64 && IsBlackPiece(b.m_squares[t]) && b.m_squares[t] != BLACK_KING &&
            (checker == NO_CHECK || checker == t))
            targets[n++] = t;
    }
    for (int i = 0; i < n; ++i) {
        if (!WhitePinAllows(b, s, targets[i]) || !b.m_pContext)
            continue;
        TChessboard& child = CopyToChildSlot(b);
        TMove move = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(targets[i]));
        if (child.MakeWhiteMove(move) && !CanBlackStopWhitePawn(child, targets[i]))
            return false;
    }
    return true;
}

namespace {

// The pawn tests for the side to move: White promotes by force, or every
// Black move (Black has one) leaves a pawn breakthrough.
bool DoesPawnWinForSideToMove(TChessboard& b)
{
    return b.IsWhiteToMove() ? HasWhitePromotionRun(b, TKingBesidePawn::ThenItsSteps) : IsPromotionForced(b);
}

} // namespace

bool HasUnstoppableWhitePawn(TChessboard& b)
{
    if (b.m_nWhitePawns == 0)
        return false;
    if (DoesPawnWinForSideToMove(b))
        return true;
    if (b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens != 0)
        return false;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    for (int s = 8; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = SquareFile(s), r = SquareRank(s);
        if (!(kr < r || std::abs(kf - f) > 7 - r))
            continue;
        bool bBlocked = false;
        for (int t = s + 8; t < 64 && !bBlocked; t += 8)
            for (int df = -1; df <= 1 && !bBlocked; ++df)
                bBlocked = f + df >= 0 && f + df <= 7 && IsBlackPiece(b.m_squares[t + df]);
        if (!bBlocked)
            return true;
    }
    return false;
}

namespace {

constexpr TSpecialHeuristics kPromotedManHeuristics = SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE;

void ArmVerification(TBoardSolveFields& st)
{
    st.m_byVerifyHeuristics = 1;
    st.m_byFFMVerifyParam = st.m_byFFMKindParam;
}

// The lone white queen may be lost: Black attacks her with more than the
// king and she has no safe move.
bool IsLoneQueenPrecarious(TChessboard& b)
{
    const int q = endgame_material::FirstSquareHolding(b, WHITE_QUEEN);
    if (q < 0 || !IsSquareAttackedByBlackExceptKing(b, SquareFile(q), SquareRank(q)))
        return false;
    return !HasWhitePieceSafeMove(b, q);
}

} // namespace

void DecideHeuristicsVerification(TChessboard& b)
{
    TBoardSolveFields& st = b.m_pContext->Fields();
    const uint32_t mask = b.m_specialHeuristics;
    const int officers = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    // The edge heuristic on a king already at the edge and near White's king.
    if ((mask & SH_KEEPKINGONTHEEDGE) && b.BlackKingEdgeDistance() == 0 && officers <= 2 &&
        SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare()) <= 3) {
        ArmVerification(st);
        if (st.m_byFFMVerifyParam < 3 && (mask & kPromotedManHeuristics) && st.m_wBlackMaterial >= 25 &&
            b.CountBlackPawnsUpToRank(2) >= 3)
            st.m_byFFMVerifyParam = 3;
        return;
    }
    // Black's pawn mass on the second rank against queen-check and
    // promoted-man heuristics.
    if (!(mask & SH_DONTLETBLACKQUEENCHECKTWICE) || !(mask & kPromotedManHeuristics) || b.CountBlackPawnsUpToRank(1) < 3)
        return;
    // A white pawn that promotes by force leaves nothing to verify.
    if (b.m_nWhitePawns != 0 && DoesPawnWinForSideToMove(b))
        return;
    {
        board_scratch::TLiftedMan king(b, b.BlackKingSquare());
        if (CountBlackKingFlightSquares(b) > 1)
            return;
    }
    if (b.m_nWhiteQueens == 0 || (b.m_nWhiteQueens == 1 && IsLoneQueenPrecarious(b)))
        ArmVerification(st);
}
