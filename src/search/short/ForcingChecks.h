#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Black to move: 1 when exactly one reply avoids an immediate mate (written
// to *pReply), 2 when none does (Black in check, or mated), 0 otherwise: two
// or more avoid it, the king has too many flight squares (more than 1, or
// more than 2 with an excluded square), a reply the maker answers with 255,
// or no legal reply without check.  A reply avoids mate in one when Black
// was not in check, it takes the checking man, it moves the king, or White
// has no mate in one after it.  Replies to the excluded square (255 none)
// are left out.
uint8_t CanBlackAvoidMateInOne(TChessboard& node, TMove* pReply, uint8_t excluded);

// Black to move in check: the check is met by taking the checking man (the
// king on an uncovered square, a black man, or en passant after a double
// step).  Never in double check.
bool CanBlackTakeChecker(TChessboard& child);
// Black to move: the white man on the square can be taken in the same ways.
bool CanBlackTakeManOn(TChessboard& child, int square);
// Black to move: the black king takes on the square, next to it, where
// White does not cover the square once the king has left its own.
bool CanBlackKingTakeOn(TChessboard& child, int square);
// After a White check that moved a man to `to`: Black can take the checking
// man at once.  A direct check (or none registered) is met by any of the
// captures above on `to`; a discovered or double check counts as met only
// when the king takes the moved man (a capture of the uncovered line piece
// is left to the search that plays the check).
bool CanBlackTakeCheckingMan(TChessboard& child, int to);

// White to move: a chain of checks, each leaving Black at most one reply
// that avoids mate in one, ends in mate within the node's plies.
bool FindMateByForcingChecks(TChessboard& node, uint8_t excluded);
