#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Reduces and reorders White's candidate moves at a node with a long
// continuation left; returns the count the caller searches, from the front
// of the list.  *pMate becomes the number of moves, at the front, that the
// tablebase proves to mate within the remaining plies: not 0 makes the node
// a proven mate.  *pMarkedMoves counts the moves the first pass marks;
// callerFlag is the main search's own flag.  *pKeySquaresSet, when given,
// becomes true (never false) when the call switched key squares on and kept
// them.
uint8_t PreselectWhiteMoves(TChessboard& node, uint8_t count, TMove* moves, uint8_t* pMate, uint8_t* pMarkedMoves,
                            uint8_t callerFlag, bool* pKeySquaresSet);

// The forced-mate sub-search of this room, instances K = 2 and 3.  Declared
// in runtime/SearchEntries.h too, where its rules are given: the searches of
// the rooms below start it.
template <int K>
uint8_t SubSearchStep(TChessboard& node, uint16_t n);
