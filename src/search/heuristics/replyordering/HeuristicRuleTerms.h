#pragma once

// What the scoring rules of the heuristic reply ordering share: the record
// of one reply, the small attack questions every rule asks, and the rules
// each file defines for the driver that runs them in order over a reply.

#include "search/heuristics/replyordering/HeuristicReplyRules.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/MaterialValue.h"
#include "board/predicates/figures/ReplyCaptureTests.h"
#include "search/heuristics/replyordering/PromotionStopTests.h"
#include "search/heuristics/replyordering/ReplyScoring.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/movegen/AttackTests.h"

namespace heuristic_rules {

using board_scratch::PieceValueOf;
using reply_ordering::TReplyScore;
using endgame_material::WhiteOfficers;

inline constexpr int kEdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};
inline constexpr int kKnightCentre[8] = {3, 2, 1, 0, 0, 1, 2, 3};

inline int RankOf(int kind)
{
    return CaptureClassOfKind(kind);
}

using reply_ordering::AttackedByBlack;
using reply_ordering::AttackedByWhite;

// White, to move, can take on the square at once.
inline bool CanWhiteTakeOn(TChessboard& b, int square)
{
    return promotion_stop::CanWhiteReachSquare(b, square);
}

// The black man on the square stays there without loss: nothing of White's
// attacks it, or its cheapest attacker is worth as much and Black covers the
// square (the king counts against a single attacker).  Under the sweeping
// rook only White's rooks count.
inline bool IsSafeForBlack(TChessboard& b, int square)
{
    uint8_t found[MAX_ATTACKERS + 2];
    const int n = GetWhitePiecesReachingSquare(b, SquareFile(square), SquareRank(square), found);
    uint8_t attackers[MAX_ATTACKERS + 2];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (found[i] >= 64)
            continue;
        if ((b.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && PieceKind(b.m_squares[found[i]]) != KIND_ROOK)
            continue;
        attackers[count++] = found[i];
    }
    if (count == 0)
        return true;
    const uint8_t cheapest = PickLeastValuablePieceSquare(b, count, attackers);
    if (cheapest >= 64 || PieceValueOf(b.m_squares[cheapest]) < PieceValueOf(b.m_squares[square]))
        return false;
    uint8_t covers[4];
    const bool bCovered = count == 1 ? GetBlackPiecesReachingSquareWithout(b, SquareFile(square), SquareRank(square), covers, cheapest)
                                     : b.FindBlackPieceReachingSquare(SquareFile(square), SquareRank(square), covers);
    return bCovered || (count == 1 && SquareDistance(b.BlackKingSquare(), square) == 1);
}

// What the rules know of one reply.
struct TReply {
    int from, to, fromFile, fromRank, toFile, toRank;
    TPieceCode mover;
    int moverKind;
    int capturedKind;  // 0 for a quiet move or a pass
    int captureRank;   // with the no-heavy-pieces rule
    int promotionKind;
    bool check;        // the white king is in check in the child
    int replyKingFlights;
    bool discoveredCheck = false;
    bool centreRuleHit = false; // the extended-edge rule judged the king's way to the centre
    int heuristicDelta = 0;     // the guarded-figure and key-square rules' term
};

// The driver (ScoreReply) asks each rule's entry condition before it calls
// the rule, where the declaration names one: the rule itself starts past it.

// HeuristicCheckRules.cpp
void ScoreCheckDanger(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
void ScoreNetAroundWhiteKing(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
void ScorePromotionPawn(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
void ScoreOfficerEscape(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
void ScoreKingAttacks(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, int nEdgeTerm,
                      TReplyScore& s);
// A bishop, rook or queen reply, with Black's material rich or far from the leaves.
void ScoreLinePieceReply(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
// A reply that gives no check, far from the leaves.
void ScoreQuietReply(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
// A reply from the first rank.
void ScoreBackRankPawnFreed(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);

// HeuristicCaptureRules.cpp
// Under SH_KEEPKINGWITHINEXTEDGE, with bShallow13 clear.
void ScoreWayToCentre(TChessboard& node, TChessboard& child, TReply& r, const TNodeTerms& t, TReplyScore& s);
// A capture.
void ScoreHeuristicCapture(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
// A quiet reply of a man other than the king onto a square next to its
// king from one farther away.
void ScoreStepBesideKing(TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
// A promotion.
void ScoreHeuristicPromotion(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
void ScoreKingPawnSupport(TChessboard& node, TChessboard& child, const TNodeTerms& t, TReplyScore& s);
// A reply that gives no check, with bShallow13 clear and a blockaded pawn listed.
void ScoreFreedBlockadedPawn(TChessboard& child, const TNodeTerms& t, TReplyScore& s);
bool IsLoneWhitePawnEnding(const TChessboard& node);
// White, to move, has a check that wins the black man on a.
bool CanWhiteWinPieceByCheck(TChessboard& b, int a);
int ScoreKingMove(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);

// HeuristicPawnRules.cpp
// With the tagged pawn lists (bPawnDataEx).
void ScoreBlackPawnTable(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
void ScoreListedPawnBlocked(const TReply& r, const TNodeTerms& t, TReplyScore& s);
void ScorePawnMove(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
bool IsQueenCaptureNoLoss(TChessboard& child, const TReply& r, const TNodeTerms& t);

// HeuristicPieceRules.cpp
void ScorePieceMove(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
void ScoreLoneQueenAttackFarFromLeaves(TChessboard& node, TChessboard& child, const TReply& r, int q, TReplyScore& s);

// HeuristicClosingRules.cpp
// With the node's promoting white pawn, or far from the leaves (bShallow7 clear).
void ScoreWhitePromotionPawns(const TChessboard& node, TChessboard& child, const TMove& reply, const TNodeTerms& t,
                              TReplyScore& s);
// Black's lone officer hangs (nLoneOfficerCapture 2).
void ScoreHangingLoneOfficer(const TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s);
// Under SH_KEEPKINGONTHEEDGE or SH_KEEPKINGWITHINEXTEDGE.
void ScoreClosing(const TChessboard& node, const TChessboard& child, const TReply& r, TReplyScore& s);
// Under SH_FINDFORCEDMATE, with bShallow13 clear.
void ScoreForcedMateReply(TChessboard& node, TChessboard& child, TReplyScore& s);
// With bShallow13 clear.
void ScoreWinnableKingNeighbour(TChessboard& child, TReplyScore& s);
// With bShallow7 clear, more than 33 plies left and Black's lone officer not hanging.
void ScoreExposedMaterial(TChessboard& node, TChessboard& child, const TNodeTerms& t, TReplyScore& s);
int CollectLoneWhiteOfficerGains(TChessboard& node, const TNodeTerms& t, TMove* out);
// With bShallow13 clear.
void ScoreLoneWhiteOfficerWin(const TMove& reply, const TNodeTerms& t, TReplyScore& s);
// Under SH_FINDFORCEDMATE, with bShallow13 clear.
void ScoreForcedMateKingArea(TChessboard& node, TChessboard& child, const TReply& r, TReplyScore& s);

} // namespace heuristic_rules
