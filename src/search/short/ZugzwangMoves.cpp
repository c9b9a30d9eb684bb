#include "search/short/ZugzwangMoves.h"

#include "board/movegen/WhiteMovesAgainstReplies.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/Repetition.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"

namespace {

// The reply that made `g` does not refute White's move w (swing back not
// repeating, refill that Black could not use anyway, or a mate follows).
// A pass after a pass is a swing back like any other (from and to are both
// the king's square).  A node without parent whose last move reads as a pass
// has no previous Black move (a fresh root's empty move): nothing is passed
// over.
bool IsReplyHarmless(TChessboard& g, const TMove& reply, const TMove* previous, TReplyMateTest mates)
{
    if (previous && reply.m_from == previous->m_to && reply.m_to == previous->m_from)
        return !RepeatsEarlierPosition(g);
    if (previous && reply.m_to == previous->m_from && g.m_shPliesLeft > 1) {
        const uint8_t avoids =
            (g.m_specialHeuristics & SH_SEASNAKE) ? CanBlackAvoidMateInTwo(g) : CanBlackAvoidMateInOneAfterPass(g);
        if (avoids == 0)
            return true;
    }
    return g.m_shPliesLeft != 0 && mates(g);
}

} // namespace

uint8_t ListWhiteMovesKeepingZugzwang(TChessboard& node, TMove* out)
{
    return ListWhiteMovesKeepingZugzwangBy(node, out, [](TChessboard& g) {
        return g.m_shPliesLeft == 1 ? FindMateInOne(g) : FindMateInTwoCapped(g);
    });
}

uint8_t ListWhiteMovesKeepingZugzwangBy(TChessboard& node, TMove* out, TReplyMateTest mates)
{
    if (!node.m_pContext || !node.IsWhiteToMove() || node.m_shPliesLeft < 1)
        return 0;
    const TMove last = node.m_lastMove;
    const TMove* previous = !last.IsPass() || node.m_pParent ? &last : nullptr;
    const auto harmless = [&](TBlackMoveResult made, TChessboard& g, const TMove& reply) {
        return made == BLACK_MOVE_MADE && IsReplyHarmless(g, reply, previous, mates);
    };
    return ListWhiteMovesAllRepliesPass(node, out, MOVE_LIST_SIZE, harmless);
}
