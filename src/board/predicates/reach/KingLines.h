#pragma once
#include <cstdint>

class TChessboard;

// Pure geometry over the squares: lines through to the black king, reach
// counts of line pieces, and White's heavy pieces near the king's lines.

// A white line piece aims at the black king through the square, with
// nothing else between (the square's own content is not looked at).
bool IsSquareScreeningBlackKing(const TChessboard& node, int square);
// The first white man on the square's diagonals (black men passed over), or 255.
uint8_t FindWhitePieceOnDiagonals(const TChessboard& node, int square);
// The white queen's square, else a white rook's, else 255.
uint8_t GetWhiteMajorPieceSquare(const TChessboard& node);
// Squares a mover on the square commands along diagonals or lines: empty
// squares, and the first man when it belongs to the other side (Black
// moving for the plain forms, White for the ...ForWhite forms).
uint8_t CountFreeDiagonalSquares(const TChessboard& node, int square);
uint8_t CountFreeLineSquares(const TChessboard& node, int square);
// The two counts above added, the board read once.
uint8_t CountFreeQueenSquares(const TChessboard& node, int square);
// CountFreeLineSquares, read together with whether the first man on one of
// those lines is a white bishop or knight no white man protects.
uint8_t CountFreeLineSquaresSeeingLooseMinor(const TChessboard& node, int square, bool& bLooseMinor);
uint8_t CountFreeDiagonalSquaresForWhite(const TChessboard& node, int square);
uint8_t CountFreeLineSquaresForWhite(const TChessboard& node, int square);
// A white queen or rook two files (ranks) from the black king can reach
// the king's rank (file) along its own file (rank) over empty squares.
bool CanWhiteHeavyPieceReachKingLineAtTwo(const TChessboard& node);
