#pragma once
#include <cstdint>

class TChessboard;
struct TSquareList64;

// How many white men have a useful move as if it were White's turn (with
// Black to move, after a Black pass): a move that stands, gives the black
// king no flight square it lacked, does not leave the moved man en prise,
// and does not lose a pawn.  Men that count are added to the set when one
// is given.  Black to move and in check cannot pass: 0.

// Every white man, pawns included; the guarded figures of
// SH_DONTLETFIGUREUNBLOCK hold pawns and single moves back.
uint8_t CountWhitePiecesWithUsefulMove(TChessboard& node, int ignored, TSquareList64* pSet);
// White's men other than pawns.
uint8_t CountWhiteOfficersWithUsefulMove(TChessboard& node, int ignored, TSquareList64* pSet);
// The same, after White's first legal king move when White is in check (0
// without one); the set then names the king by the square it left.
uint8_t CountWhiteOfficersWithUsefulMoveOutOfCheck(TChessboard& node, int ignored, TSquareList64* pSet);

// The black man on (file, rank) is boxed in by its own men: a knight's
// jumps, a rook's or queen's lines and a bishop's or queen's diagonals all
// end at once on black men or the edge; a pawn is blocked with nothing to
// take.  Kings and empty squares: true.
bool IsBlackPieceHemmedIn(const TChessboard& node, int file, int rank);
