#pragma once
#include <cstdint>

#include "board/SquareList.h"

class TChessboard;

// Position queries of the board's predicate layer that the heuristic choices
// ask for their answers only.  Those not built yet answer in board/pending.cpp
// so that no heuristic is chosen or kept on their strength.

// Every square next to the black king holds a black man (pawns included);
// defined beside the other neighbourhood tests.
bool IsBlackKingFullyBlocked(TChessboard& b);
// Black men (the king among them) with a legal move, written to out in
// square order when out is given; their number.  With White to move it
// answers after a White pass (board/predicates/CheckAnswers.cpp).
uint8_t ListMobileBlackPieces(TChessboard& b, uint8_t* out);
// Black's men with a legal move, after a White pass when White is to move
// (0 or less: none).
int8_t TestBlackLegalOnPlySlot(TChessboard& b);
// Values of the guarded black figures within reach of the square.
uint16_t SumGuardedFigureValuesNear(TChessboard& b, int square);
// White's queen is attacked with no way out (board/predicates/QueenLost.cpp).
// *pOnlyTheChecker is set when the one man checking White is also the
// queen's only attacker and White cannot take it twice over.
bool IsWhiteQueenLost(TChessboard& b, uint8_t* pOnlyTheChecker = nullptr);
// The heuristics' own test of a square above the second rank as a checking
// square against the white king (its rules are not settled yet).
bool TestCheckingSquare(TChessboard& b, int square);
// The white queen on the square guards the black king's squares in the known pattern.
bool TestSquareGuardPattern(TChessboard& b, int square);
// The black king's pawn shelter holds.
bool TestBlackKingPawnShelter(TChessboard& b);
// The square the last move came from, negative when none.
int GetLastMoveOriginSquare(const TChessboard& b);
// A white pawn or knight attacks the square.
bool IsSquareAttackedByWhitePawnOrKnight(TChessboard& b, int file, int rank);
// The test of a square made on a board with a man moved (see
// TestAfterPieceRelocation); the third argument is always 0.
uint8_t TestSquareAfterRelocation(TChessboard& b, int file, int rank, int mode);
// The white man on the square guards one of the black king's lines.
bool TestWhiteFigureGuard(TChessboard& b, int square);
// Black has a counter-chance by check: a checking move the move maker cuts,
// a double check, or a check whose checker White cannot take.  With White
// to move: White in check, else the question after a White pass
// (board/predicates/BlackCounterChecks.cpp).
bool TestBlackRepliesRecursively(TChessboard& b);
// The black man on the square can move without loss.
uint8_t EvaluateBlackPieceMobility(TChessboard& b, int square);
// Black men but the king that can take on (file, rank) now, pins respected
// (pawns first), written to out.
uint8_t ListBlackPiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out);
// Some white pawn runs free (IsWhitePawnFreeRunner) and has the moves left
// to reach the eighth rank.
bool CanWhitePawnPromoteInTime(TChessboard& b);
// The same with the man on the square lifted off the board.
bool CanWhitePawnPromoteInTimeWithout(TChessboard& b, int square);
// White men but the king that can take on (file, rank) now, pins respected
// (pawns first), written to out.
uint8_t ListWhitePiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out);
// Under SH_DONTLETFIGUREUNBLOCK: moving the man on the square unblocks a key square.
bool WouldPieceUnblockKeySquare(TChessboard& b, int square);
// The square the recorded key figure stands on now; 255 none.
uint8_t FindKeyFigureSquare(TChessboard& b, const struct TSeaSnakeRecord& record);
// The black man on the square is pinned to its king (a rook: along a diagonal).
bool IsBlackPiecePinnedToKing(TChessboard& b, int square);
// The white bishop or queen pinning the black man on the square along a diagonal; 255 none.
uint8_t FindDiagonalPinner(TChessboard& b, int square);


// The white bishop on (file, rank) is one that keeps the black king on the
// edge, so the white king is not to stand where it frees the black king.
bool IsBishopSquareForEdge(TChessboard& b, int file, int rank);
