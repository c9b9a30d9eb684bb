#pragma once
#include <atomic>
#include <cstdint>

#include "board/node/Chessboard.h"
#include "search/runtime/MoveVector.h"
#include "search/runtime/SearchResults.h"

// The solve of a start node made for several threads: the first moves are
// shared out among workers.  Answers as the root solve does.  The solve's
// time limit counts from the end of the preparation of the root; when it
// passes while the workers run they are stopped, the problem's stop request
// is set and so is *pbTimedOut (when given).
TSearchResult SolveMultithreaded(TChessboard& start, uint16_t plies, TMoveVector& result, bool bMayAdjust,
                                 bool bWithWindow, std::atomic<bool>* pbTimedOut);
