// Pawn predicates of the position test: a white pawn that still queens
// against a bare king, a square Black does not hold, and a black
// pawn that stays stuck on its file.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"

bool CanPawnPromoteAgainstBareKing(const TChessboard& node)
{
    if (!node.m_nWhitePawns || node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens < 2)
        return false;
    if (node.m_nBlackPawns + node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens != 0)
        return false;
    // White's moves left; single steps only.
    const int moves = (node.m_shPliesLeft + 1) / 2;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_PAWN && 7 - (s >> 3) <= moves)
            return true;
    return false;
}

bool CanWinCoverOfSquare(TChessboard& node, int file, int rank)
{
    uint8_t attackers[64];
    const uint8_t n = TestPawnSupportNearSquare(node, file, rank, attackers);
    if (n != 1)
        return n == 0;
    const int a = attackers[0], wk = node.WhiteKingSquare();
    // The white king takes the lone attacker when Black does not guard it.
    const bool bKingTakes = SquareDistance(a, wk) == 1 && !node.IsSquareAttackedByBlackWithout(a & 7, a >> 3, wk);
    if (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != a)
        return bKingTakes; // in check from another man only the king's capture also answers the check
    if (bKingTakes)
        return true;
    uint8_t takers[64];
    return ListWhitePiecesReachingSquareExt(node, a & 7, a >> 3, takers) != 0;
}
