#pragma once
#include <cstdint>

#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"
#include "board/predicates/scans/KingZoneCounts.h"

class TChessboard;

// Predicates of the sea-snake analysis that need no search.  Squares are
// bytes 0..63, 255 none; the node is left as found.

// Appends a square the list does not hold yet, while there is room.
void AppendSquareOnce(TSquareList64& list, uint8_t square);
// Removes a square from the list, keeping the order of the rest.
void RemoveSquare(TSquareList& list, uint8_t square);

// White has only pawns besides the king; the black king stands on the eighth
// rank off the rook files, white pawns stand on the sixth rank on both files
// beside it, the four squares above them are empty and no black man but the
// king attacks any of them.
bool IsTwinPawnsBesideBlackKing(const TChessboard& b);

// The black figure on the square has a first step onto an empty square or a
// white man (pins and checks ignored); pawns and the king never.
bool HasBlackFigureFreeStep(const TChessboard& b, int square);

// The white pawn of the seventh or eighth rank that the black figure on the
// square stops (beside it or in front of it, on the other square colour, its
// way ahead empty or blocked by the figure, no black man diagonally ahead of
// it); 0 when none.
uint8_t FindPawnStoppedByBlackFigure(const TChessboard& b, int square);

// The white rook or bishop on the white square pins the black man on the
// black square against the black king, in a way that takes its moves away.
bool IsBlackPiecePinnedByLine(const TChessboard& b, int blackFile, int blackRank, int whiteFile, int whiteRank);

// The white rook or bishop on the guard square can move towards the target
// without opening a line it closes (the men beside it on the other line are
// white, or black men Black still covers and this guard does not pin).
bool CanGuardLeaveLine(const TChessboard& b, int guardFile, int guardRank, int targetFile, int targetRank);

// A white pawn diagonally below (file, rank) not in the list, the one on the
// lower file first; 255 none (also on the first rank).
uint8_t FindWhitePawnGuardOfSquare(const TChessboard& b, int file, int rank, const TSquareList& list);

// One of the white officers that can move to (file, rank) is boxed in by its
// own men (the white king not counting).
bool HasSelfBlockedWhiteGuard(TChessboard& b, int file, int rank);

// Black's officers with a legal move (after a White pass when White is to
// move; after such a pass the man that checked White counts at once): 0, 1,
// or 2 for two or more, the last one counted noted in the solving state's
// m_sqMobileBlackOfficer.  The UpTo form stops counting at cap (1 answers
// "has one"), noting the square when bRecord is set.
uint8_t CountMobileBlackOfficersUpTo(TChessboard& b, uint8_t cap, bool bRecord);
uint8_t CountMobileBlackOfficers(TChessboard& b);

// A square for the white king, more than three from the black king, free,
// not attacked by Black, with two adjacent free neighbours that Black does
// not attack; one no black man reaches is preferred.  255 when the kings are
// more than three apart or none qualifies.
uint8_t FindWhiteKingHaven(const TChessboard& b);

// Black is stalemated without the man on the square (after a White pass
// when White is to move; false with White in check).
bool IsStalemateWithoutPiece(TChessboard& b, int square);


// Where the recorded key figure stands now: in its channel when the record
// has one, else next to one of its two squares along its own kind of line
// (bishop rule: a diagonal step to a square sharing file or rank with the
// other square; rook rule: a straight step to a square sharing neither).
// 255 when not found.
uint8_t FindPendulumPieceSquare(const TChessboard& b, const TSeaSnakeRecord& record);

// Where the key figure stands now: on its square, else on its target, else
// where the locator finds it; 255 when nowhere.
uint8_t LocateKeyFigure(const TChessboard& b, const TSeaSnakeRecord& record);

// A white queen, rook, bishop or knight has a legal move.
bool HasWhiteMajorPieceMove(TChessboard& b);

// After White's pawn double step onto `pawn` (Black to move): a black pawn
// beside it can take it en passant without exposing its king.
bool IsDoubleStepOpenToEnPassant(TChessboard& after, int pawn);

// The black man on the square is pinned to its king (a rook: along a diagonal).
bool IsBlackPiecePinnedToKing(TChessboard& b, int square);
