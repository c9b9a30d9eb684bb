#pragma once

class TChessboard;

// The node repeats a position of its line: an ancestor two, three, ... full
// moves up, reached over moves that are neither pawn moves nor captures,
// with the same squares, the same Black castling rights and the same side to
// move, whose remaining plies are neither 0 nor above the problem's current
// search length.  A repetition never shortens a mate, so a search drops it.
bool RepeatsEarlierPosition(const TChessboard& node);
