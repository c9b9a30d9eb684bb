#include "board/node/MoveListUtilities.h"

#include <algorithm>

void SortMovesByScore(TMove* first, TMove* last)
{
    std::sort(first, last, [](const TMove& a, const TMove& b) { return static_cast<int8_t>(a.m_score) < static_cast<int8_t>(b.m_score); });
}

TMoveScore MakeMoveScore(const TMove& move, uint8_t score)
{
    return {move, score};
}
