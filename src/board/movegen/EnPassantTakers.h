#pragma once
#include <cstdint>

class TChessboard;

// How a white en-passant capture is judged: Legal counts the capturing
// pawn's own pin; KingNotExposed looks only at the lines through the two
// emptied squares.
enum class TEnPassantTest { Legal, KingNotExposed };

// With White to move, when Black's pawn has just stepped twice to `square`:
// the white pawns beside it that take it en passant (the left one first),
// written to out; without out the count stops at the first.
uint8_t ListWhiteEnPassantTakers(TChessboard& b, int square, TEnPassantTest test, uint8_t* out = nullptr);
