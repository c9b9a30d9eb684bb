#pragma once
#include <cstdint>

#include "search/heuristics/selection/SelectionRecords.h"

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
// The strict and almost strict keep-king heuristic alone, at depth 6, the
// one-colour-play kind as it is.
uint8_t TrialKeepKingAlmostStrict(TChessboard& root, THeuristicTrialCache& trials);
// The forms of one call that keep their answer in a byte (255: none yet).
uint8_t TrialKeepKingOnEdgeCached(TChessboard& root, uint8_t bStrict, uint8_t bAlmostStrict, uint8_t& cache,
                                  THeuristicTrialCache& trials);
uint8_t TrialExtEdgeCached(TChessboard& root, uint8_t& cache, THeuristicTrialCache& trials);
// The promoted-figure switch a with b (the keep-king bit or 0); when that
// rejects and b is set, b alone at the first trial's depth.  255 when both
// reject, else the first answer.
uint8_t TrialPromotedFigureMask(TChessboard& root, uint32_t a, uint32_t b, THeuristicTrialCache& trials);

// Tries each figure of the guarded-figure list alone (index -1) or the one
// at `index`, and removes those whose trial finds a quick mate; the list
// emptied switches SH_DONTLETFIGUREUNBLOCK off.  The number removed.
uint8_t PruneGuardedFigures(TChessboard& root, int index, THeuristicTrialCache& trials);
