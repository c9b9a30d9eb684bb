#pragma once
#include <cstdint>

class TChessboard;

// SH_ASSERTBLACKKINGSURROUNDED asserts that the black king stays hemmed in.
// On the node after a Black reply (White to move): the assertion fails for
// this line when the black king has at least five flight squares here and
// one ply earlier while White has no quick mate by checks.  Nothing is
// logged meanwhile; the logging form records the switch as the reason of
// the doubtful result.  False without the switch in the node's mask.
template <bool bLog>
bool ViolatesAssertBlackKingSurrounded(TChessboard& node);

// SH_DONTLETFIGUREUNBLOCK keeps guarded black figures in place.  On the node
// after a Black reply: 1 when a hemmed-in guarded figure could step onto the
// target square (within two king steps of where it was guarded), else 0.
// The tracking form first follows a figure that the node's last move moved
// (the node's guarded-figure squares are updated, and stay so).
template <bool bTracked>
uint8_t FindGuardedFigureReachingSquare(TChessboard& node, int target);

// Before a Black reply from a to b, under SH_DONTLETFIGUREUNBLOCK: 2 when the
// reply lets a shut-in black man on a key square that is no longer a guarded
// figure get out (a knight a jump away, a line piece next to a with an open
// square beyond; in zone mode also a line piece two steps away whose middle
// square stays empty), 1 when the piece next to a only gains a blocked or
// off-board square, else 0.  Only while there are more key squares than
// guarded figures.  In zone mode only men still standing, untouched by the
// line, where the search began count.
uint8_t KeySquarePiecePenalty(const TChessboard& node, int a, int b);
