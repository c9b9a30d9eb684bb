#include "search/heuristics/common/PieceChecks.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/LegalMoveFilters.h"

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

bool CanWhitePieceGiveCheck(TChessboard& node)
{
    if (node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens == 0)
        return false;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode piece = node.m_squares[s];
        if (piece != WHITE_KNIGHT && piece != WHITE_BISHOP && piece != WHITE_ROOK && piece != WHITE_QUEEN)
            continue;
        TMove moves[MOVE_LIST_SIZE];
        uint8_t n = GenerateWhiteCheckingMovesOfPiece(node, s, moves);
        n = FilterLegalWhiteMoves(node, moves, n);
        // Direct checks only: the officer itself on its target square
        // attacks the king (the square it left is empty by then).
        const int bk = node.BlackKingSquare();
        board_scratch::TSquareOverride left(node, s, EMPTY);
        for (uint8_t i = 0; i < n; ++i) {
            board_scratch::TSquareOverride placed(node, moves[i].m_to, piece);
            if (node.CanPieceReach(bk, moves[i].m_to))
                return true;
        }
    }
    return false;
}
