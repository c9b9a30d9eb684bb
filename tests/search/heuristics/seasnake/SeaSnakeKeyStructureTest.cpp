#include <gtest/gtest.h>

#include <cstring>

#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/positiontest/QuietThreatMoves.h"
#include "search/heuristics/seasnake/SeaSnakeKeyStructure.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/SingleDefence.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "search/ShortTestSupport.h"

TEST(SeaSnakeKeyStructure, NothingTriedWithoutPliesOrWithOnlyHeavyPieces)
{
    struct TCase {
        const char* fen;
        int plies;
    } cases[] = {
        {"7k/6pp/8/8/3b4/8/6P1/K7 w - - 0 1", 13}, // too few plies
        {"7k/8/8/8/3r4/8/8/KQ6 w - - 0 1", 21},    // only queens and rooks
    };
    for (const TCase& c : cases) {
        TSearchProblem problem;
        TSearchRoot p(c.fen, c.plies);
        p.Root().m_pProblem = &problem;
        const TMove already = {1, 2, 0, 0};
        problem.m_setRestrictedMoves.insert(already);
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = GenerateWhiteMovesBySquare(p.Root(), moves);
        const TChessboard before = p.Root();
        EXPECT_FALSE(AnalyzeKeyStructure(p.Root(), n, moves)) << c.fen;
        EXPECT_FALSE(AnalyzeKeyStructureAfterDefence(p.Root())) << c.fen;
        EXPECT_EQ(problem.m_setRestrictedMoves.size(), 1u) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << c.fen;
        p.Root().m_pProblem = nullptr;
    }
}

TEST(SeaSnakeKeyStructure, DefenceTests)
{
    // Ra1 mates: a mating reply, with the mask restored afterwards.
    TSearchRoot mating("r5k1/8/8/8/8/8/5PPP/7K b - - 0 1", 20);
    mating.Root().m_specialHeuristics = SH_3MOVESTOMATE;
    EXPECT_TRUE(HasBlackMatingReply(mating.Root()));
    EXPECT_EQ(mating.Root().m_specialHeuristics, SH_3MOVESTOMATE);
    // Black's only move Kb8 is met by Rh8 mate: no defence, a reply was made.
    TSearchRoot lost("k7/8/1K6/8/8/8/8/7R b - - 0 1", 20);
    TMove reply{};
    EXPECT_EQ(FindSingleBlackDefence(lost.Root(), &reply), 2);
    EXPECT_EQ(FindSingleDefenceDeep(lost.Root(), &reply), 2);
    EXPECT_FALSE(HasSingleDefence(lost.Root(), &reply));
    // Bare kings: every move defends.
    TSearchRoot bare("k7/8/8/8/8/8/8/7K b - - 0 1", 20);
    EXPECT_EQ(FindSingleBlackDefence(bare.Root(), &reply), 0);
    EXPECT_EQ(CountUnrefutedBlackPieces(bare.Root()), 1);
}

TEST(SeaSnakeKeyStructure, MateByChecks)
{
    TSearchRoot mate("k7/8/1K6/8/8/8/8/7R w - - 0 1", 19);
    EXPECT_TRUE(TestMateByChecksShallow(mate.Root(), 7));
    EXPECT_FALSE(TestMateByChecksShallow(mate.Root(), 0));
    TSearchRoot none("k7/8/8/8/8/8/8/6NK w - - 0 1", 19);
    EXPECT_FALSE(TestMateByChecksShallow(none.Root(), 7));
}

// A mate by checks is a mate: the exhaustive oracle agrees on random play.
TEST(SeaSnakeKeyStructure, MateByChecksIsAMateInRandomPlay)
{
    uint32_t seed = 2718;
    int found = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 4, 60, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove())
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 5;
            if (TestMateByChecksShallow(node, 5)) {
                ++found;
                EXPECT_TRUE(test_support::OracleMatesWithin(node, 3)) << fen;
            }
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(found, 0);
}

TEST(SeaSnakeKeyStructure, QuietThreatMoves)
{
    // Kb6 threatens Rh8 mate; Ra1 checks and counts never; Rh2 threatens
    // Kb6 and Rh8 mate, a mate in two; Kc4 threatens nothing that soon.
    TSearchRoot p("k7/8/8/1K6/8/8/8/7R w - - 0 1", 19);
    const TMove moves[] = {test_support::MoveOf("b5b6"), test_support::MoveOf("h1a1"), test_support::MoveOf("h1h2"),
                           test_support::MoveOf("b5c4")};
    EXPECT_EQ(CountQuietThreatMoves(p.Root(), 4, moves), 2);
}
