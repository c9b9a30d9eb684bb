#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// White has a legal check whose checking man Black cannot take.
bool HasUncapturableWhiteCheck(TChessboard& node);
// Black has a check that White cannot answer by taking the checker, or
// a move after which White cannot force mate; true with White in check.
bool HasUncapturableBlackCheck(TChessboard& node);
// Their number (a move after which White cannot force mate and whose
// check stands adds 2).
uint8_t CountUncapturableBlackChecks(TChessboard& node);
// A black queen, rook, bishop or knight can move.
bool HasMobileBlackOfficer(TChessboard& node);
// White has a check after which Black cannot take the checking man.
bool HasUncapturableWhiteCheckAfterMove(TChessboard& node);
// After a White pass: how many black men other than pawns (0, 1 or 2, the
// count stops there) have a reply that neither allows a mate in one nor
// leaves a man hanging.
uint8_t TestBlackRepliesOnPlySlot(TChessboard& node);
