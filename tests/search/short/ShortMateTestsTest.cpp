// The short mate tests: a White move answered by quicker mates (against the
// oracle), the king-move tests, the mate in two by check or threat and the
// mate in four without the register.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "board/texts/MoveText.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/NodeTests.h"
#include "search/short/QuickMateMoves.h"
#include "search/short/ShortSolvers.h"

using namespace test_support;

namespace {

// Every legal first move of the corpus's problems of the given lengths: the
// move passes exactly when the oracle mates after every reply within the
// moves left.  Returns the moves tried.
int CheckWhiteMovesForQuickerMate(int fromMoves, int toMoves)
{
    int tried = 0, passed = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < fromMoves || e.m_nMoves > toMoves)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        TChessboard& root = position.Root();
        TMove moves[1024];
        const int n = GeneratePseudoLegalMoves(root, moves);
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyToChildSlot(root);
            TMove m = moves[i];
            if (!child.MakeWhiteMove(m))
                continue;
            const bool oracle = OracleAllRepliesMated(child, e.m_nMoves);
            const TChessboard before = root;
            const bool answer = TryWhiteMoveForQuickerMate(root, moves[i]);
            EXPECT_EQ(answer, oracle) << e.m_fen << " " << MoveToCoordinates(moves[i]);
            EXPECT_EQ(std::memcmp(&before, &root, sizeof before), 0);
            ++tried;
            passed += answer;
        }
    }
    EXPECT_GT(passed, 10);
    return tried;
}

} // namespace

TEST(ShortMateTests, WhiteMoveForQuickerMateAgreesWithTheOracle)
{
    EXPECT_GT(CheckWhiteMovesForQuickerMate(1, 2), 800);
}

// The mates in three (minutes).
TEST(ShortMateTestsLong, WhiteMoveForQuickerMateAgreesWithTheOracle)
{
    EXPECT_GT(CheckWhiteMovesForQuickerMate(3, 3), 500);
}

TEST(ShortMateTests, WhiteMoveThatStalematesFails)
{
    // Qg6 stalemates the king on h8.
    TSearchRoot position("7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 5);
    EXPECT_FALSE(TryWhiteMoveForQuickerMate(position.Root(), PackMove(6, 46)));
    // Qg7 mates at once.
    EXPECT_TRUE(TryWhiteMoveForQuickerMate(position.Root(), PackMove(6, 54)));
    // On White's last ply only a move that mates at once passes.
    TSearchRoot last("7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 1);
    EXPECT_TRUE(TryWhiteMoveForQuickerMate(last.Root(), PackMove(6, 54)));
    EXPECT_FALSE(TryWhiteMoveForQuickerMate(last.Root(), PackMove(6, 38))); // Qg5, Kh7 and no time left
}

TEST(ShortMateTests, KingMovesAndOpposition)
{
    // Ka6 takes the opposition on the a-file: Kb8 and Rh8#.
    TSearchRoot near("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    near.Root().m_specialHeuristics = SH_SEASNAKE;
    EXPECT_TRUE(TryOppositionKingMoves(near.Root()));
    EXPECT_TRUE(TryKingMovesForQuickerMate(near.Root()));
    EXPECT_EQ(near.Root().m_specialHeuristics, SH_SEASNAKE);
    // Kings four squares apart: no opposition move is tried.
    TSearchRoot far("k7/8/8/8/4K3/8/8/7R w - - 0 1", 5);
    EXPECT_FALSE(TryOppositionKingMoves(far.Root()));
    // Only moves off the first rank count.
    TSearchRoot low("8/8/8/8/8/8/1R6/k1K5 w - - 0 1", 3);
    EXPECT_FALSE(TryKingMovesForQuickerMate(low.Root()));
}

TEST(ShortMateTests, MateInTwoByCheckOrThreat)
{
    // One ply left: never.
    TSearchRoot onePly("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1);
    EXPECT_FALSE(IsMateInTwoByCheckOrThreat(onePly.Root()));
    // A mating check counts at once.
    TSearchRoot mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    EXPECT_TRUE(IsMateInTwoByCheckOrThreat(mate.Root()));
    // Kb6 threatens Rh8# (the king cannot be taken): a mate in two.
    TSearchRoot kingThreat("k7/8/2K5/8/8/8/8/7R w - - 0 1", 3);
    EXPECT_TRUE(IsMateInTwoByCheckOrThreat(kingThreat.Root()));
    // Only Ng5 or Ne5 threaten the smothered mate Nf7#, and black pawns
    // take the knight on either square: not counted.
    TSearchRoot takeable("6rk/6pp/3p3p/8/8/5N2/8/6K1 w - - 0 1", 3);
    const bool bAnswer = IsMateInTwoByCheckOrThreat(takeable.Root());
    EXPECT_FALSE(bAnswer);
}

// The mate in four without the register: the corpus's mates are found with a
// listed key, and with fewer than seven plies the answer is the mate in
// three's.
TEST(ShortMateTests, MateInFourWithoutLookUp)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 3)
            continue;
        TSearchRoot position(e.m_fen, 7);
        TSolveState& st = position.Context().m_state;
        st.m_moveMateFound = {};
        EXPECT_TRUE(FindMateInFourWithoutLookUp(position.Root())) << e.m_fen;
        const std::string key = MoveToCoordinates(st.m_moveMateFound);
        if (e.m_nMoves == 4) {
            EXPECT_NE(std::find(e.m_keys.begin(), e.m_keys.end(), key), e.m_keys.end()) << e.m_fen << " " << key;
        }
        TSearchRoot shorter(e.m_fen, 5);
        EXPECT_EQ(FindMateInFourWithoutLookUp(shorter.Root()), e.m_nMoves <= 3) << e.m_fen;
    }
}
