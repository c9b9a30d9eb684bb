// Black's escapes after White's way out of check: the fixed cases, and the
// escape test's "no escape" answers against the oracle in random play.

#include <gtest/gtest.h>

#include <cstring>

#include "search/ShortTestSupport.h"
#include "search/heuristics/seasnake/BlackEscapes.h"
#include "search/runtime/SearchRoot.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

struct TEscapeCase {
    const char* fen;  // White to move, in check
    const char* move; // White's way out
    bool bEscapes;
};

} // namespace

TEST(BlackEscapes, FixedCases)
{
    const TEscapeCase cases[] = {
        // Qxg7 mates: Black has no reply at all.
        {"7k/5Kr1/8/8/8/8/8/6Q1 w - - 0 1", "g1g7", false},
        // Nxf1 leaves Black only a pawn push, which is not examined.
        {"7k/5K2/5N2/p7/8/8/3N4/5r2 w - - 0 1", "d2f1", false},
        // Qxf1: Black's only reply Kh7 is mated at once after Qh3.
        {"7k/5K2/8/8/8/8/8/3Q1r2 w - - 0 1", "d1f1", false},
        // A lone pawn cannot mate: every reply escapes.
        {"k7/8/8/8/P7/8/8/r3K3 w - - 0 1", "e1e2", true},
    };
    for (const TEscapeCase& c : cases) {
        TSearchRoot root(c.fen, 9);
        TChessboard* node = PlayMove(root.Root(), c.move);
        ASSERT_NE(node, nullptr) << c.fen;
        const TChessboard before = *node;
        EXPECT_EQ(CanBlackEscapeAfterCheckerCaptured(*node), c.bEscapes) << c.fen;
        EXPECT_EQ(CanBlackEscapeAfterCheckEvasion(*node), c.bEscapes) << c.fen;
        EXPECT_EQ(std::memcmp(&before, node, sizeof before), 0) << c.fen;
    }
}

TEST(BlackEscapes, NoEscapeMeansEveryExaminedReplyIsMatedInRandomPlay)
{
    uint32_t seed = 1603;
    int nodes = 0, noEscape = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 4, 60, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 6;
            ++nodes;
            if (!CanBlackEscapeAfterCheckerCaptured(node)) {
                ++noEscape;
                // Every reply but a pawn step is answered by a mate within three.
                for (const TMove& m : MovesAcceptedByMaker(node)) {
                    if (node.m_squares[m.m_from] == BLACK_PAWN && node.m_squares[m.m_to] == EMPTY)
                        continue;
                    TChessboard& child = CopyToChildSlot(node);
                    TMove made = m;
                    ASSERT_EQ(child.MakeBlackMove(made, false), BLACK_MOVE_MADE) << fen;
                    EXPECT_TRUE(OracleMatesWithin(child, 3)) << fen;
                }
            }
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 200);
    EXPECT_GT(noEscape, 0);
}

TEST(BlackEscapes, PendulumMovesFallToASafePromotion)
{
    // White evades the pawn's check with Kd2; Black's king is shut in, its
    // pawns may only step, and the knight on h1 is the shuttling man.  White
    // has no mate in one after any knight move, so only the patterns decide:
    // the pawn on d7 promotes safely after either knight move.
    TSearchRoot root("8/3P3B/8/8/5p2/4K3/pp6/k6n w - - 0 1", 3);
    TChessboard* node = PlayMove(root.Root(), "e3d2");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(CanBlackEscapeAfterCheckEvasion(*node)); // no shuttling man named: a quiet move escapes
    TSeaSnakeRecord& seaSnake = node->m_pContext->Fields().m_SeaSnake;
    seaSnake.m_sqKeyFigure = static_cast<uint8_t>(SquareOf("h1"));
    seaSnake.m_sqKeyFigureTarget = static_cast<uint8_t>(SquareOf("g3"));
    seaSnake.m_pcKeyFigure = BLACK_KNIGHT;
    EXPECT_FALSE(CanBlackEscapeAfterCheckEvasion(*node));
    // Without the pawn the knight's moves escape.
    TSearchRoot noPawn("8/7B/8/8/5p2/4K3/pp6/k6n w - - 0 1", 3);
    TChessboard* other = PlayMove(noPawn.Root(), "e3d2");
    ASSERT_NE(other, nullptr);
    other->m_pContext->Fields().m_SeaSnake = seaSnake;
    EXPECT_TRUE(CanBlackEscapeAfterCheckEvasion(*other));
}
