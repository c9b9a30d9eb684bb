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
// The black king escapes the box in two king steps.
bool HasBlackKingTwoStepEscape(TChessboard& b);
// Black men (the king among them) with a legal move, written to out in
// square order when out is given; their number.  With White to move it
// answers after a White pass (board/predicates/CheckAnswers.cpp).
uint8_t ListMobileBlackPieces(TChessboard& b, uint8_t* out);
// Black's men with a legal move, after a White pass when White is to move
// (0 or less: none).
int8_t TestBlackLegalOnPlySlot(TChessboard& b);
// Some black pawn can still move.
bool TestBlackPawnsMobility(TChessboard& b);
// A lone white queen against pawns in a known drawing pattern.
bool TestLoneQueenPawnPattern(TChessboard& b);
// Values of the guarded black figures within reach of the square.
uint16_t SumGuardedFigureValuesNear(TChessboard& b, int square);
// Squares of the black king's zone, appended to the list when given.
uint8_t ListBlackKingZoneSquares(TChessboard& b, TSquareList* pList);
// Black officers near the black king.
uint8_t CountBlackFiguresNearBlackKing(TChessboard& b);
// Free squares next to the black king, appended to the list.
uint8_t ListBlackKingNeighbourSquares(TChessboard& b, TSquareList* pList);
// Lines along which the black king can escape, listed when a list is given.
uint8_t CountBlackKingEscapeLines(TChessboard& b, TSquareList* pList);
// White rooks, bishops and knights pinned to their king, written to out.
uint8_t ListPinnedWhitePieces(TChessboard& b, uint8_t* out);
// White's queen is attacked with no way out (board/predicates/QueenLost.cpp).
// *pOnlyTheChecker is set when the one man checking White is also the
// queen's only attacker and White cannot take it twice over.
bool IsWhiteQueenLost(TChessboard& b, uint8_t* pOnlyTheChecker = nullptr);
// The white rook on the square bears on the black king's area.
uint8_t IsRookAttackingBlackKingArea(TChessboard& b, int square);
// The black pawn on the square keeps guarding the squares below it whatever
// White does (the rules belong to the heuristics' analyses, not given).
bool IsBlackPawnGuardUncontested(TChessboard& b, int square);
// The heuristics' own test of a square above the second rank as a checking
// square against the white king (its rules are not settled yet).
bool TestCheckingSquare(TChessboard& b, int square);
// Black checks that White cannot answer well.
uint8_t CountUnanswerableBlackChecks(TChessboard& b);
// The knight on the square has no free jump.
bool AreKnightJumpsBlocked(TChessboard& b, int square);
// The white queen on the square guards the black king's squares in the known pattern.
bool TestSquareGuardPattern(TChessboard& b, int square);
// Black pawns on the first two ranks.
uint8_t CountBlackPawnsOnFirstTwoRanks(TChessboard& b);
// White men next to the black king.
// High byte the unprotected ones, low byte all of them.
uint16_t CountWhitePiecesNextToBlackKing(TChessboard& b);
// The black king's pawn shelter holds.
bool TestBlackKingPawnShelter(TChessboard& b);
// The square the last move came from, negative when none.
int GetLastMoveOriginSquare(const TChessboard& b);
// A white pawn or knight attacks the square.
bool IsSquareAttackedByWhitePawnOrKnight(TChessboard& b, int file, int rank);
// The test of a square made on a board with a man moved (see
// TestAfterPieceRelocation); the third argument is always 0.
uint8_t TestSquareAfterRelocation(TChessboard& b, int file, int rank, int mode);
// Two white rooks hold the black king on its lines.
bool TestWhiteRooksAgainstBlackKing(TChessboard& b);
// The white man on the square guards one of the black king's lines.
bool TestWhiteFigureGuard(TChessboard& b, int square);
// Black pawns hold the centre around their king.
uint8_t TestBlackPawnCentre(TChessboard& b);
// Every legal line of the side to move keeps its pieces (recursive test).
bool TestLegalMovesRecursively(TChessboard& b);
// The bishop, rook, queen or knight on the square bears on the black king
// from near by or along an open line.
bool IsPieceActiveNearBlackKing(const TChessboard& b, int square);
// The white men other than pawns that reach a square next to the black
// king, the white king counted when it stands near.
uint8_t CountBlackKingZoneReach(TChessboard& b);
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
// Flight squares of the black queen on the square next to it.
uint8_t CountQueenNeighbourEscapes(TChessboard& b, int square);
// Some white pawn runs free (IsWhitePawnFreeRunner) and has the moves left
// to reach the eighth rank.
bool CanWhitePawnPromoteInTime(TChessboard& b);
// The same with the man on the square lifted off the board.
bool CanWhitePawnPromoteInTimeWithout(TChessboard& b, int square);
// White men but the king that can take on (file, rank) now, pins respected
// (pawns first), written to out.
uint8_t ListWhitePiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out);
// The man on the square has a legal move.
bool CanPieceMoveLegally(TChessboard& b, int square);
// Under SH_DONTLETFIGUREUNBLOCK: moving the man on the square unblocks a key square.
bool WouldPieceUnblockKeySquare(TChessboard& b, int square);
// Squares the man on the square attacks (pin-aware), appended to out.
void ListSquaresAttackedByPiece(TChessboard& b, int square, TSquareList64& out);
// The square the recorded key figure stands on now; 255 none.
uint8_t FindKeyFigureSquare(TChessboard& b, const struct TSeaSnakeRecord& record);
// The black man on the square is pinned to its king (a rook: along a diagonal).
bool IsBlackPiecePinnedToKing(TChessboard& b, int square);
// The white bishop or queen pinning the black man on the square along a diagonal; 255 none.
uint8_t FindDiagonalPinner(TChessboard& b, int square);

// Black to move: the most material a black pawn of the second rank wins at
// once (a capture plus its promotion, or a promotion by a push).
uint8_t CountBlackPawnTests(TChessboard& b);

// The white bishop on (file, rank) is one that keeps the black king on the
// edge, so the white king is not to stand where it frees the black king.
bool IsBishopSquareForEdge(TChessboard& b, int file, int rank);
