#include "search/heuristics/common/PieceChecks.h"

#include "board/Chessboard.h"
#include "board/NodeStack.h"

bool CanPieceGiveCheck(TChessboard& board, int square)
{
    if (!(board.m_shPliesLeft & 1)) {
        if (board.m_blackKingChecker != NO_CHECK || board.m_shPliesLeft < 2)
            return false;
        TChessboard& child = CopyToChildSlot(board);
        return child.MakeBlackPassMove() && CanPieceGiveCheck(child, square);
    }
    const TPieceCode piece = board.m_squares[square];
    if (!IsWhitePiece(piece))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = board.GenerateWhiteMovesFromSquare(square, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(board);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        const int checker = child.m_blackKingChecker;
        if (checker == NO_CHECK)
            continue;
        if (PieceKind(piece) != KIND_QUEEN || checker == moves[i].m_to || checker == DOUBLE_CHECK)
            return true;
    }
    return false;
}
