#pragma once

class TChessboard;

// Can the white man on `square` give a check after which Black cannot simply
// take the checking man?  With Black to move (not in check) the question is
// asked after a Black pass.  Anything but a white man answers false.  Only
// the scratch ply is written.
bool CanPieceGiveUncapturableCheck(TChessboard& node, int square);
