// Exact tests over all of Black's replies: every reply is met by a mate in
// one, and White has a move onto a given square that forces this.

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

bool AllBlackRepliesAllowMateInOne(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    return short_solvers::AllRepliesAllow<false>(node, replies, n, [](TChessboard& g) { return FindMateInOne(g); });
}

bool CanWhiteMateInTwoByMoveTo(TChessboard& node, int square)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.GenerateWhiteMovesToSquare(square, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove move = moves[i];
        if (child.MakeWhiteMove(move) && AllBlackRepliesAllowMateInOne(child))
            return true;
    }
    return false;
}

bool AllBlackRepliesAllowMateInTwo(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    return short_solvers::AllRepliesAllow<false>(node, replies, n, [](TChessboard& g) { return FindMateInTwoCapped(g); });
}
