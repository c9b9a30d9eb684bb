#include "search/runtime/ProofNodeCounts.h"

#include <algorithm>
#include <mutex>

namespace {

std::pair<uint64_t, std::array<uint8_t, 64>> PositionKey(const TChessboard& node, uint32_t mask, uint32_t params)
{
    std::pair<uint64_t, std::array<uint8_t, 64>> key;
    key.first = (static_cast<uint64_t>(params) << 32) | mask;
    std::copy(node.m_squares, node.m_squares + 64, key.second.begin());
    return key;
}

// The per-level counts belong to the thread that searches: a level-kind-2
// search runs its nodes in one thread.
thread_local uint64_t t_aCountAtEntry[PROOF_COUNT_LEVELS];
thread_local uint64_t t_aCountAtMove[PROOF_COUNT_LEVELS];

} // namespace

uint64_t& ProofNodeCountAtEntry(int level)
{
    return t_aCountAtEntry[level];
}

uint64_t& ProofNodeCountAtMove(int level)
{
    return t_aCountAtMove[level];
}

void TSearchProblem::RecordSubtreeSize(uint32_t mask, uint32_t params, const TChessboard& node, uint64_t nSaved)
{
    const uint64_t nNow = m_nProofNodeCount.load();
    if (nNow == nSaved)
        return;
    std::lock_guard<platform::TCriticalSection> lock(m_cs);
    m_SubtreeSizes[PositionKey(node, mask, params)] = nNow - nSaved;
}

void TSearchProblem::ClearSubtreeSizes()
{
    std::lock_guard<platform::TCriticalSection> lock(m_cs);
    m_SubtreeSizes.clear();
}

bool CountRegisterHits(TSearchProblem& problem, const TChessboard& node, bool bProofCount)
{
    uint64_t count = 0;
    {
        std::lock_guard<platform::TCriticalSection> lock(problem.m_cs);
        const auto it = problem.m_SubtreeSizes.find(PositionKey(node, node.m_specialHeuristics, node.m_heurParams));
        if (it == problem.m_SubtreeSizes.end())
            return false;
        count = it->second;
    }
    problem.m_nProgressNodes.fetch_add(count);
    if (node.m_passState != PASS_FINAL)
        problem.m_nHeuristicPassNodes.fetch_add(count);
    if (bProofCount)
        problem.m_nProofNodeCount.fetch_add(count);
    return true;
}
