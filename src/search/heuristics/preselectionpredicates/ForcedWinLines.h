#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// Short forced lines of the queen against a black rook towards the solving
// state's queen target square: White's moves until the technique has won
// (IsQueenWinningAgainstRook) or the queen stands on the target square with
// every reply answered (AreRepliesAnsweredAtQueenTarget), with every Black
// reply searched.  A line found only orders the first pass's moves: nothing
// here proves a mate.  Without a target square (negative) every search fails
// at once; so does every search while a command (a jump, a stop or a pause)
// is addressed to this worker.
// Depth a counts White's moves, the first included.

// The root searches: on success the first move goes to the solving state's
// m_moveWinLineFirst.  The scored search orders and filters Black's replies
// by the strong defence test; the extended one searches two moves deeper
// behind a move that makes progress in the queen ending
// (IsQueenTargetPositionWon) and keeps looking for a later such move.
bool FindForcedWinLine(TChessboard& node, uint16_t a);
bool FindForcedWinLineScored(TChessboard& node, uint16_t a);
bool FindForcedWinLineExtended(TChessboard& node, uint16_t a);
// The same searches below the root, recording nothing.
bool IsForcedWinLine(TChessboard& node, uint16_t a);
bool IsForcedWinLineScored(TChessboard& node, uint16_t a);

// The smallest depth with a line (1 to 7; the short driver 1 to 3 and the
// extended search at 4) and its first move in *pFirst; 0 when none.
uint16_t DeepenForcedWinLine(TChessboard& node, TMove* pFirst);
uint16_t DeepenForcedWinLineScored(TChessboard& node, TMove* pFirst);
uint16_t DeepenShortForcedWinLine(TChessboard& node, TMove* pFirst);

