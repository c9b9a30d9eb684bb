#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Can White keep the black king on the edge for a short horizon (checks and
// winning captures for White, inner-field king steps for Black)?  With
// bKingsNear the edge counts only with the kings two squares apart.  Either
// side to move; the child slots below the node are overwritten.
bool CanKeepBlackKingOnEdge(TChessboard& node, uint8_t depth, bool bKingsNear);
// Black to move: every reply keeps the king on the edge or is refuted
// (deeper with depth 2 or more, by the last-level tests below that).
bool AllRepliesKeepBlackKingOnEdge(TChessboard& node, uint8_t depth, bool bKingsNear);
