#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/node/NodeStack.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

namespace {

constexpr int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// The block after Black's move, the key figure located on k with the black
// blocker on t (nullptr: none located).
int8_t AfterBlackMove(const char* fen, const char* move, const char* k, const char* t)
{
    TSearchRoot root(fen, 6);
    TKeyFigureRecord& record = SolveStateOf(root.Root()).m_keyFigure;
    if (k) {
        record.m_sqKey = static_cast<uint8_t>(Sq(k));
        record.m_sqBlocker = static_cast<uint8_t>(Sq(t));
    }
    TChessboard* node = test_support::PlayMove(root.Root(), move);
    EXPECT_NE(node, nullptr) << fen << " " << move;
    if (!node)
        return -100;
    const TChessboard before = *node;
    bool bDoubtful = false;
    const int8_t verdict = TestKeyFigureBlock(*node, nullptr, bDoubtful);
    EXPECT_EQ(std::memcmp(&before, node, sizeof before), 0) << fen << " " << move;
    EXPECT_FALSE(bDoubtful);
    return verdict;
}

} // namespace

// The rook on e1 holds the e-file through the knight on e5.
TEST(KeyFigureBlock, ASecondManOnTheLine)
{
    struct Case {
        const char* fen;
        const char* move;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"4k3/3b1p2/3p4/4n3/8/8/8/K3R3 b - - 0 1", "d7e6", PT_REJECTED, "defended by the pawn, the rook cannot take, no mate"},
        {"4k3/3b4/3p4/4n3/8/8/8/K3R3 b - - 0 1", "d7e6", PT_CONTINUE, "no black man defends e6"},
        {"4k3/3b1p2/8/4n3/8/8/8/K3R3 b - - 0 1", "d7e6", PT_CONTINUE, "the blocker on e5 hangs"},
        {"4k3/3b1p2/3p4/4n3/8/8/8/K3R3 b - - 0 1", "d7c6", PT_CONTINUE, "off the line"},
        {"4k3/3b1p2/3p4/8/8/8/8/K3R3 b - - 0 1", "d7e6", PT_REJECTED, "the blocker gone: the bishop holds the line"},
        {"4k3/3b1p2/3p4/4b3/8/8/8/1K2R3 b - - 0 1", "d7e6", PT_CONTINUE, "the same kind of man as the blocker"},
        {"4k3/5p2/8/8/3b4/8/8/1K2R3 b - - 0 1", "d4e5", PT_CONTINUE, "a man onto the blocker's square"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfterBlackMove(c.fen, c.move, "e1", "e5"), c.verdict) << c.why;
}

TEST(KeyFigureBlock, TheKeyFigureTaken)
{
    // Black takes the rook on e1: only a mate at once keeps the line.
    EXPECT_EQ(AfterBlackMove("3r3k/6pp/8/4n3/7b/8/Q7/K3R3 b - - 0 1", "h4e1", "e1", "e5"), PT_REJECTED);
    EXPECT_EQ(AfterBlackMove("7k/6pp/8/4n3/7b/8/Q7/K3R3 b - - 0 1", "h4e1", "e1", "e5"), PT_PASSES);
    // Nothing located at the root, and no key-line piece known: the block is silent.
    EXPECT_EQ(AfterBlackMove("3r3k/6pp/8/4n3/7b/8/Q7/K3R3 b - - 0 1", "h4e1", nullptr, nullptr), PT_CONTINUE);
}

TEST(KeyFigureBlock, TheExchangeOnTheLine)
{
    const auto fails = [](const char* fen, const char* k, const char* q, const char* d) {
        TSearchRoot root(fen, 7);
        const TChessboard before = root.Root();
        const bool bFails = DoesKeyFigureExchangeFail(root.Root(), Sq(k), Sq(q), Sq(d));
        EXPECT_EQ(std::memcmp(&before, &root.Root(), sizeof before), 0) << fen;
        return bFails;
    };
    EXPECT_TRUE(fails("4k3/5p2/4b3/8/8/8/8/K3R3 w - - 0 1", "e1", "e6", "f7"));   // taken back, no mate
    EXPECT_TRUE(fails("4k3/5p2/4b3/8/8/8/8/K3R3 w - - 0 1", "d1", "e6", "f7"));   // no white man on k
    EXPECT_TRUE(fails("4k3/5p2/4b3/4n3/8/8/8/K3R3 w - - 0 1", "e1", "e6", "f7")); // the way is blocked
    EXPECT_FALSE(fails("4k3/5p2/4b3/7B/8/8/8/K3R3 w - - 0 1", "e1", "e6", "f7")); // the pinned pawn cannot take back
    EXPECT_FALSE(fails("7k/5ppp/4b3/8/8/8/8/K3RR2 w - - 0 1", "e1", "e6", "f7")); // Rf8 mates after the recapture
}
