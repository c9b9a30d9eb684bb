// The single-queen mate search against the plain exhaustive search.

#include "search/main/SingleQueenMate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/makers/HeurParams.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/MoveText.h"
#include "search/heuristics/selection/SingleQueenMateSquares.h"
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
        st.m_iSingleQueenMateTarget = 0;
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

// The queen search proves only mates that end with the black king on the
// candidate square; every key it names must be one of the oracle's, and it
// never reports a mate where the oracle has none.
TEST(SingleQueenMate, ProvesOnlyOracleKeysAndMatesOnTheCandidateSquare)
{
    struct TCase {
        const char* fen;
        int moves;
        std::vector<std::string> found; // exactly these, when not empty
    } const cases[] = {
        // Kh8 must leave h8 after any quiet move: only the mate in one stays.
        {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 2, {"b1b8"}},
        // The king on a8 is too far from h8 to be driven there in time.
        {"k7/8/2K5/8/8/8/8/7Q w - - 0 1", 2, {}},
        {"8/8/8/4k3/8/8/1Q6/K7 w - - 0 1", 2, {}},
        {"7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 3, {"a1a7", "a1e5", "a1g1"}},
    };
    for (const TCase& c : cases) {
        TQueenCase search(c.fen, c.moves, 63);
        const int8_t r = FindSingleQueenMateRoot(search.Root(), false);
        TSearchRoot reference(c.fen, 2 * c.moves - 1);
        const std::vector<std::string> keys = Texts(test_support::OracleMatingKeys(reference.Root(), c.moves));
        const std::vector<std::string> found = Texts(search.Found());
        EXPECT_TRUE(std::includes(keys.begin(), keys.end(), found.begin(), found.end())) << c.fen;
        EXPECT_EQ(found, c.found) << c.fen;
        EXPECT_EQ(r == 1, !found.empty()) << c.fen;
    }
}

// With the black king already on the candidate square and a mate at once,
// the top still names the mating move: a mate without a key would leave the
// caller nothing to report.
TEST(SingleQueenMate, TheTopNamesAMateAtOnce)
{
    TQueenCase search("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 2, 63);
    SolveStateOf(search.Root()).m_bSingleQueenMatePawnMode = 0;
    EXPECT_EQ(FindSingleQueenMateRoot(search.Root(), false), 1);
    EXPECT_EQ(Texts(search.Found()), std::vector<std::string>{"b1b8"});
}

// A worker of three searches the queen's moves of its share of the order
// the search gives them (move i goes to worker i mod 3).
TEST(SingleQueenMate, AWorkerSearchesItsShareOfTheTopMoves)
{
    const char* const fen = "7k/8/5K2/8/8/8/8/Q7 w - - 0 1";
    TQueenCase all(fen, 3, 63);
    ASSERT_EQ(FindSingleQueenMateRoot(all.Root(), false), 1);
    const std::vector<std::string> found = Texts(all.Found());
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t count = all.Root().GenerateWhiteMovesFromSquare(all.Root().m_whiteQueenSquare, moves);
    OrderWhiteMovesForSingleQueenMate(all.Root(), count, moves, 63);
    int first = 0;
    while (first < count && std::find(found.begin(), found.end(), MoveToCoordinates(moves[first])) == found.end())
        ++first;
    ASSERT_LT(first, count);

    TQueenCase share(fen, 3, 63);
    TSolveState& st = SolveStateOf(share.Root());
    st.m_nSolveThreads = 3;
    st.m_nWorkerId = static_cast<int16_t>(first % 3);
    FindSingleQueenMateRoot(share.Root(), false);
    std::vector<TMove> expected;
    for (int i = first % 3; i < count; i += 3)
        if (std::find(found.begin(), found.end(), MoveToCoordinates(moves[i])) != found.end())
            expected.push_back(moves[i]);
    EXPECT_EQ(Texts(share.Found()), Texts(expected));
}

// Black's node: mate and stalemate, a man that leaves the king-and-pawns
// pattern, and a king too far from the candidate square.
TEST(SingleQueenMate, BlackNodeAnswers)
{
    struct TCase {
        const char* fen;
        int plies;
        int8_t answer;
    } const cases[] = {
        {"7k/7Q/6K1/8/8/8/8/8 b - - 0 1", 2, 1},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, 0}, // stalemated
        // From four plies on a knight's move ends the line: no mate.
        {"7k/8/5K2/8/8/8/1n6/Q7 b - - 0 1", 4, 0},
        // Kb7 and every other step stay six files from h8 with three plies left.
        {"k7/8/2K5/8/8/8/8/7Q b - - 0 1", 4, -1},
    };
    for (const TCase& c : cases) {
        TSearchRoot node(c.fen, c.plies);
        TSolveState& st = SolveStateOf(node.Root());
        st.m_SingleQueenTrials[0] = 63;
        st.m_SingleQueenTrials[1] = st.m_SingleQueenTrials[2] = st.m_SingleQueenTrials[3] = 0xFF;
        st.m_iSingleQueenMateTarget = 0;
        st.m_bNoFurtherSingleQueenTrial = 0;
        EXPECT_EQ(FindSingleQueenMateForAllReplies(node.Root(), false), c.answer) << c.fen;
    }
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
        {"7k/8/8/4p3/3NB3/8/8/K6Q w - - 0 1", true},     // no white pawn below e5
        {"k7/8/8/8/8/7Q/1p6/1BN1K3 w - - 0 1", true},    // nor below b2
    };
    for (const TCase& c : cases) {
        TSearchRoot root(c.fen, 3);
        EXPECT_EQ(AreBlackPawnsBlockedAndUnattacked(root.Root()), c.blocked) << c.fen;
    }
}

// The target the solver tries is part of the heuristics key, so that the
// register keeps the positions of each target apart; the top's move to the
// next target takes the key along.
TEST(SingleQueenMate, EachTargetHasItsOwnHeuristicsKey)
{
    TQueenCase search("7k/8/5K2/8/7p/8/7P/Q7 w - - 0 1", 3, 0);
    TChessboard& node = search.Root();
    TSolveState& st = SolveStateOf(node);
    node.m_specialHeuristics |= SH_SINGLEQUEENMATE;
    st.m_iSingleQueenMateTarget = 0;
    const uint32_t first = ComputeHeurParams(node);
    st.m_iSingleQueenMateTarget = 1;
    EXPECT_NE(ComputeHeurParams(node), first);

    // The top goes on through the list to the last slot; the node's key is
    // that slot's.
    TQueenCase top("7k/8/5K2/8/7p/8/7P/Q7 w - - 0 1", 3, 0);
    TChessboard& root = top.Root();
    TSolveState& s = SolveStateOf(root);
    s.m_SingleQueenTrials[0] = 0xFF;
    s.m_SingleQueenTrials[1] = s.m_SingleQueenTrials[2] = s.m_SingleQueenTrials[3] = 0;
    s.m_bNoFurtherSingleQueenTrial = 255;
    s.m_bSingleQueenMatePawnMode = 1;
    root.m_specialHeuristics |= SH_SINGLEQUEENMATE;
    root.m_heurParams = ComputeHeurParams(root);
    const uint32_t atFirst = root.m_heurParams;
    FindSingleQueenMateRoot(root, false);
    ASSERT_EQ(s.m_iSingleQueenMateTarget, 3);
    EXPECT_NE(root.m_heurParams, atFirst);
    EXPECT_EQ(root.m_heurParams, ComputeHeurParams(root));
}

// While no candidates are chosen (the black pawns can still move), the top
// goes on through the following slots of the list as it stands once its
// moves are searched.
TEST(SingleQueenMate, TheTopGoesOnThroughTheListWhileNoCandidateIsChosen)
{
    TQueenCase search("7k/8/5K2/8/7p/8/7P/Q7 w - - 0 1", 3, 0);
    TSolveState& st = SolveStateOf(search.Root());
    st.m_SingleQueenTrials[0] = 0xFF;
    st.m_SingleQueenTrials[1] = st.m_SingleQueenTrials[2] = st.m_SingleQueenTrials[3] = 0;
    st.m_bNoFurtherSingleQueenTrial = 255;
    st.m_bSingleQueenMatePawnMode = 1;
    const int8_t r = FindSingleQueenMateRoot(search.Root(), false);
    EXPECT_EQ(st.m_iSingleQueenMateTarget, 3);
    TSearchRoot reference("7k/8/5K2/8/7p/8/7P/Q7 w - - 0 1", 5);
    const std::vector<std::string> keys = Texts(test_support::OracleMatingKeys(reference.Root(), 3));
    const std::vector<std::string> found = Texts(search.Found());
    EXPECT_TRUE(std::includes(keys.begin(), keys.end(), found.begin(), found.end()));
    EXPECT_EQ(r == 1, !found.empty());
}
