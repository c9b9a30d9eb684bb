#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "search/MoveVector.h"
#include "search/SearchResults.h"

// The root solve: White to move on `board` mates within `plies` plies.  Every
// proved first move goes into pSolutions (when given) and to the problem's
// found-solution hook; the solve ends early on a stop, in first-solution mode
// after the first key, and after the second, third or fourth key under
// StopOnDual, StopOn3Sol or StopOn4Sol.  Answers 1 when a first move was
// proved, 0 when none, 127 when the problem requires heuristics the board's
// mask lacks, -1 after a preparation only, and a negative thread count when
// it proposes to solve with that many threads.
TSearchResult SolvePosition(TChessboard& board, int plies, TMoveVector* pSolutions, bool bLaterDepth,
                            bool bRegressionChecks, bool bClearRegister, bool bPrepareOnly, bool bFinalCallback,
                            uint8_t byStartPass);
