// The key-line and key-diagonal blocks of the position test: Black may not
// move a rook or queen along the problem's key file, nor a bishop or queen
// along its key diagonal.  They are two blocks, so that a rejection is
// logged under the rule that made it.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "search/runtime/SearchProblem.h"

int8_t TestKeyLineBlock(TChessboard& node, TMove*, bool&)
{
    const TSearchProblem* problem = node.m_pProblem;
    if (!problem || !(node.m_specialHeuristics & SH_KEYLINE))
        return PT_CONTINUE;
    const int from = node.m_lastMove.m_from, to = node.m_lastMove.m_to;
    if ((from & 7) == problem->m_byKeyLineFile && (to & 7) == problem->m_byKeyLineFile &&
        (node.m_squares[to] & (COLOR_BLACK | KIND_ROOK)) == (COLOR_BLACK | KIND_ROOK))
        return PT_REJECTED;
    return PT_CONTINUE;
}

int8_t TestKeyDiagonalBlock(TChessboard& node, TMove*, bool&)
{
    const TSearchProblem* problem = node.m_pProblem;
    if (!problem || !(node.m_specialHeuristics & SH_KEYDIAGONAL))
        return PT_CONTINUE;
    const int from = node.m_lastMove.m_from, to = node.m_lastMove.m_to;
    const uint16_t diagonal = problem->m_wKeyDiagonal;
    if ((diagonal & 0xFF) < 64 && (diagonal >> 8) < 64 && AreSquaresOnDiagonal(from, diagonal) && AreSquaresOnDiagonal(to, diagonal) &&
        (node.m_squares[to] & (COLOR_BLACK | KIND_BISHOP)) == (COLOR_BLACK | KIND_BISHOP))
        return PT_REJECTED;
    return PT_CONTINUE;
}
