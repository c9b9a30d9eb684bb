// Whether taking the man on a square can only stalemate Black: then White,
// in check from it, gains nothing by the capture.

#include "board/predicates/combined/StalemateCaptures.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/predicates/pawns/ForcedPromotion.h"

bool DoAllPieceMovesStalemate(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || IsWhitePiece(node.m_squares[square]) || !node.m_pContext)
        return false;
    TMove moves[64];
    const uint8_t n = node.GenerateLegalWhiteMovesToSquare(square, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        if (child.m_blackKingChecker != NO_CHECK || HasBlackLegalMove(child))
            return false;
    }
    return true;
}
