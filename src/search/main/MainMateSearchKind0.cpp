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

int8_t FindMateRecordingMove(TChessboard& node)
{
    return FindMateNode<TTrialSearch>(node, 1);
}
