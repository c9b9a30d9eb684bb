// The one-colour play tests on hand positions (and the knights' approach on
// random play): the knight approach table,
// the pawns' colours, the knights' guard of the king zone, the black bishop
// beside its king, and the sealed bishop region.

#include <gtest/gtest.h>

#include <cstdlib>

#include "board/predicates/figures/OneColourPlay.h"
#include "board/texts/Fen.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/movegen/AttackTests.h"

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

// A knight passes when it alone reaches a square next to the black king that
// no black man but the bishop holds.  Against a plain walk over the king's
// neighbours on random-play nodes where no knight gives check (a checking
// knight's table squares flank the king instead).
TEST(OneColourPlay, EveryKnightApproachesAgreesWithTheKingNeighbourWalk)
{
    auto walk = [](const TChessboard& b) {
        if (!b.m_bWhitePieceSquaresValid)
            return false;
        const int k = b.BlackKingSquare();
        for (int n = 0; n < 64; ++n) {
            if (b.m_squares[n] != WHITE_KNIGHT)
                continue;
            bool bUsable = false;
            for (int q = 0; q < 64 && !bUsable; ++q) {
                const int kf = std::abs((q & 7) - (k & 7)), kr = std::abs((q >> 3) - (k >> 3));
                const int nf = std::abs((q & 7) - (n & 7)), nr = std::abs((q >> 3) - (n >> 3));
                if (q == k || kf > 1 || kr > 1 || nf * nr != 2)
                    continue;
                uint8_t reaching[32];
                const TPieceCode c = b.m_squares[q];
                bUsable = !(IsBlackPiece(c) && c != BLACK_BISHOP) && GetWhitePiecesReachingSquare(b, q & 7, q >> 3, reaching) <= 1;
            }
            if (!bUsable)
                return false;
        }
        return true;
    };
    uint32_t seed = 2112;
    int withKnights = 0, passing = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 4, 60, seed++, [&](TChessboard& b) {
            const int k = b.BlackKingSquare();
            for (int n = 0; n < 64; ++n) {
                const int nf = std::abs((n & 7) - (k & 7)), nr = std::abs((n >> 3) - (k >> 3));
                if (b.m_squares[n] == WHITE_KNIGHT && nf * nr == 2)
                    return;
            }
            const bool expected = walk(b);
            if (b.m_nWhiteKnights) {
                ++withKnights;
                passing += expected ? 1 : 0;
            }
            ASSERT_EQ(CanEveryWhiteKnightApproachBlackKing(b), expected) << ToFen(b, true);
        });
    }
    EXPECT_GT(withKnights, 200);
    EXPECT_GT(passing, 5);
    EXPECT_LT(passing, withKnights - 5);

    // No knight: every knight passes; unknown knight squares: no answer.
    TChessboard bare = BoardFromFen("4k3/8/8/8/8/8/8/K1B5 b");
    EXPECT_TRUE(CanEveryWhiteKnightApproachBlackKing(bare));
    bare.m_bWhitePieceSquaresValid = 0;
    EXPECT_FALSE(CanEveryWhiteKnightApproachBlackKing(bare));
}
