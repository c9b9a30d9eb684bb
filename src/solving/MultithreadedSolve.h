#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "search/runtime/MoveVector.h"
#include "search/runtime/SearchResults.h"

// The solve of a start node made for several threads: the first moves are
// shared out among workers.  Answers as the root solve does.
TSearchResult SolveMultithreaded(TChessboard& start, uint16_t plies, TMoveVector& result, bool bMayAdjust,
                                 bool bWithWindow);
