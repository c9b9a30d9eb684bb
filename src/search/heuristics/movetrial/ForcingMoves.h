#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// White's moves that press Black hard, for the preselection and the
// forced-mate candidates.  White to move; the moves are tried in the node's
// child slot.

// Quiet moves threatening a short mate after a Black pass (mate in one only
// where the moved man can be taken, or where a black queen could be won
// instead), and moves (checks included) that leave Black materially behind
// with the king boxed in.  out holds a move list; the count written.
uint8_t CollectForcingWhiteMoves(TChessboard& node, TMove* out);
// One of those moves leaves Black unable to simply take the man that matters.
bool HasSafeForcingWhiteMove(TChessboard& node);
// Appends to the caller's `count` moves White's other moves that force
// Black's hand: checks, moves leaving Black a single move, captures that
// unmask a line onto the black king, mate threats, and boxing moves; never a
// move already listed.  The new count.
uint8_t AppendThreatMoves(TChessboard& node, uint8_t count, TMove* list);
