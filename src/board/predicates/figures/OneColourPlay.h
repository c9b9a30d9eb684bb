#pragma once
#include <cstdint>

#include "board/SquareList.h"

class TChessboard;

// Tests for one-colour play: when White mates on squares of one colour, a
// black bishop of the other colour and black pawns fixed on it cannot
// interfere, and the search may take the bishop off and let Black pass.
// Square colour is (file + rank) & 1, 0 for a1.  All read the node only.

// The black bishop on the square is no help to its king: not next to it, or
// just arrived there beside a king that has just moved, or attacked by
// White on a square orthogonally next to the king.
bool IsSquareHarmlessNextToBlackKing(const TChessboard& node, int square);

// The squares next to the black king that a knight on `knight` reaches in
// one jump (at most two), packed: byte 0 their count, bytes 2-3 the first
// one's file and rank, bytes 4-5 the second one's.
uint64_t GetKnightApproachSquares(int knight, int blackKing);

// Every white knight has an approach square next to the black king that is
// neither held by a black man other than a bishop nor reached by more than
// one white man.
bool CanEveryWhiteKnightApproachBlackKing(const TChessboard& node);

// No black pawn stands on colour c or can leave its colour (a capture, or a
// push to a square White does not hold or Black guards), and every white
// pawn stands on colour c, blocked by a black pawn when it could still move
// off it.
bool CanBlackPawnsStayOnColor(const TChessboard& node, int c);

// Every white knight within reach of the black king covers a square of the
// king's zone that no other white man reaches.
bool AreWhiteKnightsGuardingBlackKingZone(const TChessboard& node);

// The region a black bishop can roam, found by a flood over diagonal
// neighbours: every empty square of it has empty squares beside, above and
// below, and it ends at black pawns blocked by white pawns.  A pawn set
// that would pass its 23 squares fails the test.
struct TBishopRegion {
    uint8_t m_path[64] = {};
    TSquareList m_pawns;
    TSquareList64 m_squares;
};
bool IsBishopRegionSealed(const uint8_t* squares, int file, int rank, TBishopRegion& region, int depth = 0);
