#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// The threat levels of the forced-mate kinds that admit quiet White moves,
// named by the kind that searches each on its own: "#1" (kind 3), "#1+",
// "#2", "#2+", "#3", "#4" and "#5" (kind 9).
enum class TThreatLevel : uint8_t { One, OnePlus, Two, TwoPlus, Three, Four, Five };

// The level of kinds 3 to 9 (kinds above 9 take "#5").
TThreatLevel ThreatLevelOfKind(uint8_t kind);

// A threat test on the node after a White move (Black to move): were Black
// to pass, White would mate within the level's reach.  False when Black is
// in check.  The node is unchanged; the slots below it are scratch.
bool IsThreatAfterBlackPass(TChessboard& node, TThreatLevel level);

// The zugzwang rule of the filters, on the child after White's move to
// target that took `captured`: more than two plies left, White ahead in
// material, the black king without flight squares (one after winning an
// officer, or the man that guarded it), no White man Black can win, and
// every Black move loses at once or only a king step holds.
bool IsZugzwangMove(TChessboard& child, int target, uint8_t captured);

// White's moves of the node (square by square, or the replies to a check)
// that are not among the first `start` entries of list and that the
// level's filter admits: a check; with bFirst a move leaving Black a single
// legal reply; a capture that opens a battery on the black king; the safe
// capture of a mobile black officer near the king (not at "#1"); a move
// passing the level's threat test (a safe capture, where White has a queen
// or rook against few black officers, the next level's); or a move that
// leaves Black, against more White material, in zugzwang.  Appends them in
// generation order, up to MAX_MOVES entries, and returns the new count.
// With pOnly only that move is judged: whether it would be appended, at the
// cost of one test rather than one a move.
uint8_t AddThreatMoves(TChessboard& node, TThreatLevel level, bool bFirst, uint8_t start, TMove* list,
                       const TMove* pOnly = nullptr);

// The first move AddThreatMoves would append, written at list[start]:
// start + 1, or start when there is none.
uint8_t FindThreatMove(TChessboard& node, TThreatLevel level, bool bFirst, uint8_t start, TMove* list);
