// Exact tests over all of Black's replies: every reply is met by a mate in
// one, and White has a move onto a given square that forces this.

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/ShortSolverSupport.h"
#include "search/SearchContext.h"

bool TChessboard::AllBlackRepliesAllowMateInOne()
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = short_solvers::GenerateBlackReplies(*this, replies);
    return short_solvers::AllRepliesAllow<false>(*this, replies, n, [](TChessboard& g) { return g.FindMateInOne(); });
}

bool TChessboard::CanWhiteMateInTwoByMoveTo(int square)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesToSquare(square, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(*this);
        TMove move = moves[i];
        if (child.MakeWhiteMove(move) && child.AllBlackRepliesAllowMateInOne())
            return true;
    }
    return false;
}
