#include "board/checks/LineLeavingChecks.h"

#include "board/movegen/PinAwareMobility.h"
#include "board/node/Chessboard.h"
#include "board/checks/SingleMoveChecks.h"

bool HasBlackMoveAvoidingSquareTest(TChessboard& b, int file, int rank, int dx, int dy, int square)
{
    TMove moves[MAX_MOVES];
    const int n = ListBlackPieceMovesOffLine(b, file, rank, dx, dy, moves);
    for (int i = 0; i < n; ++i)
        if (!DoesBlackMoveAttackSquare(b, square, moves[i]))
            return true;
    return false;
}
