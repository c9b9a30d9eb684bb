#pragma once

class TChessboard;
struct TSquareList64;

// The men of a side still free to act, the strongest kind first.

// Black's free queens; when none, its free rooks; when none, its free
// bishops and knights together.  The list is emptied first.
void CollectFreeBlackPieces(TChessboard& node, TSquareList64& out);
// The same for White's officers, by the shut-in tests.
void CollectFreeWhitePieces(TChessboard& node, TSquareList64& out);
// The black knight on (file, rank) has no jump to a square Black may use
// safely, and the black king is not a jump away.
bool IsBlackKnightWithoutSafeMove(TChessboard& node, int file, int rank);
