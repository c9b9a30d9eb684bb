// The piece-move rules of the heuristic reply ordering: rook exchanges, the
// pieces' own terms and the attacks on a lone white queen.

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
#include "board/nodetests/SquareReach.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

namespace heuristic_rules {

namespace {

// The line squares next to White's king (and, against White's many line
// pieces, next to Black's) that the mover commands before and after.
void KingLineCounts(const TChessboard& node, const TChessboard& child, int from, int to, const TNodeTerms& t, int& before,
                    int& after)
{
    const bool bBoth = t.nWhiteHeavyMinor > 2;
    int8_t& cached = t.nodeKingLines[from];
    if (cached < 0)
        cached = static_cast<int8_t>(CountLineSquaresNearSquare(node, node.WhiteKingSquare(), from) +
                                     (bBoth ? CountLineSquaresNearSquare(node, node.BlackKingSquare(), from) : 0));
    before = cached;
    after = CountLineSquaresNearSquare(child, child.WhiteKingSquare(), to) +
            (bBoth ? CountLineSquaresNearSquare(child, child.BlackKingSquare(), to) : 0);
}

int NodeFreeLines(const TChessboard& node, int from, const TNodeTerms& t)
{
    if (t.nodeFreeLines[from] < 0)
        t.nodeFreeLines[from] = static_cast<int8_t>(CountFreeLineSquares(node, from));
    return t.nodeFreeLines[from];
}

int NodeFreeDiagonals(const TChessboard& node, int from, const TNodeTerms& t)
{
    if (t.nodeFreeDiagonals[from] < 0)
        t.nodeFreeDiagonals[from] = static_cast<int8_t>(CountFreeDiagonalSquares(node, from));
    return t.nodeFreeDiagonals[from];
}

} // namespace

namespace {

// A rook reply onto a square White contests.  A capture that decides the
// game on material is left to the line rules (false); so is a square White
// does not reach, or a capture whose only answer is the checked white king
// taking back while it can still block Black's promoting pawn.  Otherwise a
// rook White attacks more often than Black defends, or wins with a cheaper
// man, is searched later, and the line rules are skipped (true).
bool ScoreRookExchange(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const int W = material::WhiteValue(child), B = material::BlackValue(child);
    const bool bTakesHeavy = r.capturedKind == KIND_ROOK || r.capturedKind == KIND_QUEEN;
    const bool bTakesOfficer = r.capturedKind != 0 && r.capturedKind != KIND_PAWN;
    if (bTakesHeavy && B - 5 >= W)
        return false;
    if (bTakesOfficer) {
        if (const int o = GetLastMoveOriginSquare(child); o >= 0 && child.m_squares[o] >= 0x44)
            return false;
        // With the white king next to the square and nothing but the king to
        // take back, the exchange is worth two points more to Black.
        const int wk = child.WhiteKingSquare();
        const int m = !t.bShallow13 && SquareDistance(r.to, wk) == 1 &&
                              !IsSquareAttackedByBlackExceptKing(child, r.toFile, r.toRank) &&
                              !IsSquareAttackedByWhitePawnOrKnight(child, r.toFile, r.toRank) &&
                              TestAfterPieceRelocation(child, r.to, wk, r.to)
                          ? 2
                          : 0;
        if (m + B - 5 >= W && t.nBlackOfficers >= 3)
            return false;
    }
    uint8_t white[MAX_ATTACKERS + 2];
    const int a = GetWhitePiecesReachingSquare(child, r.toFile, r.toRank, white);
    if (a == 0)
        return false;
    if (r.capturedKind && t.HasBlackPromoPawn() && a == 1 && (white[0] & 63) == child.WhiteKingSquare() && r.check &&
        CanPawnBeBlockedNearWhiteKing(child, t.sqBlackPromoPawn))
        return false;
    uint8_t black[MAX_ATTACKERS + 2];
    if (child.ListBlackPiecesAttackingSquareExt(r.toFile, r.toRank, black) < a) {
        s.major += bTakesHeavy && B >= W && B >= 15 ? 2 : 3;
        if (r.check)
            s.major += node.m_shPliesLeft > 11 ? 3 : 2;
        return true;
    }
    const uint8_t cheapest = PickLeastValuablePieceSquare(node, a, white);
    if (cheapest >= 64)
        return false;
    const TPieceCode taker = node.m_squares[cheapest];
    if (taker == WHITE_PAWN) {
        s.major += 3;
        return true;
    }
    if (taker != WHITE_BISHOP && taker != WHITE_KNIGHT)
        return false;
    if (!r.capturedKind)
        s.minor += 2;
    else if (SquareDistance(r.to, node.BlackKingSquare()) == 1)
        s.minor -= 1;
    if ((node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) &&
        std::find(std::begin(node.m_dontLetFigureUnblockSquares), std::end(node.m_dontLetFigureUnblockSquares), r.from) !=
            std::end(node.m_dontLetFigureUnblockSquares))
        s.major += 1;
    return true;
}

} // namespace

// Bishops, knights, rooks and queens.
void ScorePieceMove(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    const int bk = node.BlackKingSquare();
    switch (r.moverKind) {
    case KIND_BISHOP: {
        bool bEnPrise = false;
        if (!(node.m_nodeFlags & NF_PRESELECTED) && !t.bShallow7 && !r.discoveredCheck && AttackedByWhite(child, r.to) &&
            !AttackedByBlack(child, r.to)) {
            // Less so where the reply already frees a guarded figure.
            if (r.heuristicDelta < 0)
                s.minor += 1;
            else
                s.major += 2;
            bEnPrise = true;
        }
        reply_ordering::ScoreBishopDiagonals(node, child, r.from, r.to, r.capturedKind != 0, !bEnPrise, s);
        if (!t.bShallow13 && t.nWhiteMaterial < t.nBlackMaterial) {
            int before, after;
            KingLineCounts(node, child, r.from, r.to, t, before, after);
            s.minor += (after - before) / -2;
        }
        break;
    }
    case KIND_KNIGHT: {
        // A knight White attacked with profit where it stood is judged by
        // its escape, not by the centre.
        const bool bFled = !t.bShallow7 && !IsSafeForBlack(node, r.from);
        if (r.capturedKind < KIND_BISHOP && !bFled) {
            if (!r.check) {
                s.minor += std::max(kKnightCentre[r.toRank], kKnightCentre[r.toFile]) -
                           std::max(kKnightCentre[r.fromRank], kKnightCentre[r.fromFile]);
                if (node.m_nodeFlags & NF_PRESELECTED)
                    s.minor += (SquareDistance(r.from, bk) - SquareDistance(r.to, bk)) / -2;
            } else if (!t.bShallow13 && CanWhiteCheckFromSquare(child, r.to)) {
                // A knight check White takes with check.
                s.minor += 1;
            }
        }
        // A knight White wins is searched later, unless Black, not behind
        // in material, may win White's single strongest man in return.
        if (!t.bShallow13 && t.nBlackKingFlights >= 3 && CompareCaptureValue(child) &&
            !(material::BlackValue(child) >= material::WhiteValue(child) && CanWhitePieceBeLost(child, FindSinglePieceSquare(child))))
            s.minor += 1 + (r.check ? 1 : 0);
        if (t.nWhiteOfficers <= 2 && t.nBlackOfficers >= 2) {
            constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
            for (const auto& j : kJumps) {
                const int f = r.toFile + j[0], rk = r.toRank + j[1];
                if (f < 0 || f > 7 || rk < 0 || rk > 7)
                    continue;
                const TPieceCode code = child.m_squares[f + 8 * rk];
                if (IsWhitePiece(code) && (code & (KIND_BISHOP | KIND_ROOK)))
                    s.minor -= 1;
            }
        }
        break;
    }
    case KIND_ROOK: {
        if (!t.bShallow7 && !r.discoveredCheck && ScoreRookExchange(node, child, r, t, s))
            break;
        if (node.m_nodeFlags & NF_PRESELECTED) {
            s.major += Sign(std::min(SquareDistance(r.to, bk), 3) - std::min(SquareDistance(r.from, bk), 3));
        } else if ((mask & SH_KEYLINE) && node.m_pProblem && r.toFile == node.m_pProblem->m_byKeyLineFile) {
            s.major -= 3;
        } else {
            // The rook's lines are read once for the count and the loose minor piece.
            bool bLooseMinor = false;
            const int free = CountFreeLineSquaresSeeingLooseMinor(child, r.to, bLooseMinor);
            s.minor -= (free - NodeFreeLines(node, r.from, t)) / 4;
            const int wk = node.WhiteKingSquare();
            auto sharesLine = [wk](int x) { return SquareFile(x) == SquareFile(wk) || SquareRank(x) == SquareRank(wk); };
            s.minor += (sharesLine(r.from) ? 1 : 0) - (sharesLine(r.to) ? 1 : 0) - 1 + (bLooseMinor ? 0 : 1);
            if (node.m_nBlackQueens) {
                int before, after;
                KingLineCounts(node, child, r.from, r.to, t, before, after);
                s.minor += before - after;
            }
        }
        break;
    }
    case KIND_QUEEN: {
        uint8_t takers[MAX_ATTACKERS + 2];
        const int c = t.bShallow7 ? 0 : child.ListWhitePiecesAbleToCapture(r.toFile, r.toRank, takers);
        if (c > 0 && !IsQueenCaptureNoLoss(child, r, t)) {
            // The queen is lost when nothing defends her, or White
            // takes her with something cheaper.  The king is not cheaper:
            // it is listed next to a defended queen too, and counting it
            // would put back every queen check next to the white king.
            uint8_t defenders[MAX_ATTACKERS + 2];
            const int listed = child.ListBlackPiecesAttackingSquareExt(r.toFile, r.toRank, defenders);
            int b = 0;
            for (int i = 0; i < listed; ++i)
                b += defenders[i] < 64 ? 1 : 0;
            const bool bUndefended = b == 0 || (b == 1 && c > 1 && SquareDistance(r.to, bk) == 1);
            if (bUndefended || ContainsPieceCheaperThan(child, static_cast<uint8_t>(c), takers, 8)) {
                // In the last pass a queen given for White's last heavy man
                // (or its last officer) costs Black less while it keeps
                // enough to fight on: the reply goes back a little only.
                if (t.nPassByte == PASS_FINAL && DidLastMoveCapturePiece(child) &&
                    node.m_nBlackRooks + node.m_nBlackQueens > 1 && t.nBlackOfficers > 2)
                    s.minor += 6;
                else
                    s.major += r.capturedKind == KIND_QUEEN ? ((mask & SH_FINDFORCEDMATE) ? 1 : 4) : 5;
                if (bUndefended && r.check) {
                    if (node.m_nodeFlags & NF_PRESELECTED)
                        s.major += 4;
                    else
                        s.minor += 6;
                }
                break;
            }
        }
        if (!r.capturedKind) {
            const int o = NodeFreeDiagonals(node, r.from, t) + NodeFreeLines(node, r.from, t);
            const int n = CountFreeQueenSquares(child, r.to);
            const int v = (n - o) / (o < 4 ? 4 : 6);
            if (v != 0) {
                if (n < 11 || o < 11)
                    s.major -= v;
                else
                    s.minor -= v;
            } else if (2 * o < n && o < 5) {
                s.major -= 1;
            }
            int before, after;
            KingLineCounts(node, child, r.from, r.to, t, before, after);
            s.minor += before - after;
        }
        break;
    }
    default: break;
    }
}

// An attack on White's lone queen on q far from the leaves: a rook,
// bishop, knight or pawn reply that White cannot simply take, and whose
// square Black holds once the queen has taken there, is searched earlier,
// by far when the queen cannot be saved; more so with a check the queen
// cannot step out of.
void ScoreLoneQueenAttackFarFromLeaves(TChessboard& node, TChessboard& child, const TReply& r, int q, TReplyScore& s)
{
    const bool bPreselected = (node.m_nodeFlags & NF_PRESELECTED) != 0;
    const bool bFewOfficers = WhiteOfficers(child) <= 2;
    const int t = r.to;
    // The queen takes on t and Black takes back (or she may not take).
    auto blackHolds = [&] {
        return !promotion_stop::KeepsPinLine(child, q, t) || IsBlackMoveLegal(child, SquareFile(t), SquareRank(t), q);
    };
    auto trapped = [&] {
        return child.m_nWhiteRooks == 0 && child.m_nWhiteBishops + child.m_nWhiteKnights <= 1 &&
               !HasWhiteQueenSafeLine(child, q) && reply_ordering::IsLoneQueenTrapped(child);
    };
    auto minorPenalty = [&] {
        if (bPreselected)
            s.major -= 1;
        else
            s.minor -= 2;
    };
    const int df = std::abs(SquareFile(t) - SquareFile(q)), dr = std::abs(SquareRank(t) - SquareRank(q));
    switch (r.moverKind) {
    case KIND_ROOK:
    case KIND_BISHOP:
        if (!geometry::SlidesTo(child.m_squares, t, q, static_cast<uint8_t>(r.moverKind)) ||
            reply_ordering::IsQueenAttackerPinned(child, t, q) || !blackHolds() ||
            FindGoodWhiteCapturer(child, SquareFile(t), SquareRank(t), q) != NO_SQUARE)
            return;
        if (promotion_stop::CanBlackReachSquare(node, q)) {
            // She stood en prise already: only a capture gains by it.
            if (!r.capturedKind)
                return;
            s.minor -= bPreselected ? 2 : 1;
        } else {
            s.minor -= bPreselected ? 4 : 2;
        }
        if (trapped())
            s.major -= 7;
        break;
    case KIND_KNIGHT:
        if (df * dr != 2 || reply_ordering::IsQueenAttackerPinned(child, t, q) ||
            promotion_stop::CanWhiteReachSquare(child, t))
            return;
        if (!promotion_stop::CanBlackReachSquare(node, q)) {
            minorPenalty();
            if (trapped())
                s.major -= 7;
        }
        if (r.check && !CanWhitePieceStep(child, q))
            s.major -= bFewOfficers ? 4 : 3;
        return;
    case KIND_PAWN:
        if (SquareRank(t) != SquareRank(q) + 1 || df != 1 || reply_ordering::IsQueenAttackerPinned(child, t, q) ||
            !blackHolds())
            return;
        if (!promotion_stop::CanBlackReachSquare(node, q)) {
            minorPenalty();
            if (trapped())
                s.major -= 7;
        }
        break;
    default: return;
    }
    // The attack comes with a check: earlier when the queen cannot step
    // out of the attack, unless White's king takes the checker or the
    // checker is lost where it stands.
    if (!r.check)
        return;
    if (SquareDistance(child.WhiteKingSquare(), t) == 1 && !promotion_stop::CanBlackReachSquare(child, t))
        return;
    if (child.m_whiteKingChecker == t && !blackHolds())
        return;
    if (!CanWhitePieceStep(child, q))
        s.major -= bFewOfficers ? 3 : 2;
}

} // namespace heuristic_rules
