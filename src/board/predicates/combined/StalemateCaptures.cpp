// Whether taking the man on a square can only stalemate Black: then White,
// in check from it, gains nothing by the capture.

#include "board/predicates/combined/StalemateCaptures.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/pawns/ForcedPromotion.h"

bool DoAllPieceMovesStalemate(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || IsWhitePiece(node.m_squares[square]) || !node.m_pContext)
        return false;
    TMove moves[64];
    const uint8_t n = node.GenerateLegalWhiteMovesToSquare(square, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker != NO_CHECK || HasBlackLegalMove(child))
            return false;
    }
    return true;
}
