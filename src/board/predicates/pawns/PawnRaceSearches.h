#pragma once
#include <cstdint>

class TChessboard;
struct TSquareList64;

// Races of passed pawns against pieces.

// The black knight on `knight` catches the white pawn on (file, rank)
// before it promotes; the step form looks one pawn step further, never
// jumping straight back to `previous`.
bool CanBlackKnightCatchWhitePawn(const TChessboard& node, int knight, int file, int rank);
bool CanBlackKnightCatchWhitePawnStep(const TChessboard& node, int knight, int file, int rank, int previous);
// Spreads bishop distances from the frontier's squares (their distances set,
// -1 elsewhere) over the diagonals, passing over the white king, never
// expanding a square where the bishop would be lost; the bishop's own
// square gets its distance and is not expanded.  Uses up the frontier.
void SpreadBlackBishopDistances(TChessboard& node, int8_t* distances, TSquareList64& frontier, int bishop);
// A white officer reaches the path of the black pawn on the square in time.
bool CanWhitePieceStopBlackPawn(TChessboard& node, int square);
