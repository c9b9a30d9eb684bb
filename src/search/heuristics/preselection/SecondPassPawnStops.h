#pragma once
#include <cstdint>

#include "board/SquareList.h"

class TChessboard;

// Whether one white man can stop a black pawn: a search of two or three
// plies over the defender's moves against all of Black's.

// The white man on p (followed as it moves) stops the black pawn on g
// (followed likewise) within d plies (odd with White to move): it takes the
// pawn, or what it promotes to, without an immediate recapture, or a white
// pawn blocks it.  No defender (p = 255) stops nothing.
bool CanWhitePieceStopPawn(TChessboard& node, int g, int p, int d);

// The two black pawns of the list are stopped, one by the white king (a pawn
// within two king steps of it) and one by White's principal officer.
bool CanStopTwoBlackPawns(TChessboard& node, const TSquareList& squares);
