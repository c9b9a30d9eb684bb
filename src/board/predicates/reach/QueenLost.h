#pragma once
#include <cstdint>

class TChessboard;

// White's queen is attacked with no way out.
// *pOnlyTheChecker is set when the one man checking White is also the
// queen's only attacker and White cannot take it twice over.
bool IsWhiteQueenLost(TChessboard& b, uint8_t* pOnlyTheChecker = nullptr);
