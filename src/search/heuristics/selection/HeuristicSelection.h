#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "board/Move.h"
#include "board/SquareList.h"

class TChessboard;

// The heuristic selection before solving: resets the heuristic fields of the
// solving state, looks at the root and sets its special-heuristics mask and
// HeurParams (the mask is assigned, so bits left by the caller go), the
// parameters in the solving state and the forced-mate setting.  Returns the
// position-class word that the root preparation stores in the root node.
// rootScores maps a score to the root moves with it (-1 is never a key);
// nRootMoves does not change the result.  Runs on the solving thread before
// any worker exists; it uses the root's next ply slots as scratch.
uint16_t AnalyzePositionBeforeSolving(TChessboard& root, int nRootMoves, const std::map<int, std::vector<TMove>>& rootScores);

// Black men that have a move not met by a mate in one (or that already
// refutes White), after a White pass when White is to move; each is listed
// when a list is given.  The flag does not change the result.
uint8_t CountBlackDefenders(TChessboard& node, uint8_t flag, TSquareList* pList);
