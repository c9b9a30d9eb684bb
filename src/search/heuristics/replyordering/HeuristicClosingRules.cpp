// The closing rules of the heuristic reply ordering: White's promotion pawns,
// hanging lone officers, the forced-mate terms and the exposed material.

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
#include "board/nodetests/RepetitionTest.h"
#include "board/movegen/AttackTests.h"

namespace heuristic_rules {

// White's pawns on the seventh rank: a reply that lets one promote is
// searched later, one that stops the node's promoting pawn first.
void ScoreWhitePromotionPawns(const TChessboard& node, TChessboard& child, const TMove& reply, const TNodeTerms& t,
                              TReplyScore& s)
{
    if (t.sqWhitePromoPawn < 0) {
        if (promotion_stop::FindFreelyPromotingPawn(child) >= 0) {
            s.major += child.m_nWhiteQueens == 0 ? 2 : 1;
        } else if (!t.bShallow13 && child.m_whiteKingChecker == reply.m_to && CanWhiteCheckFromSquare(child, reply.m_to) &&
                   promotion_stop::FindPawnPromotingAfterCheck(child) >= 0) {
            // A direct check that White takes with check, and a pawn
            // still promotes after it.
            s.major += 1;
        }
        return;
    }
    reply_ordering::ScorePromotingPawnStopped(node, child, t.sqWhitePromoPawn, reply.m_to, t.nWhiteOfficers, s);
}

// Black's lone officer hangs: every reply after which it still stands to
// be taken (no white pawn covers its square, and White's king cannot take
// it undefended) is searched earlier by its rank.
void ScoreHangingLoneOfficer(const TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const int sq = r.from == t.sqLoneBlackOfficer ? r.to : t.sqLoneBlackOfficer;
    const int f = SquareFile(sq), rank = SquareRank(sq);
    if (rank > 0 && ((f > 0 && child.m_squares[sq - 9] == WHITE_PAWN) || (f < 7 && child.m_squares[sq - 7] == WHITE_PAWN)))
        return;
    uint8_t covers[MAX_ATTACKERS + 2];
    if (SquareDistance(child.WhiteKingSquare(), sq) <= 1 && !child.FindBlackPieceCoveringSquare(f, rank, covers))
        return;
    const int kind = PieceKind(node.m_squares[t.sqLoneBlackOfficer]);
    const bool bNoHeavy = child.m_nWhiteRooks + child.m_nBlackRooks + child.m_nWhiteQueens + child.m_nBlackQueens == 0;
    const int rank1 = RankOf(kind);
    s.major -= rank1 == 2 && bNoHeavy ? 3 : rank1;
}

// A man next to the king leaves the edge the king is kept on.
void ScoreClosing(const TChessboard& node, const TChessboard& child, const TReply& r, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    if (SquareDistance(r.from, child.BlackKingSquare()) != 1)
        return;
    const int d = std::min(kEdgeDistance[r.fromFile], kEdgeDistance[r.fromRank]);
    if (mask & SH_KEEPKINGONTHEEDGE) {
        if (node.BlackKingEdgeDistance() == 0 && d == 1)
            s.major -= 1;
    } else if (node.BlackKingEdgeDistance() == 1 && d == 2) {
        s.major -= 1;
    }
}

// Under the forced-mate switch: a reply that leaves White without a move
// is tried first; far from the leaves, one that allows a mate in one
// later, and one after which White has no mating threat and the forced-mate
// generator proposes nothing earlier.
void ScoreForcedMateReply(TChessboard& node, TChessboard& child, TReplyScore& s)
{
    if (!HasWhiteLegalMove(child))
        s.major -= 1;
    if (node.m_shPliesLeft <= 15)
        return;
    if (FindMateInOne(child)) {
        s.major += 6;
        return;
    }
    TMove list[MOVE_LIST_SIZE];
    if (!HasMateThreatMove(child) && SelectFFMMovesByKind(child, list, IsPositionRepeated(child, 8)) == 0)
        s.major -= 3;
}

// Far from the leaves: a reply that wins a white man pinned beside White's
// king is tried earlier, the more so when the pinning line piece is among
// its attackers and the man is worth more than a pawn.
void ScoreWinnableKingNeighbour(TChessboard& child, TReplyScore& s)
{
    if (RateWhiteKingNeighbours(child) == 0)
        return;
    const int v = RateWhiteKingNeighboursB(child);
    if (v >= 2)
        s.major -= 2;
    else if (v == 1)
        s.major -= 1;
    else
        s.minor -= 2;
}

namespace {

// The most a line capture through a square the reply emptied wins (by
// capture rank), over black men not attacked at the node already: less
// two where Black defends the man.  With White in check only the men next
// to White's king count, at their full rank.
int RateCapturesThroughEmptiedSquares(const TChessboard& node, TChessboard& child, const TNodeTerms& t)
{
    uint8_t targets[32], attackers[32];
    const int n = ListWhiteLinePiecesOpenedByLastMove(child, targets, attackers);
    const bool bInCheck = child.m_whiteKingChecker != NO_CHECK;
    const int king = child.WhiteKingSquare();
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const int q = targets[i];
        if (q >= 64 || std::find(t.attackedBlackSquares, t.attackedBlackSquares + t.nAttackedBlackPieces, q) !=
                           t.attackedBlackSquares + t.nAttackedBlackPieces)
            continue;
        const int r = AdjustedRank(PieceKind(child.m_squares[q]), node, t.HasBlackPromoPawn());
        if (!bInCheck) {
            m = std::max(m, IsSquareAttackedByBlack(child, SquareFile(q), SquareRank(q)) ? r - 2 : r);
            continue;
        }
        // In check White wins the man only with the king beside it, when no
        // black man covers it once the king has left its square.
        uint8_t covering[2];
        if (SquareDistance(king, q) == 1 &&
            !GetBlackPiecesReachingSquareWithout(child, SquareFile(q), SquareRank(q), covering, king))
            m = std::max(m, r);
    }
    return m;
}

} // namespace

// Deep in the tree, unless Black's lone officer hangs: what White wins of
// the black officers attacked at the node, once the reply is made, and of
// those the reply uncovers on the lines through the squares it empties; the
// larger gain counts, the smaller adds only where they pull apart.
void ScoreExposedMaterial(TChessboard& node, TChessboard& child, const TNodeTerms& t, TReplyScore& s)
{
    const int base = s.major;
    const int g = static_cast<int8_t>(ScoreCapturesOfKeySquares(child, t.nAttackedBlackPieces, t.attackedBlackSquares,
                                                                t.attackedBlackFlags, t.HasBlackPromoPawn() ? 1 : 0));
    s.major = base + g;
    if (g >= 5)
        return;
    const int m = RateCapturesThroughEmptiedSquares(node, child, t);
    if (m == 0)
        return;
    if (g >= 0)
        s.major = base + (m > g ? m : g);
    else
        s.major = base + (m > -g ? m : g + m);
}

// White's only officer: the replies that win it within three plies, unless
// Black takes it at once anyway (then every reply is alike) or White's pawns
// are the real danger against Black's minor pieces.
int CollectLoneWhiteOfficerGains(TChessboard& node, const TNodeTerms& t, TMove* out)
{
    out[0] = NO_MOVE;
    if (t.bShallow13 || t.nWhiteOfficers != 1)
        return 0;
    int sq = 255;
    for (int s = 0; s < 64 && sq == 255; ++s)
        if (IsWhitePiece(node.m_squares[s]) && PieceKind(node.m_squares[s]) >= KIND_BISHOP)
            sq = s;
    if (sq == 255)
        return 0;
    const int f = SquareFile(sq), rank = SquareRank(sq);
    const int bk = node.BlackKingSquare();
    if (SquareDistance(bk, sq) == 1 && !IsAttackedWithSquareVacated(node, f, rank, bk))
        return 0;
    uint8_t from = 255;
    if ((node.m_blackKingChecker == NO_CHECK || node.m_blackKingChecker == sq) &&
        node.FindBlackPieceReachingSquare(f, rank, &from))
        return 0;
    if (node.m_nBlackRooks + node.m_nBlackQueens == 0 && ScanWhitePawns(node) != 255)
        return 0;
    return FindBlackMaterialGains(node, 3, static_cast<int16_t>(g_PieceValue[PieceKind(node.m_squares[sq])] - 1), 0, out);
}

// Far from the leaves, a reply that wins White's only officer is tried
// early.
void ScoreLoneWhiteOfficerWin(const TMove& reply, const TNodeTerms& t, TReplyScore& s)
{
    const TMove* end = t.loneWhiteOfficerGains + t.nLoneWhiteOfficerGains;
    if (std::find(t.loneWhiteOfficerGains, end, reply) != end)
        s.major -= 5;
}

// Far from the leaves of a forced-mate search of the first kinds: a reply
// after which White has no decisive check and the to square is no trouble
// for White's king is likelier to hold, so it is tried earlier.
void ScoreForcedMateKingArea(TChessboard& node, TChessboard& child, const TReply& r, TReplyScore& s)
{
    if (node.m_shPliesLeft <= 19 || SolveStateOf(node).m_nFFMKind >= 3 || r.moverKind == KIND_KING)
        return;
    if (!CanWhiteGiveSafeCheck(child) && !TestWhiteKingNeighbourhoodForSquare(child, r.to))
        s.minor -= 14;
}

} // namespace heuristic_rules
