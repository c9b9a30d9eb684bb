#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/figures/TrappedWhitePieces.h"

// The probes that steer the quicker-mate bound and its special searches.
// Neutral stand-ins (heuristics/pending.cpp) until they are built: nothing
// is proved, no candidate proposed.
uint8_t ProbeNextPly(TChessboard& node, uint8_t mode);
uint8_t FindBlackPawnInWhiteHalf(const TChessboard& node);
uint8_t ComputeMoveScoreLimit(TChessboard& node);
uint8_t ScoreMoveForLimit(TChessboard& node, int from, int to);
