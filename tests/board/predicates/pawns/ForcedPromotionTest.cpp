#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/pawns/PromotionWins.h"
#include "support/RandomPlay.h"

TEST(ForcedPromotion, SeventhAndSixthRankPawns)
{
    struct {
        const char* fen;
        bool bForced;
        bool bLoose;
    } cases[] = {
        // Only the king next to e8 attacks it, and the rook on h8 covers it:
        // forced.  Without the rook the king takes back.
        {"7R/3kP3/8/8/8/8/8/K7 w - - 0 1", true, true},
        {"8/3kP3/8/8/8/8/8/K7 w - - 0 1", false, false},
        // b7 and d7 attack the rook on c8, defended once: the second pawn
        // makes it good; defended twice, it does not.
        {"2r4k/1P1Pn3/8/8/8/8/8/K7 w - - 0 1", true, true},
        {"2r4k/1P1Pn3/b7/8/8/8/8/K7 w - - 0 1", false, false},
        // Black to move without any legal move.
        {"k7/P7/1K6/8/8/8/8/8 b - - 0 1", false, false},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(IsPromotionForced(b), c.bForced) << c.fen;
        EXPECT_EQ(IsPromotionForcedLoose(b), c.bLoose) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}

TEST(ForcedPromotion, BlackLegalMoves)
{
    TRootPosition stalemate("k7/P7/1K6/8/8/8/8/8 b - - 0 1");
    EXPECT_FALSE(HasBlackLegalMove(stalemate.Root()));
    TRootPosition free("k7/8/1K6/8/8/8/8/8 b - - 0 1");
    EXPECT_TRUE(HasBlackLegalMove(free.Root()));
}


// The promotion threat of the heuristics and the forced promotion answer
// the same question, strict and loose, on every node of random play.
TEST(ForcedPromotion, AgreesWithThePromotionThreatOnRandomPlay)
{
    int nodes = 0, forced = 0;
    uint32_t seed = 7;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 6, 80, seed++, [&](TChessboard& node) {
            if (node.m_nWhitePawns == 0)
                return;
            ++nodes;
            const bool bForced = IsPromotionForced(node);
            forced += bForced;
            ASSERT_EQ(bForced, HasPawnPromotionThreat(node, true)) << node.m_shPliesLeft;
            ASSERT_EQ(IsPromotionForcedLoose(node), HasPawnPromotionThreat(node, false)) << node.m_shPliesLeft;
        });
    EXPECT_GT(nodes, 1000);
    EXPECT_GT(forced, 20) << "the lines reach forced promotions";
}

// The black king beside the c-pawn's file and White covering c7 and c8: the
// heuristics' promotion threat lets the pawn walk up past the knight pinned
// on the eighth rank, while the forced-promotion test counts the pinned
// knight as guarding c7.  Black's replies (here a pass in one-colour play,
// Black being stalemated otherwise) are judged by the forced-promotion test,
// by the threat itself and by the promotion win alike.
TEST(ForcedPromotion, PinnedManStillGuardsTheEscortedPawnsPath)
{
    TRootPosition white("1k2n2R/8/1KPN4/8/8/8/8/R7 w - - 0 1", 5);
    EXPECT_FALSE(IsPromotionForced(white.Root()));
    EXPECT_TRUE(HasPawnPromotionThreat(white.Root(), true));
    EXPECT_TRUE(HasPawnPromotionThreat(white.Root(), false));

    TRootPosition black("1k2n2R/8/1KPN4/8/8/8/8/R7 b - - 0 1", 4);
    TChessboard& b = black.Root();
    b.m_moveFlags = static_cast<uint8_t>((b.m_moveFlags & ~MF_ONE_COLOR_MASK) | 3);
    const TChessboard before = b;
    EXPECT_FALSE(IsPromotionForced(b));
    EXPECT_FALSE(HasPawnPromotionThreat(b, true));
    EXPECT_FALSE(HasPawnPromotionThreat(b, false));
    EXPECT_FALSE(IsPromotionWin(b));
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
}
