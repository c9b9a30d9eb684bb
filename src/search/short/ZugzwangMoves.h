#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// White moves that keep Black in zugzwang (White to move; the node's last
// move is Black's previous move B): every Black reply loses to a quick mate,
// where B's swing back counts only when it repeats a position of the line
// within the problem's plies, and a move refilling B's origin does not count
// when Black could not avoid the mate after a pass anyway.  The accepted
// moves are appended to `out` (room for MOVE_LIST_SIZE) in generation order;
// the answer is their number.  A move that stalemates or mates Black is
// accepted.  A pass as B has no swing back and no origin to refill.
//
// Each reply's mate is proven with the short solvers: a mate in one at one
// remaining ply, else a mate within min(plies left, 3) plies.  The quick
// variant (search/main) asks the node test QuickMateTest instead.
uint8_t ListWhiteMovesKeepingZugzwang(TChessboard& node, TMove* out);

// The same walk with the mate test of a reply's node given (White to move,
// at least one ply left): true when White mates there.
using TReplyMateTest = bool (*)(TChessboard& reply);
uint8_t ListWhiteMovesKeepingZugzwangBy(TChessboard& node, TMove* out, TReplyMateTest mates);
