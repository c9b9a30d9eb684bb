#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Node tests that run short searches.  None changes the node; moves are
// tried on the child slots of its search context.

// Black to move, not in check: White would mate in one after a Black pass.
bool IsMateInOneAfterBlackPass(TChessboard& node);
// Black to move, not in check: White would mate within four moves after a
// Black pass (mate in one tried first).
bool IsShortMateAfterBlackPass(TChessboard& node);
// White to move: a check after which every reply allows a mate in one, or a
// quiet move that threatens mate in one with a man Black cannot simply take.
// (A quick test: the threat is not searched against Black's other defences.)
bool IsMateInTwoByCheckOrThreat(TChessboard& node);
// Black to move: after a Black pass White mates in one, or in two when the
// plies allow (searched at three plies).  False with Black in check.
bool IsMateInTwoAfterBlackPass(TChessboard& node);
// Black has a move that holds (after a White pass when White is to move).
bool HasBlackSafeMoveAfterPass(TChessboard& node);
// After White's capture of a black officer: Black has no officer left, or
// every one left is walled in by its own men.
bool TestAfterBlackPieceCapture(TChessboard& node);
