#include "search/short/AdvancedPawnMates.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "search/short/ShortSolvers.h"

bool IsMateInThreeWithoutAdvancedBlackPawn(TChessboard& node)
{
    if (node.m_shPliesLeft <= 13)
        return false;
    int pawn = -1;
    for (int s = 0; s < 64 && pawn < 0; ++s)
        if (IsBlackPawnCode(node.m_squares[s]))
            pawn = s;
    if (pawn < 8 || pawn >= 16 || SquareDistance(pawn, node.BlackKingSquare()) <= 2)
        return false;
    for (int s = pawn + 1; s < 16; ++s)
        if (IsBlackPawnCode(node.m_squares[s]))
            return false;
    // The node as it was comes back whole, the mask included.
    board_scratch::TSavedNode saved(node);
    node.m_squares[pawn] = EMPTY;
    if (!node.RecountPieces(true) || node.m_blackKingChecker != NO_CHECK)
        return false;
    return FindMateInThree(node);
}
