#include "search/main/RootFirstMove.h"

#include <type_traits>

#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/FirstMovePretest.h"
#include "search/main/MainMateSearch.h"
#include "search/main/RootDriver.h"
#include "search/main/RootMoveTests.h"
#include "search/runtime/MovesLogger.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

namespace {

// The pre-tests of the move made in child; SEARCHED when it is searched.
template <bool bLog>
TRootMoveStep PretestRootFirstMove(TChessboard& node, TChessboard& child, const TMove& move, const TRootMoveRules& rules)
{
    if (rules.m_bWorkerPretests) {
        if (PretestFirstMove(child))
            return TRootMoveStep::REJECTED;
        return IsOutsideSeaSnakeMoveSet(child, move) ? TRootMoveStep::OUTSIDE_MOVE_SET : TRootMoveStep::SEARCHED;
    }
    const int32_t reason = RejectFirstMoveByHeuristics(child, node);
    if (reason == 0)
        return TRootMoveStep::SEARCHED;
    if (reason == FIRST_MOVE_OUTSIDE_MOVE_SET)
        return TRootMoveStep::OUTSIDE_MOVE_SET;
    if constexpr (bLog) {
        SolveStateOf(child).m_nDoubtReason = reason;
        LogMoveResult(child, -1);
    }
    return TRootMoveStep::REJECTED;
}

} // namespace

template <bool bLog>
TRootMoveOutcome TryRootFirstMove(TChessboard& node, TMove& move, int k, bool bDecided, const TRootMoveRules& rules)
{
    const bool bQuickPass = node.m_passState == PASS_QUICK;
    if (!bQuickPass && (node.m_specialHeuristics & SH_FINDFORCEDMATE) && node.m_shPliesLeft > rules.m_nForcedMateAbove)
        return {TryFirstMoveByForcedMate(node, move, k, bLog) ? TRootMoveStep::PROVED : TRootMoveStep::FORCED_MATE_OPEN};
    // Zugzwang positions are searched only from the moves the problem
    // singles out: those of its per-first-move map, or every move when the
    // map holds a pass.
    const TSearchProblem& problem = *node.m_pProblem;
    if (!bQuickPass && (node.m_specialHeuristics & SH_ZUGZWANG) && !problem.HasMoveEntry(move) &&
        !problem.HasPassMoveEntry())
        return {TRootMoveStep::SKIPPED};
    if (bDecided)
        return {TRootMoveStep::DECIDED};
    TChessboard& child = CopyToChildSlot(node);
    if (!child.MakeWhiteMove(move))
        return {TRootMoveStep::REFUSED};
    TSolveState& state = SolveStateOf(node);
    state.m_moveRootTried = move;
    state.m_PlyMoveIndex[node.m_shPliesLeft].store(static_cast<uint8_t>(k));
    state.m_PlyMoveIndexShown[node.m_shPliesLeft].store(static_cast<uint8_t>(k));
    if constexpr (bLog)
        LogMoveTried(child, move, true);
    if (bQuickPass && node.m_shPliesLeft >= 2)
        return {QuickTestFirstMove(child) == 1 ? TRootMoveStep::PROVED : TRootMoveStep::QUICK_OPEN};
    if (const TRootMoveStep pretest = PretestRootFirstMove<bLog>(node, child, move, rules); pretest != TRootMoveStep::SEARCHED)
        return {pretest};
    using K = std::conditional_t<bLog, TPlainSearchLog, TPlainSearch>;
    const TSearchResult r = FindMateForAllReplies<K>(child);
    return {r == SR_MATE ? TRootMoveStep::PROVED : TRootMoveStep::SEARCHED, r};
}

template TRootMoveOutcome TryRootFirstMove<false>(TChessboard&, TMove&, int, bool, const TRootMoveRules&);
template TRootMoveOutcome TryRootFirstMove<true>(TChessboard&, TMove&, int, bool, const TRootMoveRules&);
