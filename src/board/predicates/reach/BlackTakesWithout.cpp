// Black taking a man that would stand on a square, another man lifted
// (CanBlackTakeOnSquareWithout).

#include "board/predicates/reach/BlackTakesWithout.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

bool CanBlackTakeOnSquareWithout(TChessboard& node, int file, int rank, int from)
{
    const int to = MakeSquare(file, rank);
    const bool bDoubleStep = from >= 0 && from < 64 && node.m_squares[from] == WHITE_PAWN && to == from + 16;
    board_scratch::TLiftedMan lifted(node, from);
    const int king = node.BlackKingSquare();
    if (SquareDistance(king, to) == 1 && !IsAttackedWithSquareVacated(node, file, rank, king))
        return true;
    if (node.m_blackKingChecker == NO_CHECK || node.m_blackKingChecker == to) {
        uint8_t found;
        if (node.FindBlackPieceAttackingSquare(file, rank, &found))
            return true;
    }
    if (bDoubleStep)
        for (int df : {-1, 1})
            if (file + df >= 0 && file + df <= 7 && node.m_squares[MakeSquare(file + df, rank)] == BLACK_PAWN)
                return true;
    return false;
}
