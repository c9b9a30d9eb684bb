#include "search/ExhaustiveMateSearch.h"

#include "board/NodeStack.h"
#include "search/ShortSolvers.h"

namespace {

bool MatesWithin(TChessboard& node, uint16_t plies, const std::atomic<uint8_t>* pCommand);

bool MatesWithin(TChessboard& node, uint16_t plies, const std::atomic<uint8_t>* pCommand)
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
            if (AllRepliesMatedWithin(child, static_cast<uint16_t>(plies - 1), pCommand))
                return true;
        }
        nMoves = 0;
    }
    return false;
}

} // namespace

bool AllRepliesMatedWithin(TChessboard& child, uint16_t plies, const std::atomic<uint8_t>* pCommand)
{
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = child.GenerateBlackMoves(replies);
    bool bMate = nReplies > 0 || child.m_blackKingChecker >= 0;
    if (plies == 0)
        return nReplies == 0 && bMate;
    for (int j = 0; j < nReplies && bMate; ++j) {
        if (pCommand && pCommand->load() == CMD_STOP)
            return false;
        TChessboard& grandchild = CopyToChildSlot(child);
        const uint8_t answer = grandchild.MakeBlackMove(replies[j], true);
        bMate = answer == 1 ? plies > 1 && MatesWithin(grandchild, static_cast<uint16_t>(plies - 1), pCommand)
                              : answer == 0 && bMate;
    }
    return bMate;
}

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
    const bool bMate = MatesWithin(node, bound, nullptr);
    node.m_shPliesLeft = left;
    return bMate;
}
