#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "board/Move.h"

class TChessboard;

// A node of a solution tree: the move that leads to it and the lines proven
// below it.  A child with the marker move (9 to 9) says that the line was
// proven by a register or a table.
struct TSolutionTreeNode {
    static constexpr TMove kRegisterLeaf = MakeMove(9, 9);
    TMove m_move = {};
    std::vector<std::unique_ptr<TSolutionTreeNode>> m_children;

    void AddRegisterLeaf();
    void ClearChildren() { m_children.clear(); }
};

// The proof search of the preselection.  White to move: 1 when a mate within
// `depth` plies (or a known mate within the node's plies) is proven, *pOut
// the proving move; 0 when not; -1 when the register knows no mate for the
// node under its heuristics.  bStore asks for register stores and the reply
// ordering.  pTree, when given, receives the proving lines.
int8_t FindMateWithTree(TChessboard& node, uint16_t depth, TMove* pOut, bool bStore, TSolutionTreeNode* pTree);
// Black to move: every reply is answered by a mate within depth - 1 plies.
bool FindMateForAllRepliesWithTree(TChessboard& node, uint16_t depth, bool bStore, TSolutionTreeNode* pTree);
// A proven mate (1) within the node's plies, or a no-mate (-1) within the
// depth searched under the node's heuristics, by the register's store rules.
void StoreResultInTemporaryRegister(TChessboard& node, uint16_t depth, int8_t result);
