#pragma once

class TChessboard;

// Whether White (after a Black pass when Black is to move) has a check that
// Black cannot meet by taking the checking man: by the man on `square`, or
// by any man.  A checking move that brings back a position of the line
// within the problem's current search length is not counted.
bool CanWhitePieceGiveSafeCheck(TChessboard& node, int square);
bool CanWhiteGiveSafeCheck(TChessboard& node);
