#pragma once

class TChessboard;

// Black has a counter-chance by check: a checking move the move maker cuts,
// a double check, or a check whose checker White cannot take.  With White
// to move: White in check, else the question after a White pass.
bool TestBlackRepliesRecursively(TChessboard& b);
