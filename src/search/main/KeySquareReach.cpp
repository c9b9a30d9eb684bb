#include "search/main/KeySquareReach.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/runtime/SearchContext.h"
#include "board/movegen/AttackTests.h"

namespace {

// The black officer on `from` may move onto `to` without leaving its king
// in check: tried on the board and undone.
bool IsBlackOfficerMoveLegal(TChessboard& node, int from, int to)
{
    board_scratch::TSavedNode saved(node);
    const TPieceCode man = node.m_squares[from];
    board_scratch::RemoveMan(node, to);
    board_scratch::RemoveMan(node, from);
    node.SetSquare(static_cast<uint8_t>(to), man);
    return !IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank);
}

} // namespace

// The key squares are those the selection handed to the search (the blocked
// black figures' squares as they stood then).  A black knight, bishop, rook
// or queen that can step onto one of them by a legal move shows that the
// blockade the pattern relies on no longer holds.
bool CanBlackPieceReachKeySquares(TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    const TGuardedFigureList& keys = node.m_pContext->Fields().m_guardedFigures;
    for (int i = 0; i < keys.m_nCount && i < 8; ++i) {
        const int key = keys.m_currentSquares[i];
        if (key >= 64 || (node.m_squares[key] & COLOR_BLACK))
            continue;
        for (int from = 0; from < 64; ++from)
            if (IsBlackOfficer(node.m_squares[from]) && node.CanPieceReach(key, from) &&
                IsBlackOfficerMoveLegal(node, from, key))
                return true;
    }
    return false;
}
