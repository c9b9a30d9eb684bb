#include "board/checks/LineLeavingChecks.h"

#include "board/movegen/PinAwareMobility.h"
#include "board/node/Chessboard.h"

bool HasBlackMoveAvoidingSquareTest(TChessboard& b, int file, int rank, int dx, int dy, int square)
{
    TMove moves[MAX_MOVES];
    const int n = ListBlackPieceMovesOffLine(b, file, rank, dx, dy, moves);
    for (int i = 0; i < n; ++i)
        if (!b.DoesBlackMoveAttackSquare(square, moves[i]))
            return true;
    return false;
}
