#include "board/predicates/PawnBreakthrough.h"

#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"

bool DoesPawnBreakthroughSurviveCaptures(TChessboard& b, int square)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(b, moves);
    for (uint8_t i = 0; i < n; ++i) {
        if (moves[i].m_to != square || moves[i].m_from == moves[i].m_to)
            continue;
        TChessboard& after = CopyToChildSlot(b);
        const TBlackMoveResult result = after.MakeBlackMove(moves[i], false);
        if (result == BLACK_MOVE_REFUTES)
            return false;
        if (result == BLACK_MOVE_REFUSED)
            continue;
        if (!TestMovesRecursively(after) && !CanWhitePawnPromoteInTime(after))
            return false;
    }
    return true;
}
