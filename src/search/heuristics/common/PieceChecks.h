#pragma once

class TChessboard;

// The white man on the square has a move that checks the black king (at a
// Black-to-move node: after a Black pass).  A queen counts only with checks
// of its own, not with lines it opens for another piece.
bool CanPieceGiveCheck(TChessboard& board, int square);

// Some white knight, bishop, rook or queen has a legal move that checks
// the black king directly from its target square (the bound choice of the
// final pass's quick tests).
bool CanWhitePieceGiveCheck(TChessboard& node);
