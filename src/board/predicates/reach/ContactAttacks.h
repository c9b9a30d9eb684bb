#pragma once
#include <cstdint>

class TChessboard;

// A man of at least the value of the one on the square, standing on a
// marked square (marks: 64 bytes, nonzero marked), touches it at close
// range by its kind: king or queen next to it, a bishop diagonally, a rook
// orthogonally next to it, a knight a jump away.  Colour does not matter.
bool IsPieceAttackedByMarkedPiece(const TChessboard& node, int square, const uint8_t* marks);
