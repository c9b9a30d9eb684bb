#include <gtest/gtest.h>

#include <string>

#include "board/texts/Fen.h"
#include "board/node/NodeStack.h"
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
    int registerResult;  // the table look-ahead's maker: 1 made, 0 refused, 255 cut
};

const TCheckedCase kCases[] = {
    // White's capture leaves a lone bishop against a bare king.
    {"7k/8/8/8/8/8/1p6/B3K3 w - - 0 1", "Bxb2", "a1b2", "7k/8/8/8/8/8/1B6/4K3", false, 1},
    // ... a lone knight: the knights-only ending.
    {"7k/8/8/8/8/8/1p6/3NK3 w - - 0 1", "Nxb2", "d1b2", "7k/8/8/8/8/8/1N6/4K3", false, 0},
    // ... two bishops of one colour.
    {"7k/8/8/8/8/2B5/1p6/B3K3 w - - 0 1", "Bcxb2", "c3b2", "7k/8/8/8/8/8/1B6/B3K3", false, 1},
    // Black's capture leaves White a bare king.
    {"7k/8/8/8/8/8/8/r2RK3 b - - 0 1", "Rxd1", "a1d1", "7k/8/8/8/8/8/8/3rK3", false, 255},
    // ... a lone bishop.
    {"7k/8/8/8/8/8/8/r2RKB2 b - - 0 1", "Rxd1", "a1d1", "7k/8/8/8/8/8/8/3rKB2", false, 255},
    // A king move in a drawn king-and-pawn ending against a bare king.
    {"8/8/8/4k3/8/4P3/8/4K3 b - - 0 1", "Ke4", "e5e4", "8/8/8/8/4k3/4P3/8/4K3", true, 1},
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
        TChessboard& display = CopyToChildSlot(pos.Root());
        move = MoveOf(c.move);
        EXPECT_FALSE(display.MakeMoveForDisplay(move));
        TChessboard& reg = CopyToChildSlot(pos.Root());
        move = MoveOf(c.move);
        EXPECT_FALSE(pos.Root().IsWhiteToMove() ? reg.ApplyWhiteMoveForGlobalRegister(move)
                                                : reg.ApplyBlackMoveForGlobalRegister(move) != BLACK_MOVE_REFUSED);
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

// The display maker makes what the checked maker makes; the table
// look-ahead's maker keeps the knights-only and minor-piece cuts but not the
// bare-king rules.
TEST(CheckedMoves, DisplayAndRegisterMakersKeepTheirOwnCuts)
{
    for (const TCheckedCase& c : kCases) {
        SCOPED_TRACE(c.fen);
        {
            TCaseRoot r(c);
            TChessboard& child = CopyToChildSlot(r.Root());
            TMove move = MoveOf(c.move);
            ASSERT_TRUE(child.MakeMoveForDisplay(move));
            EXPECT_EQ(ToFen(child, true), c.after);
        }
        TCaseRoot r(c);
        TChessboard& child = CopyToChildSlot(r.Root());
        TMove move = MoveOf(c.move);
        const int result = r.Root().IsWhiteToMove() ? int{child.ApplyWhiteMoveForGlobalRegister(move)}
                                                    : int{child.ApplyBlackMoveForGlobalRegister(move)};
        EXPECT_EQ(result, c.registerResult);
    }
}

// Only the search's and the checked makers clear the interrupt word of the
// new ply; a Black pass clears it for the display maker too.
TEST(CheckedMoves, DisplayAndRegisterMovesLeaveThePlyWords)
{
    struct {
        const char* fen;
        const char* move;
        int plies;
        int checked, display, reg; // the word after each maker
    } const kWords[] = {
        {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", 9, 0, 5, 5},
        {"7k/8/8/8/8/8/8/R3K3 b - - 0 1", "h8g8", 8, 5, 5, 5},
        {"7k/8/8/8/8/8/8/R3K3 b - - 0 1", "h8h8", 8, 0, 0, 5},
    };
    for (const auto& c : kWords) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        TSearchRoot pos(c.fen, c.plies);
        TChessboard& root = pos.Root();
        int16_t& word = root.m_pContext->Fields().m_NeededDepth[c.plies - 1];
        const bool bWhite = root.IsWhiteToMove();
        auto run = [&](int maker) {
            word = 5;
            TChessboard& child = CopyToChildSlot(root);
            TMove move = MoveOf(c.move);
            const bool made = maker == 0   ? child.MakeMoveChecked(move)
                              : maker == 1 ? child.MakeMoveForDisplay(move)
                              : bWhite     ? child.ApplyWhiteMoveForGlobalRegister(move)
                                           : child.ApplyBlackMoveForGlobalRegister(move) == BLACK_MOVE_MADE;
            EXPECT_TRUE(made);
            return int{word};
        };
        EXPECT_EQ(run(0), c.checked);
        EXPECT_EQ(run(1), c.display);
        EXPECT_EQ(run(2), c.reg);
    }
}

// The table look-ahead knows no marked pawns: the straight step of a pawn
// the search holds blocked is made.
TEST(CheckedMoves, RegisterMakerIgnoresBlockedPawns)
{
    TSearchRoot pos("4k3/8/8/3p4/8/8/8/4K2R b - - 0 1", 8);
    TChessboard& root = pos.Root();
    root.m_squares[35] = BLOCKED_BLACK_PAWN; // d5, no longer counted
    --root.m_nBlackPawns;
    TChessboard& search = CopyToChildSlot(root);
    TMove move = MoveOf("d5d4");
    EXPECT_EQ(search.MakeBlackMove(move, false), BLACK_MOVE_REFUSED);
    TChessboard& reg = CopyToChildSlot(root);
    move = MoveOf("d5d4");
    EXPECT_EQ(reg.ApplyBlackMoveForGlobalRegister(move), BLACK_MOVE_MADE);
}

// K + N + N against K + R after a capture with one ply left: the table
// look-ahead cuts unless White mates in one, and always with the black king
// off the edge; the search does not cut so close to the end.
TEST(CheckedMoves, RegisterMakerCutsTwoKnightsAgainstARookWithoutAMateInOne)
{
    struct {
        const char* fen;
        TBlackMoveResult expected;
    } const kCases2[] = {
        {"7k/4N3/7K/6N1/8/P7/r7/8 b - - 0 1", BLACK_MOVE_MADE},     // Nf7 mates
        {"7k/4N3/8/6NK/8/P7/r7/8 b - - 0 1", BLACK_MOVE_REFUTES},   // no mate in one
        {"8/4N1k1/8/6NK/8/P7/r7/8 b - - 0 1", BLACK_MOVE_REFUTES},  // off the edge
    };
    for (const auto& c : kCases2) {
        SCOPED_TRACE(c.fen);
        TSearchRoot pos(c.fen, 2);
        TChessboard& reg = CopyToChildSlot(pos.Root());
        TMove move = MoveOf("a2a3");
        EXPECT_EQ(reg.ApplyBlackMoveForGlobalRegister(move), c.expected);
        TChessboard& search = CopyToChildSlot(pos.Root());
        move = MoveOf("a2a3");
        EXPECT_EQ(search.MakeBlackMove(move, false), BLACK_MOVE_MADE);
    }
}

// The display makers leave the wrong-bishop flag as it was; the checked
// makers keep it current: set after Black's capture that brings the ending
// about, dropped after White's promotion that leaves no pawn.
TEST(CheckedMoves, DisplayMakersLeaveTheWrongBishopFlag)
{
    struct {
        const char* fen;
        int plies;
        const char* move;
        bool bFlagBefore, bCheckedFlag;
    } const kFlagCases[] = {
        {"7k/8/8/8/8/rP5P/8/1B2K3 b - - 0 1", 8, "a3b3", false, true},
        {"7k/P7/8/8/8/8/8/1B2K3 w - - 0 1", 9, "a7a8q", true, false},
    };
    for (const auto& c : kFlagCases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot pos(c.fen, c.plies);
        if (c.bFlagBefore)
            pos.Root().m_kingFlags |= KF_WRONG_BISHOP;
        TChessboard& checked = CopyToChildSlot(pos.Root());
        TMove move = MoveOf(c.move);
        ASSERT_TRUE(checked.MakeMoveChecked(move));
        EXPECT_EQ((checked.m_kingFlags & KF_WRONG_BISHOP) != 0, c.bCheckedFlag);
        TChessboard& display = CopyToChildSlot(pos.Root());
        move = MoveOf(c.move);
        ASSERT_TRUE(display.MakeMoveForDisplay(move));
        EXPECT_EQ((display.m_kingFlags & KF_WRONG_BISHOP) != 0, c.bFlagBefore);
        EXPECT_EQ(display.m_heurParams, pos.Root().m_heurParams);
    }
}
