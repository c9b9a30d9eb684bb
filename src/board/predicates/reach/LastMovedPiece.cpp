#include "board/predicates/reach/LastMovedPiece.h"

#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

bool CanWinLastMovedPiece(const TChessboard& node)
{
    const TMove& last = node.m_lastMove;
    const int to = last.m_to, f = to & 7, r = to >> 3;
    if (last.m_from == to || !node.m_pParent || PieceKind(node.m_squares[to]) == KIND_KING ||
        IsWhitePiece(node.m_pParent->m_squares[to]))
        return false;
    const int checker = node.m_whiteKingChecker;
    if (checker == DOUBLE_CHECK)
        return !IsSquareAttackedByBlack(node, f, r);
    uint8_t takers[64];
    if (checker >= 0 && checker != to) {
        return GetWhitePiecesReachingSquare2(node, checker & 7, checker >> 3, takers) > 0 &&
               !IsSquareAttackedByBlack(node, checker & 7, checker >> 3);
    }
    if (!IsSquareAttackedByWhite(node, f, r))
        return false;
    if (!IsSquareAttackedByBlack(node, f, r))
        return true;
    // Covered by the black king alone: two white attackers still win it.
    return !IsSquareAttackedByBlackExceptKing(node, f, r) && GetWhitePiecesReachingSquare2(node, f, r, takers) >= 2;
}
