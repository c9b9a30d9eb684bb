#pragma once

class TChessboard;

// Free black pawns guard most of the centre: at least three of d5, e5, e4
// and d4, and with exactly three, at least five squares once c4, c5, f4 and
// f5 are counted too.  A pawn pinned against its king guards only along the
// pin's own diagonal.
bool HasBlackPawnGuardedCentre(const TChessboard& node);
