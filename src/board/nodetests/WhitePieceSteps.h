#pragma once

class TChessboard;

// The white man on the square has a step (king, rook, bishop, queen: to a
// neighbour), a push or a capture (pawn), a jump (knight) that its pin
// allows; check aside, and an en passant capture is no step.
bool CanWhitePieceStep(TChessboard& b, int square);
