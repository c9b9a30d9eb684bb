// The mate-in-two search of the move trials, which keeps its answer in the
// problem's temporary register for the transpositions the trials meet.

#include "board/LegalReplies.h"
#include "board/NodeStack.h"
#include "search/heuristics/common/TrialServices.h"
#include "search/heuristics/common/ShortRegisterMate.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

bool SolveShortWithRegister(TChessboard& node)
{
    // Fewer plies leave room for a mate in one only.
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node);
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const int k = GenerateBlackMovesBySquare(child, replies);
        TLegalBlackReplies walk(child, replies, k);
        bool bRefuted = false;
        while (!bRefuted && walk.Next())
            bRefuted = !FindMateInOne(walk.Child());
        // No legal reply: mate when in check, stalemate otherwise.
        if (bRefuted || walk.Refuted() || (!walk.AnyMade() && child.m_blackKingChecker == NO_CHECK))
            continue;
        short_solvers::StoreResult(node, 3, true);
        TMove& best = SolveStateOf(node).m_moveMateFound;
        best.m_from = moves[i].m_from;
        best.m_to = moves[i].m_to;
        best.m_flags = moves[i].m_flags;
        return true;
    }
    short_solvers::StoreResult(node, 3, false);
    return false;
}
