#pragma once

#include "board/Chessboard.h"

// After White's move out of check (node with Black to move; its parent is
// the node where White was in check): can some Black reply escape a quick
// mate?  Heuristic answers: black pawn pushes are not examined, and some
// replies are answered by patterns rather than a search.  The sea-snake
// record of the solving state names the shuttling black man.

// White's move took the checking man.
bool CanBlackEscapeAfterCheckerCaptured(TChessboard& node);
// The checking man is still on the board and may check again.
bool CanBlackEscapeAfterCheckEvasion(TChessboard& node);
