#include "search/short/CheckChains.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"

bool IsCheckWorthASecondChance(TChessboard& node, const TMove& check)
{
    if (node.m_nWhiteQueens == 0 || check.m_from == check.m_to || node.m_squares[check.m_to] == EMPTY)
        return false;
    if (node.m_nWhiteQueens < 2 && PieceKind(node.m_squares[check.m_from]) == KIND_QUEEN)
        return false;
    board_scratch::TLiftedMan lifted(node, node.BlackKingSquare());
    return CountBlackKingFlightSquares(node) <= 1;
}
