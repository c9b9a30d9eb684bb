#pragma once
#include <cstdint>

#include "board/Move.h"
#include "search/forcedmate/ForcedMateVariants.h"

class TChessboard;

// The variant the first forced-mate run of the root uses: the solving
// state's kind and VerifyHeuristics family, the moves log as asked, the
// register look-up without the queen cap, and the quicker-mate depth of the
// default group (9 for kinds 0 to 6, 11 above) unless the problem sets a
// depth of its own (0x7fff: the searches take it from the problem).
TFFMVariant ChooseFirstFFMVariant(const TChessboard& root, bool bLog);

// The first move at the root proved by a forced-mate search alone: it must
// be made and give check (the kinds built so far have only checking
// candidates), and every legal Black reply must be answered by search with
// the largest move bound.  1 proved, 0 not proved; nothing is stored.
int8_t ProveFirstMoveByForcedMate(TChessboard& root, const TMove& move, TFFMSearchFn search, bool bLog);
