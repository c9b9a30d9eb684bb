#pragma once
#include <cstdint>

class TChessboard;

// The plies beyond which a repeated position does not count: the problem's
// current search length.
uint16_t RepetitionHorizon(const TChessboard& node);

// The node repeats a position of its line: an ancestor two, three, ... full
// moves up, reached over moves that are neither pawn moves nor captures,
// with the same squares, the same Black castling rights and the same side to
// move, whose remaining plies are neither 0 nor above the horizon.  A
// repetition never shortens a mate, so a search drops it.
bool RepeatsEarlierPosition(const TChessboard& node);
