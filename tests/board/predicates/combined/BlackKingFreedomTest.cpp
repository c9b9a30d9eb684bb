#include <gtest/gtest.h>

#include <bit>

#include <vector>

#include <cstring>

#include "board/movegen/KingNeighbours.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/combined/BlackKingFreedom.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "board/nodetests/FlightSquares.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// Runs a predicate on the position and checks that it left the node's
// bytes exactly as they were.
template <class F>
auto OnNode(const char* fen, F&& ask)
{
    TRootPosition p(fen);
    const TChessboard before = p.Root();
    const auto answer = ask(p.Root());
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << fen;
    return answer;
}

} // namespace

TEST(BlackKingFreedom, RimFlightsCountOnceInTheEdgeForm)
{
    // King h8 with g7, g8, h7 free: g7 counts, g8 is the first rim square, h7 is skipped.
    const char* fen = "7k/8/8/8/8/8/8/K7 w - - 0 1";
    EXPECT_TRUE(OnNode(fen, [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThanEdgeOnce(b, 1); }));
    EXPECT_FALSE(OnNode(fen, [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThanEdgeOnce(b, 2); }));
    EXPECT_TRUE(OnNode(fen, [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThan(b, 2); }));
    EXPECT_FALSE(OnNode(fen, [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThan(b, 3); }));
    // The rook on the h-file takes h7: g7 and g8 are left.
    EXPECT_FALSE(OnNode("7k/8/8/8/8/8/8/K6R w - - 0 1", [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThan(b, 2); }));
}

TEST(BlackKingFreedom, RatingCases)
{
    struct Case {
        const char* fen;
        int limit;
        uint8_t mode;
        int rating;
        const char* why;
        bool bLineTakers = false;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, 0, 3, "exactly the limit, mode 0"},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, 1, 3, "exactly the limit, mode 1"},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, 254, 3, "exactly the limit, mode -2"},
        {"8/8/8/7k/7p/8/8/K4R2 w - - 0 1", 3, 0, 3, "g4 g5 g6 h6: three on the g-file, the f-file held by the rook"},
        {"8/8/8/7k/7p/8/8/KR6 w - - 0 1", 3, 0, 3, "the same line: the rook takes the g-file by g1", true},
        {"8/8/8/7k/7p/8/8/KR6 w - - 0 1", 3, 0, 4, "the main search's rating asks for no rook taking the line"},
        {"8/8/8/7k/7p/8/4n3/KR6 w - - 0 1", 3, 0, 4, "the knight on e2 watches g1: nothing takes the g-file", true},
        {"7k/6n1/8/8/8/8/1B6/K5R1 w - - 0 1", 1, 0, 1, "the loose knight on g7 is off for the recount: g8 falls"},
        {"7k/6n1/8/8/8/8/1B6/K5R1 w - - 0 1", 0, 0, 1, "the recount above the limit"},
        // Two above the limit: the knight on e6 would guard d8 and f8, but the
        // rook on e1 pins it, so the queen two squares off sends the rating on
        // to the onward check, which finds every flight a dead end.
        {"2N1k3/3p4/2Q1n3/1B6/8/8/8/1N2R1RK b - - 0 1", 1, 254, 0, "a pinned knight guards nothing beside its king"},
        {"2N1k3/3p4/2Q1n3/1B6/8/8/8/1N2R1RK b - - 0 1", 1, 1, 0, "mode 1 goes to the onward check at once"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnNode(c.fen, [&](TChessboard& b) { return RateBlackKingFreedom(b, c.limit, c.mode, false, c.bLineTakers); }),
                  c.rating)
            << c.why;
    // Rim flights count half in the edge-weighted form: h8 with g7, g8, h7 is 3 - 1.
    EXPECT_EQ(OnNode("7k/8/8/8/8/8/8/K7 w - - 0 1", [](TChessboard& b) { return RateBlackKingFreedom(b, 1, 0, true); }), 2);
}

TEST(BlackKingFreedom, CentralNeighboursAndLooseMenBesideTheKing)
{
    EXPECT_EQ(OnNode("8/8/8/8/8/8/8/k6K w - - 0 1", [](TChessboard& b) { return CountBlackKingCentralNeighbours(b); }), 0);
    EXPECT_EQ(OnNode("7K/8/8/4k3/8/8/8/8 w - - 0 1", [](TChessboard& b) { return CountBlackKingCentralNeighbours(b); }), 1);
    // A king on b2 has c3 as its only central neighbour, and the rook on c8 covers it.
    EXPECT_EQ(OnNode("2R4K/8/8/8/8/8/1k6/8 w - - 0 1", [](TChessboard& b) { return CountBlackKingCentralNeighbours(b); }), 0);

    // The pawn on h7 is defended by nothing but its king; the white king is beside it.
    EXPECT_TRUE(OnNode("7k/7p/6K1/8/8/8/8/7R w - - 0 1", [](TChessboard& b) { return TestBlackPiecesBesideBlackKing(b); }));
    // The bishop on g8 defends it.
    EXPECT_FALSE(OnNode("6bk/7p/6K1/8/8/8/8/7R w - - 0 1", [](TChessboard& b) { return TestBlackPiecesBesideBlackKing(b); }));
    // Beside the white king a man loose only to the king is not enough: another
    // white man must take it, and a pinned one takes nothing.
    EXPECT_FALSE(OnNode("4k3/4p3/3K4/8/8/8/8/Q7 b - - 0 1", [](TChessboard& b) { return TestBlackPiecesBesideBlackKing(b); }));
    EXPECT_TRUE(OnNode("4k3/4p2R/3K4/8/8/8/8/8 b - - 0 1", [](TChessboard& b) { return TestBlackPiecesBesideBlackKing(b); }));
    EXPECT_FALSE(OnNode("3rk3/3Rp3/3K4/8/8/8/8/8 b - - 0 1", [](TChessboard& b) { return TestBlackPiecesBesideBlackKing(b); }));
}

TEST(BlackKingFreedom, CornerPocket)
{
    const struct {
        std::vector<const char*> squares;
        bool bPocket;
    } cases[] = {
        {{"a1", "b1", "a2", "c3"}, true},  // two squares beside the corner
        {{"a1", "b1", "c1", "e4"}, true},  // c1 touches b1
        {{"a1", "b1", "b2", "d4"}, false}, // b2 is off the rim
        {{"b1", "a2", "c1", "d1"}, false}, // no corner
        {{"a1", "a2", "d1", "e1"}, false}, // d1 and e1 touch each other, not a2
        {{}, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> squares;
        for (const char* name : c.squares)
            squares.push_back(static_cast<uint8_t>(Sq(name)));
        EXPECT_EQ(king_freedom::IsCornerPocket(squares.data(), static_cast<int>(squares.size())), c.bPocket) << squares.size();
    }
}

TEST(BlackKingFreedom, LinesGuardedByARookOrQueen)
{
    using king_freedom::IsFileGuardedByWhiteRookOrQueen;
    using king_freedom::IsRankGuardedByWhiteRookOrQueen;
    const struct {
        const char* fen;
        bool bFile; // the line given
        int line;
        bool bGuarded;
        const char* why;
    } cases[] = {
        {"7K/8/8/8/8/8/4k3/R7 w - - 0 1", false, 0, true, "the scan towards the a-file reaches the rook"},
        {"7K/8/8/4k3/8/2n5/8/2R5 w - - 0 1", true, 2, false, "a black knight hides the rook below"},
        {"2R4K/8/8/2p1k3/8/8/8/8 w - - 0 1", true, 2, true, "a pawn on the king's rank stops no scan"},
        {"2R4K/2n5/8/4k3/8/8/8/2R5 w - - 0 1", true, 2, true, "the knight above only ends the upward scan"},
        {"2R4K/2n5/8/4k3/8/8/8/2B5 w - - 0 1", true, 2, false, "a bishop below decides against"},
        {"7K/8/8/4k3/8/8/8/2R5 w - - 0 1", true, 8, false, "off the board"},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        const bool bGuarded = c.bFile ? IsFileGuardedByWhiteRookOrQueen(p.Root(), c.line) : IsRankGuardedByWhiteRookOrQueen(p.Root(), c.line);
        EXPECT_EQ(bGuarded, c.bGuarded) << c.why;
    }
}

TEST(BlackKingFreedom, KingFencedByARookOrQueen)
{
    const struct {
        const char* fen;
        int plies;
        bool bFenced;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", 5, true, "the g-file open up to the king's own rank at the edge"},
        {"7k/8/8/8/8/6p1/8/K5R1 w - - 0 1", 5, false, "a pawn blocks the g-file"},
        {"3Rk3/8/8/8/8/8/8/K7 w - - 0 1", 5, true, "beside the king with White to move, unprotected"},
        {"3Rk3/8/8/8/8/8/8/K7 b - - 0 1", 6, false, "beside the king with Black to move, unprotected"},
        {"3Rk3/8/2N5/8/8/8/8/K7 b - - 0 1", 6, true, "beside the king with Black to move, protected"},
        {"3Rk3/8/2N5/b7/8/8/8/K7 b - - 0 1", 6, false, "protected, but the bishop takes it"},
        {"4k3/8/8/8/8/8/8/K4R2 w - - 0 1", 5, true, "one file over, open past the king's rank"},
        {"4k3/8/8/8/8/8/8/K5R1 w - - 0 1", 5, false, "two files over"},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        TChessboard& b = p.Root();
        b.m_shPliesLeft = static_cast<uint16_t>(c.plies);
        const TChessboard before = b;
        EXPECT_EQ(king_freedom::IsBlackKingFencedByWhiteRookOrQueen(b), c.bFenced) << c.why;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.why;
    }
}

TEST(BlackKingFreedom, BlackPieceGuardingASquareNextToTheKing)
{
    const struct {
        const char* fen;
        bool bGuard;
        const char* why;
    } cases[] = {
        {"4k3/8/8/3n4/8/8/8/K7 w - - 0 1", true, "the knight guards e7"},
        {"4k3/8/3p4/8/8/8/8/K7 w - - 0 1", false, "a pawn does not count"},
        {"4k3/3pp3/2b5/8/8/8/8/K7 w - - 0 1", false, "the bishop guards d7 only, which holds a black man"},
        {"3rk3/8/8/8/8/8/8/K7 w - - 0 1", true, "the rook guards d7"},
        {"4k3/4b3/8/8/8/8/8/K3R3 w - - 0 1", false, "the pinned bishop guards nothing"},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        EXPECT_EQ(king_freedom::HasBlackPieceGuardNextToKing(p.Root()), c.bGuard) << c.why;
    }
}

// Over the corpus positions: the flight-count predicates agree with the plain
// count, the edge-once form never exceeds it, the rating in mode 0 never
// rates the king freer than its flights, and no predicate changes the node.
TEST(BlackKingFreedom, AgreeWithTheFlightCountOnTheCorpus)
{
    for (const std::string& fen : test_support::CorpusFens()) {
        TRootPosition p(fen);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        const int flights = CountBlackKingFlightSquaresAround(b, b.m_blackKingFile, b.m_blackKingRank);
        for (int limit = 0; limit <= 8; ++limit) {
            EXPECT_EQ(HasMoreBlackKingFlightSquaresThan(b, limit), flights > limit) << fen;
            if (HasMoreBlackKingFlightSquaresThanEdgeOnce(b, limit)) {
                EXPECT_GT(flights, limit) << fen;
            }
            for (const uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{254}}) {
                const int rating = RateBlackKingFreedom(b, limit, mode, false);
                EXPECT_LE(rating, flights) << fen;
                if (flights <= limit) {
                    EXPECT_EQ(rating, flights) << fen;
                }
                EXPECT_LE(RateBlackKingFreedom(b, limit, mode, true), flights) << fen;
            }
        }
        CountBlackKingCentralNeighbours(b);
        TestBlackPiecesBesideBlackKing(b);
        king_freedom::IsBlackKingFencedByWhiteRookOrQueen(b);
        EXPECT_LE(king_freedom::CountBlackKingOuterFreeSquares(b), 3) << fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << fen;
    }
}

// The surround cut-off lets a king whose neighbours free of black men are at
// most the threshold go without rating it: the rating never exceeds that
// count, in either mode of the onward check, on the nodes of random games
// and on the corpus, the king in check or not.
TEST(BlackKingFreedom, FewOpenNeighboursNeverRateAboveTheirCount)
{
    int asked = 0;
    const auto check = [&asked](TChessboard& b) {
        if (b.m_blackKingFile < 0)
            return;
        const int open = std::popcount(king_neighbours::NeighboursFreeOfBlackMen(b, b.BlackKingSquare()));
        for (int limit = open; limit <= 5; ++limit)
            for (const uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{254}}) {
                ++asked;
                EXPECT_LE(RateBlackKingFreedom(b, limit, mode, false), limit) << "open " << open << " mode " << int(mode);
            }
    };
    uint32_t seed = 7301;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 3, 60, seed++, check);
    for (const std::string& fen : test_support::CorpusFens()) {
        TRootPosition p(fen);
        check(p.Root());
    }
    EXPECT_GT(asked, 1000);
}

// The listing by files against the neighbour walk: every king square, every
// subset of its neighbours.
TEST(BlackKingFreedom, NeighboursListedByFileInTheWalkOrder)
{
    TRootPosition p("k7/8/8/8/8/8/8/7K w - - 0 1");
    TChessboard b = p.Root();
    for (int king = 0; king < 64; ++king) {
        b.m_blackKingFile = static_cast<int8_t>(king & 7);
        b.m_blackKingRank = static_cast<int8_t>(king >> 3);
        const uint64_t ring = king_neighbours::kKingStepSets[king];
        for (uint64_t set = ring;; set = (set - 1) & ring) {
            uint8_t walk[8], byFile[8];
            const int n = king_neighbours::ListNeighboursIn(set, king & 7, king >> 3, walk);
            ASSERT_EQ(king_freedom::ListBlackKingNeighboursByFile(b, set, byFile), n) << king << " " << set;
            EXPECT_EQ(std::vector<uint8_t>(walk, walk + n), std::vector<uint8_t>(byFile, byFile + n)) << king << " " << set;
            if (!set)
                break;
        }
    }
}
