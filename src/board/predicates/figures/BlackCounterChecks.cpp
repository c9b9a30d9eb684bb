// Black's counter-chances by check (board/HeuristicQueries.h).

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"
#include "board/predicates/figures/BlackCounterChecks.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "board/predicates/reach/WhiteCaptureTests.h"

bool TestBlackRepliesRecursively(TChessboard& b)
{
    if (!b.m_pContext || b.m_shPliesLeft < 1)
        return false;
    if (b.IsWhiteToMove()) {
        if (b.m_whiteKingChecker != NO_CHECK)
            return true;
        return TestBlackRepliesRecursively(board_scratch::MakePassChild(b, b.WhiteKingSquare()));
    }
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(b, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(b);
        TMove move = moves[i];
        const TBlackMoveResult made = child.MakeBlackMove(move, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        const int8_t checker = child.m_whiteKingChecker;
        if (checker == NO_CHECK)
            continue;
        if (made == BLACK_MOVE_REFUTES || checker == DOUBLE_CHECK)
            return true;
        if (!CanWhiteCaptureOnSquare(child, SquareFile(checker), SquareRank(checker), NO_SQUARE))
            return true;
    }
    return false;
}
