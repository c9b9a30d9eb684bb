#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/texts/RootPosition.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "support/RandomPlay.h"

namespace {

bool Threat(const char* fen, bool bStrict, int plies = -1)
{
    TRootPosition p(fen, plies);
    TChessboard before = p.Root();
    const bool bThreat = HasPawnPromotionThreat(p.Root(), bStrict);
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << fen;
    return bThreat;
}

} // namespace

TEST(PawnPromotionThreat, SeventhRankPushAndPin)
{
    // e8 is covered by the bishop against the black king on d8.
    EXPECT_TRUE(Threat("3k4/4P2K/2B5/8/8/8/8/r7 w - - 0 1", true));
    // The rook on a7 pins the pawn along the 7th rank: the push is barred.
    EXPECT_FALSE(Threat("3k4/r3P2K/2B5/8/8/8/8/8 w - - 0 1", true));
    // Without the bishop the black king contests e8.
    EXPECT_FALSE(Threat("3k4/4P2K/8/8/8/8/8/r7 w - - 0 1", false));
}

TEST(PawnPromotionThreat, CheckOnlyAnsweredByTakingTheChecker)
{
    // The rook on d8 checks along the d-file: exd8 promotes.
    EXPECT_TRUE(Threat("3r3k/4P3/8/8/8/8/8/3K4 w - - 0 1", true));
    // A check from d5: the static test decides, and no black man or king
    // can stop the e-pawn; with the king beside it, it can.
    EXPECT_TRUE(Threat("7k/4P3/8/3r4/8/8/8/3K4 w - - 0 1", true));
    EXPECT_FALSE(Threat("8/4Pk2/8/3r4/8/8/8/3K4 w - - 0 1", true));
    // A double check is a check too: the a7 pawn, blocked by its own bishop,
    // is judged by the static test, which no black man can stop.
    EXPECT_TRUE(Threat("B7/P7/8/4r2k/8/3n4/8/4K3 w - - 0 1", true));
    // In a double check f7-f8 is no move at all, and the static test fails
    // with the black king beside the pawn.
    EXPECT_FALSE(Threat("8/5P2/2r2k2/8/b7/N7/2K5/7N w - - 0 1", true));
}

TEST(PawnPromotionThreat, CapturePromotionWithASecondPawnToRetake)
{
    // exd8: the rook on c8 retakes, but the c7 pawn covers d8 and only the
    // rook attacks d8 once both pawns are lifted.
    EXPECT_TRUE(Threat("2rr3k/2P1P3/8/8/8/8/8/K7 w - - 0 1", true));
}

TEST(PawnPromotionThreat, SixthRankPawnNeedsTwoPliesAndStrictlyNoBlackMove)
{
    // The white king escorts e6 past the black king on d8.
    const char* fen = "3k4/5K2/4P3/8/8/8/8/8 w - - 0 1";
    EXPECT_FALSE(Threat(fen, true, 1));
    EXPECT_TRUE(Threat(fen, true, 3));
    // With a black rook on the e-file the escort fails, and so does the
    // strict plan (Black keeps moves).
    EXPECT_FALSE(Threat("3k4/5K2/4P3/8/8/8/8/4r3 w - - 0 1", true, 3));
}

TEST(PawnPromotionThreat, BlackToMoveMustHoldAfterEveryReply)
{
    EXPECT_TRUE(Threat("7k/4P3/8/8/8/8/8/K7 b - - 0 1", true));
    // From g7 the king reaches f8 or f7, next to e8.
    EXPECT_FALSE(Threat("8/4P1k1/8/8/8/8/8/K7 b - - 0 1", true));
    // No white pawn: false.
    EXPECT_FALSE(Threat("7k/8/8/8/8/8/8/K7 b - - 0 1", false));
}

TEST(PawnPromotionThreat, PawnBoxAroundTheBlackKing)
{
    TRootPosition p("8/8/4k3/8/8/8/P3P3/K7 w - - 0 1");
    // King on rank index 5: ranks 1 to 7 count (the lower bound 2 becomes 1),
    // files b to h.
    EXPECT_EQ(CountWhitePawnsAroundBlackKing(p.Root()), 1);
    TRootPosition low("8/8/8/8/8/3k4/P3P3/K7 w - - 0 1");
    // King d3: files a to g, ranks 1 to 6 (index 0 to 5).
    EXPECT_EQ(CountWhitePawnsAroundBlackKing(low.Root()), 2);
}

TEST(PawnPromotionThreat, NodesAreLeftByteIdentical)
{
    int tested = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 4, 60, 5, [&](TChessboard& node) {
            TChessboard before = node;
            HasPawnPromotionThreat(node, true);
            HasPawnPromotionThreat(node, false);
            ASSERT_EQ(std::memcmp(&before, &node, sizeof node), 0);
            ++tested;
        });
    }
    EXPECT_GT(tested, 100);
}
