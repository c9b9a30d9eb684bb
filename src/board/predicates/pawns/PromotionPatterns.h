#pragma once
#include <cstdint>

class TChessboard;

// Pawn and promotion tests of the move trials and the analyses before
// solving.  They leave the node as they found it.

// Some white pawn on the seventh rank has a legal promotion (push, or
// capture of a black man): not pinned off its line, and in check taking the
// checker or stepping between.  Whether Black can take the new piece is not
// asked.
bool CanWhitePawnPromoteOnNextMove(TChessboard& node);
// The black man on the square (not a pawn) can take a white pawn of the
// seventh rank: a king where White does not cover it, a slider along an open
// line or a knight by a jump, neither pinned off that line.
bool CanBlackManTakeWhitePawnOnSeventh(const TChessboard& node, int square);
// Some white pawn of the seventh rank with the square ahead empty promotes
// where no black man but the king attacks and the black king does not
// guard, and the black man on the square (not a pawn) can get to that
// promotion square within two of its moves.
bool CanWhitePromoteAgainstPiece(TChessboard& node, int square);
// The black pawns (third rank up, square order) that a white pawn below
// them (next square, or two below over an empty one) would pass if they
// were taken: Black does not guard them and the white pawn's path is then
// free.  list holds up to 23 squares, its count in list[23].
void ListBlockingBlackPawnsToWin(TChessboard& node, uint8_t* list);
// The one black man that guards the promotion square of a white pawn on
// the seventh rank (free square ahead, not pinned off its file), where
// taking it would count: Black has no other man on it, the black king does
// not hold the promotion square alone, and the man stands away from its king
// or White attacks it.  The last such man of the scan from a7; 255 none, 0 at
// once when some promotion square has no black guard at all.
uint8_t FindPromotionSupportSquare(const TChessboard& node);
// A black pawn on the second rank is blocked by a white bishop or knight,
// has no black pawn beside it, and the first man above it on its file is a
// black rook or queen.
bool IsBlockedBlackPawnBackedByHeavyPiece(const TChessboard& node);
// White takes on the target and every Black answer there either is refused
// or lets a white pawn promote next move (an answer after which White can no
// longer force mate refutes).  Needs a white pawn on the seventh or eighth
// rank and more than two plies.
bool CanWhiteCaptureThenPromote(TChessboard& node, int target);
// The queen-against-pawn-wall pattern: White's one officer a queen, with a
// pawn; three black pawns round the black king, which stands a square from
// the edge on the fourth rank or higher above a black pawn (nothing beside
// it) blocking a white pawn; the white king on the first rank under a black
// pawn that Black protects; Black without a mobile officer and White without
// a promotion threat.  255 with the black king on the fourth rank, 1 higher
// up, 0 when the pattern does not hold.
uint8_t MatchQueenAgainstPawnWallPattern(TChessboard& node);
