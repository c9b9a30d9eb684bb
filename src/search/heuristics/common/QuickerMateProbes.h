#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/figures/TrappedWhitePieces.h"

// The probe that steers the quicker-mate bound and its special searches.
uint8_t ProbeNextPly(TChessboard& node, uint8_t mode);
