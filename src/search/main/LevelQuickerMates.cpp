// The quicker-mate tests of the best-defence analysis: the tries of the
// main forms, searched by the analysis' own level search, so that what they
// prove is stored with its proof count and what they count is taken back.

#include "search/main/QuickerMates.h"

#include <algorithm>

#include "search/main/MainMateSearch.h"
#include "search/main/QuickerMateTries.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"

namespace {

// The White nodes of level kind 1 or 2 search each try.
template <int kLevelKind>
int8_t SearchTryAtLevel(TChessboard& node, char bLookUp)
{
    if constexpr (kLevelKind == 1)
        return FindMateNode<TDefenceRootSearch>(node, bLookUp);
    else
        return FindMateNode<TDefenceSearch>(node, bLookUp);
}

bool IsBounded(const TChessboard& node)
{
    return !node.m_pProblem || node.m_pProblem->m_bBoundedQuickerMate.load() != 0;
}

// Every shorter mate: the odd plies below the node's.
int UnboundedLastDepth(const TChessboard& node)
{
    const int P = node.m_shPliesLeft;
    return P < 2 ? P : P - 2;
}

} // namespace

template <int kBound>
uint8_t LookForQuickerMateLevel(TChessboard& node)
{
    const int last = IsBounded(node) ? std::min<int>(node.m_shPliesLeft, kBound) : UnboundedLastDepth(node);
    const bool bPrecheckAllowed = SolveStateOf(node).m_bNoLog == 0;
    TQuickerMateLookUp lookUp(node, false);
    return RunQuickerMateTries(node, lookUp, 1, last, bPrecheckAllowed, SearchTryAtLevel<2>, RunLevelSearchCheck<2>) ? 1 : 0;
}

template uint8_t LookForQuickerMateLevel<3>(TChessboard&);
template uint8_t LookForQuickerMateLevel<5>(TChessboard&);
template uint8_t LookForQuickerMateLevel<7>(TChessboard&);
template uint8_t LookForQuickerMateLevel<9>(TChessboard&);
template uint8_t LookForQuickerMateLevel<11>(TChessboard&);
template uint8_t LookForQuickerMateLevel<13>(TChessboard&);
template uint8_t LookForQuickerMateLevel<15>(TChessboard&);
template uint8_t LookForQuickerMateLevel<17>(TChessboard&);

template <int kLevelKind>
uint8_t QuickMateTestLevel(TChessboard& node)
{
    if (!node.m_pContext || SolveStateOf(node).m_nDepthRangeNesting != 0)
        return 0;
    // The level-kind-1 test takes back only the total count: the level
    // count its kind-2 nodes raise stays with the reply being weighed.
    TQuickerMateLookUp lookUp(node, true, kLevelKind == 1);
    // Unbounded, the test tries the mates shorter than the node's own: none
    // below three plies.
    const int bound = IsBounded(node) ? ChooseQuickMateTestBound(node) : node.m_shPliesLeft - 2;
    if (bound < 0)
        return 0;
    const int last = std::min<int>(node.m_shPliesLeft, bound);
    return RunQuickerMateTries(node, lookUp, 1, last, !SolveStateOf(node).m_bNoDeepPrecheck, SearchTryAtLevel<kLevelKind>,
                               RunLevelSearchCheck<kLevelKind>)
               ? 1
               : 0;
}

template uint8_t QuickMateTestLevel<1>(TChessboard&);
template uint8_t QuickMateTestLevel<2>(TChessboard&);
