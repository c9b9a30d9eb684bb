#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"

// The preparation of the root move list (White-move preselection).

// The root as the heuristic selection expects to find it: no special
// heuristics, Black not allowed to pass, the guarded figures found afresh.
void ClearRootHeuristics(TChessboard& root);

// Chooses the root's heuristics and reduces and orders its moves; moves it
// proves are written to proved (up to count of them) and counted in nProved.
// The new count.
uint8_t PrepareRootMoves(TChessboard& root, uint8_t count, TMove* moves, TMove* proved, uint8_t& nProved);
