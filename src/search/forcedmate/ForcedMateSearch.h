#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "search/main/LevelWorkers.h"
#include "search/forcedmate/ForcedMateAxes.h"

class TChessboard;

// The forced-mate search at a White-to-move node: 1 when White forces mate
// within min(2 * nMoves - 1, plies left) plies with the candidates of the
// kind, 0 when none is found (which proves nothing).  Its one compile-time
// parameter is the variant's tuple: the kind, the VerifyHeuristics family,
// the moves log, the temporary register look-up, the cap after queen moves,
// the quicker-mate group and the mode.  The Search instances that exist are
// the rows of the registry (ForcedMateVariants.h).
template <TFFMInstanceParams kVariant>
int8_t FindForcedMate(TChessboard& node, uint16_t nMoves);

// The short forced-mate search the position test confirms its verdicts
// with: "threat #1" candidates, no heuristics in the pre-search, no log,
// the temporary register looked up and filled, no queen-move cap, the
// depth-9 group's progress calls and the position test's own short
// quicker-mate plan (its mode); entered with four moves, so
// it never reaches the deep pre-search or the thread level.  Instantiated in
// ForcedMateKind3.cpp, entered by FindForcedMateForPositionTest
// (runtime/SearchEntries.h).
constexpr TFFMInstanceParams FFM_POSITION_TEST_VARIANT{TFFMKind::ThreatMateInOne, TVerifyHeuristics::WithoutOthers,
                                                TFFMLog::Off,  TFFMLookUp::On, TFFMQueenCap::Off,
                                                TFFMDepthGroup::Depth9,        TFFMMode::PositionTest};
extern template int8_t FindForcedMate<FFM_POSITION_TEST_VARIANT>(TChessboard& node, uint16_t nMoves);

// The kind-2 counting node of the roots of kinds 7 to 9 (White to move,
// nMoves 0x7fff): every kind-2 candidate, no pre-search, Black's replies
// answered by the kind-2 search of the family and of the depth group, its
// thread level's workers running the same node.  Two groups have one: 11
// for the roots of the default groups, unlimited for the unlimited group.
constexpr bool IsFFMCountNodeGroup(TFFMDepthGroup depth)
{
    return depth == TFFMDepthGroup::Depth11 || depth == TFFMDepthGroup::Unlimited;
}
constexpr TFFMInstanceParams FFMCountNodeVariant(TVerifyHeuristics vh, TFFMDepthGroup depth)
{
    return {TFFMKind::ChecksExceptions, vh, TFFMLog::Off, TFFMLookUp::On, TFFMQueenCap::Off, depth, TFFMMode::CountNode};
}

// The counting node of the family and group on the node: 1 when the node is
// proved; then pProved, when given, holds the White move it proved the node
// with, or no move (from = to = 0) when a register answer, a short solver,
// the preselection or its workers proved it.  A group without a counting
// node throws.
int8_t FindForcedMateCountNode(TChessboard& node, TVerifyHeuristics vh, TFFMDepthGroup depth, TMove* pProved);

// The first forced-mate run of one first move at the root (passes 1 and 2
// under SH_FINDFORCEDMATE), in the variant the solving state's forced-mate
// settings choose (ForcedMateRoot.h): 1 when it proves the move.  0 proves
// nothing (also for a kind outside the space): the move then waits for a
// pass without the switch.
int8_t RunFirstFindForcedMate(TChessboard& root, const TMove& move, bool bLog);
