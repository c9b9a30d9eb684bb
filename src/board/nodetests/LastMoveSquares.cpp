#include "board/nodetests/HeuristicQueries.h"

#include "board/node/Chessboard.h"

// The origin of the move that led to this board.  A root board has none.
// An en-passant capture starts where the stored move says, so the origin
// needs no help from the parent's squares.
int GetLastMoveOriginSquare(const TChessboard& b)
{
    if (!b.m_pParent || b.m_lastMove.m_from >= 64)
        return -1;
    return b.m_lastMove.m_from;
}

bool IsSquareAttackedByWhitePawnOrKnight(TChessboard& b, int file, int rank)
{
    auto holds = [&](int f, int r, TPieceCode code) {
        return f >= 0 && f < 8 && r >= 0 && r < 8 && b.m_squares[f + 8 * r] == code;
    };
    if (holds(file - 1, rank - 1, WHITE_PAWN) || holds(file + 1, rank - 1, WHITE_PAWN))
        return true;
    static constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& j : kJumps)
        if (holds(file + j[0], rank + j[1], WHITE_KNIGHT))
            return true;
    return false;
}
