#pragma once
// The body of the main mate search, included by the translation units that
// instantiate it for one level kind.  See MainMateSearch.h for the contract.

#include "search/main/WhiteNodeSearch.h"

template <class K>
TSearchResult FindMateNode(TChessboard& node, char bTempRegLookup)
{
    bool bRecorded = false;
    const TSearchResult result = main_search::SearchWhiteNode<K>(node, bTempRegLookup, bRecorded);
    // A mate-recording node hands out its own mating move or none: a mate
    // that came another way (the retry, the preselection, a jump) leaves the
    // slot "no move", never a deeper node's.  With one ply left the mate in
    // one has named its move.
    if constexpr (!K::EntryProbes)
        if (result > 0 && !bRecorded && node.m_shPliesLeft != 1)
            SolveStateOf(node).m_movePrecheck = NO_MOVE;
    return result;
}
