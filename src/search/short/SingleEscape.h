#pragma once
#include <cstdint>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/SideMoves.h"

// Black to move: how many of Black's replies escape the refutation test
// refuted(child).  2: none (Black mated, or every reply refuted); 1: exactly
// one, written to *pEscape; 0: two or more, a reply that cuts the line, or
// stalemate.  The replies are made in the node's child slot.
template <class TRefuted>
uint8_t FindSingleEscape(TChessboard& node, TMove* pEscape, TRefuted&& refuted)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, replies);
    int escapes = 0;
    bool bMade = false;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES)
            return 0;
        bMade = true;
        if (refuted(child))
            continue;
        *pEscape = replies[i];
        if (++escapes > 1)
            return 0;
    }
    if (escapes == 1)
        return 1;
    return bMade || node.m_blackKingChecker >= 0 ? 2 : 0;
}
