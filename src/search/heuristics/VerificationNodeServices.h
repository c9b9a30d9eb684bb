#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// White's candidates at a node of the verification search under the
// forced-mate heuristic: the generator pair of the node's forced-mate kind
// (0 to 9), its first member when the forced mate runs with the other
// heuristics or in its custom form.  bRepeated is the node's repetition
// answer within 8 moves, read by kinds 1 and 2.  Kinds above 9 give no
// moves here.  list holds MOVE_LIST_SIZE moves; the count written.
uint8_t GenerateFFMMovesForVerification(TChessboard& node, TMove* list, uint8_t bRepeated);
