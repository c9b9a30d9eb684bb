#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// White's candidates at a node of the verification search under the
// forced-mate heuristic: the generator pair of the node's forced-mate kind
// (0 to 9), its first member when the forced mate runs with the other
// heuristics or in its custom form.  bRepeated is the node's repetition
// answer within 8 moves, read by kinds 1 and 2.  Kinds above 9 give no
// moves here.  list holds MOVE_LIST_SIZE moves; the count written.
uint8_t GenerateFFMMovesForVerification(TChessboard& node, TMove* list, uint8_t bRepeated);

// What a node after a Black reply of the verification search already
// answers: 1 mate, 0 no mate within its plies (both from the register of
// solved positions, for roots of more than 9 plies and nodes of at least 3
// plies or inside a quicker-mate search that may run longer), or, when the
// register does not know it and the caller's depth is at least 6, 1 for a
// mate in one or two; 254 undecided.
uint8_t ProbeRegisterOrShortMate(TChessboard& node, uint16_t depth);
