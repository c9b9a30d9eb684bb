// Exact tests over all of Black's replies: every reply is met by a mate in
// one, and White has a move onto a given square that forces this.

#include "search/short/ShortSolvers.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolverSupport.h"
#include "board/movegen/MovesOntoSquare.h"

bool AllBlackRepliesAllowMateInOne(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    return short_solvers::AllRepliesAllow<false>(node, replies, n, [](TChessboard& g) { return FindMateInOne(g); });
}

bool CanWhiteMateInTwoByMoveTo(TChessboard& node, int square)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesToSquare(node, square, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (AllBlackRepliesAllowMateInOne(child))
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
