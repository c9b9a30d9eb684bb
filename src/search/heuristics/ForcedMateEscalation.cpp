// A forced-mate node whose line only won a pawn by the black king and came
// back needs a wider net than its kind's: the same candidates would lead the
// search round the same circle.

#include <algorithm>

#include "board/Chessboard.h"
#include "search/heuristics/ForcedMateEscalation.h"

uint8_t ChooseFFMThreatKind(const TChessboard& node, uint8_t kind)
{
    if (node.m_shPliesLeft < 13)
        return kind;
    if (node.RepeatsEarlierPositionExceptCapturedPawn())
        return static_cast<uint8_t>(std::min(kind + 2, 9));
    const int played = static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft);
    const TChessboard* parent = node.m_pParent;
    const TChessboard* grandparent = parent ? parent->m_pParent : nullptr;
    if (played >= 6 && grandparent && grandparent->RepeatsEarlierPositionExceptCapturedPawn())
        return static_cast<uint8_t>(std::min(kind + 1, 9));
    return kind;
}
