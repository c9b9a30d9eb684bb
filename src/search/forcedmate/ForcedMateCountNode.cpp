// The counting nodes: the kind-2 search the roots of kinds 7 to 9 run on
// their node after White took the black queen, one per VerifyHeuristics
// family and depth group.

#include "search/forcedmate/ForcedMateSearchBody.h"

#include <stdexcept>

namespace {

template <TVerifyHeuristics kVerifyHeuristics, TFFMDepthGroup kDepth>
int8_t CountNode(TChessboard& node, TMove* pProved)
{
    return ffm_detail::SearchFFMNode<FFMCountNodeVariant(kVerifyHeuristics, kDepth)>(node, 0x7fff, pProved);
}

template <TFFMDepthGroup kDepth>
int8_t CountNodeOfFamily(TChessboard& node, TVerifyHeuristics vh, TMove* pProved)
{
    using enum TVerifyHeuristics;
    switch (vh) {
    case PartlyWithOthers: return CountNode<PartlyWithOthers, kDepth>(node, pProved);
    case WithoutOthers: return CountNode<WithoutOthers, kDepth>(node, pProved);
    case WithOthers: return CountNode<WithOthers, kDepth>(node, pProved);
    }
    throw std::runtime_error(
        "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for VerifyHeuristics");
}

} // namespace

int8_t FindForcedMateCountNode(TChessboard& node, TVerifyHeuristics vh, TFFMDepthGroup depth, TMove* pProved)
{
    if (pProved)
        *pProved = TMove{};
    g_nFFMCountNodes.fetch_add(1, std::memory_order_relaxed);
    if (depth == TFFMDepthGroup::Depth11)
        return CountNodeOfFamily<TFFMDepthGroup::Depth11>(node, vh, pProved);
    if (depth == TFFMDepthGroup::Unlimited)
        return CountNodeOfFamily<TFFMDepthGroup::Unlimited>(node, vh, pProved);
    throw std::runtime_error(FFM_VARIANT_NOT_BUILT);
}
