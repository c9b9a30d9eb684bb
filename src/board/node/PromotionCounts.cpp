#include "board/node/Chessboard.h"

void TChessboard::UpdatePieceCountsForPromotion(const TMove& move)
{
    int to = move.m_to;
    --m_nWhitePawns;
    // A kind that would get a third tracked piece, or a second queen, ends the
    // tracking until the next recount.
    auto track = [&](uint8_t& count, uint8_t* slots) {
        if (m_bWhitePieceSquaresValid) {
            if (count >= 2)
                m_bWhitePieceSquaresValid = 0;
            else
                slots[count] = static_cast<uint8_t>(to);
        }
        ++count;
    };
    switch (move.m_flags & MOVE_PROMOTION_MASK) {
    case KIND_KNIGHT:
        track(m_nWhiteKnights, m_whiteKnightSquares);
        break;
    case KIND_ROOK:
        track(m_nWhiteRooks, m_whiteRookSquares);
        break;
    case KIND_QUEEN:
        ++m_nWhiteQueens;
        if (m_bWhitePieceSquaresValid) {
            if (m_nWhiteQueens > 1)
                m_bWhitePieceSquaresValid = 0;
            else
                m_whiteQueenSquare = static_cast<uint8_t>(to);
        }
        break;
    case KIND_BISHOP:
        // A second bishop keeps the tracking only on a file of the other
        // parity than the first one's. This is not the square colour (c1 and
        // b8 are both dark): readers take the colours from the tracked
        // squares themselves, so either rule leaves them right.
        if (m_bWhitePieceSquaresValid && m_nWhiteBishops == 1 && (m_whiteBishopSquares[0] & 1) == (to & 1))
            m_bWhitePieceSquaresValid = 0;
        track(m_nWhiteBishops, m_whiteBishopSquares);
        break;
    default:
        break;
    }
}

void TChessboard::UpdateBlackPieceCountsForPromotion(const TMove& move)
{
    --m_nBlackPawns;
    switch (move.m_flags & MOVE_PROMOTION_MASK) {
    case KIND_BISHOP: ++m_nBlackBishops; break;
    case KIND_ROOK: ++m_nBlackRooks; break;
    case KIND_QUEEN: ++m_nBlackQueens; break;
    case KIND_KNIGHT: ++m_nBlackKnights; break;
    default: break;
    }
}
