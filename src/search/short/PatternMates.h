#pragma once

class TChessboard;

// White to move, more than one ply left: a mate in one, or a mate in two by
// a check or by a capture that sets up a discovered check or a pin, found by
// trying those few moves.  True is a proved mate; false proves nothing.
bool FindMateInTwoByPatterns(TChessboard& node);
