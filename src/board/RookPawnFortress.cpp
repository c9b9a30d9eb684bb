// Whether Black's pawns give White play against the wrong-bishop fortress
// of a rook pawn: the move maker cuts the line when they do not.

#include <cstdlib>

#include "board/Chessboard.h"

bool TChessboard::HasBlackPawnPlayNearRookPawn(int pawnSquare) const
{
    const int pf = SquareFile(pawnSquare), pr = SquareRank(pawnSquare);
    const int whiteMen = m_nWhiteQueens + m_nWhiteRooks + m_nWhiteBishops + m_nWhiteKnights + m_nWhitePawns;
    const int c = whiteMen > 2 ? whiteMen - 2 : 0;
    // The file next to the corner on the pawn's side.
    const int cornerFile = pf == 0 ? 1 : 6;
    for (int i = 8; i < 56; ++i) {
        if (m_squares[i] != BLACK_PAWN || SquareRank(i) <= pr)
            continue;
        const int e = std::abs(SquareFile(i) - pf);
        const int reach = std::abs(e - 1);
        if (SquareRank(i) - pr < e || c < reach)
            continue;
        for (int j = 8; j < 56; ++j) {
            if (j == i || m_squares[j] != BLACK_PAWN || SquareRank(j) < pr + 2)
                continue;
            const int f = std::abs(SquareFile(j) - cornerFile);
            if (SquareRank(j) - pr - 2 >= f && c - reach >= f)
                return true;
        }
    }
    return false;
}
