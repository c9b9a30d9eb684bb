// The SH_DONTLETBLACKQUEENCHECKTWICE block of the position test: a black
// queen that keeps checking the white king is taken as a refutation, unless
// White wins it or a known winning pattern stands.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "board/predicates/reach/LastMoveThreats.h"

namespace {

bool IsRimSquare(int s)
{
    const int f = s & 7, r = s >> 3;
    return f == 0 || f == 7 || r == 0 || r == 7;
}

} // namespace

int8_t TestQueenChecksBlock(TChessboard& node, TMove*, bool&)
{
    const int from = node.m_lastMove.m_from, to = node.m_lastMove.m_to;
    const TChessboard* a1 = node.m_pParent;
    const TChessboard* a2 = a1 ? a1->m_pParent : nullptr;
    if (node.m_whiteKingChecker == NO_CHECK || node.m_squares[to] != BLACK_QUEEN || !a2 || !a2->m_pParent)
        return PT_CONTINUE;
    // The queen checked before, from the square it has just left.
    if (a2->m_whiteKingChecker != DOUBLE_CHECK && a2->m_whiteKingChecker != from)
        return PT_CONTINUE;
    if (IsRimSquare(to) && SquareDistance(from, to) == 1)
        return PT_CONTINUE;
    if (node.m_nWhiteQueens >= 2 || SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 2) {
        // A third check in a row is needed.
        const TChessboard* a4 = a2->m_pParent->m_pParent;
        if (!a4 || !a4->m_pParent || a4->m_whiteKingChecker == NO_CHECK)
            return PT_CONTINUE;
    }
    if (IsQueenAndPawnSeventhRankWin(node) && !HasBlackQueenCheckedRepeatedly(node))
        return PT_CONTINUE;
    if (CanWhiteTakeLastMovedPiece(node))
        return PT_CONTINUE;
    if (node.m_nWhiteQueens <= 1)
        return PT_REJECTED;
    // A man that takes the queen: the king and pinned men do not count.
    uint8_t takers[64];
    return node.ListWhitePiecesAttackingSquareDirect(to & 7, to >> 3, takers) == 0 ? PT_REJECTED : PT_CONTINUE;
}
