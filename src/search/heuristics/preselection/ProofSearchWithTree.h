#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/MoveTree.h"

class TChessboard;

// The proof search of the preselection.  White to move: 1 when a mate within
// `depth` plies (or a known mate within the node's plies) is proven, *pOut
// the proving move; 0 when not; -1 when the register knows no mate for the
// node under its heuristics.  bStore asks for register stores and the reply
// ordering.  pTree, when given, receives the proving lines.  Its Black step
// (every reply answered by a mate within depth - 1 plies) runs inside it.
int8_t FindMateWithTree(TChessboard& node, uint16_t depth, TMove* pOut, bool bStore, TMoveTreeNode* pTree);
// A proven mate (1) within the node's plies, or a no-mate (-1) within the
// depth searched under the node's heuristics, by the register's store rules.
void StoreResultInTemporaryRegister(TChessboard& node, uint16_t depth, int8_t result);
