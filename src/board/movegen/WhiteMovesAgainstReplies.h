#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/node/NodeStack.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"

// White's moves (in the order GenerateWhiteMovesBySquare gives them) after
// which every Black reply passes `passes(made, g, reply)`: `made` is the
// move maker's answer, `g` the node after the reply, `reply` the reply as
// generated.  Refused replies are never judged.  The passing moves go to
// `out` until `limit` of them are found; the answer is their number.
template <class TReplyTest>
uint8_t ListWhiteMovesAllRepliesPass(TChessboard& node, TMove* out, uint8_t limit, TReplyTest passes)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    uint8_t kept = 0;
    for (TLegalWhiteMoves walk(node, moves, n); kept < limit && walk.Next();) {
        TChessboard& child = walk.Child();
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t nReplies = GenerateBlackMovesBySquare(child, replies);
        bool bAllPass = true;
        for (uint8_t j = 0; j < nReplies && bAllPass; ++j) {
            TChessboard& g = CopyToChildSlot(child);
            TMove reply = replies[j];
            const TBlackMoveResult made = g.MakeBlackMove(reply, false);
            if (made != BLACK_MOVE_REFUSED)
                bAllPass = passes(made, g, replies[j]);
        }
        if (bAllPass)
            out[kept++] = moves[walk.Index()];
    }
    return kept;
}
