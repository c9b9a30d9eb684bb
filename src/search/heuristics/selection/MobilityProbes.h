#pragma once
#include <cstdint>

struct TSquareList;
class TChessboard;

// How many of Black's men could move if it were Black's turn, at three
// strengths: a legal move, a safe move (the moved man does not hang and
// White does not mate at once), and a safe move judged against the black
// king's room.  With White to move the counters ask after a White pass;
// right after a pass made in check the checking black man counts at once and
// the others by a legal move.  Pieces that count are added to the set when
// one is given (its count is the caller's).

// Safe moves (test A); pawns by their captures.
uint8_t CountBlackPiecesWithSafeMove(TChessboard& node, int ignored, TSquareList* pSet);
// Safe moves without the capture-value test (test B); pawns by every move.
uint8_t CountBlackPiecesWithSafeMoveIgnoringCaptures(TChessboard& node, TSquareList* pSet);
// Safe moves judged by the black king's room (test C); pawns by captures.
uint8_t CountBlackPiecesWithSafeMoveKingRoom(TChessboard& node);
// Legal moves; pawns by their captures.
uint8_t CountBlackPiecesWithLegalMove(TChessboard& node, TSquareList* pSet);
uint8_t CountMovableBlackPieces(TChessboard& node);

// Black to move: the man on the square has a move that passes test A, B or
// C; capturesOnly keeps only captures (for pawns).
bool HasBlackPieceSafeMove(TChessboard& node, int square, bool capturesOnly);
bool HasBlackPieceSafeMoveIgnoringCaptures(TChessboard& node, int square, bool capturesOnly);
bool HasBlackPieceSafeMoveKingRoom(TChessboard& node, int square, bool capturesOnly);

// White to move: no White move boxes the black king in without falling
// into a class of checking moves.
bool DoesBlackKingKeepRoom(TChessboard& node);
// White to move: the fewest test-C pieces Black keeps after a quiet White
// move (Black's officers + 1 when there is none; a stalemating move is
// passed over).
uint8_t MinSafeBlackPiecesAfterQuietWhiteMove(TChessboard& node);

// A white officer (not the key figure) has a move after which Black cannot
// hold (CanBlackHoldAfterWhiteMove).
bool HasFreeWhiteFigureMove(TChessboard& node);
// White's men with a legal move as the relaxation counts them
// (CountWhiteMobileFigures), with Black to move after a Black pass; 0 with
// Black in check, where no pass can be made.
uint8_t CountWhiteMobileFiguresAfterBlackPass(TChessboard& node, uint8_t a, uint8_t b);
