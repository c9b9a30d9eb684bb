#include "board/makers/Perft.h"

#include "board/node/BoardGeometry.h"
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
        const uint64_t occupied = geometry::OccupiedSquares(node.m_squares);
        auto search = [&](int n) {
            for (TLegalWhiteMoves walk(node, moves, n, occupied); walk.Next();)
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
    // Every reply is made on a fresh copy of this node: its slot and its
    // occupied squares are read once for all of them.
    TChessboard& slot = ChildSlotOf(node);
    const uint64_t occupied = geometry::OccupiedSquares(node.m_squares);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToSlot(node, slot);
        TBlackMoveResult made = child.MakeBlackMove(moves[i], bSkipLegality, occupied);
        if (made == BLACK_MOVE_MADE)
            total += depth == 1 ? 1 : Perft(child, depth - 1, black, leaves);
        else if (made == BLACK_MOVE_REFUTES)
            ++total;
    }
    return total;
}
