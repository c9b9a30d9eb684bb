#pragma once
#include <cstdint>

class TChessboard;
struct TMove;

// Moves that bring an attack on a square, without making them.

// White's moves (White to move) after which a white man attacks a square:
// a man moved to attack it, or a man moved off a line so that a white line
// piece behind it does.  A white man on the square itself is passed over;
// a rook, knight, king or promoting pawn never moves onto the square, and a
// man already attacking it adds nothing.  In check only legal answers to
// it.  A move found both ways is listed twice.  out holds 248 moves.
uint8_t GenerateWhiteMovesAttackingSquare(TChessboard& b, int file, int rank, TMove* out);
// The same without king moves, for the first-rank square of the file.
uint8_t GenerateWhiteNonKingMovesAttackingSquare(TChessboard& b, int file, TMove* out);
// Whether one move without the king exists.
bool CanWhiteMoveAttackSquare(TChessboard& b, int file, int rank);
// Whether one move exists, king moves and castling included.
bool CanWhiteCoverSquareInOneMove(TChessboard& b, int file, int rank);

// A listed move to the first-rank square of the file after which Black
// cannot take the moved man (with and without king moves).
bool CanWhiteSafelyAttackFirstRankSquare(TChessboard& b, int file);
bool CanWhiteSafelyAttackFirstRankSquareWithoutKing(TChessboard& b, int file);
// The promotions of the pawn on (pf, pr) onto (qf, qr) whose new man
// attacks (tf, tr) (the pawn's square counting as empty): a knight, or a
// queen and a rook (bishop) along a file or rank (diagonal).  Their number.
uint8_t AddPromotionsAttackingSquare(const TChessboard& b, int pf, int pr, int qf, int qr, int tf, int tr, TMove* out);
bool DoesPromotionAttackSquare(const TChessboard& b, int pf, int pr, int qf, int qr, int tf, int tr);
// The square is attacked once the White move (not made) stands: by the moved
// man from its destination, or through the line its origin opens.  The
// origin still counts as occupied in every walk.
bool DoesWhiteMoveCoverSquare(const TChessboard& b, const TMove& move, int target);
bool DoesBlackMoveCoverSquare(const TChessboard& b, const TMove& move, int target);

// Black's side.  The moves of the black man on `from` after which it, or a
// black line piece it uncovers, attacks the target: the White rules with
// the colours exchanged and the board turned over, without the check and
// whole-piece pin tests.
uint8_t ListBlackMovesToCoverSquare(TChessboard& b, int from, int target, TMove* out);
// Those moves of every black man (pinned men, the excluded square and men
// already reaching the target left out; the king, and a pawn free to step on
// the king's file or to take along the king's diagonal, are not asked about
// pins) that land where no white man can take them and, beside the white
// king, on a square Black protects.
uint8_t ListSafeBlackMovesToCoverSquare(TChessboard& b, int tf, int tr, TMove* out, int excluded);
// The same moves before the safety test, with no square excluded.
uint8_t ListAllBlackMovesToCoverSquare(TChessboard& b, int tf, int tr, TMove* out);
// The safe covers of a that also cover c, then those of c that also cover a.
uint8_t ListBlackMovesToCoverBothSquares(TChessboard& b, int a, int c, TMove* out);
