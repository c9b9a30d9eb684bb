// The counting nodes: the kind-2 search the roots of kinds 7 to 9 run on
// their node after White took the black queen, one per VerifyHeuristics
// family and depth group.

#include <stdexcept>

#include "search/forcedmate/ForcedMateSearchBody.h"

namespace {

template <uint8_t kVerifyHeuristics, uint16_t kMarker>
int8_t CountNode(TChessboard& node, TMove* pProved)
{
    return ffm_detail::SearchFFMNode<2, kVerifyHeuristics, false, true, false, kMarker>(node, 0x7fff, pProved);
}

template <uint16_t kMarker>
int8_t CountNodeOfFamily(TChessboard& node, uint8_t byVerifyHeuristics, TMove* pProved)
{
    switch (byVerifyHeuristics) {
    case 255: return CountNode<255, kMarker>(node, pProved);
    case 0: return CountNode<0, kMarker>(node, pProved);
    case 1: return CountNode<1, kMarker>(node, pProved);
    default: throw std::runtime_error("Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for VerifyHeuristics");
    }
}

} // namespace

int8_t FindForcedMateCountNode(TChessboard& node, uint8_t byVerifyHeuristics, uint16_t wMarker, TMove* pProved)
{
    if (pProved)
        *pProved = TMove{};
    if (wMarker == FFM_COUNT_NODE_DEFAULT)
        return CountNodeOfFamily<FFM_COUNT_NODE_DEFAULT>(node, byVerifyHeuristics, pProved);
    if (wMarker == FFM_COUNT_NODE_UNLIMITED)
        return CountNodeOfFamily<FFM_COUNT_NODE_UNLIMITED>(node, byVerifyHeuristics, pProved);
    throw std::runtime_error(FFM_VARIANT_NOT_BUILT);
}
