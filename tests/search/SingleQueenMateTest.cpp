// The single-queen mate search against the plain exhaustive search.

#include "search/main/SingleQueenMate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/MoveText.h"
#include "search/heuristics/SelectionQueries.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

namespace {

// A root with one chosen candidate square, so that the search runs at once.
struct TQueenCase {
    TSearchRoot position;
    TQueenCase(const std::string& fen, int moves, uint8_t candidate) : position(fen, 2 * moves - 1)
    {
        TSolveState& st = SolveStateOf(position.Root());
        st.m_SingleQueenTrials[0] = candidate;
        st.m_SingleQueenTrials[1] = st.m_SingleQueenTrials[2] = st.m_SingleQueenTrials[3] = 0xFF;
        st.m_nSingleQueenTrialIndex = 0;
        st.m_bNoFurtherSingleQueenTrial = 0;
        st.m_vFoundMoves.Clear();
    }
    TChessboard& Root() { return position.Root(); }
    std::vector<TMove> Found() { return SolveStateOf(Root()).m_vFoundMoves.m_Moves; }
};

std::vector<std::string> Texts(const std::vector<TMove>& moves)
{
    std::vector<std::string> out;
    for (const TMove& m : moves)
        out.push_back(MoveToCoordinates(m));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// With king and queen against a lone king every mate is the queen's: the
// queen-only search finds exactly the oracle's queen keys.
TEST(SingleQueenMate, FindsTheOraclesQueenKeysAgainstALoneKing)
{
    struct TCase {
        const char* fen;
        int moves;
    } const cases[] = {
        {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 2},
        {"k7/8/2K5/8/8/8/8/7Q w - - 0 1", 2},
        {"8/8/8/4k3/8/8/1Q6/K7 w - - 0 1", 2},
        {"7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 3},
    };
    for (const TCase& c : cases) {
        TQueenCase search(c.fen, c.moves, 63);
        const int8_t r = FindSingleQueenMateRoot(search.Root(), false);
        TSearchRoot reference(c.fen, 2 * c.moves - 1);
        std::vector<TMove> expected;
        for (const TMove& key : test_support::OracleMatingKeys(reference.Root(), c.moves))
            if (key.m_from == reference.Root().m_whiteQueenSquare)
                expected.push_back(key);
        EXPECT_EQ(Texts(search.Found()), Texts(expected)) << c.fen;
        EXPECT_EQ(r, expected.empty() ? 0 : 1) << c.fen;
    }
}

// Worker 1 of 3 searches the queen's moves 1, 4, 7, ... of the generation order.
TEST(SingleQueenMate, AWorkerSearchesItsShareOfTheTopMoves)
{
    const char* const fen = "7k/8/6K1/8/8/8/8/1Q6 w - - 0 1";
    TQueenCase all(fen, 2, 63);
    ASSERT_EQ(FindSingleQueenMateRoot(all.Root(), false), 1);
    TQueenCase share(fen, 2, 63);
    TSolveState& st = SolveStateOf(share.Root());
    st.m_nSolveThreads = 3;
    st.m_nWorkerId = 1;
    FindSingleQueenMateRoot(share.Root(), false);
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t count = share.Root().GenerateWhiteMovesFromSquare(share.Root().m_whiteQueenSquare, moves);
    const std::vector<std::string> found = Texts(all.Found());
    std::vector<TMove> expected;
    for (int i = 1; i < count; i += 3)
        if (std::find(found.begin(), found.end(), MoveToCoordinates(moves[i])) != found.end())
            expected.push_back(moves[i]);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Texts(share.Found()), Texts(expected));
}

// Without a queen or a pawn White has nothing to mate with: doubtful at once.
TEST(SingleQueenMate, NoQueenAndNoPawnIsDoubtful)
{
    TQueenCase rook("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 2, 63);
    EXPECT_EQ(FindSingleQueenMateRoot(rook.Root(), false), -1);
}

// Without chosen candidates the search chooses them; none chosen means no
// mate, and the list is left empty for the next call.
TEST(SingleQueenMate, NoCandidateSquaresMeansNoMate)
{
    TQueenCase search("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 2, 63);
    TSolveState& st = SolveStateOf(search.Root());
    st.m_bNoFurtherSingleQueenTrial = 255;
    if (FindSingleQueenMateSquares(search.Root()) == 0xFF) {
        EXPECT_EQ(FindSingleQueenMateRoot(search.Root(), false), 0);
        EXPECT_EQ(st.m_SingleQueenTrials[0], 0xFF);
        EXPECT_NE(st.m_bNoFurtherSingleQueenTrial, 0);
    }
}

TEST(SingleQueenMate, BlackPawnsBlocked)
{
    struct TCase {
        const char* fen;
        bool blocked;
    } const cases[] = {
        {"7k/8/8/8/8/8/8/K6Q w - - 0 1", true},          // no pawn
        {"7k/8/8/p7/P7/8/8/K6Q w - - 0 1", true},        // rammed
        {"7k/8/8/p7/8/8/8/K6Q w - - 0 1", false},        // free to step
        {"7k/8/8/pp6/P7/8/8/K6Q w - - 0 1", false},      // b5 steps
        {"7k/8/8/1p6/1PP5/8/8/K6Q w - - 0 1", false},    // b5 takes c4
        {"7k/8/8/1p6/1Pp5/8/8/K6Q w - - 0 1", false},    // c4 steps
    };
    for (const TCase& c : cases) {
        TSearchRoot root(c.fen, 3);
        EXPECT_EQ(AreAllBlackPawnsBlocked(root.Root()), c.blocked) << c.fen;
    }
}
