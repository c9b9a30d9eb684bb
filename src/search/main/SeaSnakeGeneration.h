#pragma once
#include <cstdint>

class TChessboard;
struct TMove;

// White's candidates at a node under SH_SEASNAKE, the main search's move
// generation of the special heuristics: a short list, a proved mate (bMate
// set), or the white king's march list scored best first.  Where the
// position has left the pattern it switches the heuristic off for the node
// and its subtree.  out holds MOVE_LIST_SIZE moves; the count written.
uint8_t GenerateWhiteMovesWithHeuristics(TChessboard& node, TMove* out, bool& bMate);

// After a White recapture against twin pawns: every Black reply the child
// allows loses within three White moves; a child that allows no reply only
// when Black is in check (mate, not stalemate).
bool DoesEveryReplyLoseWithinThree(TChessboard& child);
