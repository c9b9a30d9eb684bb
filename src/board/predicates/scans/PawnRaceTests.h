#pragma once
#include <cstdint>

class TChessboard;

// Static tests of whether a pawn about to promote gets through unhindered.
// They only read the node: a pawn lifted for an attack test is put back.

// Some white pawn on the seventh rank promotes (push, or capture of a black
// man) onto a square the black king does not touch and no other black man
// attacks once the pawn has left.
bool IsWhitePawnStepSafe(TChessboard& node);
// The white pawn on the square is neither caught by the black king (within
// two squares and not yet two ranks behind it) nor met by a black man on
// its last two squares.
bool IsPromotingWhitePawnUnstoppable(const TChessboard& node, int square);
// IsPromotingWhitePawnUnstoppable holds for a white pawn on the seventh rank.
bool AnyWhitePawnSatisfies(const TChessboard& node);
// The mirror test for a black pawn, against the white king and men.
bool IsBlackPawnUnstoppable(const TChessboard& node, int square);
// The lowest black pawn when it stands on the second rank and is
// unstoppable; 255 otherwise.
uint8_t FindBlackPawnOnLowRanks(const TChessboard& node);
// A white man the heuristics watch (by its square at the root, followed to
// where it stands now) is on the square's file or one beside it, and its
// file ahead of it is open to the eighth rank: every square empty or the
// white king's, and from the second square on no black pawn beside it on
// either neighbouring file.  False without a search context.
bool HasWatchedPieceFreePathAhead(const TChessboard& node, int square);
