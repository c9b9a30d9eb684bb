#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/figures/TrappedWhitePieces.h"

// The probes that steer the quicker-mate bound and its special searches.
// Neutral stand-ins (heuristics/pending.cpp) until they are built: nothing
// is proved, no candidate proposed.
uint8_t ProbeNextPly(TChessboard& node, uint8_t mode);
