#pragma once

class TChessboard;

// A position reached by moves and copied as a problem of its own is read
// from its squares and side to move alone.  True when that reading gives it
// another en-passant capture or castling than its line from the problem's
// start does: the last move was a double pawn step that a pawn of the side to
// move could take now, or a king and rook stand where castling looks possible
// while the line says otherwise (or the reverse).  False at the start board.
bool IndependentReadingDiffers(const TChessboard& board);
