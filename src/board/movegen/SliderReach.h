#pragma once
#include <cstdint>

#include "board/node/BoardGeometry.h"

namespace geometry {

// The squares among `open` that a slider on `from` reaches along the
// directions [first, end) over `occupied`: on one of its rays, up to and
// including the first man met.
inline uint64_t SliderReachAmong(int from, int first, int end, uint64_t open, uint64_t occupied)
{
    uint64_t reached = 0;
    for (int d = first; d < end; ++d) {
        uint64_t ray = g_RayMask[from][d];
        if (!(ray & open))
            continue;
        const int blocker = FirstOnRay(occupied, from, d);
        if (blocker >= 0)
            ray &= ~g_RayMask[blocker][d];
        reached |= ray & open;
    }
    return reached;
}

} // namespace geometry
