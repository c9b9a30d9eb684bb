#include "board/Chessboard.h"

namespace {

// The castling rights of one colour that the line still grants (2 for the
// a-rook, 1 for the h-rook) against those its squares suggest.
bool AreCastlingRightsSettled(const TChessboard& b, bool bWhite)
{
    const int king = bWhite ? 4 : 60;
    const TPieceCode kingCode = bWhite ? WHITE_KING : BLACK_KING;
    const TPieceCode rookCode = bWhite ? WHITE_ROOK : BLACK_ROOK;
    const int aCorner = king - 4, hCorner = king + 3;
    const TPieceCode* sq = b.m_squares;
    if (sq[king] != kingCode || (sq[aCorner] != rookCode && sq[hCorner] != rookCode))
        return true;
    const int implied = (sq[aCorner] == rookCode ? 2 : 0) + (sq[hCorner] == rookCode ? 1 : 0);
    int granted = 0;
    const TChessboard* root = b.GetCastlingRootBoard();
    const uint8_t touched =
        b.LineMovesEndingOn(static_cast<uint8_t>(king), static_cast<uint8_t>(aCorner), static_cast<uint8_t>(hCorner));
    if (root->m_squares[king] == kingCode && !(touched & 1)) {
        if (sq[aCorner] == rookCode && root->m_squares[aCorner] == rookCode && !(touched & 2))
            granted += 2;
        if (sq[hCorner] == rookCode && root->m_squares[hCorner] == rookCode && !(touched & 4))
            granted += 1;
    }
    return granted == implied;
}

} // namespace

bool TChessboard::IsRegisterKeyComplete() const
{
    if (m_pParent) {
        // An en-passant capture open to the side to move.
        const int to = m_lastMove.m_to;
        const bool bWhite = IsWhiteToMove();
        const TPieceCode mover = bWhite ? BLACK_PAWN : WHITE_PAWN;
        const TPieceCode taker = bWhite ? WHITE_PAWN : BLACK_PAWN;
        const int8_t checker = bWhite ? m_whiteKingChecker : m_blackKingChecker;
        const bool doubleStep = bWhite ? (to >= 32 && to < 40 && m_lastMove.m_from == to + 16)
                                       : (to >= 24 && to < 32 && m_lastMove.m_from == to - 16);
        if (doubleStep && m_squares[to] == mover && (checker == NO_CHECK || checker == to)) {
            const int file = to & 7;
            if ((file > 0 && m_squares[to - 1] == taker) || (file < 7 && m_squares[to + 1] == taker))
                return false;
        }
    }
    return AreCastlingRightsSettled(*this, true) && AreCastlingRightsSettled(*this, false);
}
