#include <gtest/gtest.h>

#include "search/ShortTestSupport.h"
#include "search/runtime/SearchRoot.h"
#include "support/search/ShortMateKeys.h"
#include "support/TestMoves.h"

using namespace test_support;

// Every position of the corpus: the short solvers find the mate and no mate
// one move sooner, and up to mates in three exactly the listed keys (the
// keys of the mates in four are compared in the long test below).
TEST(ShortMateCorpus, SolversFindTheListedKeysAndNoShorterMate)
{
    const auto corpus = short_test::LoadCorpus();
    ASSERT_GT(corpus.size(), 100u);
    for (const auto& e : corpus) {
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        TChessboard& root = position.Root();
        EXPECT_TRUE(FindShortMate(root, e.m_nMoves)) << e.m_fen;
        if (e.m_nMoves > 1) {
            EXPECT_FALSE(FindShortMate(root, e.m_nMoves - 1)) << e.m_fen;
        }
        if (e.m_nMoves <= 3) {
            EXPECT_EQ(short_test::KeyTexts(ListShortMateKeys(root, e.m_nMoves)), e.m_keys) << e.m_fen;
        }
    }
}

// The same against the oracle, key by key (the #4 positions take a while).
TEST(ShortMateCorpusLong, SolversAgreeWithOracleKeyByKey)
{
    for (const auto& e : short_test::LoadCorpus()) {
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves + 1);
        TChessboard& root = position.Root();
        const auto oracle = short_test::KeyTexts(OracleMatingKeys(root, e.m_nMoves));
        EXPECT_EQ(oracle, e.m_keys) << e.m_fen;
        if (e.m_nMoves > 1) {
            EXPECT_FALSE(OracleMatesWithin(root, e.m_nMoves - 1)) << e.m_fen;
        }
        TSearchRoot solved(e.m_fen, 2 * e.m_nMoves - 1);
        EXPECT_EQ(short_test::KeyTexts(ListShortMateKeys(solved.Root(), e.m_nMoves)), oracle) << e.m_fen;
    }
}
