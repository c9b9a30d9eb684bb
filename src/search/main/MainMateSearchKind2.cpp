// The main mate search of level kind 2 (the White nodes of the best-defence
// analysis), with and without the moves log.
#include "search/main/MainMateSearchBody.h"

template TSearchResult FindMateNode<TDefenceSearch>(TChessboard&, char);
template TSearchResult FindMateNode<TDefenceSearchLog>(TChessboard&, char);
template TSearchResult FindMateForAllReplies<TDefenceSearch>(TChessboard&);
template TSearchResult FindMateForAllReplies<TDefenceSearchLog>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TDefenceSearch>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TDefenceSearchLog>(TChessboard&);

// The mate-recording member the level pre-check starts.
template TSearchResult FindMateNode<TRecordingSearch<2>>(TChessboard&, char);
template TSearchResult FindMateForAllReplies<TRecordingSearch<2>>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TRecordingSearch<2>>(TChessboard&);
