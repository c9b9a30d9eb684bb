#include "board/node/Chessboard.h"

bool TChessboard::IsEnPassantOpen() const
{
    if (!m_pParent)
        return false;
    const int to = m_lastMove.m_to;
    const bool bWhite = IsWhiteToMove();
    const TPieceCode mover = bWhite ? BLACK_PAWN : WHITE_PAWN;
    const TPieceCode taker = bWhite ? WHITE_PAWN : BLACK_PAWN;
    const int8_t checker = bWhite ? m_whiteKingChecker : m_blackKingChecker;
    const bool doubleStep = bWhite ? (to >= 32 && to < 40 && m_lastMove.m_from == to + 16)
                                   : (to >= 24 && to < 32 && m_lastMove.m_from == to - 16);
    if (!doubleStep || m_squares[to] != mover || (checker != NO_CHECK && checker != to))
        return false;
    const int file = to & 7;
    return (file > 0 && m_squares[to - 1] == taker) || (file < 7 && m_squares[to + 1] == taker);
}

bool TChessboard::IsRegisterKeyComplete() const
{
    return !IsEnPassantOpen() && AreCastlingRightsSettled(true) && AreCastlingRightsSettled(false);
}
