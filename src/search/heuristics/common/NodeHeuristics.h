#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/predicates/combined/BlackKingFreedom.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/figures/OneColourPlay.h"
#include "board/predicates/scans/PawnRaceTests.h"

// What the main search asks of the heuristics at its nodes: candidate
// generators, the per-move cut-offs' predicates, the deep-node precheck's
// predicates.

// Bound choice of the quick tests of the final pass.
bool CanWhitePieceGiveCheck(TChessboard& node);
