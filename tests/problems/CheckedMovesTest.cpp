#include <gtest/gtest.h>

#include <string>

#include "board/Fen.h"
#include "board/NodeStack.h"
#include "problems/BoardVerdicts.h"
#include "problems/MovesFromText.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// Legal moves after which the material left cannot mate: the search's move
// makers end the line there, a move entered by the user is made all the same.
struct TCheckedCase {
    const char* fen;
    const char* text;    // as a user types it
    const char* move;    // the same move as from-to squares
    const char* after;   // the placement once it is made
    bool bBareBlackKing; // a line before it left Black a bare king
};

const TCheckedCase kCases[] = {
    // White's capture leaves a lone bishop against a bare king.
    {"7k/8/8/8/8/8/1p6/B3K3 w - - 0 1", "Bxb2", "a1b2", "7k/8/8/8/8/8/1B6/4K3", false},
    // ... a lone knight: the knights-only ending.
    {"7k/8/8/8/8/8/1p6/3NK3 w - - 0 1", "Nxb2", "d1b2", "7k/8/8/8/8/8/1N6/4K3", false},
    // ... two bishops of one colour.
    {"7k/8/8/8/8/2B5/1p6/B3K3 w - - 0 1", "Bcxb2", "c3b2", "7k/8/8/8/8/8/1B6/B3K3", false},
    // Black's capture leaves White a bare king.
    {"7k/8/8/8/8/8/8/r2RK3 b - - 0 1", "Rxd1", "a1d1", "7k/8/8/8/8/8/8/3rK3", false},
    // ... a lone bishop.
    {"7k/8/8/8/8/8/8/r2RKB2 b - - 0 1", "Rxd1", "a1d1", "7k/8/8/8/8/8/8/3rKB2", false},
    // A king move in a drawn king-and-pawn ending against a bare king.
    {"8/8/8/4k3/8/4P3/8/4K3 b - - 0 1", "Ke4", "e5e4", "8/8/8/8/4k3/4P3/8/4K3", true},
};

// The side to move follows the parity of the plies left.
int PliesFor(const char* fen)
{
    return std::string(fen).find(" w ") != std::string::npos ? 9 : 8;
}

struct TCaseRoot {
    explicit TCaseRoot(const TCheckedCase& c) : m_pos(c.fen, PliesFor(c.fen))
    {
        if (c.bBareBlackKing)
            m_pos.Root().m_nodeFlags |= NF_BLACK_BARE_KING;
    }
    TChessboard& Root() { return m_pos.Root(); }
    TSearchRoot m_pos;
};

} // namespace

TEST(CheckedMoves, LegalMovesTheSearchCutsAreMadeOnTheTextAndBoardPaths)
{
    for (const TCheckedCase& c : kCases) {
        SCOPED_TRACE(c.fen);
        {
            TCaseRoot r(c);
            const TChessboard* node = MakeMove(r.Root(), c.text);
            EXPECT_NE(node, nullptr);
            if (node) {
                EXPECT_EQ(ToFen(*node, true), c.after);
                EXPECT_EQ(node->m_shPliesLeft, PliesFor(c.fen) - 1);
            }
        }
        {
            TCaseRoot r(c);
            EXPECT_TRUE(ListLegalMovesFromSquare(r.Root(), MoveOf(c.move)));
            EXPECT_EQ(ToFen(NextNodeSlot(r.Root()), true), c.after);
        }
        // The search keeps its cut.
        TCaseRoot r(c);
        TChessboard& child = CopyToChildSlot(r.Root());
        TMove move = MoveOf(c.move);
        if (r.Root().IsWhiteToMove())
            EXPECT_FALSE(child.MakeWhiteMove(move));
        else
            EXPECT_EQ(child.MakeBlackMove(move, false), BLACK_MOVE_REFUTES);
    }
}

// The checked makers keep the rules of the game: no king into check, no
// pinned man leaving its line, whatever the legality switch of the search.
TEST(CheckedMoves, IllegalMovesStayRefused)
{
    struct {
        const char* fen;
        const char* move;
    } const kIllegal[] = {
        {"7k/8/8/8/8/8/2p5/B3K3 w - - 0 1", "e1d1"},  // into the pawn's attack
        {"4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3"}, // pinned bishop
        {"7k/6R1/8/8/8/8/8/4K3 b - - 0 1", "h8g8"},   // into the rook's line
        {"4k3/4n3/8/8/8/8/8/4RK2 b - - 0 1", "e7c6"}, // pinned knight
    };
    for (const auto& c : kIllegal) {
        SCOPED_TRACE(c.fen);
        TSearchRoot pos(c.fen, PliesFor(c.fen));
        EXPECT_FALSE(ListLegalMovesFromSquare(pos.Root(), MoveOf(c.move)));
        TChessboard& child = CopyToChildSlot(pos.Root());
        TMove move = MoveOf(c.move);
        EXPECT_FALSE(child.MakeMoveChecked(move));
    }
}

// A normal Black move made outside the search leaves the interrupt word of
// its ply as it was; the search's maker clears it.
TEST(CheckedMoves, BlackMoveKeepsThePlyInterruptWord)
{
    TSearchRoot pos("7k/8/8/8/8/8/8/R3K3 b - - 0 1", 9);
    TChessboard& root = pos.Root();
    int16_t* words = root.m_pContext->Fields().m_NeededDepth;
    words[8] = 5;
    TChessboard& checked = CopyToChildSlot(root);
    TMove move = MoveOf("h8g8");
    ASSERT_TRUE(checked.MakeBlackMoveChecked(move));
    EXPECT_EQ(words[8], 5);
    TChessboard& search = CopyToChildSlot(root);
    move = MoveOf("h8g8");
    ASSERT_EQ(search.MakeBlackMove(move, false), BLACK_MOVE_MADE);
    EXPECT_EQ(words[8], 0);
}
