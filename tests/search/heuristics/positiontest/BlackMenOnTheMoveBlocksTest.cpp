#include <gtest/gtest.h>

#include <cstring>

#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/PromotedPieceTrace.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/makers/ReachPrimitives.h"

namespace {

constexpr int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

int8_t Block(TChessboard& node)
{
    const TChessboard before = node;
    bool bDoubtful = false;
    const int8_t verdict = TestCaptureKnightBlock(node, nullptr, bDoubtful);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    return verdict;
}

// With the variant flag: the verdict after the black knight's move from-to.
int8_t AfterKnightMove(const char* fen, const char* from, const char* to)
{
    TSearchRoot root(fen, 6);
    SolveStateOf(root.Root()).m_bCaptureKnightOption = 1;
    TChessboard& child = CopyToChildSlot(root.Root());
    TMove move = PackMove(static_cast<uint8_t>(Sq(from)), static_cast<uint8_t>(Sq(to)));
    EXPECT_EQ(child.MakeBlackMove(move, false), 1) << fen;
    return Block(child);
}

int8_t Plain(const char* fen)
{
    TSearchRoot root(fen, 7);
    return Block(root.Root());
}

} // namespace

TEST(CaptureKnightBlock, AKnightThatChangedHalvesMustBeTakeable)
{
    EXPECT_EQ(AfterKnightMove("k7/8/8/4n3/8/8/8/K7 b - - 0 1", "e5", "c4"), PT_REJECTED);
    EXPECT_EQ(AfterKnightMove("k7/8/8/4n3/8/8/8/K7 b - - 0 1", "e5", "f3"), PT_CONTINUE); // same half
    EXPECT_EQ(AfterKnightMove("k7/8/8/4n3/8/8/8/K2R4 b - - 0 1", "e5", "d3"), PT_CONTINUE); // the rook takes it
}

TEST(CaptureKnightBlock, AFarKnightAgainstThinForce)
{
    struct Case {
        const char* fen;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"6k1/8/8/8/3n4/8/8/KB6 w - - 0 1", PT_REJECTED, "knight far from both kings and from the edges"},
        {"6k1/8/8/8/3n4/2K5/8/1B6 w - - 0 1", PT_CONTINUE, "the white king is beside it"},
        {"6k1/8/8/8/n7/8/8/KB6 w - - 0 1", PT_CONTINUE, "on the edge"},
        {"7k/8/8/8/3n4/8/8/KB6 w - - 0 1", PT_CONTINUE, "black king in the corner"},
        {"6k1/6p1/8/8/3n4/8/8/KB6 w - - 0 1", PT_CONTINUE, "Black has a pawn"},
        {"6k1/8/8/8/3n4/8/8/KBB5 w - - 0 1", PT_CONTINUE, "two white officers"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plain(c.fen), c.verdict) << c.why;

    // A rook on the knight's file holds it, whether or not the white men's
    // squares are tracked.
    for (const bool bTracked : {true, false}) {
        TSearchRoot root("6k1/8/8/8/3n4/8/8/K2R4 w - - 0 1", 7);
        root.Root().m_bWhitePieceSquaresValid = bTracked ? 1 : 0;
        EXPECT_EQ(Block(root.Root()), PT_CONTINUE) << (bTracked ? "tracked" : "not tracked");
    }
}

// Under one-colour play a queen promoted on b1 that leaves b1 cuts the line
// when White has no mate at once; with one-colour play off the block is silent.
TEST(OneColorPlayBlock, APromotedPieceLeavingItsSquare)
{
    TSearchRoot root("7K/8/8/8/8/8/1p6/k2r4 b - - 0 1", 12);
    const auto play = [](TChessboard& from, const char* a, const char* b, uint8_t kind) -> TChessboard& {
        TChessboard& child = CopyToChildSlot(from);
        TMove move{static_cast<uint8_t>(Sq(a)), static_cast<uint8_t>(Sq(b)), kind, 0};
        const bool bMade = (from.m_shPliesLeft & 1) ? child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) == 1;
        EXPECT_TRUE(bMade) << a << b;
        return child;
    };
    TChessboard& promoted = play(root.Root(), "b2", "b1", KIND_QUEEN);
    TChessboard& white = play(promoted, "h8", "g8", 0);
    TChessboard& left = play(white, "b1", "b5", 0);
    EXPECT_TRUE(IsLastMoveByPromotedBlackPiece(left));
    bool bDoubtful = false;
    EXPECT_EQ(TestOneColorPlayBlock(left, nullptr, bDoubtful), PT_CONTINUE); // one-colour play off
    left.m_moveFlags = static_cast<uint8_t>(left.m_moveFlags | 1);
    EXPECT_EQ(TestOneColorPlayBlock(left, nullptr, bDoubtful), PT_REJECTED);
    EXPECT_FALSE(IsLastMoveByPromotedBlackPiece(promoted)); // the promotion itself leaves nothing

    // A rook that came to b1 after the queen had left is no promoted piece:
    // the latest arrival on the square decides.
    left.m_moveFlags = static_cast<uint8_t>(left.m_moveFlags & ~1);
    TChessboard& back = play(play(left, "g8", "h8", 0), "d1", "b1", 0);
    TChessboard& rookLeft = play(play(back, "h8", "g8", 0), "b1", "b3", 0);
    rookLeft.m_moveFlags = static_cast<uint8_t>(rookLeft.m_moveFlags | 1);
    EXPECT_FALSE(IsLastMoveByPromotedBlackPiece(rookLeft));
    EXPECT_EQ(TestOneColorPlayBlock(rookLeft, nullptr, bDoubtful), PT_CONTINUE);

    // The queen on b5 is traced back to the pawn on b2; a queen that was
    // there from the start is not.
    EXPECT_TRUE(TestPawnMoveAfterQueenMove(left, Sq("b5")));
    TSearchRoot original("7K/8/8/8/8/8/8/kq6 b - - 0 1", 6);
    TChessboard& moved = play(original.Root(), "b1", "b5", 0);
    EXPECT_FALSE(TestPawnMoveAfterQueenMove(moved, Sq("b5")));
}

namespace {

// The main-diagonal block after White's king step a1-b1 and Black's move
// from-to, the bishop on g7 watched.
int8_t AfterWatchedMove(const char* fen, const char* from, const char* to)
{
    TSearchRoot root(fen, 7);
    TSolveState& st = SolveStateOf(root.Root());
    st.m_sqMainDiagonal = static_cast<uint8_t>(Sq("g7"));
    st.m_bKeepKingOnTheEdgeStrict = 1;
    TChessboard* white = test_support::PlayMove(root.Root(), "a1b1");
    EXPECT_NE(white, nullptr);
    TChessboard* node = test_support::PlayMove(*white, std::string(from) + to);
    EXPECT_NE(node, nullptr);
    node->m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
    EXPECT_EQ(WatchedBlackPieceSquare(*node, Sq("g7")), Sq(to));
    bool bDoubtful = false;
    return TestMainDiagonalBlock(*node, nullptr, bDoubtful);
}

} // namespace

TEST(MainDiagonalBlock, TheWatchedPieceLeavingTheKingsDiagonal)
{
    EXPECT_EQ(AfterWatchedMove("7k/6b1/8/8/8/8/R7/K7 w - - 0 1", "g7", "f6"), PT_CONTINUE); // along the diagonal
    EXPECT_EQ(AfterWatchedMove("7k/6b1/8/8/8/8/R7/K7 w - - 0 1", "g7", "h6"), PT_REJECTED); // off it, no mate
    EXPECT_EQ(AfterWatchedMove("7k/6b1/R7/8/8/8/8/K7 w - - 0 1", "g7", "h6"), PT_CONTINUE); // off it, and lost
}

TEST(SeaSnakeBlock, TheBlackQueenBreakingFree)
{
    // The queen went from b8 to b3.  Attacked by the rook on a3 it is not free.
    const auto verdict = [](const char* fen, uint8_t depthRange, int8_t count) {
        TSearchRoot root(fen, 7);
        TChessboard& node = root.Root();
        node.m_lastMove = PackMove(static_cast<uint8_t>(Sq("b8")), static_cast<uint8_t>(Sq("b3")));
        TSolveState& st = SolveStateOf(node);
        st.m_nDepthRangeNesting = depthRange;
        st.m_chSeaSnakeCount = count;
        bool bDoubtful = false;
        return TestSeaSnakeBlock(node, nullptr, bDoubtful);
    };
    EXPECT_EQ(verdict("7k/8/8/8/8/1q6/8/K5R1 w - - 0 1", 0, 0), PT_REJECTED);
    EXPECT_EQ(verdict("7k/8/8/8/8/1q6/8/K5R1 w - - 0 1", 1, 0), PT_PASSES); // a quicker-mate search runs
    EXPECT_EQ(verdict("7k/8/8/8/8/Rq6/8/K7 w - - 0 1", 0, 0), PT_CONTINUE);
    // Free, but White mates at once on the back rank.
    EXPECT_EQ(verdict("6k1/5ppp/8/8/8/1q6/8/K3R3 w - - 0 1", 0, 0), PT_PASSES);
}

TEST(QueenChecksBlock, AQueenCheckingAgainFromANewSquare)
{
    // Qd4-d1+, Ka1-a2, Qd1-d5+: the second check in a row.
    const auto verdict = [](const char* fen) {
        TSearchRoot root(fen, 8);
        TChessboard* node = &root.Root();
        for (const char* move : {"d4d1", "a1a2", "d1d5"}) {
            node = test_support::PlayMove(*node, move);
            EXPECT_NE(node, nullptr) << move;
            if (!node)
                return PT_CONTINUE;
        }
        bool bDoubtful = false;
        return TestQueenChecksBlock(*node, nullptr, bDoubtful);
    };
    EXPECT_EQ(verdict("7k/8/4p3/8/3q4/8/6R1/K7 b - - 0 1"), PT_REJECTED); // defended by the pawn, no taker
    EXPECT_EQ(verdict("7k/8/4p3/6R1/3q4/8/8/K7 b - - 0 1"), PT_CONTINUE); // the rook wins it
}

// With two white queens the third check in a row cuts the line unless a
// white man takes the queen: the white king beside a defended queen does not.
TEST(QueenChecksBlock, AgainstTwoQueensOnlyAManThatTakesTheQueenHelps)
{
    TSearchRoot root("1k2q3/8/7Q/8/8/2p4Q/8/K7 b - - 0 1", 8);
    TChessboard* node = test_support::PlayLine(root.Root(), {"e8e1", "a1a2", "e1e2", "a2a1", "e2b2"});
    ASSERT_NE(node, nullptr);
    bool bDoubtful = false;
    EXPECT_EQ(TestQueenChecksBlock(*node, nullptr, bDoubtful), PT_REJECTED);
}

// The sweeping-rook block follows a black bishop back to the top of the
// line: on a diagonal of its square there it may go; off them it may go
// only where White takes it, else a short mate must keep the line.
TEST(SweepingRookBlock, ABishopLeavingTheDiagonalsItHeld)
{
    const struct {
        std::initializer_list<const char*> line;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {{"g1g2", "c2e4", "g2g3", "e4c2"}, PT_CONTINUE, "back on its square"},
        {{"g1g2", "c2e4", "g2g3", "e4b7"}, PT_REJECTED, "off its diagonals, out of reach, no mate"},
        {{"g1g2", "c2e4", "g2b2", "e4b7"}, PT_CONTINUE, "off its diagonals onto the white rook's file"},
    };
    for (const auto& c : cases) {
        TSearchRoot root("7k/8/8/8/8/8/2b5/K5R1 w - - 0 1", 9);
        TChessboard* node = test_support::PlayLine(root.Root(), c.line);
        ASSERT_NE(node, nullptr) << c.why;
        const TChessboard before = *node;
        bool bDoubtful = false;
        EXPECT_EQ(TestSweepingRookBlock(*node, nullptr, bDoubtful), c.verdict) << c.why;
        EXPECT_EQ(std::memcmp(&before, node, sizeof before), 0) << c.why;
    }
}
