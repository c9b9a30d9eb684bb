#pragma once
#include <cstdint>

#include "board/node/PieceCodes.h"

// The other kinds a promoted black piece on its square could have been
// (codes without colour); their number.
uint8_t BuildPromotionKindList(TPieceCode promoted, uint8_t* kinds);
