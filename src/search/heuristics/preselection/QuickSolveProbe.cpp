#include "search/heuristics/preselection/QuickSolveProbe.h"

#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/short/ShortSolvers.h"
#include "board/makers/HeurParams.h"

namespace {

// White nodes the probe may still visit in this thread's outermost call.
// Five White moves of every Black reply grow fast where Black has many
// replies and the preselection keeps many moves; the probe only steers the
// choice of heuristics, so a line it has no budget left for counts as not
// found, and the selection goes on as it would without one.
constexpr uint32_t kQuickSolveNodeBudget = 256;
thread_local uint32_t t_nQuickSolveNodesLeft = 0;
// A stop (or a jump, which only the search can carry out) met by this
// thread's outermost call: every node of the probe leaves without a result.
thread_local bool t_bQuickSolveStopped = false;

// The user's command at a White node of the probe, as every search loop
// polls it: a pause waits here in 10 ms looks, a stop or a jump ends the
// probe.
bool QuickSolveStopped(TChessboard& node)
{
    if (!t_bQuickSolveStopped && node.m_pProblem &&
        PollSearchControl(*node.m_pProblem, SolveStateOf(node), TControlPollRules{10, true}) != TControlPoll::Run)
        t_bQuickSolveStopped = true;
    return t_bQuickSolveStopped;
}

} // namespace

uint8_t TryQuickSolveWithPreselection(TChessboard& node, uint16_t depth, bool bTop)
{
    if (!node.m_pContext)
        return 0;
    if (bTop) {
        t_nQuickSolveNodesLeft = kQuickSolveNodeBudget;
        t_bQuickSolveStopped = false;
    } else if (t_nQuickSolveNodesLeft == 0) {
        return 0;
    } else {
        --t_nQuickSolveNodesLeft;
    }
    if (QuickSolveStopped(node))
        return 0;
    TSolveState& st = SolveStateOf(node);
    TChessboard saved;
    uint8_t savedDlfu = 0;
    if (bTop) {
        if (FindMateInOne(node))
            return 1;
        saved = node;
        savedDlfu = st.m_bDlfuAppliedDynamically;
        node.m_specialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
        node.m_heurParams = ComputeHeurParams(node);
    } else if (LookForQuickerMate<7>(node)) {
        // A mate of up to four moves answers a White node of the probe at once.
        return 1;
    }
    auto finish = [&](uint8_t result) {
        if (bTop) {
            node = saved;
            st.m_bDlfuAppliedDynamically = savedDlfu;
        }
        return result;
    };
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateWhiteMovesBySquare(node, moves);
    uint8_t proved = 0, unused = 0;
    const uint8_t kept = PreselectWhiteMoves(node, count, moves, &proved, &unused, 0, nullptr);
    if (node.m_specialHeuristics & SH_KEYSQUARE)
        return finish(1);
    // With one ply left a mate in one was already looked for, and a White
    // move and its reply would leave no ply for the next White node.
    if (depth == 0 || node.m_shPliesLeft < 3)
        return finish(0);
    for (int i = 0; i < kept && !QuickSolveStopped(node); ++i) {
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(moves[i]))
            continue;
        TMove replies[MAX_MOVES];
        const uint8_t nReplies = GenerateBlackMovesBySquare(child, replies);
        TLegalBlackReplies walk(child, replies, nReplies);
        bool bFailed = false;
        while (!bFailed && walk.Next()) {
            TChessboard& grandchild = walk.Child();
            bFailed = IsRepeatedForProbe(grandchild) || !TryQuickSolveWithPreselection(grandchild, depth - 1, false);
        }
        if (bFailed || t_bQuickSolveStopped || walk.Refuted() || (!walk.AnyMade() && child.m_blackKingChecker < 0))
            continue;
        return finish(bTop ? st.m_bDlfuAppliedDynamically : 1);
    }
    return finish(0);
}
