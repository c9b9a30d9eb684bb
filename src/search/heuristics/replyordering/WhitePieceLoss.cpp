#include "search/heuristics/replyordering/WhitePieceLoss.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/PieceWinsAndHistory.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/checks/NodeSafeChecks.h"

bool CanWhitePieceBeLost(TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return false;
    // The king beside the man where White does not cover it, or (when Black
    // is not held by a check from elsewhere) another black man reaching it.
    bool bTakeable = !IsSquareSafeFromBlack(node, square);
    const bool bFree = node.m_blackKingChecker == NO_CHECK || node.m_blackKingChecker == square;
    if (!bTakeable && bFree)
        bTakeable = !node.IsWhiteToMove() && CanBlackTakeEnPassantOn(node, square);
    if (!bTakeable)
        return false;
    return !HasUncapturableCheckFromSquare(node, square) && !CanWhitePieceWinMaterial(node, square);
}
