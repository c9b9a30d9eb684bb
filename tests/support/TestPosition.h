#pragma once
#include <memory>
#include <string>

#include "board/Chessboard.h"
#include "search/SearchContext.h"

namespace test_support {

// A position from a full FEN text, set up as the root of a search so that
// the engine's own rules give the FEN's castling rights and en-passant square:
//  - castling rights come from the board the search started from
//    (m_pRootBoard) and the moves of the line; the root board here is a copy
//    of the position with the rook's corner emptied for every right the FEN
//    does not grant (and the king's square when it grants none);
//  - en passant needs the double step as the last move of a node with a
//    parent: for an en-passant square the root gets a parent (the position
//    before the double step) and that move as its last move.
// The root node owns a search context whose node array the searches use.
class TTestPosition {
public:
    // plies < 0: enough plies for any test depth, with the parity of the side to move.
    explicit TTestPosition(const std::string& fen, int plies = -1);
    TTestPosition(const TTestPosition&) = delete;
    TTestPosition& operator=(const TTestPosition&) = delete;

    TChessboard& Root() { return m_root; }
    TSearchContext& Context() { return *m_pContext; }

private:
    TChessboard m_parent;
    TChessboard m_root;
    TChessboard m_rightsBoard;
    std::unique_ptr<TSearchContext> m_pContext;
};

// Copies the node into its child slot (the node protocol) and returns the copy.
TChessboard& CopyToChild(TChessboard& node);

// The square of a name such as "e4".
int SquareOf(const std::string& name);
// A move in coordinates: "e2e4", "e7e8q" (promotion to q, r, b or n), flags 0.
TMove MoveOf(const std::string& text);
// Makes the move on a copy in the child slot with the move maker of the side
// to move.  The child when the maker made it (answer 1), else null; the
// maker's answer goes to *pAnswer.
TChessboard* PlayMove(TChessboard& node, const std::string& text, uint8_t* pAnswer = nullptr, bool bSkipLegality = false,
                      uint8_t flags = 0);

// How perft makes Black's moves.
enum class TBlackMoves {
    Legal,          // GenerateBlackMoves, made without the legality test (as the deep searches do)
    PseudoLegal,    // the per-square and out-of-check generators, the move maker tests legality
};

// Leaf count of the move tree through the node protocol: every move is made
// on a copy in the child slot with MakeWhiteMove / MakeBlackMove.  A Black
// reply answered 255 counts as made and is not searched further.
uint64_t Perft(TChessboard& node, int depth, TBlackMoves black = TBlackMoves::Legal);

} // namespace test_support
