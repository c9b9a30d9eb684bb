#pragma once
#include <cassert>
#include <cstdint>
#include <memory>

#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// The boards of one search, one slot per ply, and the solving-state fields
// that board code reads and writes.  A node with r remaining plies lives in
// slot r + 1 and writes its child into slot r; a root board is outside its
// own stack, so a search starts with at most 599 remaining plies.
//
// The search context derives from it: it adds the rest of the solving state
// and runs the short searches that the move makers' endgame steps ask for.
// A bare stack (board-level tests, perft) answers those neutrally, so that
// no reply is ever cut for a search it cannot run.
class TNodeStack {
public:
    // A bare stack with solving-state fields of its own.  Throws
    // std::runtime_error "Cannot allocate memory" when the slots cannot be had.
    TNodeStack();
    virtual ~TNodeStack();
    TNodeStack(const TNodeStack&) = delete;
    TNodeStack& operator=(const TNodeStack&) = delete;

    // The slot of the child of a node with `plies` remaining plies.
    TChessboard& Slot(unsigned plies)
    {
        assert(plies < SEARCH_STACK_SLOTS);
        return m_pBoards[plies];
    }
    TBoardSolveFields& Fields() const { return *m_pFields; }

    // The short searches of the endgame steps.  White to move: a mate within
    // one move, within two moves (on a scratch copy with three plies left).
    // The bare stack says "mate" so that nothing is cut.
    virtual bool MatesInOne(TChessboard& node);
    virtual bool MatesInTwo(TChessboard& node);
    // SH_SINGLEQUEENMATE may be switched on at the node (the bare stack: no).
    virtual bool TryEnableSingleQueenMate(TChessboard& node);
    // White's checking moves that no Black reply refutes, written to buffer;
    // their number (the bare stack: none, so the heuristic lapses).
    virtual uint8_t CountMoveSequences(TChessboard& node, TMove* buffer);
    // The plies within which an earlier position of the line counts as
    // repeated: the problem's own length (the bare stack: the node's root).
    virtual uint16_t RepetitionHorizon(const TChessboard& node) const;

    TChessboard* m_pBoards = nullptr;

protected:
    // For a derived stack whose solving state holds the fields; only the
    // address is kept, so the fields may be constructed after this base.
    enum class TZeroed { Yes, No };
    TNodeStack(TBoardSolveFields& fields, TZeroed zeroed);

private:
    std::unique_ptr<TBoardSolveFields> m_pOwnFields;
    TBoardSolveFields* m_pFields = nullptr;
};

// Throws ChessException when a search of that many plies would not fit the
// node stack.
void CheckRootPlies(uint32_t plies);

// The node's child slot, for a node that makes many children: asked once,
// since the copies in between keep the compiler from holding it.
inline TChessboard& ChildSlotOf(TChessboard& node)
{
    return node.m_pContext->Slot(node.m_shPliesLeft);
}

// The node copied whole into child, its child slot, with the parent link set.
inline TChessboard& CopyToSlot(TChessboard& node, TChessboard& child)
{
    child = node;
    child.m_pParent = &node;
    return child;
}

// The node copied whole into its child slot with its parent link set.
inline TChessboard& CopyToChildSlot(TChessboard& node)
{
    return CopyToSlot(node, ChildSlotOf(node));
}
