#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// Reaching a target position.  A target is 64 square bytes; a
// pawn list holds up to 23 squares with its count in byte 23 (the squares on
// which pawns may differ).  The node comes back as it was.

// How many more white (black) officers the target has than the board; when
// none, 0 and out (same layout as a pawn list) holds the squares where the
// board's white (black) men differ from the target, pawn differences a black
// pawn can explain left out.  The pawn list is not changed.
uint8_t CountMissingWhiteMen(const TChessboard& b, const TPieceCode* target, const uint8_t* pawns, uint8_t* out);
uint8_t CountMissingBlackMen(const TChessboard& b, const TPieceCode* target, const uint8_t* pawns, uint8_t* out);
// The board matches the target, pawns allowed to differ on the listed
// squares (or, with an empty list, three or more squares from the black
// king).
bool MatchesTargetPosition(const TChessboard& b, const TPieceCode* target, const uint8_t* pawns);
// Scores White's moves (127 refused, 10 when the moved man hangs, -5 for a
// check, -128 when the target is reached) and sorts them ascending.
void OrderMovesTowardsTarget(TChessboard& b, TMove* moves, uint8_t count, const TPieceCode* target, const uint8_t* pawns);
// White forces the target within `plies` (checks only with bChecksOnly, but
// for the last move), or a quick mate on the way.  (bQuick's escape through
// the quick mate test of the main search is not available here: no capture
// or failure is excused by it.)
bool CanWhiteForceTargetPosition(TChessboard& b, int plies, const TPieceCode* target, const uint8_t* pawns, bool bChecksOnly,
                                 bool bQuick);
