#include "search/main/MainMateSearch.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "board/nodetests/FlightSquares.h"

namespace {

bool IsEdgeSquare(int square)
{
    const int file = square & 7, rank = square >> 3;
    return file == 0 || file == 7 || rank == 0 || rank == 7;
}

bool IsLightSquare(int square)
{
    return (((square & 7) + (square >> 3)) & 1) != 0;
}

} // namespace

bool IsBlackKingTrapped(TChessboard& node)
{
    if (!SolveStateOf(node).m_bKingOnEdgePreTrySwitch || !node.m_pParent || !node.m_pParent->m_pParent)
        return false;
    const TMove blackMove = node.m_pParent->m_lastMove;
    const int bk = node.BlackKingSquare();
    if (blackMove.m_to != bk || IsEdgeSquare(blackMove.m_from))
        return false;

    // Pattern A: the white king steps to the first rank under a black pawn,
    // coming closer to the black king, which has no flight square.
    const TMove whiteMove = node.m_lastMove;
    const int wk = node.WhiteKingSquare();
    if (whiteMove.m_to == wk && wk < 8 && node.m_squares[wk + 8] == BLACK_PAWN && SquareDistance(wk, bk) == 2 &&
        SquareDistance(whiteMove.m_from, bk) > 2 && !HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank))
        return true;

    // Pattern B: a minor-piece ending in which Black's king just went to the edge.
    if (node.m_nWhiteRooks || node.m_nWhiteQueens || node.m_nBlackRooks || node.m_nBlackQueens || !IsEdgeSquare(bk))
        return false;
    const bool bLoneBishop = node.m_nBlackBishops == 1 && node.m_nBlackKnights == 0;
    const bool bPassInstead = node.m_nBlackBishops == 0 && node.m_nBlackKnights == 0 &&
                              (node.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (node.m_moveFlags & MF_ONE_COLOR_MASK);
    if (!(bLoneBishop || bPassInstead) || node.m_nWhiteBishops > 1 || !node.m_bWhitePieceSquaresValid)
        return false;
    if (node.m_nWhiteBishops == 1 && node.m_nBlackBishops == 1) {
        int blackBishop = -1;
        for (int s = 0; s < 64 && blackBishop < 0; ++s)
            if (node.m_squares[s] == BLACK_BISHOP)
                blackBishop = s;
        if (blackBishop >= 0 && IsLightSquare(blackBishop) == IsLightSquare(node.m_whiteBishopSquares[0]))
            return false;
    }
    return !HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank);
}
