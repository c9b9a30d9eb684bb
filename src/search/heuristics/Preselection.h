#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Reduces and reorders White's candidate moves at a deep node; returns the
// new count.  *pMate becomes non-zero when a mate from the node is already
// proved.  pTree, when given, receives the move tree of the preselection.
uint8_t PreselectWhiteMoves(TChessboard& node, uint8_t count, TMove* moves, uint8_t* pMate, uint8_t* pByte,
                            uint8_t flags, void* pTree);
