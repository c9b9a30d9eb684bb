#pragma once
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/checks/CheckingMoves.h"

// Makes White's checking moves one by one on the node's child slot, in list
// order, and asks visit(child, check) of each one the maker accepts; true as
// soon as a visit answers true.
template <class TVisit>
bool AnyWhiteCheck(TChessboard& node, TVisit visit)
{
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(node, checks);
    for (TLegalWhiteMoves walk(node, checks, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        if (visit(child, checks[i]))
            return true;
    }
    return false;
}
