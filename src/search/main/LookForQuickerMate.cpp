// The quicker-mate look-up made by nearly every search node before its full
// search: the main mate search at 1, 3, 5, ... plies up to a bound, stopping
// at the first depth that mates.

#include "search/main/QuickerMates.h"

#include <algorithm>

#include "search/main/QuickerMateTries.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolvers.h"

namespace {

uint8_t LookForQuickerMateFrom(TChessboard& node, int firstDepth, int lastDepth)
{
    // Inside a position test the deep pre-check would start that test again.
    const bool bPrecheckAllowed = SolveStateOf(node).m_bNoLog == 0;
    TQuickerMateLookUp lookUp(node, false);
    return RunQuickerMateTries(node, lookUp, firstDepth, lastDepth, bPrecheckAllowed) ? 1 : 0;
}

} // namespace

template <int kBound>
uint8_t LookForQuickerMate(TChessboard& node)
{
    return LookForQuickerMateFrom(node, 1, std::min<int>(node.m_shPliesLeft, kBound));
}

template uint8_t LookForQuickerMate<3>(TChessboard&);
template uint8_t LookForQuickerMate<5>(TChessboard&);
template uint8_t LookForQuickerMate<7>(TChessboard&);
template uint8_t LookForQuickerMate<9>(TChessboard&);
template uint8_t LookForQuickerMate<11>(TChessboard&);
template uint8_t LookForQuickerMate<13>(TChessboard&);
template uint8_t LookForQuickerMate<15>(TChessboard&);
template uint8_t LookForQuickerMate<17>(TChessboard&);
template uint8_t LookForQuickerMate<19>(TChessboard&);
template uint8_t LookForQuickerMate<QUICKER_MATE_UNBOUNDED>(TChessboard&);

uint8_t LookForQuickerMateSingleTry(TChessboard& node)
{
    const int depth = std::min<int>(node.m_shPliesLeft, 9);
    return LookForQuickerMateFrom(node, std::max(depth, 1), depth);
}
