#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/node/Move.h"

// The variation a mate search proved, as a tree of moves for the problem's
// log: the root carries no move (a1-a1), each node the moves that follow
// it in the order they were added, and a b2-b2 leaf marks a position the
// temporary register (or the precalculated tables) decided.
class TMoveTreeNode {
public:
    uint8_t m_from = 0;
    uint8_t m_to = 0;
    uint8_t m_kind = 0;
    std::vector<std::unique_ptr<TMoveTreeNode>> m_children;

    static constexpr uint8_t REGISTER_LEAF_SQUARE = 9;

    TMoveTreeNode() = default;
    explicit TMoveTreeNode(const TMove& move) : m_from(move.m_from), m_to(move.m_to), m_kind(move.m_flags) {}

    // The move that leads to the node.
    TMove Move() const { return TMove{m_from, m_to, m_kind, 0}; }
    // Back to an empty root.
    TMoveTreeNode& Init();
    // A child for the move, appended; the new node.
    TMoveTreeNode& AddChild(const TMove& move);
    void AddRegisterLeaf();
    // Frees the subtree below the node (the node itself stays).
    void Clear();

    bool IsRoot() const { return m_from == 0 && m_to == 0; }
    bool IsRegisterLeaf() const { return m_from == REGISTER_LEAF_SQUARE && m_to == REGISTER_LEAF_SQUARE; }

    // Appends a separator of 58 hyphens and the tree to the file; an empty
    // tree writes nothing and creates no file, and a file that cannot be
    // opened is skipped.
    void WriteLog(const std::string& path) const;
    // The node at `depth` tabs ("e2-e4", or "From temporary register" for
    // the marker), then its children one tab deeper; the root prints only
    // its children, at its own depth.
    void Print(std::FILE* file, int depth) const;
};

// The log of problem `number`: "P<number>.log" in the working directory.
std::string MoveTreeLogFileName(uint32_t number);
