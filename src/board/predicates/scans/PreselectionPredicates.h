#pragma once
#include <cstdint>

class TChessboard;

// A white knight, queen, rook or bishop attacking (file, rank), pins not
// tested; its file and rank go to out[0], out[1].  Kings and pawns are never
// reported.
bool FindWhiteOfficerAttackingSquare(const TChessboard& node, int file, int rank, uint8_t* out);
// White rooks on the black king's file or rank, or one beside it, with the
// line open up to the king (White's and Black's first minor piece not
// counting as blockers), safe from Black's men and, next to the king,
// defended.
uint8_t CountWhiteRooksCuttingOffBlackKing(const TChessboard& node);
// A white pawn on the seventh rank with a free square in front, on the
// black king's file or a neighbouring one.
bool HasWhitePawnReadyToPromoteNearBlackKing(const TChessboard& node);
// The black man that the white line piece on the square pins against the
// black king (a pawn, or a man moving along the pin line, does not count),
// or 0.
uint8_t FindBlackPiecePinnedByWhitePiece(const TChessboard& node, int square);
// A black queen reaches the target of the last move, or the last move opened
// a line from a black queen through its origin onto a white line piece.
bool IsLastMoveExposedToBlackQueen(const TChessboard& node);
