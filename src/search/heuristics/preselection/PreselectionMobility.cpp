// Black's mobility as the heuristic selection weighs it before a solve.

#include "search/heuristics/preselection/PreselectionMobility.h"

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/KingMoves.h"

uint8_t CountGuardedBlackPawns(TChessboard& node)
{
    if (!node.m_pContext)
        return 0;
    const TGuardedFigureList& guarded = node.m_pContext->Fields().m_guardedFigures;
    // Below the root the list's root squares name the men as they stood on
    // the root board; the current squares follow them through the search.
    const bool bRoot = node.m_shPliesLeft == node.m_shPliesAtRoot;
    const TChessboard& board = bRoot ? node : *GetCastlingRootBoard(node);
    const uint8_t* squares = bRoot ? guarded.m_currentSquares : guarded.m_rootSquares;
    uint8_t n = 0;
    for (int i = 0; i < guarded.m_nCount && i < 8; ++i)
        if (squares[i] < 64 && board.m_squares[squares[i]] == BLACK_PAWN)
            ++n;
    return n;
}
