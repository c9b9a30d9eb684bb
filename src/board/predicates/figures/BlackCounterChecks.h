#pragma once

class TChessboard;

// Black has a counter-chance by check: the uncapturable-check test of the
// scratch ply (TChessboard::HasUncapturableBlackCheck), under the name its
// older callers use.
bool TestBlackRepliesRecursively(TChessboard& b);
