#pragma once
#include <cstdint>

#include "board/node/Move.h"

// Sorts the moves of [first, last) ascending by their score read as a signed
// byte; up to 32 moves equal scores keep their order, longer lists keep no
// particular order.
void SortMovesByScore(TMove* first, TMove* last);

// A move with one score byte after it, as the reply orderings keep them.
struct TMoveScore {
    TMove m_move;
    uint8_t m_score;
};
TMoveScore MakeMoveScore(const TMove& move, uint8_t score);

// The test passed where a test is optional.
inline bool ReturnTrue()
{
    return true;
}
