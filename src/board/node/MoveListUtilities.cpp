#include "board/node/MoveListUtilities.h"

#include <algorithm>

int CompareMovesByScoreUnsigned(const void* a, const void* b)
{
    return static_cast<const TMove*>(a)->m_score - static_cast<const TMove*>(b)->m_score;
}

int CompareMovesByScore(const void* a, const void* b)
{
    return static_cast<int8_t>(static_cast<const TMove*>(a)->m_score) - static_cast<int8_t>(static_cast<const TMove*>(b)->m_score);
}

void SortMovesByScore(TMove* first, TMove* last)
{
    const auto lower = [](const TMove& a, const TMove& b) { return CompareMovesByScore(&a, &b) < 0; };
    // Move lists are short: up to 32 entries an insertion sort, which keeps
    // equal scores in generation order and needs no buffer.
    if (last - first > 32) {
        std::sort(first, last, lower);
        return;
    }
    for (TMove* i = first + (first != last); i < last; ++i) {
        const TMove m = *i;
        TMove* j = i;
        for (; j > first && lower(m, *(j - 1)); --j)
            *j = *(j - 1);
        *j = m;
    }
}

TMoveScore MakeMoveScore(const TMove& move, uint8_t score)
{
    return {move, score};
}
