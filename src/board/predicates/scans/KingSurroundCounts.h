#pragma once
#include <cstdint>

class TChessboard;

// Counts of the men around the black king that the material end tests of
// the position test weigh.  A box of radius k is every square within
// distance k of the black king, clipped at the board's edge.

// Black officers (not pawns, not the king) next to the black king.
int CountBlackOfficersNextToKing(const TChessboard& node);
// Black men other than the king next to the black king.
int CountBlackPiecesNextToKing(const TChessboard& node);
// No black officer has a square to go to: every neighbour in its own
// directions (a knight: its jumps) holds a black man other than the king, or
// is off the board.
bool AreBlackOfficersImmobile(const TChessboard& node);
// The black queen on q has no safe square along its lines: every square it
// reaches is covered by a white pawn, or attacked by White and not defended
// by Black with the queen gone.
bool IsBlackQueenWithoutSafeLineSquare(TChessboard& node, int q);
