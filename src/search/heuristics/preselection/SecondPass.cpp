// The analysis pass of preselection: each White move is made on the child
// slot, settled at once by a verdict or scored by its captures, checks and
// the material it leaves en prise; the list leaves sorted by signed score.

#include "search/heuristics/preselection/SecondPass.h"

#include <algorithm>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardTables.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/FileBlockers.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/predicates/figures/BlackCounterplay.h"
#include "board/predicates/pawns/BlackPawnAssessment.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/pawns/PawnBreakthrough.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "board/predicates/pawns/PromotionWins.h"
#include "board/movegen/EnPassantTakers.h"
#include "board/predicates/figures/ReplyCaptureTests.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/preselectionpredicates/BlackKingPawnRoutes.h"
#include "search/heuristics/preselectionpredicates/KingRouteToBlackKing.h"
#include "search/heuristics/preselectionpredicates/NeighbourTestPieces.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/preselection/PreselectionIndications.h"
#include "search/heuristics/preselection/PreselectionRoute.h"
#include "search/heuristics/preselection/WhiteKingRoute.h"
#include "search/heuristics/preselection/MaterialGainSearches.h"
#include "search/heuristics/preselection/ProofSearchWithTree.h"
#include "search/heuristics/preselection/RootPredicates.h"
#include "search/heuristics/preselection/SecondPassPawnRuns.h"
#include "search/heuristics/preselection/SecondPassPawnStops.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "search/heuristics/preselection/SecondPassSearches.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/short/RegisterProbes.h"
#include "board/checks/NodeSafeChecks.h"
#include "search/runtime/Repetition.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace {

int ValueOfCode(TPieceCode code) { return board_scratch::PieceValueOf(code); }

bool IsOfficerCode(TPieceCode code)
{
    const int kind = PieceKind(code);
    return kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT;
}

// White's queen: its tracked square while the tracking holds, else the first
// one on the board; -1 without one.
int WhiteQueenSquareOf(const TChessboard& b)
{
    const int queen = b.m_bWhitePieceSquaresValid ? b.m_whiteQueenSquare : 64;
    return queen < 64 && b.m_squares[queen] == WHITE_QUEEN ? queen : endgame_material::FirstSquareHolding(b, WHITE_QUEEN);
}

// Black may answer with a pass in one-colour play.
bool BlackMayPass(const TChessboard& node)
{
    const int mode = node.OneColorPlayMode();
    return mode == 1 || mode == 2;
}

// A stop addressed to every worker, confirmed under the problem's spin flag.
bool IsStopForAllConfirmed(const TChessboard& node)
{
    TSearchProblem* problem = node.m_pProblem;
    if (!problem || !problem->StopsAll())
        return false;
    problem->LockSpin();
    const bool bStop = problem->m_nCommand.load() > CMD_JUMP && problem->m_shSelector.load() == ALL_WORKERS;
    problem->UnlockSpin();
    return bStop;
}

// A black officer Black does not protect, two or more king steps from its
// king, in the simple endings where White's few pieces may win it.
void FindUnprotectedBlackOfficer(const TChessboard& node, TSecondPassNode& v)
{
    const int WO = v.nWhiteOfficers;
    const bool bFewWhite = WO == 1 || (WO == 2 && node.m_nWhiteRooks + node.m_nWhiteQueens == 0);
    if (node.m_nWhitePawns != 0 || !bFewWhite || v.nBlackOfficers == 0)
        return;
    if (endgame_material::IsCorner(node.BlackKingSquare()) && CountBlackPiecesAroundBlackKing(node) > 0)
        return;
    const int s = FindBlackOfficer(node);
    if (s < 0)
        return;
    const int distance = SquareDistance(s, node.BlackKingSquare());
    if (distance < 2 || IsSquareAttackedByBlack(node, SquareFile(s), SquareRank(s)))
        return;
    v.bBlackOfficerHangs = true;
    v.officerSquare = static_cast<uint8_t>(s);
    v.bOfficerAttacked = IsSquareAttackedByWhite(node, SquareFile(s), SquareRank(s));
}

// The lone-officer test plays its captures in the slot that holds this
// move's child: the child is kept and put back, since the move's scoring
// reads it on.
bool WinsLoneOfficerKeepingChild(TChessboard& node, TChessboard& child, const TMove& move)
{
    const TChessboard kept = child;
    const bool bWins = CanWinLoneBlackOfficerAfterPawnCapture(node, move);
    child = kept;
    return bWins;
}

// A black pawn taken that could have run is worth more, the more so near
// its promotion.
void ScorePawnCapture(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int to = m.move.m_to, toFile = SquareFile(to), toRank = SquareRank(to);
    const int firstValue = m.capturedValue;
    const bool bLowRank = toRank >= 1 && toRank <= 3;
    // A pawn taken low down while a white pawn promotes, or would without
    // Black's minor piece (with a queen on the board), or one that widens the black king's narrow region in a
    // lone-queen ending with the white king near: its checks count once.
    m.bPawnCapture = (node.m_nWhiteQueens > 0 && toRank >= 1 && toRank <= 4 && v.bPawnPromotesOrMinorWeak) ||
                     (v.nLoneQueenClass != 0 && to != v.blackPawnTarget + 8 && v.kingRegionWidth == 1 &&
                      v.whiteKingApproachNode <= 5 && GetBlackKingRegionWidth(child) >= 2);
    // A pawn a white pawn below would pass: taking it opens the way.
    if (!m.bPawnCapture && v.targetSquares.Holds(static_cast<uint8_t>(to))) {
        if (v.nLoneQueenClass != 0 && v.blackMinorSquare < 64 && v.bCanWinBlackOfficer) {
            m.baseScore -= 2;
        } else {
            m.bonusCount = -2;
            if ((toFile == 0 || toFile == 7) && !v.bPawnPromotes && !v.bCanWinBlackOfficer && v.nLoneQueenClass != 0 &&
                (v.blackMinorSquare == 0 || m.bishopRaceValue == NO_SQUARE))
                m.bonusCount = -3;
        }
    }
    if (m.bPawnCapture)
        m.baseScore += 1;
    if (PieceKind(m.movedPiece) == KIND_PAWN) {
        if (toRank >= 1 && (IsFileBelowFreeOfWhiteBlockers(node, toFile, toRank - 1) ||
                            IsFileBelowFreeOfWhiteBlockers(node, SquareFile(m.move.m_from), toRank - 1))) {
            m.capturedValue = static_cast<uint8_t>(m.capturedValue + 1);
            if (bLowRank)
                m.capturedValue = static_cast<uint8_t>(firstValue + 2);
        }
        if (v.bPawnRaceWon && node.m_squares[MakeSquare(SquareFile(m.move.m_from), toRank)] != BLACK_PAWN)
            m.bonusCount -= 4;
        return;
    }
    if (IsFileBelowFreeOfWhiteBlockers(node, toFile, toRank) && !WinsLoneOfficerKeepingChild(node, child, m.move)) {
        m.capturedValue = static_cast<uint8_t>(m.capturedValue + 1);
        if (bLowRank) {
            m.capturedValue = static_cast<uint8_t>(m.capturedValue + 1);
            if (v.nWhiteOfficers != 0 && m.checkClass == 0 && !IsSquareAttackedByBlack(child, toFile, toRank) &&
                TestSquareCoverage(child, toFile, toRank))
                m.capturedValue = static_cast<uint8_t>(m.capturedValue + 2);
        }
    }
    if (v.bBlackMayPass)
        m.baseScore -= 10;
}

// Captures: what the captured man was worth to Black, and a few endings in
// which the capture decides more.
void ScoreCapture(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int to = m.move.m_to;
    const int queenPromotionFlag = m.baseScore;
    m.capturedValue = static_cast<uint8_t>(ValueOfCode(m.capturedPiece));
    // Where White has next to nothing left, any gain of material counts thrice.
    if (m.checkClass == 0 && ((node.m_nWhitePawns == 0 && v.nWhiteOfficers <= 1) || node.m_nWhitePawns + v.nWhiteOfficers <= 1))
        m.capturedValue = static_cast<uint8_t>(3 * m.capturedValue);
    if (PieceKind(m.capturedPiece) == KIND_PAWN) {
        ScorePawnCapture(node, child, v, m);
        return;
    }
    // The only guard of a promotion square, taken where the black king
    // cannot take back alone.
    if (to == v.blackPieceTargetSquare &&
        (SquareDistance(node.BlackKingSquare(), to) > 1 || IsSquareReachableByOtherWhitePiece(node, to, m.move.m_from)))
        m.bonusCount = -3;
    m.baseScore = queenPromotionFlag;
    // A capture after which a white pawn breaks through, or Black's
    // remaining men cannot help (where no pawn promotes already).
    if (!v.bPawnPromotes && (IsPromotionForced(child) || IsBlackHelplessAfterCapture(child)))
        m.bonusCount -= 2;
    const auto queenSafe = [&child] {
        const int queen = WhiteQueenSquareOf(child);
        return queen >= 0 && IsSquareSafeFromBlack(child, queen);
    };
    if (v.nLoneQueenClass != 0 && to == v.blackMinorSquare &&
        (!IsOfficerCode(m.movedPiece) || IsSquareSafeFromBlack(child, to)) &&
        (PieceKind(m.movedPiece) == KIND_QUEEN || (child.m_nWhiteQueens > 0 && queenSafe())))
        m.baseScore -= 2;
    // A capture after which a seventh-rank pawn still promotes whatever
    // Black replies.
    if (v.promotingPawnSquare != NO_SQUARE && m.move.PromotionKind() == 0 && CanWhiteAlwaysPromote(child))
        m.bonusCount -= 2;
    if (v.nBlackOfficers == 1)
        m.baseScore -= 2;
}

// The checks against the material: a check wins little beside a capture, a
// quiet check is tried after the quiet moves.
void ScoreCheckAgainstCapture(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (m.checkClass >= 2 && m.capturedValue != 0) {
        // Where a pawn breaks through, winning a piece with check still counts.
        if (m.capturedValue <= m.checkClass && (!v.bNodePawnBreakthrough || m.capturedValue <= 1))
            m.capturedValue = 1;
        else if (m.capturedValue >= 3 && v.bNodePawnBreakthrough)
            m.capturedValue = static_cast<uint8_t>(m.capturedValue + 2);
        // Against a bare king the capture is worth what the rest can still
        // mate with, or a pawn that queens.
        if (child.m_nBlackPawns == 0 && endgame_material::BlackOfficers(child) == 0) {
            const bool bHeavyMover = (m.movedPiece & KIND_ROOK) != 0 && PieceKind(m.movedPiece) != KIND_KNIGHT;
            const bool a = child.m_nWhiteRooks + child.m_nWhiteQueens != (bHeavyMover ? 1 : 0);
            const uint8_t minors =
                static_cast<uint8_t>(child.m_nWhiteKnights + child.m_nWhiteBishops + (bHeavyMover ? 1 : 0) - 1);
            const bool b = minors > 1 && node.m_nWhiteBishops != (PieceKind(m.movedPiece) == KIND_BISHOP ? 1 : 0);
            if (a || b || HasWhitePawnWithFreePromotionSquare(node, child))
                m.capturedValue = static_cast<uint8_t>(m.checkClass + 1);
        }
    }
    m.checkMinusCapture = static_cast<int8_t>(m.checkClass - m.capturedValue);
    if (m.bPawnCapture)
        m.baseScore += m.checkMinusCapture;
    else
        m.bonusCount += m.checkMinusCapture;
}

// A pawn's check that leaves a black officer en prise wins it: the best of
// those Black cannot save counts, twice on the base score when the pawn
// itself attacked it from a square Black did not cover.  An officer the
// quiet moving man already attacked, while Black's king may step off the
// edge instead, does not count.
void ScoreOfficerWonByPawnCheck(TChessboard& node, TChessboard& child, TSecondPassMove& m)
{
    uint8_t squares[64], flags[64];
    uint8_t n;
    {
        board_scratch::TLiftedMan king(child, child.BlackKingSquare());
        n = CollectAttackedBlackPieces(child, squares, flags);
    }
    const int from = m.move.m_from;
    const bool bQuiet = m.capturedPiece == EMPTY;
    const auto isFreeAttack = [&](int s) {
        return node.CanPieceReach(s, from) && !node.IsSquareAttackedByBlackWithout(SquareFile(s), SquareRank(s), from);
    };
    int best = 0, bestSquare = -1;
    for (uint8_t i = 0; i < n; ++i) {
        const int s = squares[i] & 63;
        if (CanBlackContestSquare(child, s) || IsDontLetFigureUnblockSquare(child, s))
            continue;
        const int value = ValueOfCode(node.m_squares[s]);
        if (value <= best)
            continue;
        if (bQuiet && isFreeAttack(s) && CanBlackKingStepAwayFromEdge(child))
            continue;
        best = value;
        bestSquare = s;
    }
    if (best == 0)
        return;
    if (bQuiet && isFreeAttack(bestSquare))
        m.baseScore -= 2 * best;
    else
        m.bonusCount -= best;
}

// What the move leaves en prise, and what it rescues of the node's hanging
// officer.
void ScoreMaterialEnPrise(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int to = m.move.m_to;
    if (child.m_blackKingChecker == NO_CHECK) {
        const uint8_t h = FindHangingWhiteOfficer(child);
        const int lost = h < 64 && h != to ? ValueOfCode(child.m_squares[h]) : 0;
        m.bonusCount += lost - v.queenLineValue;
        if (DoesPromotionCoverHangingOfficer(child, m.move, v.queenLineSquare, v.queenLineValue))
            m.bonusCount -= std::min(ValueOfCode(child.m_squares[to]), lost);
        return;
    }
    if (v.queenLineValue != 0 && v.queenLineSquare < 64 &&
        (SquareDistance(v.queenLineSquare, child.BlackKingSquare()) >= 2 ||
         IsAttackedWithSquareVacated(child, SquareFile(v.queenLineSquare), SquareRank(v.queenLineSquare),
                                           child.BlackKingSquare())))
        m.bonusCount -= v.queenLineValue;
    if (m.checkClass <= 1)
        ScoreOfficerWonByPawnCheck(node, child, m);
    if (v.bRestartedForStalemate)
        m.bonusCount -= 3;
}

// The node's capture targets: a man that now bears on Black's key guard and
// on another target square at once comes first; in a far queen ending a
// move that brings targets next to the white king does too (most for one
// on the edge).
void ScoreTargetSquares(TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.targetSquares.m_nCount == 0)
        return;
    const int to = m.move.m_to, b = v.blackPieceTargetSquare;
    if (b < 64 && b != to && child.CanPieceReach(b, to))
        for (int i = 0; i < v.targetSquares.m_nCount && i < TSquareList::CAPACITY; ++i) {
            const int s = v.targetSquares.m_squares[i];
            if (s != to && child.CanPieceReach(s, to)) {
                m.baseScore -= 7;
                break;
            }
        }
    if (v.bQueenEndgameFar && !v.bSquaresReachable) {
        const int x = RateListedSquaresNearWhiteKing(child, v.targetSquares);
        m.bonusCount -= x;
        m.baseScore -= x;
    }
}

// A black officer left unprotected, now attacked by White with the king's
// square out of the way.
void ScoreUnprotectedOfficer(TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!v.bBlackOfficerHangs || m.checkClass != 0 || m.capturedValue != 0)
        return;
    const int s = v.officerSquare;
    bool bAttacked;
    {
        board_scratch::TLiftedMan king(child, child.BlackKingSquare());
        bAttacked = IsSquareAttackedByWhite(child, SquareFile(s), SquareRank(s));
    }
    if (bAttacked && !IsSquareAttackedByBlack(child, SquareFile(s), SquareRank(s)))
        m.bonusCount -= v.bOfficerAttacked ? 1 : 7;
}

// Two knights against the bare king: keep it from the inner squares.
void ScoreTwoKnightsEnding(const TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!v.bTwoKnightsOnly || v.blackKingEdgeDistance > 1)
        return;
    const bool bFree = v.blackKingEdgeDistance == 0 ? HasBlackKingUnattackedInnerNeighbour(child)
                                                     : HasBlackKingUnattackedCentralNeighbour(child);
    m.bonusCount += bFree ? 2 : -2;
}

// The lone queen can win the running black pawn on p: no black pawn can take
// the queen at once, White attacks the pawn, nothing but its king guards it,
// and the king does not hold it against a single white taker.
bool IsRunningBlackPawnWinnable(const TChessboard& node, int p, bool bUnprotected)
{
    const int queen = WhiteQueenSquareOf(node);
    if (queen >= 0 && queen < 48 && node.m_nBlackPawns > 0)
        for (int df : {-1, 1}) {
            const int f = SquareFile(queen) + df, s = queen + 8 + df;
            if (f >= 0 && f < 8 && node.m_squares[s] == BLACK_PAWN && IsPinFreeBlackMove(node, s, queen))
                return false;
        }
    if (!bUnprotected || !IsSquareAttackedByWhite(node, SquareFile(p), SquareRank(p)))
        return false;
    uint8_t reach[64];
    return SquareDistance(node.BlackKingSquare(), p) != 1 ||
           GetWhitePiecesReachingSquare(node, SquareFile(p), SquareRank(p), reach) > 1;
}

// What a lone white queen hunts: a black pawn the white king cannot catch,
// and Black's minor piece.
void AnalyzeLoneQueenTargets(const TChessboard& node, TSecondPassNode& v)
{
    const uint8_t p = FindUncatchableBlackPawn(node);
    if (p != NO_SQUARE) {
        v.blackPawnTarget = static_cast<uint8_t>(p - 8);
        v.bBlackPawnUnprotected = !IsSquareAttackedByBlackExceptKing(node, SquareFile(p), SquareRank(p));
        v.bBlackPawnWinnable = IsRunningBlackPawnWinnable(node, p, v.bBlackPawnUnprotected);
    }
    int minor = node.m_nBlackKnights ? endgame_material::FirstSquareHolding(node, BLACK_KNIGHT) : -1;
    if (minor < 0 && node.m_nBlackBishops)
        minor = endgame_material::FirstSquareHolding(node, BLACK_BISHOP);
    if (minor >= 0) {
        v.blackMinorSquare = static_cast<uint8_t>(minor);
        v.bBlackMinorUnattacked = !IsSquareAttackedByBlack(node, SquareFile(minor), SquareRank(minor));
    }
}

// The advanced black pawn and White's hold on the square in front of it.
void AnalyzeAdvancedBlackPawn(TChessboard& node, TSecondPassNode& v)
{
    const uint8_t P = FindRunningBlackPawn(node);
    v.advancedBlackPawnSquare = P;
    if (P == NO_SQUARE)
        return;
    const int f = SquareFile(P), r = SquareRank(P), u = P - 8;
    uint8_t capturers[MAX_ATTACKERS * 2];
    int c = 0;
    // Only a pawn on the second rank stands in front of its promotion square.
    if (r <= 1) {
        board_scratch::TLiftedMan pawn(node, P);
        c = node.ListWhitePiecesAbleToCapture(f, r - 1, capturers);
    }
    const bool bPinned = IsPawnPinnedToBlackKing(node, P);
    bool bHeld = c >= 2 || node.m_squares[u] != EMPTY || bPinned;
    if (!bHeld && c == 1)
        bHeld = node.m_squares[capturers[0] & 63] != WHITE_KING ||
                !node.IsSquareAttackedByBlackWithout(f, r - 1, P);
    v.bBlackPawnHeld = bHeld;
    v.bBlackPawnSquareAttacked = IsSquareAttackedByWhite(node, f, r);
    v.bBlackPawnUnstoppable = !CanWhitePieceStopBlackPawn(node, P);
    if (node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nWhiteBishops == 0 &&
        SquareDistance(node.WhiteKingSquare(), P) > r + 1)
        v.bBlackPawnWinsRace = DoesBlackPawnWinRace(node, P);
}

// The black pawns that matter, and the black king's distance to them.
void AnalyzeWatchedBlackPawns(TChessboard& node, TSecondPassNode& v)
{
    CollectBlackPawnData(node, v.watchedPawnsA, v.watchedPawnsB);
    v.watchedPawns = v.watchedPawnsA;
    v.watchedPawns.Merge(v.watchedPawnsB);
    CollectWatchedBlackPawns(node, v.watchedPawns, v.blackPawnsToStop);
    if (v.nPawnRaceClass != 0 && v.nWhiteOfficers == 1 && node.m_nBlackPawns >= 2)
        v.bStopsTwoPawns = CanStopTwoBlackPawns(node, v.blackPawnsToStop);
    if (v.advancedBlackPawnSquare != NO_SQUARE)
        v.pawnStopTable[v.advancedBlackPawnSquare] = 0;
    if (v.nWhiteOfficers == 1) {
        const uint8_t officer = FindFirstWhiteOfficer(node);
        for (int i = 0; i < v.blackPawnsToStop.m_nCount; ++i) {
            const uint8_t s = v.blackPawnsToStop.m_squares[i];
            v.pawnStopTable[s] = CanWhitePieceStopPawn(node, s, officer, 3) ? 1 : 0;
        }
    }
    if (v.nPawnRaceClass != 0) {
        const bool bList = v.watchedPawnsB.m_nCount != 0 && node.m_nWhiteQueens > 0;
        v.pawnWeaknessTotal = AnalyseBlackPawnWeakness(node, v.pawnWeakness, bList ? &v.watchedPawns : nullptr);
    }
    if (!v.bLockedPosition &&
        (v.advancedBlackPawnSquare != NO_SQUARE || v.watchedPawnsA.m_nCount != 0 || v.watchedPawnsB.m_nCount != 0))
        v.bBlackKingFarFromPawns = IsBlackKingFarFromPawns(node, v.watchedPawns) != 0;
    if (v.nPawnRaceClass != 0)
        v.rookStopFile = FindRookPawnsMiddleFile(node, v.watchedPawns);
    if (node.m_nWhiteRooks == 1 && v.nWhiteOfficers == 1 && v.nBlackOfficers == 0 && node.m_nBlackPawns > 0)
        v.bRookVsPawns = MatchRookAgainstPawnsPattern(node, v.rookPatternFiles);
}

// White's knights against the advanced and the watched black pawns: a
// knight that stops them all wins the race back from the pawn.
void RateKnightsAgainstBlackPawns(const TChessboard& node, TSecondPassNode& v)
{
    if (node.m_nWhiteKnights == 0 || node.m_nWhiteRooks + node.m_nWhiteQueens != 0 ||
        (v.advancedBlackPawnSquare == NO_SQUARE && v.watchedPawns.m_nCount == 0))
        return;
    for (int k = 0; k < 64; ++k) {
        if (node.m_squares[k] != WHITE_KNIGHT)
            continue;
        v.knightStop[k] = static_cast<uint8_t>(
            RateKnightAgainstBlackPawns(node, k, v.advancedBlackPawnSquare, v.watchedPawnsA, v.watchedPawnsB));
        if (v.knightStop[k] > 0)
            v.bBlackPawnWinsRace = false;
    }
}

// The white king's routes to the black pawns of a locked position.
void AnalyzeLockedPawnRoutes(TChessboard& node, TSecondPassNode& v)
{
    std::fill(std::begin(v.routeStep), std::end(v.routeStep), uint8_t{255});
    std::fill(std::begin(v.detourStep), std::end(v.detourStep), uint8_t{255});
    if (!v.bLockedPosition)
        return;
    SplitBlackPawnsByPath(node, v.listP, v.listQ);
    const int king = node.WhiteKingSquare();
    for (const TSquareList* list : {&v.listP, &v.listQ})
        for (int i = 0; i < list->m_nCount; ++i) {
            const int s = list->m_squares[i];
            uint8_t route[64];
            const bool bRoute = FindWhiteKingRoute(node, king, s, route, nullptr);
            if (bRoute)
                v.routeStep[s] = route[1];
            if (IsBlackPawnChainDefended(node, s) && !v.defendedChains.Holds(static_cast<uint8_t>(s)) &&
                v.defendedChains.m_nCount < TSquareList::CAPACITY)
                v.defendedChains.m_squares[v.defendedChains.m_nCount++] = static_cast<uint8_t>(s);
            if (bRoute && route[1] != s && IsBlackPiece(node.m_squares[route[1]])) {
                // A forbidden list: its squares, the count in byte 64.
                uint8_t forbidden[65] = {};
                forbidden[0] = route[1];
                forbidden[64] = 1;
                uint8_t detour[64];
                if (FindWhiteKingRoute(node, king, s, detour, forbidden))
                    v.detourStep[s] = detour[1];
            }
        }
}

// White's most advanced pawn and how it stands.
void AnalyzeChosenWhitePawn(TChessboard& node, TSecondPassNode& v)
{
    const uint8_t s = ScanWhitePawns(node);
    v.chosenWhitePawnSquare = s;
    if (s == NO_SQUARE)
        return;
    const int f = SquareFile(s), r = SquareRank(s);
    if (r == 6) {
        board_scratch::TLiftedMan pawn(node, s);
        uint8_t capturers[MAX_ATTACKERS * 2];
        if (node.ListBlackPiecesAbleToCapture(f, 7, capturers) > 0) {
            v.bPromotionSquareGuarded = true;
            v.promotionSquareCapturer = static_cast<uint8_t>(capturers[0] & 63);
        }
        v.bPromotionSquareCovered = IsSquareAttackedByWhite(node, f, 7);
    }
    v.bChosenPawnDefended = IsSquareAttackedByWhite(node, f, r);
    v.bChosenPawnAttacked = IsSquareAttackedByBlack(node, f, r);
    v.bChosenPawnBlocked = r < 7 && IsWhitePiece(node.m_squares[s + 8]);
    v.bOtherWhitePawnMobile = HasOtherMobileWhitePawn(node, s);
}

// The black bishop on the minor's square, racing to its king with the white
// queen lifted (255 when the minor is no bishop).
uint8_t BishopRaceOf(TChessboard& board, uint8_t minor)
{
    if (minor == NO_SQUARE || board.m_squares[minor] != BLACK_BISHOP)
        return NO_SQUARE;
    const int queen = WhiteQueenSquareOf(board);
    return GetBishopRaceValue(board, minor, queen);
}

// The node's short searches, the safe capture of an officer and the pass
// colour's test.
void AnalyzeNodeSearches(TChessboard& node, TSecondPassNode& v)
{
    if (v.bBlackMayPass) {
        v.bBlackPassResult = TestBlackPiecesOnPassColour(node);
        return;
    }
    if (node.m_shPliesLeft >= 15)
        v.nPromotionLines = SearchPromotionLines(node, 9, v.promotionLineMoves, 0);
    if (node.m_shPliesLeft >= 13) {
        if (v.nBlackOfficers >= 2 || node.m_nBlackRooks + node.m_nBlackQueens > 0)
            v.nMaterialWinsA = FindMaterialWinningMoves(node, 5, 10, 0, v.materialWinMovesA);
        if (v.nBlackOfficers == 0)
            v.nMaterialWinsB = FindMaterialWinningMoves(node, 5, 1, 0, v.materialWinMovesB);
    }
    v.bCanWinBlackOfficer = CanWhiteCaptureBlackOfficerSafely(node);
}

// White takes on s at once: the king, a man that reaches it, or a pawn en
// passant that leaves its king covered.
bool CanWhiteTakeOnTarget(TChessboard& node, int s)
{
    if (CanWhiteTakeManOn(node, s))
        return true;
    if (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != s)
        return false;
    return node.m_squares[s] == BLACK_PAWN && (s >> 3) == 4 &&
           ListWhiteEnPassantTakers(node, s, TEnPassantTest::KingNotExposed) != 0;
}

// The capture targets: the one guard of a promotion square and the black
// pawns a white pawn below would pass; whether White already takes on one
// of those in a far lone-queen ending.
void AnalyzeTargetSquares(TChessboard& node, TSecondPassNode& v)
{
    if (v.nPromotionLines == 0)
        v.blackPieceTargetSquare = FindPromotionSupportSquare(node);
    uint8_t list[TSquareList::CAPACITY + 1];
    ListBlockingBlackPawnsToWin(node, list);
    v.targetSquares.m_nCount = list[TSquareList::CAPACITY];
    std::copy(list, list + v.targetSquares.m_nCount, v.targetSquares.m_squares);
    if (v.bQueenEndgameFar)
        for (int i = 0; i < v.targetSquares.m_nCount && !v.bSquaresReachable; ++i)
            v.bSquaresReachable = CanWhiteTakeOnTarget(node, v.targetSquares.m_squares[i]);
}

} // namespace

uint8_t ClassifyCheckingPiece(const TChessboard& board)
{
    const int checker = board.m_blackKingChecker;
    if (checker == NO_CHECK)
        return 0;
    if (checker >= 0 && checker < 64)
        return static_cast<uint8_t>(CaptureClassOfKind(PieceKind(board.m_squares[checker])));
    // Double check: the stronger of the two checking men.
    TAttackerSquare attackers[MAX_ATTACKERS];
    uint64_t count = 0;
    board.FindWhiteAttackers(board.m_blackKingFile, board.m_blackKingRank, attackers, &count);
    int best = 0;
    for (uint64_t i = 0; i < count && i < MAX_ATTACKERS; ++i)
        best = std::max(best, CaptureClassOfKind(PieceKind(board.m_squares[MakeSquare(attackers[i].m_file, attackers[i].m_rank)])));
    return static_cast<uint8_t>(best);
}

void AnalyzeKnightHunt(const TChessboard& node, TSecondPassNode& v)
{
    if (!(node.m_specialHeuristics & SH_CAPTUREKNIGHT) || node.m_nBlackKnights == 0 || !node.m_pContext ||
        SolveStateOf(node).m_byCaptureKnightState != 0)
        return;
    int n = 0;
    while (n < 64 && node.m_squares[n] != BLACK_KNIGHT)
        ++n;
    if (n == 64)
        return;
    v.knightSquare = static_cast<uint8_t>(n);
    v.bKnightProtected = IsSquareAttackedByBlack(node, SquareFile(n), SquareRank(n));
    if (node.m_nWhiteRooks == 0)
        return;
    int rook = node.m_bWhitePieceSquaresValid ? node.m_whiteRookSquares[0] : 64;
    if (rook > 63 || node.m_squares[rook] != WHITE_ROOK)
        for (rook = 0; rook < 64 && node.m_squares[rook] != WHITE_ROOK; ++rook) {
        }
    if (rook == 64)
        return;
    const auto sign = [](int x) { return (x > 0) - (x < 0); };
    const int nf = SquareFile(n), nr = SquareRank(n), rf = SquareFile(rook), rr = SquareRank(rook);
    // Two lines beyond the knight, seen from its king.
    const int f = nf + 2 * sign(nf - node.m_blackKingFile), r = nr + 2 * sign(nr - node.m_blackKingRank);
    const bool bFileOn = f >= 0 && f < 8, bRankOn = r >= 0 && r < 8;
    int target;
    if (f == rf && bRankOn)
        target = MakeSquare(rf, r);
    else if (r == rr && bFileOn)
        target = MakeSquare(f, rr);
    else if (std::abs(rf - nf) == 2 && bRankOn)
        target = MakeSquare(rf, r);
    else if (bFileOn)
        target = MakeSquare(f, rr);
    else if (!bRankOn)
        target = 255;
    else
        target = MakeSquare(rf, r);
    v.rookTargetSquare = static_cast<uint8_t>(target);
}

// The capture leaves Black with king and pawns against a breakthrough
// that holds after every reply; without one, a lone queen's capture after
// which Black is helpless.
void ScoreBreakthroughAfterCapture(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int to = m.move.m_to;
    if (v.bNodePawnBreakthrough) {
        if (endgame_material::BlackOfficers(child) != 0 || child.m_nWhitePawns == 0 || !IsPromotionForced(child))
            return;
        // A pawn taken high up was no danger: only one low and unguarded counts.
        if (PieceKind(m.capturedPiece) == KIND_PAWN && (to >= 16 || IsSquareAttackedByWhite(node, SquareFile(to), SquareRank(to))))
            return;
        m.bonusCount -= 6;
    } else if (v.nLoneQueenClass != 0 && !v.bPawnPromotes && node.m_shPliesLeft >= 17 && IsBlackHelplessAfterCapture(child)) {
        m.baseScore -= 6;
    }
}

void RunRootMateShortcut(TChessboard& node, TSecondPassNode& v)
{
    if (!node.m_pContext || !node.m_pProblem || node.m_nBlackPawns != 0 || endgame_material::WhiteOfficers(node) != 1 ||
        node.m_shPliesLeft != node.m_shPliesAtRoot)
        return;
    TSolveState& st = SolveStateOf(node);
    if (st.m_bRootSearchFlag)
        return;
    UpdatePrecalcMark(node, TPrecalcMarkRule::Worker);
    if (node.m_nodeFlags & NF_PRECALCULATED)
        return;
    // The proof search below asks the preselection at this root again; the
    // flag keeps it from coming back here.
    st.m_bRootSearchFlag = 1;
    node.m_heurParams = ComputeHeurParams(node);
    TAggregatedTemporaryChessboardRegister* pRegister = node.m_pProblem->m_TempRegister.get();
    const TChessboard* pStart = node.m_pProblem->m_pStartBoard;
    const uint16_t pliesAtStart = pStart ? pStart->m_shPliesAtRoot : node.m_shPliesAtRoot;
    for (uint16_t d = 1; d <= node.m_shPliesLeft / 2; d = static_cast<uint16_t>(d + 2)) {
        TMove key{};
        st.m_wRootSearchPlies = static_cast<uint16_t>(node.m_shPliesLeft - d);
        st.m_wRootSearchDepth = d;
        // Only a proven mate counts: the register's no-mate under the
        // heuristics (-1) names no move.
        if (FindMateWithTree(node, d, &key, true, nullptr) == 1) {
            v.bRootMateFound = true;
            v.rootMateMove = key;
            break;
        }
        // The no-mates this depth stored hold only under the heuristics of a
        // search that failed: they go, and the table keeps the main search's size.
        if (pRegister) {
            pRegister->Clear(-1, false);
            pRegister->SetHashTableSize(TemporaryRegisterHashSize(pliesAtStart), true);
        }
        if (PollSearchControl(*node.m_pProblem, st) != TControlPoll::Run)
            break;
    }
    st.m_bRootSearchFlag = 0;
    st.m_wRootSearchPlies = st.m_wRootSearchDepth = 0;
    node.m_heurParams = ComputeHeurParams(node);
}

TSecondPassNode AnalyzeSecondPassNode(TChessboard& node, const TPreselectionFrame& frame)
{
    TSecondPassNode v;
    v.nWhiteOfficers = static_cast<uint8_t>(endgame_material::WhiteOfficers(node));
    v.nBlackOfficers = static_cast<uint8_t>(endgame_material::BlackOfficers(node));
    v.nLoneQueenClass = ClassifyLoneQueen(node);
    v.nPawnRaceClass = frame.nPawnRaceClass;
    v.bSplitPawnsVsRook = frame.bSplitPawnsVsRook;
    v.bBlackMayPass = BlackMayPass(node);
    v.bNodePawnBreakthrough = IsPromotionForced(node);
    v.bPawnPromotes = v.bNodePawnBreakthrough || CanWhitePawnPromoteInTime(node);
    v.promotingPawnSquare = FindPawnPromotingByForce(node);
    v.queenLineSquare = FindCapturableWhitePiece(node);
    v.queenLineValue = static_cast<uint8_t>(v.queenLineSquare < 64 ? ValueOfCode(node.m_squares[v.queenLineSquare]) : 0);
    v.kingsDistance = static_cast<uint8_t>(SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()));
    v.kingsManhattan = static_cast<uint8_t>(std::abs(node.m_whiteKingFile - node.m_blackKingFile) +
                                            std::abs(node.m_whiteKingRank - node.m_blackKingRank));
    if (v.nLoneQueenClass != 0)
        AnalyzeLoneQueenTargets(node, v);
    v.bPawnPromotesOrMinorWeak = v.bPawnPromotes || (v.nLoneQueenClass != 0 && v.blackMinorSquare < 64 &&
                                                     (IsPromotionWinWithoutPiece(node, v.blackMinorSquare) ||
                                                      CanWhitePawnPromoteInTimeWithout(node, v.blackMinorSquare)));
    v.blackPiecesNearWhiteKing = static_cast<uint8_t>(CountBlackPiecesAroundSquare(node, node.WhiteKingSquare()));
    if (HasKingsNearInOneColour(node)) {
        uint8_t route[2];
        FindWhiteKingRouteToBlackKing(node, route);
        v.whiteKingRouteLength = route[1];
    }
    v.blackKingEdgeDistance = static_cast<uint8_t>(node.BlackKingEdgeDistance());
    v.bBlackKingInCorner = endgame_material::IsCorner(node.BlackKingSquare());
    v.bLockedPosition = IsLockedPositionWithShuttlingKing(node);
    // The moves now come from this pass, also when a first pass handed its
    // list on: the quicker-mate look-ups must not take them for a trial
    // pass's.
    if (node.m_pContext)
        SolveStateOf(node).m_bPreselectionPatternFound = 0;
    const bool bLong = node.m_shPliesLeft >= 17;
    if (bLong)
        v.whiteKingApproachNode = GetWhiteKingApproachDistance(node);
    v.kingRegionWidth = static_cast<uint8_t>(v.nLoneQueenClass != 0 && bLong ? GetBlackKingRegionWidth(node)
                                                                             : node.BlackKingEdgeDistance() + 1);
    if (bLong && v.nLoneQueenClass != 0)
        v.bishopRaceNode = BishopRaceOf(node, v.blackMinorSquare);
    // A quiet lone-queen ending: no pawn of White's promotes and no bishop race.
    const bool bQuiet =
        v.nLoneQueenClass != 0 && !v.bPawnPromotes && !v.bNodePawnBreakthrough && v.bishopRaceNode == NO_SQUARE;
    v.bQueenEndgameFar = bQuiet && v.whiteKingApproachNode >= 5;
    v.bQueenEndgameMode = bQuiet && v.whiteKingApproachNode < 5 ? true : v.bBlackMayPass;
    // The root's own proof search comes after the node's first values: what
    // its nested preselection leaves in the state stays there.
    RunRootMateShortcut(node, v);
    std::fill(std::begin(v.mobilityCache), std::end(v.mobilityCache), uint8_t{255});
    v.whiteKingCheckerCode = GetWhiteKingChecker(node, v.whiteKingCheckerSquare);
    v.pieceCountValue = ListWhitePiecesPassingNeighbourTests(node, nullptr);
    v.bQueenJustPromoted = node.m_pParent && node.m_pParent->m_lastMove.PromotionKind() == KIND_QUEEN;
    if (v.bQueenJustPromoted && CanWhiteKeepMaterialGain(node, 3, 2, 0, -1))
        v.promotionFollowUp = 1;
    AnalyzeNodeSearches(node, v);
    AnalyzeTargetSquares(node, v);
    AnalyzeKnightHunt(node, v);
    FindUnprotectedBlackOfficer(node, v);
    AnalyzeAdvancedBlackPawn(node, v);
    AnalyzeWatchedBlackPawns(node, v);
    RateKnightsAgainstBlackPawns(node, v);
    AnalyzeLockedPawnRoutes(node, v);
    AnalyzeChosenWhitePawn(node, v);
    v.bPawnsOnly = v.nWhiteOfficers == 0 && v.nBlackOfficers == 0;
    v.bPawnRaceWon = v.bNodePawnBreakthrough && v.bPawnsOnly && IsWhitePawnPromotionUnstoppable(node);
    if (v.bPawnsOnly) {
        v.nearestLooseBlackPawnCode = FindNearestLooseBlackPawn(node, v.looseBlackPawns, v.blackKingCodeToIt);
        v.farthestLooseWhitePawnCode = FindFarthestLooseWhitePawn(node, v.looseWhitePawns);
    }
    v.bTwoKnightsOnly = node.m_nWhiteKnights == 2 && node.m_nWhitePawns == 0 && v.nWhiteOfficers == 2 && v.nBlackOfficers == 0;
    v.bBlackKingShelterThin = node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights <= 2 &&
                              v.nBlackOfficers > 0 && CountBlackPiecesAroundBlackKing(node) < 2;
    return v;
}

bool FindSecondPassVerdict(TChessboard& node, TChessboard& child, const TSecondPassNode& v,
                           TPreselectionFrame& frame, int8_t& score)
{
    if (frame.bForcedMatePreferred && RepeatsEarlierPosition(child)) {
        score = SECOND_PASS_REPEATS;
        return true;
    }
    if (!v.bBlackMayPass) {
        const int8_t known = CheckBlackRepliesInRegisters(child);
        if (known > 0) {
            score = SECOND_PASS_MATES;
            return true;
        }
        if (known == 0) {
            score = SECOND_PASS_NO_MATE;
            return true;
        }
    }
    if (frame.nIndicationBias != 0 && frame.bSortIndicationsApply) {
        const TIndicationFit fit = FitSortIndications(child, frame.nWhiteMoveNumber);
        bool bNamed = true;
        switch (fit.m_kind) {
        case TIndicationKind::Negated: score = SECOND_PASS_NO_MATE; break;
        case TIndicationKind::Named: score = SECOND_PASS_NAMED; break;
        case TIndicationKind::Weighted:
            // The more letters a pattern has, the earlier its move; a count
            // past a signed byte is read as no mate, like a negated one.
            if (static_cast<int8_t>(fit.m_nLetters) < 0)
                score = SECOND_PASS_NO_MATE;
            else
                score = static_cast<int8_t>(static_cast<uint8_t>(
                    SECOND_PASS_NAMED + std::max(0, frame.nMaxIndicationLetters - fit.m_nLetters + 1)));
            break;
        default: bNamed = false; break;
        }
        if (bNamed) {
            frame.bIndicationMatched = true;
            return true;
        }
    }
    if (IsExpectedMove(node, child.m_lastMove)) {
        score = SECOND_PASS_NAMED;
        frame.bIndicationMatched = true;
        return true;
    }
    return false;
}

void ScoreOfficerMobilityLost(TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.pieceCountValue == 0 || ListWhitePiecesPassingNeighbourTests(child, nullptr) >= v.pieceCountValue)
        return;
    const int to = m.move.m_to, toFile = SquareFile(to), toRank = SquareRank(to);
    const TPieceCode mover = child.m_squares[to];
    if (mover == WHITE_KING || mover == WHITE_PAWN) {
        m.bonusCount -= 3;
        return;
    }
    const int king = child.BlackKingSquare();
    const bool bHangsAtKing =
        SquareDistance(to, king) == 1 && !IsAttackedWithSquareVacated(child, toFile, toRank, king);
    if (bHangsAtKing)
        return;
    const bool bDiscovered = child.m_blackKingChecker != NO_CHECK && child.m_blackKingChecker != to;
    uint8_t reacher[2];
    if (bDiscovered || !child.FindBlackPieceReachingSquare(toFile, toRank, reacher))
        m.bonusCount -= 3;
}

void ScoreSecondPassMove(TChessboard& node, TChessboard& child, TSecondPassNode& v, TSecondPassMove& m)
{
    m.movedPiece = node.m_squares[m.move.m_from];
    // Only a man standing on the to-square counts as taken here: an
    // en-passant capture is scored with the quiet moves.
    m.capturedPiece = m.move.IsPass() ? TPieceCode{EMPTY} : node.m_squares[m.move.m_to];
    m.checkClass = ClassifyCheckingPiece(child);
    if (node.m_shPliesLeft >= 17) {
        m.whiteKingApproach = GetWhiteKingApproachDistance(child);
        if (v.nLoneQueenClass != 0 && m.move.m_to != v.blackMinorSquare)
            m.bishopRaceValue = BishopRaceOf(child, v.blackMinorSquare);
    }
    m.baseScore = m.move.PromotionKind() == KIND_QUEEN ? -1 : 0;
    m.capturedValue = 0;
    m.bPawnCapture = false;
    if (m.capturedPiece) {
        ScoreCapture(node, child, v, m);
        ScoreBreakthroughAfterCapture(node, child, v, m);
        ScoreOfficerMobilityLost(child, v, m);
        // A pawn of the node's list already earned its capture above.
        if (!v.targetSquares.Holds(m.move.m_to) && DoesCaptureFreeWhitePawn(child))
            m.bonusCount -= 3;
    }
    ScoreCheckAgainstCapture(node, child, v, m);
    ScoreMaterialEnPrise(node, child, v, m);
    ScoreTargetSquares(child, v, m);
    ScoreUnprotectedOfficer(child, v, m);
    if (v.bRootMateFound && m.move == v.rootMateMove)
        m.bonusCount -= 7;
    ScoreTwoKnightsEnding(child, v, m);
    ScoreByMovedPiece(node, child, v, m);
    ScoreSecondPassPatterns(node, child, v, m);
    ScoreBlackPawnWays(node, child, v, m);
    ScoreAdvancedBlackPawn(node, child, v, m);
    ScoreBlackPawnRace(node, child, v, m);
    ScoreLockedKingMove(node, child, v, m);
    ScoreBlackPawnAdvance(node, child, v, m);
    ScoreSearchListMoves(v, m);
    ScoreExchange(child, v, m);
    ScorePawnEnding(node, child, v, m);
    ScoreNoMoveTable(node, child, v, m);
}

int8_t ComposeSecondPassScore(int baseScore, int bonusCount, uint8_t indicationBias, uint8_t tablebaseByte)
{
    int s = static_cast<int8_t>(static_cast<uint8_t>(baseScore + indicationBias)) + 4 * static_cast<int8_t>(bonusCount);
    if (tablebaseByte != 255)
        s += tablebaseByte - 5;
    return static_cast<int8_t>(std::clamp(s, static_cast<int>(SECOND_PASS_MATES), static_cast<int>(SECOND_PASS_NO_MATE)));
}

uint8_t SortSecondPassMoves(uint32_t mask, TMove* moves, uint8_t count, uint8_t nKept)
{
    std::stable_sort(moves, moves + count,
                     [](const TMove& a, const TMove& b) { return SecondPassScoreOf(a) < SecondPassScoreOf(b); });
    return CapSkipWorstWhiteMoves(mask, nKept);
}

uint8_t RunSecondPass(TChessboard& node, TPreselectionFrame& frame)
{
    const uint8_t count = frame.nMoves;
    TMove* moves = frame.moves;
    TSecondPassNode v = AnalyzeSecondPassNode(node, frame);
    uint8_t nKept = count;
    for (int i = 0; i < count; ++i) {
        if (IsStopForAllConfirmed(node))
            return count;
        TMove& move = moves[i];
        TChessboard& child = CopyToChildSlot(node);
        TMove made = move;
        if (!child.MakeWhiteMove(made)) {
            move.m_score = static_cast<uint8_t>(SECOND_PASS_REFUSED);
            --nKept;
            continue;
        }
        int8_t verdict = 0;
        if (FindSecondPassVerdict(node, child, v, frame, verdict)) {
            move.m_score = static_cast<uint8_t>(verdict);
            continue;
        }
        TSecondPassMove m;
        m.move = move;
        ScoreSecondPassMove(node, child, v, m);
        if (m.bStalemateTrap && !v.bRestartedForStalemate) {
            // Every move is scored anew, checks now weighing more; the
            // list keeps its order, as nothing is sorted yet.
            v.bRestartedForStalemate = true;
            nKept = count;
            i = -1;
            continue;
        }
        move.m_score = static_cast<uint8_t>(
            ComposeSecondPassScore(m.baseScore, m.bonusCount, frame.nIndicationBias, TablebaseScoreOf(frame, move)));
    }
    // Without a named move the bias only lifted every score: take it off so
    // that the scores keep their scale.
    if (frame.nIndicationBias != 0 && !frame.bIndicationMatched && !frame.bTablebaseScoresSaved)
        for (int i = 0; i < count; ++i)
            moves[i].m_score = static_cast<uint8_t>(moves[i].m_score - 1);
    return SortSecondPassMoves(node.m_specialHeuristics, moves, count, nKept);
}
