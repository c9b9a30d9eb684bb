#include "board/makers/Perft.h"

#include "board/node/NodeStack.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/LegalReplies.h"

uint64_t Perft(TChessboard& node, int depth, TPerftBlackMoves black, TPerftLeaves leaves)
{
    TMove moves[MOVE_LIST_SIZE];
    const bool bCountLeaves = depth == 1 && leaves == TPerftLeaves::Counted;
    uint64_t total = 0;
    if (bCountLeaves)
        return node.IsWhiteToMove() ? CountLegalWhiteMoves(node) : CountLegalBlackMoves(node);
    if (node.IsWhiteToMove()) {
        auto search = [&](int n) {
            for (TLegalWhiteMoves walk(node, moves, n); walk.Next();)
                total += depth == 1 ? 1 : Perft(walk.Child(), depth - 1, black, leaves);
        };
        uint8_t count = 0, next = 0;
        if (node.m_whiteKingChecker >= 0) {
            node.GenerateWhiteMovesFrom(moves, count, next);
            search(count);
        } else {
            while (node.GenerateWhiteMovesFrom(moves, count, next))
                search(count);
        }
        return total;
    }

    int n;
    bool bSkipLegality = black == TPerftBlackMoves::Legal;
    if (bSkipLegality) {
        n = node.GenerateBlackMoves(moves);
    } else if (node.m_blackKingChecker >= 0) {
        n = node.GenerateBlackMovesOutOfCheck(moves);
    } else {
        n = 0;
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] & COLOR_BLACK)
                n += node.GenerateBlackMovesFromSquare(s, moves + n);
        if (node.m_moveFlags & MF_ONE_COLOR_MASK)
            moves[n++] = PackMove(static_cast<uint8_t>(node.BlackKingSquare()), static_cast<uint8_t>(node.BlackKingSquare()));
    }
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TBlackMoveResult made = child.MakeBlackMove(moves[i], bSkipLegality);
        if (made == BLACK_MOVE_MADE)
            total += depth == 1 ? 1 : Perft(child, depth - 1, black, leaves);
        else if (made == BLACK_MOVE_REFUTES)
            ++total;
    }
    return total;
}
