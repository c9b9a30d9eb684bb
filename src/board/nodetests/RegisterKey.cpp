#include "board/nodetests/RegisterKey.h"

#include "board/node/Chessboard.h"

bool IsEnPassantOpen(const TChessboard& node)
{
    if (!node.m_pParent)
        return false;
    const int to = node.m_lastMove.m_to;
    const bool bWhite = node.IsWhiteToMove();
    const TPieceCode mover = bWhite ? BLACK_PAWN : WHITE_PAWN;
    const TPieceCode taker = bWhite ? WHITE_PAWN : BLACK_PAWN;
    const int8_t checker = bWhite ? node.m_whiteKingChecker : node.m_blackKingChecker;
    const bool doubleStep = bWhite ? (to >= 32 && to < 40 && node.m_lastMove.m_from == to + 16)
                                   : (to >= 24 && to < 32 && node.m_lastMove.m_from == to - 16);
    if (!doubleStep || node.m_squares[to] != mover || (checker != NO_CHECK && checker != to))
        return false;
    const int file = to & 7;
    return (file > 0 && node.m_squares[to - 1] == taker) || (file < 7 && node.m_squares[to + 1] == taker);
}

bool IsRegisterKeyComplete(const TChessboard& node)
{
    return !IsEnPassantOpen(node) && node.AreCastlingRightsSettled(true) && node.AreCastlingRightsSettled(false);
}
