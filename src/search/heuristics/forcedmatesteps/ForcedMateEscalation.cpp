// A forced-mate node whose line only won a pawn by the black king and came
// back needs a wider net than its kind's: the same candidates would lead the
// search round the same circle.

#include "search/heuristics/forcedmatesteps/ForcedMateEscalation.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/predicates/figures/NodePredicates.h"

uint8_t FFMRepeatWidening(const TChessboard& node)
{
    if (node.m_shPliesLeft < 13)
        return 0;
    if (RepeatsEarlierPositionExceptCapturedPawn(node))
        return 2;
    const int played = static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft);
    const TChessboard* parent = node.m_pParent;
    const TChessboard* grandparent = parent ? parent->m_pParent : nullptr;
    return played >= 6 && grandparent && RepeatsEarlierPositionExceptCapturedPawn(*grandparent) ? 1 : 0;
}

uint8_t ChooseFFMThreatKind(const TChessboard& node, uint8_t kind)
{
    const uint8_t widening = FFMRepeatWidening(node);
    return widening == 0 ? kind : static_cast<uint8_t>(std::min(kind + widening, 9));
}
