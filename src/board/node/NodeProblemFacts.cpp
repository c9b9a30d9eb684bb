#include "board/node/NodeProblemFacts.h"

#include <atomic>

namespace {

std::atomic<TNodeProblemFactsQuery> g_nodeProblemFacts{nullptr};

} // namespace

TNodeProblemFactsQuery InstallNodeProblemFacts(TNodeProblemFactsQuery query)
{
    return g_nodeProblemFacts.exchange(query);
}

TNodeProblemFacts NodeProblemFacts(const TChessboard& node)
{
    const TNodeProblemFactsQuery query = g_nodeProblemFacts.load(std::memory_order_relaxed);
    return query ? query(node) : TNodeProblemFacts{};
}
