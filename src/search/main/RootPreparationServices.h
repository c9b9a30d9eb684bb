#pragma once
#include <cstdint>

#include "board/Move.h"
#include "search/heuristics/common/TablebaseMoveMap.h"

class TChessboard;

// Pieces of a side that can move to the squares within two of the black king
// (its own square left out), summed over the squares; the byte wraps.
uint8_t CountBlackReachAroundBlackKing(TChessboard& node);
uint8_t CountWhiteReachAroundBlackKing(TChessboard& node);

// Lays the base moves over the first n of the list: a base move already
// listed (same from, to and promotion kind) takes its entry's place, any
// other is appended; with an answer-count map each placed move's score is
// its answer count.  Returns the new length.
uint8_t MergeRootMoveLists(TMove* list, uint8_t n, const TMove* base, uint8_t m, const TAnswerCountMap* pAnswers);
