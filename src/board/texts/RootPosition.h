#pragma once
#include <memory>
#include <string_view>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"

// A position from a full FEN text set up as the root of a search: the one way
// a position given as text becomes a root node.  The node has no field for
// castling rights or an en-passant square; the engine derives both from the
// line, so the set-up expresses them through it:
//  - castling rights come from the board the search started from (the root
//    board of the stack's fields) and the moves of the line; that board is a
//    copy of the position with the rook's corner emptied for every right the
//    FEN does not grant (and the king's square when it grants none);
//  - en passant needs the double step as the last move of a node with a
//    parent: for an en-passant square the root gets a parent (the position
//    before the double step) and that move as its last move.
class TRootPosition {
public:
    // plies < 0: 41 with White to move, 40 with Black.  A count given decides
    // the side to move by its parity, as it does on every node (odd: White).
    // Without a stack the position gets a bare one.  Throws ChessException with the reason for a
    // text that is no position the engine can search ("Improper FEN code",
    // or the position's fault).
    explicit TRootPosition(std::string_view fen, int plies = -1, std::unique_ptr<TNodeStack> pStack = nullptr);
    virtual ~TRootPosition() = default;
    TRootPosition(const TRootPosition&) = delete;
    TRootPosition& operator=(const TRootPosition&) = delete;

    TChessboard& Root() { return m_root; }
    TNodeStack& Stack() { return *m_pStack; }

private:
    TChessboard m_parent;
    TChessboard m_root;
    TChessboard m_rightsBoard;
    std::unique_ptr<TNodeStack> m_pStack;
};
