#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"
#include "search/runtime/SearchResults.h"

// What the main search asks of its thread levels and of the retries of a
// node.  The retries are neutral stand-ins (main/pending.cpp) until they are
// built: no retry proves anything.

// The multithreading level of a node: SR_NO_WORKER_THREADS when it started
// no worker, and the node goes on alone.  The workers search with the moves
// log when bLog is set, as the node's own search does.
TSearchResult RunFindMateLevelThreads(TChessboard& node, uint8_t count, TMove* moves, char bTempRegLookup, bool bPoolIds,
                                      bool bLog);
// The king-on-edge pre-try of a White node.
bool QualifiesForEdgeRetry(TChessboard& node);
TSearchResult RetryLevelSearch(TChessboard& node);
