#include <gtest/gtest.h>

#include <string>

#include "search/heuristics/common/PromotionResource.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(test_support::SquareOf(name)); }

} // namespace

// After White's king takes a pawn and Black answers, the b7 pawn is judged:
// a free b8 is a resource; with a rook reaching b8 and the king beside c8
// there is none, and the node is marked.  The root is never judged.
TEST(PromotionResource, PawnOnTheSeventhAfterACapture)
{
    const struct {
        const char* fen;
        bool bMarked;
    } cases[] = {
        {"3k4/1P6/8/7p/8/r7/6p1/7K w - - 0 1", false},
        {"2rk4/1P6/8/7p/8/8/6p1/7K w - - 0 1", true},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        TChessboard& root = position.Root();
        root.m_nodeFlags &= static_cast<uint16_t>(~NF_PRESELECTED);
        SettlePromotionResourceAfterCapture(root);
        EXPECT_FALSE(root.m_nodeFlags & NF_PRESELECTED) << c.fen;
        TChessboard* taken = test_support::PlayMove(root, "h1g2");
        ASSERT_NE(taken, nullptr);
        TChessboard* pNode = test_support::PlayMove(*taken, "h5h4");
        ASSERT_NE(pNode, nullptr);
        TChessboard& node = *pNode;
        node.m_nodeFlags &= static_cast<uint16_t>(~NF_PRESELECTED);
        SettlePromotionResourceAfterCapture(node);
        EXPECT_EQ((node.m_nodeFlags & NF_PRESELECTED) != 0, c.bMarked) << c.fen;
    }
}

// A black piece that reaches the promotion square stops the pawn there, even
// where a second pawn could take back: b8 is blocked, the rook reaches c8 and
// the king stands beside d8, so the node is marked.
TEST(PromotionResource, APieceReachingTheSquareStopsThePawn)
{
    TSearchRoot position("1bn5/1P1Pk3/8/8/8/2r5/6p1/7K w - - 0 1", 7);
    TChessboard* taken = test_support::PlayMove(position.Root(), "h1g2");
    ASSERT_NE(taken, nullptr);
    TChessboard* pNode = test_support::PlayMove(*taken, "c3c4");
    ASSERT_NE(pNode, nullptr);
    ASSERT_EQ(pNode->m_whiteKingChecker, NO_CHECK);
    pNode->m_nodeFlags &= static_cast<uint16_t>(~NF_PRESELECTED);
    EXPECT_FALSE(HasPromotionResource(*pNode, TPromotionRetake::AfterKingOnly));
    SettlePromotionResourceAfterCapture(*pNode);
    EXPECT_TRUE(pNode->m_nodeFlags & NF_PRESELECTED);
}

// In check after Black's capture, only a seventh-rank pawn no black man can
// stop keeps the node unmarked.
TEST(PromotionResource, InCheckAfterACapture)
{
    const struct {
        const char* fen;
        bool bMarked;
    } cases[] = {
        {"5r2/8/8/7k/8/8/P7/5B1K w - - 0 1", true},
        {"5r2/2P5/8/7k/8/8/P7/5B1K w - - 0 1", false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard* quiet = test_support::PlayMove(position.Root(), "a2a3");
        ASSERT_NE(quiet, nullptr);
        uint8_t answer = 0;
        TChessboard* pNode = test_support::PlayMove(*quiet, "f8f1", &answer);
        ASSERT_NE(pNode, nullptr) << c.fen << " " << int(answer);
        ASSERT_NE(pNode->m_whiteKingChecker, NO_CHECK);
        pNode->m_nodeFlags &= static_cast<uint16_t>(~NF_PRESELECTED);
        SettlePromotionResourceAfterCapture(*pNode);
        EXPECT_EQ((pNode->m_nodeFlags & NF_PRESELECTED) != 0, c.bMarked) << c.fen;
    }
}

TEST(PromotionResource, PawnPins)
{
    const struct {
        const char* fen;
        const char *from, *to;
        bool bPinned;
    } cases[] = {
        {"4r2k/8/3p4/4P3/8/8/8/4K3 w - - 0 1", "e5", "e6", false}, // along the pin line
        {"4r2k/8/3p4/4P3/8/8/8/4K3 w - - 0 1", "e5", "d6", true},
        {"1q5k/P7/8/8/8/8/8/6K1 w - - 0 1", "a7", "a8", false},    // the a-pawn on the king's diagonal is no pin
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        EXPECT_EQ(IsWhitePawnStepPinned(position.Root(), Sq(c.from), Sq(c.to)), c.bPinned) << c.fen << " " << c.to;
    }
}
