// Small services of the main search's White nodes.

#include "search/main/MainSearchServices.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/movegen/SideMoves.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

bool IsSameMove(const TMove& a, const TMove& b)
{
    return a.m_from == b.m_from && a.m_to == b.m_to && (a.m_flags & MOVE_PROMOTION_MASK) == (b.m_flags & MOVE_PROMOTION_MASK);
}

} // namespace

uint8_t PrependMovesFromSet(TChessboard& node, TMove* list, uint8_t count, const std::set<TMove, TMoveLess>& set)
{
    if (set.empty())
        return count;
    TMove legal[MOVE_LIST_SIZE];
    const uint8_t nLegal = FilterLegalWhiteMoves(node, legal, GenerateWhiteMovesBySquare(node, legal));
    for (const TMove& move : set) {
        if (count >= MAX_MOVES || std::any_of(list, list + count, [&](const TMove& m) { return IsSameMove(m, move); }) ||
            std::none_of(legal, legal + nLegal, [&](const TMove& m) { return IsSameMove(m, move); }))
            continue;
        std::copy_backward(list, list + count, list + count + 1);
        list[0] = move;
        ++count;
    }
    return count;
}
