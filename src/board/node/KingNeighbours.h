#pragma once

#include "board/node/Chessboard.h"

// The neighbours of a king's square that lie on the board, visited file
// offset outer and rank offset inner, each from -1 to +1, and which of them
// a king may step to.
namespace king_neighbours {

// Calls visit(f, r) for each neighbour of (sf, sr) until one answers true;
// whether one did.
template <class F>
bool AnyNeighbour(int sf, int sr, F&& visit)
{
    for (int f = sf - 1; f <= sf + 1; ++f)
        for (int r = sr - 1; r <= sr + 1; ++r)
            if (f >= 0 && f < 8 && r >= 0 && r < 8 && (f != sf || r != sr) && visit(f, r))
                return true;
    return false;
}

// The number of neighbours of (sf, sr) for which counts(f, r) holds.
template <class F>
int CountNeighbours(int sf, int sr, F&& counts)
{
    int n = 0;
    AnyNeighbour(sf, sr, [&](int f, int r) {
        n += counts(f, r) ? 1 : 0;
        return false;
    });
    return n;
}

// No white man stands on (f, r) and Black does not attack it.
inline bool IsFreeForWhiteKing(const TChessboard& b, int f, int r)
{
    return !(b.m_squares[f + 8 * r] & COLOR_WHITE) && !b.IsSquareAttackedByBlack(f, r);
}

// No black man stands on (f, r) and White does not attack it.
inline bool IsFreeForBlackKing(const TChessboard& b, int f, int r)
{
    return !(b.m_squares[f + 8 * r] & COLOR_BLACK) && !b.IsSquareAttackedByWhite(f, r);
}

} // namespace king_neighbours
