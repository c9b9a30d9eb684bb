#pragma once

class TChessboard;

// Black men reaching a square and the services built on that.

// The black man on (file, rank) is pinned against its king by a white line
// piece and cannot move along the pin: a rook-like man on a rank or file, a
// bishop-like man on a diagonal and a pawn pinned on its file with the
// square below empty are free.
bool IsBlackManPinned(const TChessboard& b, int file, int rank);
// The black man on `from` gets to `target` in one or two of its own moves
// (pseudo-legal: pins and checks are not looked at; the board between the
// moves is the board with the man moved).  The node comes back unchanged.
bool CanBlackManReachSquareInTwo(TChessboard& b, int from, int target);
// Black can bring a man to the square within two of its moves, or move away
// a man (not a pawn) standing on it.
bool HasBlackPieceReachingSquare(TChessboard& b, int file, int rank);
