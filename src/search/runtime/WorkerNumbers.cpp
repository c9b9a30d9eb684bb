#include "search/runtime/WorkerNumbers.h"

#include "board/nodetests/BoardPredicates.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

namespace {

// The level blocks end below the pool's numbers, which extra level drivers
// take at the same time: no two workers of one problem share a number.
constexpr int64_t kLastWorkerNumber = TSearchProblem::kFirstPoolThreadSlot - 1;

// The numbering of the node's thread: its context and its problem's settings.
TWorkerNumbering NumberingOf(const TChessboard& b)
{
    TWorkerNumbering numbering;
    if (b.m_pContext) {
        numbering.m_nWorker = SolveStateOf(b).m_nWorkerId;
        numbering.m_nRootThreads = SolveStateOf(b).m_nLevelThreads;
    }
    if (b.m_pProblem) {
        const TSearchProblem& problem = *b.m_pProblem;
        numbering.m_nLevels = problem.m_byLevels;
        numbering.m_nThreads = problem.m_byThreads;
        numbering.m_nLevelWidth = problem.m_byThreads > 1 ? GetProblemLevelWidth(problem) : 0;
        numbering.m_bBruteForce = problem.m_bBruteForce != 0;
    }
    return numbering;
}

int MovesFromRoot(const TChessboard& b)
{
    return (static_cast<int>(b.m_shPliesAtRoot) - static_cast<int>(b.m_shPliesLeft)) / 2;
}

} // namespace

uint32_t TWorkerNumbering::ChosenWidth(int16_t width) const
{
    if (width >= 1)
        return static_cast<uint32_t>(width);
    if (m_bBruteForce)
        return 2;
    if (m_nThreads > 1 && m_nLevelWidth > 1)
        return m_nLevelWidth < m_nRootThreads ? m_nLevelWidth : m_nRootThreads;
    return m_nRootThreads;
}

// First = E (H + 1)^n + (W - E (H + 1)^(n - 1)) H with n = d - 1 factors
// (none at d = 0 and d = 1).  The arithmetic is exact; a number that would
// not fit a signed 16-bit worker number refuses the numbering.
int32_t TWorkerNumbering::FirstWorkerNumber(int d, int16_t width) const
{
    int64_t h = ChosenWidth(width);
    int factors = d >= 1 ? d - 1 : 0;
    int64_t product = m_nRootThreads, previous = 0;
    for (int i = 0; i < factors; ++i) {
        previous = product;
        product *= h + 1;
        if (product > kLastWorkerNumber)
            return -1;
    }
    int64_t first = product + (m_nWorker - previous) * h;
    if (first < 0 || first + (h > 0 ? h - 1 : 0) > kLastWorkerNumber)
        return -1;
    return static_cast<int32_t>(first);
}

bool TWorkerNumbering::IsChildWorkerNumber(int d, int16_t workerNumber) const
{
    if (d >= m_nLevels)
        return false;
    int32_t first = FirstWorkerNumber(d, -1);
    if (first < 0)
        return false;
    int64_t last = static_cast<int64_t>(first) + (m_nThreads > 1 ? (m_nLevelWidth & 0xFFFF) : 0);
    return workerNumber >= first && workerNumber <= last;
}

// The deepest level's block ends below E (H + 1)^levels, which must stay a
// valid worker number.
int32_t ComputeLevelWidthProduct(const TChessboard& node, int16_t width)
{
    return NumberingOf(node).FirstWorkerNumber(MovesFromRoot(node), width);
}

bool IsChildWorkerNumber(const TChessboard& node, int16_t workerNumber)
{
    return NumberingOf(node).IsChildWorkerNumber(MovesFromRoot(node), workerNumber);
}

uint32_t GetProblemLevelWidth(const TSearchProblem& problem)
{
    const int32_t width = problem.GetPreviousThreadCount();
    return width > 0 ? static_cast<uint32_t>(width) : 0;
}
