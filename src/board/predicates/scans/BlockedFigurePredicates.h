#pragma once
#include <cstdint>

class TChessboard;

// Predicates of the blocked-figure analysis.

// A piece on a square flagged in the map defends (file, rank) from close by:
// a rook-like piece on an orthogonal neighbour, a bishop-like one on a
// diagonal neighbour, or a black knight a jump away.
bool IsDefendedByBlockedFigure(const TChessboard& b, int file, int rank, const uint8_t* blockedMap);

// Under SH_KEYWHITEFIGURE: the black man on (file, rank) stands between the
// key white figure and the black king on a line the figure cannot use itself.
bool IsPinnedByKeyWhiteFigure(const TChessboard& b, int file, int rank);

// The black rook on (file, rank) has at most one empty orthogonal neighbour,
// and beyond it a black man or the board's edge, and no white neighbour.
bool IsBlackRookNearlyBoxed(const TChessboard& b, int file, int rank);

// Every neighbour along the piece's lines holds a white man (a knight: every
// jump target).  bKingBlocks false: the white king does not count as a
// blocker.  A bishop's edge neighbour next to the black king that White does
// not cover is excused.
bool IsWhitePieceBoxedIn(TChessboard& b, int square, bool bKingBlocks = true);

// The white figure on the square cannot take part: boxed in (the king not
// counting), or a knight whose every jump is lost or blocked.
bool IsWhitePieceImmobile(TChessboard& b, int square);

uint8_t CountImmobileWhitePieces(const TChessboard& node);
