#include "search/short/ZugzwangMoves.h"

#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "board/SpecialHeuristics.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"

namespace {

// The reply that made `g` does not refute White's move w (swing back not
// repeating, refill that Black could not use anyway, or a mate follows).
bool IsReplyHarmless(TChessboard& g, const TMove& reply, const TMove& previous, TReplyMateTest mates)
{
    const bool bPreviousIsMove = previous.m_from != previous.m_to;
    if (bPreviousIsMove && reply.m_from == previous.m_to && reply.m_to == previous.m_from)
        return !g.RepeatsEarlierPositionWithin(g.m_shPliesAtRoot);
    if (bPreviousIsMove && reply.m_from != reply.m_to && reply.m_to == previous.m_from && g.m_shPliesLeft > 1) {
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
    const TMove previous = node.m_lastMove;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t nReplies = GenerateBlackMovesBySquare(child, replies);
        bool bKeeps = true;
        for (uint8_t j = 0; j < nReplies && bKeeps; ++j) {
            TChessboard& g = CopyToChildSlot(child);
            TMove reply = replies[j];
            const TBlackMoveResult made = g.MakeBlackMove(reply, false);
            if (made == BLACK_MOVE_REFUSED)
                continue;
            bKeeps = made == BLACK_MOVE_MADE && IsReplyHarmless(g, replies[j], previous, mates);
        }
        if (bKeeps)
            out[kept++] = moves[i];
    }
    return kept;
}
