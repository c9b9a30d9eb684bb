#pragma once
#include <cstdint>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// Black's last move took a man from X to Y.  White to move.

// A White move after which every Black reply takes the man back from Y to
// X, or refills X and cannot avoid a short mate, or is mated within four
// moves; the first such move in *pMove.  No repetition rule.
bool FindMoveForcingReturnOrMate(TChessboard& node, TMove* pMove);
// White's move from `from` to `to` leaves Black only replies (pawn moves and
// the man on `excluded`, -1 none, aside) that capture nothing and that
// FindMoveForcingReturnOrMate answers.
bool TestWhiteMoveWithForcedReturns(TChessboard& node, int from, int to, int8_t excluded);

// After a Black reply that refilled the square X, on its own position g (its
// remaining plies more than 1): Black can still avoid the short mate, the
// mate in two while g's mask holds SH_SEASNAKE, else the mate in one after
// a pass.
uint8_t CanBlackAvoidMateAfterReturn(TChessboard& g);

// Every Black reply on the child (after White's move), unfiltered, passes
// the judge; false at once on a reply that cuts the line.  Replies the maker
// refuses, and those the skip filter names, are passed over unmade.
template <class Skip, class Judge>
bool AllBlackRepliesPass(TChessboard& child, Skip&& skip, Judge&& judge)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(child, replies);
    for (uint8_t i = 0; i < n; ++i) {
        if (skip(replies[i]))
            continue;
        TChessboard& g = board_scratch::CopyToChildSlot(child);
        TMove reply = replies[i];
        const TBlackMoveResult made = g.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES || !judge(g, replies[i]))
            return false;
    }
    return true;
}
