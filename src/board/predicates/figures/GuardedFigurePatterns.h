#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Black to move, not in check: Black had no other move of the kinds that
// matter than `move` — a king step to a free unattacked square, a pawn push
// or capture (en passant included), a knight's move, or a capture by a line
// piece of the first man it meets (quiet line moves do not count).  Moves a
// pin to the black king forbids do not count.
bool WasBlackMoveForced(const TChessboard& node, const TMove& move);
// The white men that reach a square next to the black king, each counted
// once.
uint8_t CountWhitePiecesGuardingKingZone(TChessboard& node);
// The same without the white pawns: the white officers (and queens) that
// reach the black king's neighbourhood.
uint8_t CountBlackKingFlightsByReach(TChessboard& node);

uint8_t TestPawnSupportNearSquare(const TChessboard& node, int file, int rank, uint8_t* out);
