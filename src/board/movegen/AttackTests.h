#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Whether a piece of one colour attacks (file, rank); the square's own
// content is not looked at.  White's test walks only towards the tracked
// sliders while m_bWhitePieceSquaresValid is set.
bool IsSquareAttackedByBlack(const TChessboard& node, int file, int rank);
bool IsSquareAttackedByBlackExceptKing(const TChessboard& node, int file, int rank);
bool IsSquareAttackedByWhite(const TChessboard& node, int file, int rank);
// A white man can take on the square now, a pinned one only along its pin.
bool CanWhiteManTakeOn(const TChessboard& node, int file, int rank);
// The same tests given the board's occupied squares, which a move maker
// knows: reading them back right after its stores would wait for those.
bool IsSquareAttackedByBlack(const TChessboard& node, int file, int rank, uint64_t occupied);
bool IsSquareAttackedByWhite(const TChessboard& node, int file, int rank, uint64_t occupied);
// The squares of `targets` that White attacks, each as
// IsSquareAttackedByWhite answers for it.
uint64_t SquaresAttackedByWhiteAmong(const TChessboard& node, uint64_t targets);
// The same for Black, as IsSquareAttackedByBlack answers; `occupied`: the
// board's occupied squares, or 0 to read them.
uint64_t SquaresAttackedByBlackAmong(const TChessboard& node, uint64_t targets, uint64_t occupied = 0);
// White sliders count through white pieces other than pawns (at most one
// such piece while the tracked squares are valid).
bool IsSquareAttackedByWhiteXRay(const TChessboard& node, int file, int rank);
// IsSquareCoveredByWhite with `square` emptied for the test.
bool IsAttackedWithSquareVacated(TChessboard& node, int file, int rank, int square);
// An enemy slider pins whatever stands on (file, rank) against the king;
// the square must share a line with the king.
bool IsPinnedToWhiteKing(const TChessboard& node, int file, int rank);
bool IsPinnedToBlackKing(const TChessboard& node, int file, int rank);
// The piece on (file, rank) is pinned against the white king and cannot
// move along the pin line.
bool IsPinnedOnLineToWhiteKing(const TChessboard& node, int file, int rank);
// The first piece met stepping from (file, rank) by (df, dr) is a black
// rook or queen (bishop or queen).
bool IsRookLineAttackedFrom(const TPieceCode* squares, int file, int rank, int df, int dr);
bool IsBishopLineAttackedFrom(const TPieceCode* squares, int file, int rank, int df, int dr);
bool HasWhiteKingFlightSquare(TChessboard& node);
// The black piece that the white slider on `square` pins against the
// black king, or 0.
uint8_t GetBlackPiecePinnedBy(const TChessboard& node, int square);
// White men that can capture on (file, rank): square bytes, 0x40 for a
// man pinned off the target's line, 0x80 for the rear of a battery.
uint8_t GetWhitePiecesReachingSquare(const TChessboard& node, int file, int rank, uint8_t* out);
// The same without batteries.
uint8_t GetWhitePiecesReachingSquare2(const TChessboard& node, int file, int rank, uint8_t* out);
bool GetBlackPiecesReachingSquareWithout(TChessboard& node, int file, int rank, uint8_t* out, int square);
// A black man other than the king that can move onto (file, rank) without
// leaving a pin; out gets its file and rank.
bool FindUnpinnedBlackPieceReachingSquare(const TChessboard& node, int file, int rank, uint8_t* out);
bool IsSquareCoveredByWhite(const TChessboard& node, int file, int rank);
bool IsSquarePinnedToBlackKing(const TChessboard& node, int square);
