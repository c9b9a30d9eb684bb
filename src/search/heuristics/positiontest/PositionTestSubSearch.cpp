// The position test's sub-search: does White force mate by checks within a
// bound of moves?  Checking moves only, every legal Black reply answered; a
// reply the checks do not mate gets a second chance through the main search
// when White has just won Black's queen or walled in its officers and holds
// the rest.  Proven mates are stored in the temporary register, failures
// never: the search is far from complete.

#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SolvingControl.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/forcedmatesteps/ForcedMateQueenCap.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSecondChance.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolvers.h"

namespace {

// The second chance of a reply the checks did not mate (the forced-mate
// search's, with its trade of the king-confinement switches for saving
// White's heavy pieces).  Guarding a black officer there starts a guarded
// list in the solving state that removing the guard does not take back; the
// search that runs the position test keeps its own list, so the whole
// guarded-list state is put back as it was.
bool MatesBySecondChanceKeepingGuards(TChessboard& node, TChessboard& child, TChessboard& reply)
{
    TBoardSolveFields& st = reply.m_pContext->Fields();
    const TGuardedFigureList list = st.m_guardedFigures;
    const uint8_t pawnAtRoot = st.m_bGuardedPawnAtRoot, listAtRoot = st.m_bGuardedListAtRoot;
    const uint8_t minorPieces = st.m_nGuardedMinorPieces, eff = st.m_bGuardedFiguresEff;
    const uint16_t listPly = st.m_shGuardedListPly;
    const bool bMate = MatesBySecondChance(node, child, reply);
    st.m_guardedFigures = list;
    st.m_bGuardedPawnAtRoot = pawnAtRoot;
    st.m_bGuardedListAtRoot = listAtRoot;
    st.m_nGuardedMinorPieces = minorPieces;
    st.m_bGuardedFiguresEff = eff;
    st.m_shGuardedListPly = listPly;
    return bMate;
}

// Every legal reply at `child` (Black to move, in check) is mated within
// the bound; a legal reply the move maker refuses, or a repetition, escapes.
// The replies are tried in the main search's order, so that the strongest
// defence ends a failing move first; a move the ordering rejects fails.  A
// queen move against few black officers is given at most four more moves.
bool AreAllRepliesMated(TChessboard& node, TChessboard& child, uint16_t nMoves)
{
    TMove replies[MOVE_LIST_SIZE];
    int n = child.FilterLegalBlackMoves(replies, child.GenerateBlackMovesOutOfCheck(replies));
    if (n >= 2 && node.m_shPliesLeft >= 4 && (n = OrderMovesByHeuristics(child, static_cast<uint8_t>(n), replies)) < 0)
        return false;
    for (int i = 0; i < n; ++i) {
        TChessboard& reply = CopyToChildSlot(child);
        TMove move = replies[i];
        if (reply.MakeBlackMove(move, false) != BLACK_MOVE_MADE || RepeatsEarlierPosition(reply))
            return false;
        const bool bMated = SubSearchForTest(reply, CapRepliesAfterQueenMove(child, static_cast<uint16_t>(nMoves - 1)));
        WithdrawAnsweredJump(node);
        if (!bMated && !MatesBySecondChanceKeepingGuards(node, child, reply))
            return false;
    }
    return true;
}

} // namespace

uint8_t SubSearchForTest(TChessboard& node, uint16_t nMoves)
{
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

    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = node.FilterLegalWhiteMoves(checks, node.GenerateWhiteCheckingMoves(checks));
    for (int g = 0; g < n; ++g) {
        switch (PollBeforeWhiteMove(node, checks, n, g)) {
        case TMovePoll::NoMate: return 0;
        case TMovePoll::Mate: return 1;
        case TMovePoll::Go: break;
        }
        TChessboard& child = CopyToChildSlot(node);
        TMove move = checks[g];
        if (!child.MakeWhiteMove(move) || child.m_blackKingChecker == NO_CHECK || RepeatsEarlierPosition(child))
            continue;
        if (!AreAllRepliesMated(node, child, nMoves))
            continue;
        // The second chance may prove a mate longer than the bound: the mate
        // is stored within the plies left, which holds either way.
        short_solvers::StoreResult(node, d, true);
        return 1;
    }
    return 0;
}
