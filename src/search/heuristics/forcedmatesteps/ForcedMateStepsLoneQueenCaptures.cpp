// A lone black queen (no rook beside it) is Black's whole defence: every
// White move that takes it is worth searching, whatever it threatens.

#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"

uint8_t AddLoneBlackQueenCaptures(TChessboard& node, uint8_t start, TMove* list)
{
    if (node.m_nBlackQueens != 1 || node.m_nBlackRooks != 0)
        return start;
    int queen = 0;
    while (queen < 64 && node.m_squares[queen] != BLACK_QUEEN)
        ++queen;
    if (queen >= 64)
        return start;
    TMove captures[32];
    const uint8_t k = ListWhiteMovesOntoSquareByTracking(node, captures, queen);
    // Appended untried: the search's move maker judges legality.  A full
    // list takes no more.
    uint8_t count = start;
    for (int i = 0; i < k && count < MAX_MOVES; ++i)
        if (std::find(list, list + start, captures[i]) == list + start)
            list[count++] = captures[i];
    return count;
}
