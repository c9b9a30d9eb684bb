#pragma once
#include <cstdint>

#include "board/node/PieceCodes.h"

class TChessboard;

// One of the first `count` listed squares holds a black rook or queen.
bool HasBlackRookOrQueenOn(const TPieceCode* squares, int count, const uint8_t* list);

// The black rook on the lowest square is safe from White's simple wins (next
// to its king, attacked, on the king's diagonal, a skewer along the kings'
// diagonal, a knight fork).  Only for a node with a black rook.
bool IsBlackRookSafe(const TChessboard& b);

// Every white piece (pawns only while White has a queen; queens never) stands
// below the 7th rank under a black pawn that a black officer defends,
// directly or through a chain of black pawns.
bool AreWhitePiecesBlockedByBlackPawns(const TChessboard& b);

// A black officer can take on the square, directly or through a chain of
// black pawns that officers defend.
bool IsDefendedByBlackOfficerChain(const TChessboard& b, int file, int rank);

// A black pawn on (file, rank) stays stuck: going down its file it meets a
// black man or the white king before the first rank, and every white man
// beside its way that it could take leads to a path stuck too.
bool IsBlackPawnPathBlocked(const TChessboard& node, int file, int rank);

// Squares of the white pieces the man on s could take (a black man) or
// protects (a white one), in the order of its moves; 64 is added when a pin
// bars that capture.  Their number, at most 8.
uint8_t ListWhitePiecesAttackedFromSquare(const TChessboard& b, int s, uint8_t* out);
