// The key-line and key-diagonal blocks of the position test: Black may not
// move a rook or queen along the problem's key file, nor a bishop or queen
// along its key diagonal.

#include "board/Chessboard.h"
#include "board/SpecialHeuristics.h"
#include "search/heuristics/PositionTest.h"
#include "search/runtime/SearchProblem.h"

// Both square differences, as signed bytes, are multiples of 9, or both of 7
// (a difference of 0 passes either way).  Plain arithmetic on the indexes:
// it also lets through squares off the diagonal whose differences happen to
// fit, such as c6 against a1-h8.
bool AreSquaresOnDiagonal(int square, int key1, int key2)
{
    const int d1 = static_cast<int8_t>(square - key1), d2 = static_cast<int8_t>(square - key2);
    return (d1 % 9 == 0 && d2 % 9 == 0) || (d1 % 7 == 0 && d2 % 7 == 0);
}

int8_t TestKeyLineBlocks(TChessboard& node, TMove*, bool&)
{
    const TSearchProblem* problem = node.m_pProblem;
    if (!problem)
        return PT_CONTINUE;
    const int from = node.m_lastMove.m_from, to = node.m_lastMove.m_to;
    const TPieceCode moved = node.m_squares[to];
    if ((node.m_specialHeuristics & SH_KEYLINE) && (from & 7) == problem->m_byKeyLineFile && (to & 7) == problem->m_byKeyLineFile &&
        (moved & (COLOR_BLACK | KIND_ROOK)) == (COLOR_BLACK | KIND_ROOK))
        return PT_REJECTED;
    if (node.m_specialHeuristics & SH_KEYDIAGONAL) {
        const int k1 = problem->m_wKeyDiagonal & 0xFF, k2 = problem->m_wKeyDiagonal >> 8;
        if (k1 < 64 && k2 < 64 && AreSquaresOnDiagonal(from, k1, k2) && AreSquaresOnDiagonal(to, k1, k2) &&
            (moved & (COLOR_BLACK | KIND_BISHOP)) == (COLOR_BLACK | KIND_BISHOP))
            return PT_REJECTED;
    }
    return PT_CONTINUE;
}
