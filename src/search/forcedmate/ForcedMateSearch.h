#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "search/main/LevelWorkers.h"

class TChessboard;

// The forced-mate search at a White-to-move node: 1 when White forces mate
// within min(2 * nMoves - 1, plies left) plies with the candidates of the
// kind, 0 when none is found (which proves nothing).  The variants that
// exist are the rows of the registry (ForcedMateVariants.h).  Its parameters are compile-time constants:
// the kind, the VerifyHeuristics family, the moves log, the temporary
// register look-up, the cap after queen moves and the quicker-mate depth.
template <uint8_t kKind, uint8_t kVerifyHeuristics, bool kLog, bool kTempRegLookup, bool kQueenMoveDepthCap,
          uint16_t kQuickerMateDepth>
int8_t FindForcedMate(TChessboard& node, uint16_t nMoves);

// The short forced-mate search the position test confirms its verdicts
// with: "threat #1" candidates, no heuristics in the pre-search, no log,
// the temporary register looked up and filled, no queen-move cap, and the
// quicker-mate depth 3; entered with four moves, so it never reaches the
// deep pre-search or the thread level.  Instantiated in ForcedMateKind3.cpp,
// entered by FindForcedMateForPositionTest (runtime/SearchEntries.h).
extern template int8_t FindForcedMate<3, 0, false, true, false, 3>(TChessboard& node, uint16_t nMoves);

// The kind-2 counting node of the roots of kinds 7 to 9 (White to move,
// nMoves 0x7fff): every kind-2 candidate, no pre-search, Black's replies
// answered by the kind-2 variant of the family and of the depth group the
// marker names (FFM_COUNT_NODE_DEFAULT or _UNLIMITED), its thread level's
// workers running the same node.  1 when the node is proved; then pProved,
// when given, holds the White move it proved the node with, or no move
// (from = to = 0) when a register answer, a short solver, the preselection
// or its workers proved it.  A marker or family outside these throws.
int8_t FindForcedMateCountNode(TChessboard& node, uint8_t byVerifyHeuristics, uint16_t wMarker, TMove* pProved);

// The first forced-mate run of one first move at the root (passes 1 and 2
// under SH_FINDFORCEDMATE), in the variant the solving state's forced-mate
// settings choose (ForcedMateRoot.h): 1 when it proves the move.  0 proves
// nothing (also for a kind whose search is not built): the move then waits
// for a pass without the switch.
int8_t RunFirstFindForcedMate(TChessboard& root, const TMove& move, bool bLog);

// The forced-mate search a worker of a forced-mate thread level runs, entry
// FFMThreadProcNumber(kind, VerifyHeuristics, bLog) of the sixty: the
// variant its record names, on the worker's node.  A record naming a depth
// outside 9, 11, 0x7fff or a variant that is not built makes the procedure
// throw, so the worker fails with the error rather than answering "no mate".
TFFMThreadProc GetFFMThreadProc(int nProc);
