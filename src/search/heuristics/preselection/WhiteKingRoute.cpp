#include "search/heuristics/preselection/WhiteKingRoute.h"

#include <cstring>

#include "board/node/Chessboard.h"
#include "search/heuristics/common/KingRoutes.h"

bool FindWhiteKingRoute(TChessboard& node, int start, int target, uint8_t* route, const uint8_t* forbidden)
{
    if (start < 0 || start > 63 || target < 0 || target > 63)
        return false;
    // 255: not yet known; a forbidden square counts as attacked.
    uint8_t attacked[64], promise[64], walk[65];
    std::memset(attacked, 255, sizeof attacked);
    std::memset(promise, 255, sizeof promise);
    if (forbidden)
        for (int i = 0; i < forbidden[64] && i < 64; ++i)
            if (forbidden[i] < 64)
                attacked[forbidden[i]] = 1;
    std::memset(walk, 0, sizeof walk);
    walk[0] = static_cast<uint8_t>(start);
    if (!ExtendWhiteKingRoute(node, 1, walk, start, target, attacked, promise))
        return false;
    if (route)
        std::memcpy(route, walk, 64);
    return true;
}
