#include "search/heuristics/common/PieceChecks.h"

#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"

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
    for (TLegalWhiteMoves walk(board, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        const int checker = child.m_blackKingChecker;
        if (checker == NO_CHECK)
            continue;
        if (PieceKind(piece) != KIND_QUEEN || checker == moves[i].m_to || checker == DOUBLE_CHECK)
            return true;
    }
    return false;
}
