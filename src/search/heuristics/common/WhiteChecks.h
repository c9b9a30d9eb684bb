#pragma once
#include "board/Chessboard.h"
#include "board/NodeStack.h"

// Makes White's checking moves one by one on the node's child slot, in list
// order, and asks visit(child, check) of each one the maker accepts; true as
// soon as a visit answers true.
template <class TVisit>
bool AnyWhiteCheck(TChessboard& node, TVisit visit)
{
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateWhiteCheckingMoves(checks);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove check = checks[i];
        if (child.MakeWhiteMove(check) && visit(child, checks[i]))
            return true;
    }
    return false;
}
