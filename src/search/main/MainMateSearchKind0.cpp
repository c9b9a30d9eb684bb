// The main mate search of level kind 0, with and without the moves log.
#include "search/main/MainMateSearchBody.h"
#include "search/runtime/SearchEntries.h"

template TSearchResult FindMateNode<TPlainSearch>(TChessboard&, char);
template TSearchResult FindMateNode<TPlainSearchLog>(TChessboard&, char);
template TSearchResult FindMateNode<TTrialSearch>(TChessboard&, char);
template TSearchResult FindMateForAllReplies<TPlainSearch>(TChessboard&);
template TSearchResult FindMateForAllReplies<TTrialSearch>(TChessboard&);
template TSearchResult FindMateForAllReplies<TPlainSearchLog>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TPlainSearch>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TPlainSearchLog>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TTrialSearch>(TChessboard&);

int8_t FindMate(TChessboard& node, char bLookUp)
{
    return FindMateNode<TPlainSearch>(node, bLookUp);
}

int8_t FindMateLog(TChessboard& node, char bLookUp)
{
    return FindMateNode<TPlainSearchLog>(node, bLookUp);
}

uint8_t FindMateToDepth(TChessboard& node, uint16_t depth)
{
    SolveStateOf(node).m_nBoundedSearchDepth = depth;
    uint16_t plies = std::min<uint16_t>(static_cast<uint16_t>(depth + 1), node.m_shPliesLeft);
    if (!(plies & 1))
        --plies;
    if (plies == 0 || plies > node.m_shPliesLeft)
        return 0;
    if (plies == node.m_shPliesLeft)
        return FindMateNode<TPlainSearch>(node, 1) > 0 ? 1 : 0;
    // The same position searched to fewer plies, as a node of its own.
    TChessboard shorter = node;
    shorter.m_shPliesLeft = plies;
    return FindMateNode<TPlainSearch>(shorter, 1) > 0 ? 1 : 0;
}
