#pragma once
#include <cstdint>
#include <map>

#include "board/node/Locks.h"
#include "board/node/SquareList.h"

class TChessboard;

// Where the white king may step next from some squares of a stored king map
// (squares without an entry are unrestricted).  Shared between threads:
// every reader takes the lock shared.
struct TKingRouteRestrictions {
    std::map<int8_t, TSquareList> m_successors;
    mutable TReadWriteSpinLock m_lock;
};

// Admission map byte: the square may be entered only once the black pawns
// attacking it have been captured on the walk.
constexpr uint8_t ADMIT_AFTER_PAWNS = 0xFF;

// The white king's shortest walk from (fromFile, fromRank) to (toFile,
// toRank) over the admission map (0 forbids a square, ADMIT_AFTER_PAWNS
// admits it conditionally, any other value admits it).  One call handles
// the square at route[depth]; top-level callers pass depth 0, no best
// length (-1) and test for a negative result (no walk, or the search was
// stopped).  On success the length in squares is returned, start and target
// included, and route[0..length-1] holds the walk.  Outside the level search
// of the best-defence analysis no walk needs more steps than White has
// moves left (p plies: at most p/2 + 2 squares).
int8_t FindKingPath(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank, const uint8_t* admission,
                    uint8_t* route, int depth, const TKingRouteRestrictions* restrictions, int8_t bestLength);
// The same from square to square at the top level.
inline int8_t FindKingPath(TChessboard& node, int from, int to, const uint8_t* admission, uint8_t* route)
{
    return FindKingPath(node, from & 7, from >> 3, to & 7, to >> 3, admission, route, 0, nullptr, -1);
}

// Reorders the listed squares by king distance to square, then by the sum of
// file and rank distances, then as listed; a square listed twice is kept
// once (the count byte is left as it was).
void SortSquaresByDistance(TSquareList& list, int square);

// Depth-first walk of the white king from `from` towards target over
// neighbours free of white men that Black does not attack with the king
// lifted off, nearest first, never coming back next to an earlier square.
// route[0] is the start and route[depth] the next step (top call: depth 1,
// from = route[0]); on success the route ends with the target.  attackCache
// (255 = not yet known) and promise (0 = dead end) are the caller's, kept
// across calls of one search.
bool ExtendWhiteKingRoute(TChessboard& node, int depth, uint8_t* route, int from, int target, uint8_t* attackCache,
                        uint8_t* promise);
