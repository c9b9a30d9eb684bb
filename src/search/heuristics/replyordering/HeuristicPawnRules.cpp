// The pawn-move rules of the heuristic reply ordering.

#include "search/heuristics/replyordering/HeuristicRuleTerms.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "board/node/BoardGeometry.h"
#include "board/movegen/KingNeighbours.h"
#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/predicates/combined/CandidateAdders.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/combined/BlackMaterialTest.h"
#include "board/predicates/combined/BlackPawnRun.h"
#include "board/predicates/combined/PromotionStops.h"
#include "board/predicates/pawns/BlackPawnAssessment.h"
#include "board/predicates/scans/BlackOfficerThreats.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/reach/ImmediateGain.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/figures/KingForks.h"
#include "board/predicates/reach/KingLines.h"
#include "board/predicates/reach/OpenedLines.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "board/predicates/reach/MoveScoring.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/predicates/scans/PawnScans.h"
#include "search/heuristics/replyordering/BlackMaterialGains.h"
#include "board/predicates/figures/PieceWinsAndHistory.h"
#include "board/predicates/figures/ProfitableCaptures.h"
#include "board/predicates/figures/ReplyCaptureTests.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/predicates/reach/SafeCheckingMoves.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "board/predicates/figures/WhitePieceSafeMoves.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/heuristics/replyordering/BlackKingCentre.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSelection.h"
#include "search/heuristics/replyordering/PinGrading.h"
#include "search/heuristics/positiontest/LoneQueenChecks.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/replyordering/PromotionStopTests.h"
#include "search/heuristics/replyordering/WhitePieceLoss.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/SafeChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/SquareReach.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/movegen/AttackTests.h"

namespace heuristic_rules {

// The black pawns of the table: a reply after which White can take one
// (the more when its king's neighbourhood holds) is searched later by what
// the table expected of it, and so is one that blocks the square in front
// of it; one that lets a second-rank pawn's promotion square be entered by
// Black's men as White cannot stop it is searched earlier.
void ScoreBlackPawnTable(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    for (int i = 0; i < t.blackPawnsA.m_nCount; ++i) {
        int q = t.blackPawnsA.m_squares[i];
        if (r.from == q) {
            if (r.to < 8)
                continue;
            q = r.to;
        }
        int v = 0;
        if (CanWhiteTakeOn(child, q)) {
            const bool bHeld = TestWhiteKingNeighbourhoodForSquare(child, q);
            v = !bHeld && t.bBlackMaterialTest ? 0 : 1 + (bHeld ? 1 : 0);
        }
        s.minor += 2 * (v - t.blackPawnValuesA[i]);
        if (r.mover == BLACK_PAWN || q < 8)
            continue;
        const int ahead = q - 8;
        s.minor += 2 * ((node.m_squares[ahead] == EMPTY ? 1 : 0) - (child.m_squares[ahead] == EMPTY ? 1 : 0));
        if (v != 0 || !(child.m_shPliesLeft > 24 || material::BlackValue(child) < material::WhiteValue(child)) || q < 8 || q > 15)
            continue;
        const int f = SquareFile(q);
        const bool bSidesFree = (f == 0 || !IsWhitePiece(node.m_squares[ahead - 1])) && (f == 7 || !IsWhitePiece(node.m_squares[ahead + 1]));
        if (!bSidesFree || node.m_squares[ahead] != EMPTY || child.m_squares[ahead] != EMPTY)
            continue;
        if (ScoreBlackKingMobility(node, f, 0, q) && !IsBlackMoveLegal(node, f, 0, q) && IsBlackMoveLegal(child, f, 0, q))
            s.minor -= 2;
    }
}

namespace {

// White's fork test of the promotion square p, far from the leaves, when
// White's men beside p on the first rank do not already hold it and White
// is not left with a lone officer under the edge switches.
int ForkOnPromotionSquare(const TChessboard& node, TChessboard& child, int p, const TNodeTerms& t)
{
    if (t.bShallow13)
        return 0;
    const int f = SquareFile(p);
    if ((f > 0 && IsWhitePiece(node.m_squares[p - 1])) || (f < 7 && IsWhitePiece(node.m_squares[p + 1])))
        return 0;
    if (WhiteOfficers(child) <= 1 && (node.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)))
        return 0;
    return TestKnightForkSquares(child, p);
}

} // namespace

// A man that stops in front of a listed black pawn blocks it: searched later.
void ScoreListedPawnBlocked(const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (r.to + 8 < 64 && t.blackPawnsA.Holds(static_cast<uint8_t>(r.to + 8)))
        s.minor += 1;
}

namespace {

// A listed black pawn stands on a lower rank than the square: the
// blockaded ones asked first.
bool IsListedPawnBelow(const TNodeTerms& t, int square)
{
    for (const TSquareList* list : {&t.blackPawnsB, &t.blackPawnsA})
        for (int i = 0; i < list->m_nCount; ++i)
            if (SquareRank(list->m_squares[i]) < SquareRank(square))
                return true;
    return false;
}

// Pawn moves.  With the black-pawn lists the lists judge the pawn's way
// down instead of the walk along its file.
// Under SH_SAVEQUEEN/ROOK, a pawn on the second rank that White cannot win
// where it stands: unless White's lone queen keeps a check in hand there
// (and the pawn is not simply defended), a pawn whose promotion a defended
// black pawn beside it supports is tried far earlier.  `cover` tells how
// the pawn's square stands: 0 White attacks it and Black does not cover
// it, 1 both do, 255 White does not attack it.
void ScoreSavedHeavyPiecePawn(TChessboard& node, TChessboard& child, const TReply& r, int cover, TReplyScore& s)
{
    if (!(node.m_specialHeuristics & SH_SAVEQUEENROOK))
        return;
    uint8_t attackers[MAX_ATTACKERS + 2];
    uint8_t n = GetWhitePiecesReachingSquare(child, r.toFile, r.toRank, attackers);
    if (child.m_specialHeuristics & SH_SWEEPINGWHITEROOK)
        child.KeepWhiteRookSquares(attackers, n);
    const uint8_t cheapest = PickLeastValuablePieceSquare(child, n, attackers);
    int real = 0;
    for (int i = 0; i < n; ++i)
        real += attackers[i] < 64 ? 1 : 0;
    bool bHeld = cheapest == NO_SQUARE;
    if (!bHeld) {
        uint8_t defenders[MAX_ATTACKERS + 2];
        bHeld = real == 1 ? GetBlackPiecesReachingSquareWithout(child, r.toFile, r.toRank, defenders, cheapest)
                          : child.FindBlackPieceReachingSquare(r.toFile, r.toRank, defenders);
        bHeld |= real == 1 && SquareDistance(child.BlackKingSquare(), r.to) == 1;
    }
    if (!bHeld || cover == 1)
        return;
    if ((cover != 255 || !AttackedByBlack(child, r.to)) && TestLoneQueenMove(child, r.toFile, r.toRank))
        return;
    // The black pawns beside the promotion square that cover it.
    for (const int f : {r.toFile - 1, r.toFile + 1})
        if (f >= 0 && f < 8 && child.m_squares[f + 8] == BLACK_PAWN && AttackedByBlack(child, f + 8)) {
            s.major -= 7;
            return;
        }
}

} // namespace

void ScorePawnMove(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const bool bDoubleStep = r.from - r.to == 16;
    if (child.m_shPliesLeft / 2 >= r.toRank + 1 && r.toRank > 0) {
        bool bFree = true;
        for (int rank = r.toRank - 1; rank >= 0 && bFree && !t.bBlackPawnData; --rank) {
            const TPieceCode code = child.m_squares[r.toFile + 8 * rank];
            bFree = !(IsWhitePiece(code) || code == BLACK_PAWN);
        }
        if (!bFree) {
            if (t.nBlackOfficers + t.nWhiteOfficers < 3)
                s.minor += 4;
        } else if (node.m_nodeFlags & NF_PRESELECTED) {
            if (!t.bShallow13 && t.bBlackPawnData && IsListedPawnBelow(t, r.to))
                s.minor -= 3;
            else
                s.major -= 1;
            if (bDoubleStep)
                s.minor -= 1;
            if (r.toRank == 1) {
                s.minor -= 2;
                if (!t.bShallow13 && node.m_squares[r.to - 8] == EMPTY && AttackedByBlack(child, r.to) &&
                    AttackedByBlack(child, r.to - 8))
                    s.major -= 4;
            }
        } else {
            s.minor -= r.toRank < 3 ? 2 : 1;
            if (r.toRank == 1 && node.m_squares[r.to - 8] == EMPTY) {
                const int p = r.to - 8;
                const bool a = AttackedByWhite(child, r.to);
                const int cover = !a ? 255 : AttackedByBlack(child, r.to) ? 1 : 0;
                // A pawn White wins at once is stopped anyway.
                if (cover != 0) {
                    const bool h = IsAttackedWithSquareVacated(child, SquareFile(p), 0, r.to);
                    if (!h || child.IsSquareAttackedByBlackWithout(SquareFile(p), 0, r.to)) {
                        // A promotion White answers by a fork of Black's men
                        // on the new piece's square is the less urgent.
                        const int fork = ForkOnPromotionSquare(node, child, p, t);
                        if (fork != 0) {
                            s.major += fork - 1;
                        } else {
                            s.minor -= node.m_nBlackQueens == 0 ? 6 : 3;
                            if (a || h)
                                s.minor += 1;
                        }
                    }
                }
                if (cover == 0 || !t.bShallow13)
                    ScoreSavedHeavyPiecePawn(node, child, r, cover, s);
            } else if (!t.bShallow13 && EvaluateBlackPawnRun(child, r.toFile, r.toRank) != 0) {
                // A pawn that White cannot stop on its way down is urgent.
                s.minor -= 1;
            }
        }
    }
    // Every pawn move.
    const int bk = node.BlackKingSquare();
    if (SquareDistance(r.from, bk) == 1 && SquareDistance(r.to, bk) > 1 && !AttackedByWhite(child, r.from)) {
        if (!t.bShallow7 && material::WhiteValue(child) < material::BlackValue(child) && t.nBlackKingFlights > 2) {
            s.minor -= 1;
        } else {
            s.major -= 1;
            if (!HasKingFlightSquare(node, SquareFile(bk), SquareRank(bk)))
                s.major -= 1;
        }
    }
    if (bDoubleStep && !t.bBlackPawnData && t.nPassByte < PASS_FINAL && !t.bExhaustive)
        s.minor += 2;
    if ((node.m_nodeFlags & NF_NO_SEASNAKE) && r.toFile == r.toRank)
        s.major -= 1;
    const int last = node.m_lastMove.m_to;
    if (node.m_pParent && node.m_squares[last] == WHITE_KING && t.nWhiteOfficers >= 3 && t.nBlackOfficers >= 3)
        s.minor += 1;
}

namespace {

// A black pawn diagonally above the square could take back there: one not
// held on a line to its king by a white slider beyond it.
bool CanBlackPawnRetake(const TChessboard& b, int square)
{
    const int f = SquareFile(square), rank = SquareRank(square);
    if (b.m_nBlackPawns == 0 || rank >= 6)
        return false;
    const int king = b.BlackKingSquare();
    for (const int pf : {f - 1, f + 1}) {
        if (pf < 0 || pf > 7)
            continue;
        const int p = pf + 8 * (rank + 1);
        if (b.m_squares[p] != BLACK_PAWN)
            continue;
        if (!board_scratch::IsLineBehindOpenTo(b.m_squares, king, p, COLOR_WHITE))
            return true;
    }
    return false;
}

} // namespace

// The queen's capture is no loss when it wins enough: a queen taken with
// Black far ahead, a lesser piece taken far ahead that White's lone taker
// cannot take back for good, or a rich Black against a bare White.
bool IsQueenCaptureNoLoss(TChessboard& child, const TReply& r, const TNodeTerms& t)
{
    if (r.capturedKind < KIND_BISHOP)
        return false;
    const int W = material::WhiteValue(child), B = material::BlackValue(child);
    if (W < B - 9) {
        if (r.capturedKind == KIND_QUEEN)
            return true;
        if (!CanBlackPawnRetake(child, r.to)) {
            uint8_t reaching[MAX_ATTACKERS + 2];
            if (GetWhitePiecesReachingSquare(child, r.toFile, r.toRank, reaching) == 1 &&
                child.IsSquareAttackedByBlackWithout(r.toFile, r.toRank, reaching[0] & 63))
                return true;
        }
    }
    return B - 9 >= W + 5 && t.nBlackOfficers >= 3 && t.nWhiteOfficers <= 1;
}

} // namespace heuristic_rules
