#pragma once
#include <cstdint>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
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
    TLegalBlackReplies walk(node, replies, n);
    while (walk.Next()) {
        if (refuted(walk.Child()))
            continue;
        *pEscape = walk.Reply();
        if (++escapes > 1)
            return 0;
    }
    if (walk.Refuted())
        return 0;
    if (escapes == 1)
        return 1;
    return walk.AnyMade() || node.m_blackKingChecker >= 0 ? 2 : 0;
}
