#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"
#include "board/predicates/figures/NodePredicates.h"

// The move budget of the replies to White's candidate under the queen cap:
// a candidate that puts a white queen on its target square (a queen move or
// a promotion to one) while fewer than three black officers defend the
// inner squares either mates soon or not at all within reach of the
// heuristics, so its replies are searched with at most four moves.  The
// count is taken on the node before the candidate; figures the search keeps
// guarded do not count as defenders.
inline uint16_t CapRepliesAfterQueenMove(const TChessboard& child, uint16_t nReplyMoves)
{
    const TChessboard* node = child.m_pParent;
    const uint8_t target = child.m_lastMove.m_to;
    if (nReplyMoves > 4 && node && target < 64 && child.m_squares[target] == WHITE_QUEEN &&
        CountUnguardedInnerBlackOfficers(*node) < 3)
        return 4;
    return nReplyMoves;
}
