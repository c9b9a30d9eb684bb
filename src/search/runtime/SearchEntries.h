#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// The entries of the search's recursion.  The main search, the quicker-mate
// look-ups built on it and the short solvers, heuristics and root that start
// sub-searches all call one another; these entries are declared here, in the
// lowest room, so that every room may start a sub-search.  They are defined
// in main/, the forced-mate candidates in forcedmate/.

// The main mate search: 1 when White mates within the node's plies left.
int8_t FindMate(TChessboard& node, char bLookUp);
// The same search writing the moves log.
int8_t FindMateLog(TChessboard& node, char bLookUp);
// The same search naming its mate: on 1 the solving state's m_movePrecheck
// holds the White move of the node that mates (or no move when the mate came
// without one).  No entry probe answers the node; the nodes below it are
// FindMate's.
int8_t FindMateRecordingMove(TChessboard& node);
// How the bounded mate search counts a Black reply at its horizon that is
// not mated in one.  Exact: as an escape, so that a mate answered is a mate.
// Heuristic: refuted unless the position test lets Black escape; this holds
// in every pass but the exact one (the search stays exact there), so its
// mates are judgements: a caller that only orders replies or
// judges a line may take them, one that proves a mate must ask for the
// exact horizon.  Only the test's proofs answer as a no-mate.
enum class TBoundedHorizon : uint8_t { Exact, Heuristic };

// The verification search at depths fromDepth, fromDepth + 2, ... toDepth:
// 1 at its first mate (with bMateInOneFirst a mate in one answers 1 at
// once), 0 when none is found; its horizon is the caller's.  pMiss, when
// given, tells a 0 apart in the bounded search's terms: BOUNDED_ESCAPE or
// BOUNDED_NO_MATE as the deepest search answered, BOUNDED_UNSETTLED when a
// search was left unsettled (the needed depth is in the per-ply table one
// ply above the node), and 0 when nothing was searched.
uint8_t FindMateWithinDepthRange(TChessboard& node, uint16_t fromDepth, uint16_t toDepth, uint8_t bMateInOneFirst,
                                 TBoundedHorizon horizon, uint8_t* pMiss = nullptr);

// The thread level of the position test's threat step (defined in
// forcedmate/), when the node lies at a thread level of its search: each
// worker runs the step on the moves it draws from the shared list.  The
// driver's answer (1, 0 or -3); -128 when the level does not open or no
// worker could be set up: the step then searches its moves alone.
int8_t RunSubSearchStepLevel(TChessboard& node, uint16_t nMoves, uint8_t count, const TMove* moves);

// The first two short solvers (defined in short/), on a White-to-move node;
// the search context answers the move makers' endgame steps with them.
// White mates in one: every mating move is found; the answer is 0 with
// Black to move.
bool FindMateInOne(TChessboard& node);
// Mate within three plies (White, Black, White), with the temporary register
// consulted when the root has more than 9 plies.
bool FindMateInTwo(TChessboard& node);

// The quicker-mate look-up on a White-to-move node: the main mate search at
// 1, 3, 5, ... plies up to min(plies left, kBound), stopping at the first
// depth that mates, with the deep-node pre-check at most once.  1 when a mate
// was found.  The node, the nesting count and the allowance for table mates
// are as on entry; the probe's nodes are not counted.  Instances for 1 (the
// mate-in-one test), 3, 5, ..., 19 and QUICKER_MATE_UNBOUNDED.
constexpr int QUICKER_MATE_UNBOUNDED = 0x7FFF;
template <int kBound>
uint8_t LookForQuickerMate(TChessboard& node);
// The bound of one move is the mate-in-one test itself.
template <>
uint8_t LookForQuickerMate<1>(TChessboard& node);
// The same with one try only, at min(plies left, 9) plies.
uint8_t LookForQuickerMateSingleTry(TChessboard& node);

// Quicker-mate trials on a White-to-move node (defined in main/): 1 when
// White mates within the bound.  TryQuickerMate chooses the bound itself and
// writes it to the solving state's m_shQuickerMateDepth when it searches
// (0 there before the call tells whether it did).
// pMiss as for FindMateWithinDepthRange (0 when no trial was made).
uint8_t TryQuickerMate(TChessboard& node, TBoundedHorizon horizon, uint8_t* pMiss = nullptr);
// Quicker-mate tests at White nodes (defined in main/): 1 when a mate
// shorter than the plies left is proven.  Counters and nesting levels are
// put back on return.
uint8_t QuickMateTest(TChessboard& node);

// Black's replies at a node ordered for the short solvers (defined in
// heuristics/replyordering/): the new count, or a negative value when the
// White move that led here fails unsearched.  The short solvers of three and
// four moves order their replies with it while the ordering asks the short
// solvers in turn, so it is an entry of the recursion.
int OrderMovesQuick(TChessboard& node, uint8_t count, TMove* moves);
// The same ordering with the position test of the passes with heuristics,
// for the quicker-mate searches.
int OrderMovesQuickWithPositionTest(TChessboard& node, uint8_t count, TMove* moves);
// The main search's order of Black's replies (defined in
// heuristics/replyordering/), with the same answer.
int OrderMovesByHeuristics(TChessboard& node, uint8_t count, TMove* moves);
// The same with the forced-mate searches' reference member (no nested
// position test, the tracking guarded-figure test, no refutation pass): the
// position test's checking sub-search orders its replies with it.
int OrderMovesByReferenceHeuristics(TChessboard& node, uint8_t count, TMove* moves);

// White's candidates of a forced-mate kind at a White-to-move node, by the
// generator set (kFirstSet: the set of the VerifyHeuristics-1 searches):
// kinds 0 to 8 by their own generator, 9 to 12 by kind 9's, none above 12.
// bRepeatedPosition: the node repeats a position within 8 moves (read by
// kinds 1 and 2).  list holds MOVE_LIST_SIZE moves; the count written.
template <bool kFirstSet>
uint8_t GenerateFFMMovesByKind(TChessboard& node, uint8_t kind, TMove* list, bool bRepeatedPosition);

// The short forced-mate search the position test confirms its verdicts with
// (defined in forcedmate/): 1 when White forces mate within four moves, at
// most the plies left; 0 when not.
int8_t FindForcedMateForPositionTest(TChessboard& node);

// A forced-mate sub-search from a White-to-move node (defined in
// heuristics/preselection/): does White mate within n moves (and the node's
// plies) with the candidates of forced-mate kind K (K, K + 1 or K + 2 when
// the line repeats an earlier position but for a taken pawn), against every
// Black reply?  Instances K = 2, which retries an unrefuted reply with K = 3
// after a cycle of checks, and K = 3.  A proved mate is stored in the
// problem's temporary register.  1: mate (or a jump command asks for it one
// ply below the jump level); 0: no mate found, or stopped, cancelled or
// redirected.  The node is left as it was.  The move trial starts it, as do
// the root and the forced-mate search.
template <int K>
uint8_t SubSearchStep(TChessboard& node, uint16_t n);
