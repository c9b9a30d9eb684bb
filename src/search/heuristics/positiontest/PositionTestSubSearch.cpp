// The position test's sub-search: does White force mate by checks within a
// bound of moves?  Checking moves only, every legal Black reply answered; a
// reply the checks do not mate gets a second chance through the main search
// when White has just won Black's queen or walled in its officers and holds
// the rest.  Proven mates are stored in the temporary register, failures
// never: the search is far from complete.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/BoardSolveFields.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SolvingControl.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/forcedmatesteps/ForcedMateEscalation.h"
#include "search/heuristics/forcedmatesteps/ForcedMateQueenCap.h"
#include "search/heuristics/common/GuardedListScope.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSecondChance.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/MoveSource.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/ThreatKindRetry.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/RepetitionTest.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

// The second chance of a reply the checks did not mate (the forced-mate
// search's, with its trade of the king-confinement switches for saving
// White's heavy pieces).  Guarding a black officer there starts a guarded
// list in the solving state that removing the guard does not take back; the
// search that runs the position test keeps its own list, so the whole
// guarded-list state is put back as it was.
bool MatesBySecondChanceKeepingGuards(TChessboard& node, TChessboard& child, TChessboard& reply)
{
    TGuardedListScope guards(reply.m_pContext->Fields(), GUARDED_LIST_CONTENTS);
    return MatesBySecondChance(node, child, reply);
}

uint8_t SearchByKind(TChessboard& node, uint16_t nMoves, uint8_t kind);

// Every Black reply at `child` is mated within the bound.  Kind 0 (checks
// only) answers the legal replies to its check, where a reply the move maker
// refuses, or a repetition, escapes; kind 3 (threats) every black move, a
// pass where Black may pass, and a quiet move that leaves no reply is
// stalemate.  The replies are tried in the forced-mate searches' reference
// order (no position test nested in the position test's own search), so that
// the strongest defence ends a failing move first; a move the ordering
// rejects fails.  A queen move against few black officers is given at most four
// more moves.  In a repeating line a reply the checks do not mate is asked
// once more as a threat search.
bool AreAllRepliesMated(TChessboard& node, TChessboard& child, uint16_t nMoves, uint8_t kind, bool bRepeated)
{
    TMove replies[MOVE_LIST_SIZE];
    const bool bCheck = child.m_blackKingChecker != NO_CHECK;
    int n = kind == 0 ? FilterLegalBlackMoves(child, replies, child.GenerateBlackMovesOutOfCheck(replies))
            : bCheck  ? child.GenerateBlackMovesOutOfCheck(replies)
                      : GenerateBlackMovesBySquare(child, replies);
    if (n >= 2 && node.m_shPliesLeft >= 4 && (n = OrderMovesByReferenceHeuristics(child, static_cast<uint8_t>(n), replies)) < 0)
        return false;
    const uint16_t bound = CapRepliesAfterQueenMove(child, static_cast<uint16_t>(nMoves - 1));
    bool bPlayed = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& reply = CopyToChildSlot(child);
        TMove move = replies[i];
        const TBlackMoveResult made = reply.MakeBlackMove(move, false);
        if (made == BLACK_MOVE_REFUSED && kind != 0)
            continue;
        if (made != BLACK_MOVE_MADE || RepeatsEarlierPosition(reply))
            return false;
        bPlayed = true;
        bool bMated = SearchByKind(reply, bound, kind) != 0;
        if (!bMated && kind == 0 && bRepeated)
            bMated = RetryAsThreatKind(reply, [bound](TChessboard& r) { return SearchByKind(r, bound, 3); }) != 0;
        WithdrawAnsweredJump(node);
        if (!bMated && !MatesBySecondChanceKeepingGuards(node, child, reply))
            return false;
    }
    return bCheck || bPlayed;
}

uint8_t SearchByKind(TChessboard& node, uint16_t nMoves, uint8_t kind)
{
    // A handed-over or shared list is taken before anything else, so that
    // the searches below generate their own moves.
    const TNodeMoveSource source(SolveStateOf(node));
    if (nMoves == 0)
        return 0;
    const uint16_t bound = static_cast<uint16_t>(2 * nMoves - 1);
    const uint16_t d = node.m_shPliesLeft;
    const uint16_t depth = d < bound ? d : bound;
    if (depth <= 3) {
        if (FindMateInOne(node))
            return 1;
        if (depth < 3)
            return 0;
        return (d > 3 ? FindMateInTwo(position_test::CopyWithPlies(node, 3)) : FindMateInTwo(node)) ? 1 : 0;
    }
    // A no-mate known under the same heuristics ends the search only under
    // the forced-mate switch; otherwise the checks may still mate.
    if (const int8_t known = LookUpNodeUnderHeuristics(node, depth); known >= 0)
        return static_cast<uint8_t>(known);

    // A line back at an earlier position takes the wider kinds' candidates
    // (the checks-only search still keeps only their checks).
    const bool bRepeated = kind == 0 && IsPositionRepeated(node, 8);
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = source.Generates()
                          ? GenerateFFMMovesByKind<false>(node, ChooseFFMThreatKind(node, kind), moves, bRepeated)
                          : static_cast<uint8_t>(source.CopyInto(moves));
    // The threat step at a thread level of its search hands its moves to
    // workers that each run the step on the moves they draw; without
    // workers it searches them alone.
    if (kind == 3 && source.Generates()) {
        const TSearchResult driven = RunSubSearchStepLevel(node, nMoves, n, moves);
        if (driven > 0) {
            short_solvers::StoreResult(node, short_solvers::ProvenMateDepth(node, d), true);
            return 1;
        }
        if (driven == SR_DEPTH_PROBLEM)
            SolveStateOf(node).PassNeededDepthUp(d);
        if (driven != SR_NO_WORKER_THREADS)
            return 0;
    }
    for (int g = source.First(); g < n; g = source.Next(g)) {
        switch (PollBeforeWhiteMove(node, moves, n, g)) {
        case TMovePoll::NoMate: return 0;
        case TMovePoll::Mate: return 1;
        case TMovePoll::Go: break;
        }
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[g];
        if (!child.MakeWhiteMove(move) || (kind == 0 && child.m_blackKingChecker == NO_CHECK) || RepeatsEarlierPosition(child))
            continue;
        if ((child.m_blackKingChecker != NO_CHECK && !child.CanBlackEscapeCheck()) ||
            AreAllRepliesMated(node, child, nMoves, kind, bRepeated)) {
            // The second chance may prove a mate longer than the bound: the
            // mate is stored within the plies left (longer by the moves a
            // quicker-mate search below accepted beyond its bound).
            short_solvers::StoreResult(node, short_solvers::ProvenMateDepth(node, d), true);
            return 1;
        }
    }
    return 0;
}

} // namespace

uint8_t SubSearchForTest(TChessboard& node, uint16_t nMoves)
{
    return SearchByKind(node, nMoves, 0);
}

uint8_t SubSearchForTestStep(TChessboard& node, uint16_t nMoves)
{
    return SearchByKind(node, nMoves, 3);
}
