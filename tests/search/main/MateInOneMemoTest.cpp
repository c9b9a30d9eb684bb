// The per-thread memo of the leaves' mate-in-one answers must give what
// FindMateInOne gives, also where the same squares come with another line.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "search/main/MateInOneMemo.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

// The same squares twice: after c7-c5, where bxc6 e.p. uncovers the rook's
// mate along the fifth rank, and after a knight move, where no mate exists.
TEST(MateInOneMemo, AnEnPassantMateIsNotLentToTheSameSquares)
{
    TSearchRoot afterPawn("1RB4n/2p5/8/kP5R/8/1K6/8/8 b - - 0 1", 2);
    TSearchRoot afterKnight("1RB5/8/6n1/kPp4R/8/1K6/8/8 b - - 0 1", 2);
    TChessboard* withCapture = PlayMove(afterPawn.Root(), "c7c5");
    TChessboard* without = PlayMove(afterKnight.Root(), "g6h8");
    ASSERT_NE(withCapture, nullptr);
    ASSERT_NE(without, nullptr);
    ASSERT_EQ(std::memcmp(withCapture->m_squares, without->m_squares, sizeof without->m_squares), 0);
    ASSERT_TRUE(FindMateInOne(*withCapture));
    ASSERT_FALSE(FindMateInOne(*without));
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(FindMateInOneMemoized(*withCapture)) << round;
        EXPECT_FALSE(FindMateInOneMemoized(*without)) << round;
    }
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(FindMateInOneMemoized(*without)) << round;
        EXPECT_TRUE(FindMateInOneMemoized(*withCapture)) << round;
    }
}

// Every White node of random games, asked of the memo twice (the second
// answer comes from it where the squares decide) and of FindMateInOne.
TEST(MateInOneMemo, GivesTheAnswersOfFindMateInOneInRandomPlay)
{
    std::vector<std::string> starts = RandomPlayStartPositions();
    // Positions with mates near: back ranks, a boxed king, promotions.
    starts.insert(starts.end(), {
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "7k/6pp/8/8/8/8/1Q4PP/1R4K1 w - - 0 1",
        "k7/2P5/1K6/8/8/8/8/7R w - - 0 1",
        "5rk1/5ppp/8/6N1/8/8/B7/K3R3 w - - 0 1",
    });
    uint32_t seed = 2711;
    int asked = 0, mates = 0;
    for (const std::string& fen : starts) {
        PlayRandomGames(
            fen, 6, 40, seed++,
            [&](TChessboard& node) {
                if (!node.IsWhiteToMove())
                    return;
                const uint16_t plies = node.m_shPliesLeft;
                node.m_shPliesLeft = 1;
                const bool bExpected = FindMateInOne(node);
                EXPECT_EQ(FindMateInOneMemoized(node), bExpected) << fen;
                EXPECT_EQ(FindMateInOneMemoized(node), bExpected) << fen;
                node.m_shPliesLeft = plies;
                ++asked;
                mates += bExpected;
            },
            []() -> std::unique_ptr<TNodeStack> { return TSearchContext::Allocate(nullptr); });
    }
    EXPECT_GT(asked, 1000);
    EXPECT_GT(mates, 10);
}

// Every code a node holds packs on every square, alike with and without
// the check of the codes (every way of checking, with either width of
// vectors), any other code on any square refuses the board, and no two
// boards a square apart pack alike: a shared form would lend one board's
// answer to the other.
TEST(MateInOneMemo, PacksEveryNodeCodeApartAndRefusesTheRest)
{
    const TPieceCode nodeCodes[] = {EMPTY,       WHITE_KING,  WHITE_PAWN,   WHITE_BISHOP, WHITE_ROOK,  WHITE_QUEEN,  WHITE_KNIGHT,
                                    BLACK_KING,  BLACK_PAWN,  BLACK_BISHOP, BLACK_ROOK,   BLACK_QUEEN, BLACK_KNIGHT, BLOCKED_BLACK_PAWN};
    // A busy background, so that a nibble leaking into its neighbour shows.
    TPieceCode background[64];
    for (int sq = 0; sq < 64; ++sq)
        background[sq] = nodeCodes[(sq * 5 + 3) % 14];
    std::set<std::array<uint64_t, 4>> forms;
    int boards = 0;
    for (int sq = 0; sq < 64; ++sq) {
        for (int code = 0; code < 256; ++code) {
            TPieceCode squares[64];
            std::memcpy(squares, background, sizeof squares);
            squares[sq] = static_cast<TPieceCode>(code);
            const bool bNodeCode = std::find(std::begin(nodeCodes), std::end(nodeCodes), code) != std::end(nodeCodes);
            TPackedSquares packed, portable, narrow;
            ASSERT_EQ(PackSquares(squares, packed), bNodeCode) << sq << " " << code;
            ASSERT_EQ(PackSquaresWithoutShuffles(squares, portable), bNodeCode) << sq << " " << code;
            ASSERT_EQ(PackSquaresWithoutWideVectors(squares, narrow), bNodeCode) << sq << " " << code;
            if (bNodeCode) {
                ASSERT_EQ(std::memcmp(&packed, &portable, sizeof packed), 0) << sq << " " << code;
                ASSERT_EQ(std::memcmp(&packed, &narrow, sizeof packed), 0) << sq << " " << code;
            }
            if (bNodeCode && code != background[sq]) {
                forms.insert({packed.m_words[0], packed.m_words[1], packed.m_words[2], packed.m_words[3]});
                ++boards;
            }
        }
    }
    TPackedSquares packed;
    ASSERT_TRUE(PackSquares(background, packed));
    forms.insert({packed.m_words[0], packed.m_words[1], packed.m_words[2], packed.m_words[3]});
    EXPECT_EQ(static_cast<int>(forms.size()), boards + 1);
}

// Boards a square apart with different answers, asked in turn: a hit on
// part of the board would hand one the other's answer.
TEST(MateInOneMemo, ABoardOneSquareApartIsNotAHit)
{
    const struct {
        const char* mate;
        const char* noMate;
    } cases[] = {
        // Without the h7 pawn the king flies from the back-rank mate.
        {"6k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1", "6k1/5pp1/8/8/8/8/8/3R2K1 w - - 0 1"},
        // A rook on g8, in the last word, takes on h8.
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "k5r1/8/1K6/8/8/8/8/7R w - - 0 1"},
        // A bishop on a1, the first square of the word the index is mixed into.
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "k7/8/1K6/8/8/8/8/b6R w - - 0 1"},
    };
    for (const auto& c : cases) {
        TSearchRoot mate(c.mate, 1);
        TSearchRoot noMate(c.noMate, 1);
        ASSERT_TRUE(FindMateInOne(mate.Root())) << c.mate;
        ASSERT_FALSE(FindMateInOne(noMate.Root())) << c.noMate;
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(FindMateInOneMemoized(mate.Root())) << c.mate << " " << round;
            EXPECT_FALSE(FindMateInOneMemoized(noMate.Root())) << c.noMate << " " << round;
        }
    }
}

