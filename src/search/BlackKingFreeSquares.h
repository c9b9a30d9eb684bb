#pragma once
#include <cstdint>

#include "board/Chessboard.h"

// The black king's neighbour squares that hold no black man and that White
// does not attack, in visiting order (file offset outer, rank offset inner).
// m_nCount is -1 until Find has run.
struct TFlightSquares {
    int m_nCount = -1;
    uint8_t m_squares[8];

    void Find(const TChessboard& b)
    {
        m_nCount = 0;
        const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = kf + df, r = kr + dr;
                if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && !(b.m_squares[f + 8 * r] & COLOR_BLACK) &&
                    !b.IsSquareAttackedByWhite(f, r))
                    m_squares[m_nCount++] = static_cast<uint8_t>(f + 8 * r);
            }
    }
};

// With no queen, at most one officer, no pawn about to promote and the black
// king off the edge, the king's free squares bound which direct checks can
// mate.  Finds them into `flights` and answers true in such a position only.
inline bool FindFreeSquaresBoundingChecks(const TChessboard& b, TFlightSquares& flights)
{
    if (b.m_nWhiteQueens || (b.m_nodeFlags & NF_MANY_PIECES) || !b.m_bWhitePieceSquaresValid ||
        b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights > 1)
        return false;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (kf == 0 || kf == 7 || kr == 0 || kr == 7)
        return false;
    for (int s = 48; s < 56; ++s)
        if (b.m_squares[s] == WHITE_PAWN)
            return false;
    flights.Find(b);
    return true;
}
