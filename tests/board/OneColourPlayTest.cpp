// The one-colour play tests on hand positions: the knight approach table,
// the pawns' colours, the knights' guard of the king zone, the black bishop
// beside its king, and the sealed bishop region.

#include <gtest/gtest.h>

#include "board/predicates/figures/OneColourPlay.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

std::vector<std::string> Approach(const char* knight, const char* king)
{
    const uint64_t packed = GetKnightApproachSquares(SquareOf(knight), SquareOf(king));
    std::vector<std::string> out;
    for (int i = 0; i < int(packed & 0xFF); ++i)
        out.push_back({char('a' + ((packed >> (16 + 16 * i)) & 0xFF)), char('1' + ((packed >> (24 + 16 * i)) & 0xFF))});
    return out;
}

using TList = std::vector<std::string>;

} // namespace

TEST(OneColourPlay, KnightApproachSquares)
{
    EXPECT_EQ(Approach("c3", "e4"), (TList{"d3", "d5"}));
    EXPECT_EQ(Approach("f5", "e4"), (TList{"e3", "d4"})); // diagonally next to it
    EXPECT_EQ(Approach("a2", "e1"), TList{});              // four files away
    EXPECT_EQ(Approach("g1", "h1"), TList{});              // both off the board
    EXPECT_EQ(Approach("b3", "a1"), TList{"b2"});          // the second moves up
    EXPECT_EQ(Approach("f7", "e4"), TList{"e5"});
    EXPECT_EQ(Approach("g7", "e4"), TList{"f5"});
}

TEST(OneColourPlay, PawnsStayOnTheirColour)
{
    struct TCase {
        const char* fen;
        int colour;
        bool stays;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w", 0, true},
        // d5 can take the knight (a capture keeps the colour, but moves).
        {"4k3/8/8/3p4/4N3/8/8/4K3 w", 0, false},
        // d5 can push to a square White does not hold.
        {"4k3/8/8/3p4/8/8/8/4K3 w", 0, false},
        // Blocked head to head: both stay, the white pawn on colour 0.
        {"4k3/8/8/3p4/3P4/8/8/4K3 w", 0, true},
        {"4k3/8/8/3p4/3P4/8/8/4K3 w", 1, false},
        // A free white pawn on the second rank can still leave its colour.
        {"4k3/8/8/8/8/8/3P4/4K3 w", 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(Unchanged(b, [&] { return CanBlackPawnsStayOnColor(b, c.colour); }), c.stays);
    }
}

TEST(OneColourPlay, KnightsGuardTheKingZone)
{
    struct TCase {
        const char* fen;
        bool guards;
    } cases[] = {
        {"4k3/8/4N3/8/8/8/8/K7 b", true},   // d8 and f8 only the knight reaches
        {"4k3/8/1B2N3/8/8/8/8/K7 b", true}, // d8 shared, f8 still the knight's
        {"4k3/8/1B2N2B/8/8/8/8/K7 b", false},
        {"4k3/8/8/8/4N3/8/8/K7 b", false}, // four ranks away
        {"4k3/8/8/8/8/8/8/K7 b", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(AreWhiteKnightsGuardingBlackKingZone(b), c.guards);
    }
}

TEST(OneColourPlay, BishopBesideItsKing)
{
    struct TCase {
        const char* fen;
        const char* bishop;
        bool harmless;
    } cases[] = {
        {"4k3/3b4/8/8/8/8/8/K2R4 b", "d7", false}, // diagonal, attacked
        {"3bk3/8/8/8/8/8/8/K2R4 b", "d8", true},   // beside it, attacked
        {"3bk3/8/8/8/8/8/8/K7 b", "d8", false},    // beside it, not attacked
        {"4k3/8/8/3b4/8/8/8/K2R4 b", "d5", true},  // not next to the king
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(IsSquareHarmlessNextToBlackKing(b, SquareOf(c.bishop)), c.harmless);
    }
}

TEST(OneColourPlay, SealedBishopRegion)
{
    TChessboard sealed = BoardFromFen("k6b/6p1/6P1/8/8/8/8/K7 b");
    TBishopRegion region;
    EXPECT_TRUE(IsBishopRegionSealed(sealed.m_squares, 7, 7, region));
    EXPECT_EQ(region.m_squares.m_nCount, 1);
    ASSERT_EQ(region.m_pawns.m_nCount, 1);
    EXPECT_EQ(region.m_pawns.m_squares[0], SquareOf("g7"));

    // g7 is empty and h7 beside it is taken: the region is open.
    TChessboard open = BoardFromFen("k6b/7p/8/8/8/8/8/K7 b");
    TBishopRegion other;
    EXPECT_FALSE(IsBishopRegionSealed(open.m_squares, 7, 7, other));
}
