#pragma once
#include <cstdint>

#include "search/heuristics/SelectionQueries.h"

class TChessboard;

// The selection's trials: a short mate search on the root under a
// temporary mask.  A heuristic that lets White "mate" within a few moves in
// a problem that is much longer restricts Black too much: the trial accepts
// (1) when the short search finds no mate.  The node, the mask, HeurParams,
// the one-colour-play kind, the problem's safe mode and the keep-king fields
// are as before on return; the outcome is kept in the selection's cache.

// depth 0: chosen from the material and the plies left (4 to 10 plies).
uint8_t RunHeuristicTrialSearch(TChessboard& root, THeuristicTrialCache& trials, uint8_t depth);
uint8_t TrialWithSpecialHeuristics(TChessboard& root, uint32_t mask, THeuristicTrialCache& trials, uint8_t depth);
// The keep-king heuristic alone (plus SH_DONTLETPROMOTEDQUEENMOVE when
// bPromotedQueen) with the given strictness.
uint8_t TrialKeepKingOnEdge(TChessboard& root, uint8_t bStrict, uint8_t bAlmostStrict, uint8_t bPromotedQueen,
                            THeuristicTrialCache& trials);
