#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"

// The white king's walk to the black king over the squares it may use: free
// of White's own men, not attacked by Black's men other than the king (the
// white king lifted), away from the black king not exposed to Black's low
// pawns; in one-colour play only squares of the pass colour, and with a
// bishop keeping the black king on the edge not the squares that would
// give it a flight.  out[0] is the king's first step and out[1] the number
// of steps; both 0xFF when there is no walk.  (Distinct from
// FindWhiteKingRoute, the depth-first walk to a given square.)
void FindWhiteKingRouteToBlackKing(TChessboard& board, uint8_t out[2]);

// The number of steps of that walk, 255 when there is none.
uint8_t GetWhiteKingRouteLength(TChessboard& board);

// The kings are to come near while White plays on one colour: the walk is
// measured only then.
inline bool HasKingsNearInOneColour(const TChessboard& board)
{
    constexpr uint32_t kBoth = SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE;
    return (board.m_specialHeuristics & kBoth) == kBoth;
}
