#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "search/runtime/SearchResults.h"

// One White first move at a root, as both root drivers try it: the root
// solve walking its list pass by pass, and each worker of a multithreaded
// solve on the move it took from the shared table.  The drivers keep their
// own books (statuses, the table, the counts); the step answers what
// became of the move.

enum class TRootMoveStep : uint8_t {
    PROVED,           // a mate: by the first forced-mate run, the quick test or the search
    FORCED_MATE_OPEN, // the first forced-mate run proved nothing; no other search in this pass
    SKIPPED,          // SH_ZUGZWANG: not one of the moves the problem singles out
    DECIDED,          // decided by an earlier pass: not tried again
    REFUSED,          // the move cannot be made
    REJECTED,         // it contradicts this pass's special heuristics (the pre-tests)
    OUTSIDE_MOVE_SET, // the sea snake plays only the moves the problem allows
    QUICK_OPEN,       // the quick pass proved nothing
    SEARCHED,         // searched for all Black replies without a mate
};

struct TRootMoveOutcome {
    TRootMoveStep m_step = TRootMoveStep::SEARCHED;
    TSearchResult m_nResult = SR_NO_MATE; // the search's answer when SEARCHED
};

// Where the two drivers try a move differently.
struct TRootMoveRules {
    // The first forced-mate run needs more remaining plies than this: the
    // root solve leaves the shortest mates to its passes, a worker runs it
    // from two plies on.
    uint16_t m_nForcedMateAbove = 3;
    // The workers' pre-tests (in the pass with heuristics) and the sea
    // snake's move set (in every pass); otherwise the root solve's pre-tests
    // of every searched pass, whose rejections the moves log names.
    bool m_bWorkerPretests = false;
};
constexpr TRootMoveRules kRootSolveMoveRules{3, false};
constexpr TRootMoveRules kRootWorkerMoveRules{1, true};

// Tries first move k of the node (White to move, its pass byte the pass):
// under SH_FINDFORCEDMATE (outside the quick pass) the first forced-mate
// run alone; under SH_ZUGZWANG only the moves the problem singles out; a
// move bDecided stays as it is; otherwise the move is made in the child
// slot (and may be rewritten by the move maker), becomes the solving
// state's current first move with k its index at the root ply, is logged
// under bLog, and is tested quickly (quick pass) or pre-tested and searched.
template <bool bLog>
TRootMoveOutcome TryRootFirstMove(TChessboard& node, TMove& move, int k, bool bDecided, const TRootMoveRules& rules);
