#include "support/search/ExhaustiveMateSearch.h"

#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "search/short/ShortSolvers.h"

namespace {

bool MatesWithin(TChessboard& node, uint16_t plies)
{
    if (plies <= 1)
        return FindMateInOne(node);
    if (plies <= 3)
        return FindMateInTwo(node);
    if (plies <= 5)
        return FindMateInThree(node);
    if (plies <= 7)
        return FindMateInFour(node);
    TMove moves[MOVE_LIST_SIZE];
    uint8_t nMoves = 0, next = 0;
    bool bMore = true;
    while (bMore) {
        const bool bInCheck = node.m_whiteKingChecker >= 0;
        bMore = node.GenerateWhiteMovesFrom(moves, nMoves, next);
        if (!bMore && !bInCheck)
            break;
        for (int i = 0; i < nMoves; ++i) {
            TChessboard& child = CopyToChildSlot(node);
            if (!child.MakeWhiteMove(moves[i]))
                continue;
            TMove replies[MOVE_LIST_SIZE];
            const int nReplies = child.GenerateBlackMoves(replies);
            bool bMate = nReplies > 0 || child.m_blackKingChecker >= 0;
            TLegalBlackReplies walk(child, replies, nReplies, true);
            while (bMate && walk.Next())
                bMate = MatesWithin(walk.Child(), static_cast<uint16_t>(plies - 2));
            if (bMate && !walk.Refuted())
                return true;
        }
        nMoves = 0;
    }
    return false;
}

} // namespace

bool MatesWithinPlies(TChessboard& node, uint16_t plies)
{
    if (!node.IsWhiteToMove() || !node.m_pContext)
        return false;
    const uint16_t left = node.m_shPliesLeft;
    uint16_t bound = plies < left ? plies : left;
    if (!(bound & 1))
        --bound;
    if (bound == 0xFFFF)
        return false;
    node.m_shPliesLeft = bound;
    const bool bMate = MatesWithin(node, bound);
    node.m_shPliesLeft = left;
    return bMate;
}
