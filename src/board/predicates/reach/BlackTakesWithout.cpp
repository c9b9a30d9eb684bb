// Black taking a man that would stand on a square, another man lifted
// (CanBlackTakeOnSquareWithout).

#include <cstdlib>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"

bool TChessboard::CanBlackTakeOnSquareWithout(int file, int rank, int from)
{
    const int to = MakeSquare(file, rank);
    const bool bDoubleStep = from >= 0 && from < 64 && m_squares[from] == WHITE_PAWN && to == from + 16;
    board_scratch::TLiftedMan lifted(*this, from);
    const int king = BlackKingSquare();
    if (SquareDistance(king, to) == 1 && !IsAttackedWithSquareVacated(file, rank, king))
        return true;
    if (m_blackKingChecker == NO_CHECK || m_blackKingChecker == to) {
        uint8_t found;
        if (FindBlackPieceAttackingSquare(file, rank, &found))
            return true;
    }
    if (bDoubleStep)
        for (int df : {-1, 1})
            if (file + df >= 0 && file + df <= 7 && m_squares[MakeSquare(file + df, rank)] == BLACK_PAWN)
                return true;
    return false;
}
