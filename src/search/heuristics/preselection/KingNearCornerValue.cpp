#include "search/heuristics/preselection/KingNearCornerValue.h"

#include "board/BoardTables.h"
#include "board/Chessboard.h"
#include "search/heuristics/preselection/RootPredicates.h"

uint8_t GetKingNearCornerValue(const TChessboard& b)
{
    if (!IsBishopsAgainstRookPawnsOnly(b))
        return 0;
    const int a = g_EdgeDistance[b.m_blackKingRank] + g_EdgeDistance[b.m_blackKingFile];
    return static_cast<uint8_t>(a == 3 ? 3 : a + 1);
}
