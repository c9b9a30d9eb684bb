// The quicker-mate look-up: every bound against the oracle on the corpus and
// in random play, the node and the solving state put back on every exit, and
// the allowance granted to table mates try by try.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/QuickerMateTries.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"
#include "support/RandomPlay.h"

using namespace test_support;

namespace {

using TLookUp = uint8_t (*)(TChessboard&);

struct TBound {
    const char* m_name;
    TLookUp m_lookUp;
    int m_bound;
    bool m_bSingleTry = false;
};

const TBound kBounds[] = {
    {"3", LookForQuickerMate<3>, 3},
    {"5", LookForQuickerMate<5>, 5},
    {"7", LookForQuickerMate<7>, 7},
    {"9", LookForQuickerMate<9>, 9},
    {"11", LookForQuickerMate<11>, 11},
    {"13", LookForQuickerMate<13>, 13},
    {"15", LookForQuickerMate<15>, 15},
    {"17", LookForQuickerMate<17>, 17},
    {"19", LookForQuickerMate<19>, 19},
    {"unbounded", LookForQuickerMate<QUICKER_MATE_UNBOUNDED>, QUICKER_MATE_UNBOUNDED},
    {"single try", LookForQuickerMateSingleTry, 9, true},
};

// The deepest try of a bound on a node of `plies` plies, in whole moves.
int MovesSearched(const TBound& b, int plies)
{
    const int deepest = std::min(plies, b.m_bound);
    return (deepest + 1) / 2;
}

// Runs one look-up and checks that the node and the solving state's nesting,
// allowance and node count are as before.  Returns the answer.
bool LookUpRestoring(const TBound& b, TChessboard& node, const std::string& where)
{
    TSolveState& st = SolveStateOf(node);
    const TChessboard before = node;
    const uint8_t nesting = st.m_bQuickerMateMode;
    const uint16_t allowance = st.m_nAdditionalPlies, shortening = st.m_shQuickerMateShortening;
    const uint64_t counted = node.m_pProblem ? node.m_pProblem->m_nProgressNodes.load() : 0;
    const bool bMate = b.m_lookUp(node) != 0;
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << where << " bound " << b.m_name;
    EXPECT_EQ(st.m_bQuickerMateMode, nesting) << where;
    EXPECT_EQ(st.m_nAdditionalPlies, nesting ? allowance : 0) << where;
    EXPECT_EQ(st.m_shQuickerMateShortening, shortening) << where;
    if (node.m_pProblem) {
        EXPECT_EQ(node.m_pProblem->m_nProgressNodes.load(), counted) << where;
    }
    return bMate;
}

} // namespace

namespace {

// Every corpus problem on its own length and two moves more: a bound finds
// the mate exactly when its deepest try reaches the mate's length, which the
// corpus holds and the oracle confirms one move short of it.
int CheckCorpusBounds(int fromMoves, int toMoves)
{
    int checked = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < fromMoves || e.m_nMoves > toMoves)
            continue;
        for (int extra : {0, 2}) {
            const int P = 2 * e.m_nMoves - 1 + extra;
            TSearchRoot position(e.m_fen, P);
            TSearchProblem problem;
            position.Root().m_pProblem = &problem;
            problem.m_nProgressNodes = 123;
            std::map<int, bool> oracle; // mate within k moves
            auto mates = [&](int k) {
                if (k >= e.m_nMoves)
                    return true; // the corpus's length, checked against the oracle below
                auto it = oracle.find(k);
                if (it == oracle.end())
                    it = oracle.emplace(k, OracleMatesWithin(position.Root(), k)).first;
                return it->second;
            };
            if (extra == 0 && e.m_nMoves > 1) {
                EXPECT_FALSE(mates(e.m_nMoves - 1)) << e.m_fen;
            }
            for (const TBound& b : kBounds) {
                if (b.m_bSingleTry && P > 9)
                    continue; // one try at 9 plies: only a shorter mate counts, checked below
                const int k = MovesSearched(b, P);
                EXPECT_EQ(LookUpRestoring(b, position.Root(), e.m_fen), mates(k)) << e.m_fen << " bound " << b.m_name << " plies " << P;
                ++checked;
            }
        }
    }
    return checked;
}

} // namespace

TEST(LookForQuickerMate, EveryBoundAgreesWithTheOracleOnTheCorpus)
{
    EXPECT_GT(CheckCorpusBounds(1, 3), 900);
}

// The mates in four (a minute).
TEST(LookForQuickerMateLong, EveryBoundAgreesWithTheOracleOnTheCorpus)
{
    EXPECT_GT(CheckCorpusBounds(4, 4), 200);
}

// Nodes of random games, given 3 or 5 plies: the look-ups agree with the
// oracle and leave everything as it was, also when entered inside another
// look-up with an allowance running.
TEST(LookForQuickerMate, AgreesWithTheOracleInRandomPlay)
{
    uint32_t seed = 16;
    int nodes = 0, mates = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 4, 60, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || (node.m_shPliesLeft & 3) != 1)
                return;
            const uint16_t plies = node.m_shPliesLeft;
            TSolveState& st = SolveStateOf(node);
            for (int P : {3, 5}) {
                node.m_shPliesLeft = static_cast<uint16_t>(P);
                bool oracle[4] = {false};
                for (int k = 1; k <= (P + 1) / 2; ++k)
                    oracle[k] = oracle[k - 1] || OracleMatesWithin(node, k);
                for (const TBound& b : kBounds) {
                    if (b.m_bound > 7 && b.m_bound != QUICKER_MATE_UNBOUNDED && !b.m_bSingleTry)
                        continue; // the same as unbounded on these nodes
                    const bool bNested = (nodes & 1) != 0;
                    if (bNested) {
                        st.m_bQuickerMateMode = 1;
                        st.m_nAdditionalPlies = 4;
                    }
                    EXPECT_EQ(LookUpRestoring(b, node, fen), oracle[MovesSearched(b, P)]) << fen << " plies " << P;
                    st.m_bQuickerMateMode = 0;
                    st.m_nAdditionalPlies = 0;
                }
                mates += oracle[(P + 1) / 2];
                ++nodes;
            }
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 200);
    EXPECT_GT(mates, 5);
}

TEST(LookForQuickerMate, NoTryOnANodeWithoutPlies)
{
    TSearchRoot position("7k/8/6QK/8/8/8/8/8 w - - 0 1", 1);
    TChessboard& root = position.Root();
    EXPECT_EQ(LookUpRestoring(kBounds[0], root, "one ply"), true);
    root.m_shPliesLeft = 0;
    for (const TBound& b : kBounds)
        EXPECT_EQ(LookUpRestoring(b, root, "no plies"), false) << b.m_name;
}

namespace {

// A try search that records the depth and the allowance of each try and
// finds a mate at one chosen depth.
struct TTryRecord {
    int m_depth;
    int m_allowance;
    int m_nesting;
};
std::vector<TTryRecord> g_tries;
int g_mateAt = -1;

int8_t RecordTry(TChessboard& node, char)
{
    const TSolveState& st = SolveStateOf(node);
    g_tries.push_back({node.m_shPliesLeft, st.m_nAdditionalPlies, st.m_bQuickerMateMode});
    return node.m_shPliesLeft == g_mateAt ? 1 : 0;
}

// White: king, queen, pawns; Black: king and pawns.  Two white bishops in
// the second.
constexpr const char* kLoneQueen = "7k/5ppp/8/8/8/8/PPP5/K2Q4 w - - 0 1";
constexpr const char* kTwoBishops = "7k/5ppp/8/8/8/8/PPP5/K1BB4 w - - 0 1";

std::vector<TTryRecord> RunTries(TSearchRoot& position, int bound, int mateAt = -1)
{
    g_tries.clear();
    g_mateAt = mateAt;
    TChessboard& node = position.Root();
    const TChessboard before = node;
    {
        TQuickerMateLookUp lookUp(node, false);
        RunQuickerMateTries(node, lookUp, 1, std::min<int>(node.m_shPliesLeft, bound), true, RecordTry);
    }
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    return g_tries;
}

std::vector<int> Allowances(const std::vector<TTryRecord>& tries)
{
    std::vector<int> a;
    for (const TTryRecord& t : tries)
        a.push_back(t.m_allowance);
    return a;
}

} // namespace

TEST(LookForQuickerMate, AllowanceForTableMatesTryByTry)
{
    {
        // Bound 11 on 17 plies: the gap at d = 5 is 12, not above 14.
        TSearchRoot position(kLoneQueen, 17);
        EXPECT_EQ(Allowances(RunTries(position, 11)), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    }
    {
        // Bound 11 on 25 plies: 10 moves at d = 5, then 9, 8, 7; 0 again after.
        TSearchRoot position(kLoneQueen, 25);
        const auto tries = RunTries(position, 11);
        EXPECT_EQ(Allowances(tries), (std::vector<int>{0, 0, 10, 9, 8, 7}));
        EXPECT_EQ(tries.back().m_depth, 11);
        EXPECT_EQ(position.Context().m_state.m_nAdditionalPlies, 0);
        EXPECT_EQ(position.Context().m_state.m_nQuickerMateStartPlies, 25);
        EXPECT_EQ(position.Context().m_state.m_pQuickerMateRoot, &position.Root());
    }
    {
        // The tables of the position's type in use: no allowance.
        TSearchRoot position(kLoneQueen, 25);
        position.Root().m_nodeFlags |= NF_PRECALCULATED;
        EXPECT_EQ(Allowances(RunTries(position, 11)), (std::vector<int>(6, 0)));
    }
    {
        // A preselection pattern: only a lone white officer against none.
        TSearchRoot lone(kLoneQueen, 25);
        lone.Context().m_state.m_bPreselectionPatternFound = 1;
        EXPECT_EQ(Allowances(RunTries(lone, 11)), (std::vector<int>{0, 0, 10, 9, 8, 7}));
        TSearchRoot bishops(kTwoBishops, 25);
        bishops.Context().m_state.m_bPreselectionPatternFound = 1;
        EXPECT_EQ(Allowances(RunTries(bishops, 11)), (std::vector<int>(6, 0)));
    }
    {
        // An inner look-up: 0 stays 0; 4 moves on 9 plies grow by (9 - d) / 2.
        TSearchRoot position(kLoneQueen, 9);
        TSolveState& st = position.Context().m_state;
        st.m_bQuickerMateMode = 1;
        EXPECT_EQ(Allowances(RunTries(position, 9)), (std::vector<int>(5, 0)));
        st.m_nAdditionalPlies = 4;
        const auto tries = RunTries(position, 9);
        EXPECT_EQ(Allowances(tries), (std::vector<int>{8, 7, 6, 5, 4}));
        EXPECT_EQ(st.m_nAdditionalPlies, 4);
        EXPECT_EQ(st.m_bQuickerMateMode, 1);
    }
    {
        // A mate at d = 7 ends the tries there, and everything is put back.
        TSearchRoot position(kLoneQueen, 25);
        TSearchProblem problem;
        position.Root().m_pProblem = &problem;
        problem.m_nProgressNodes = 55;
        const auto tries = RunTries(position, 11, 7);
        EXPECT_EQ(tries.size(), 4u);
        EXPECT_EQ(tries.back().m_nesting, 1);
        EXPECT_EQ(position.Context().m_state.m_bQuickerMateMode, 0);
        EXPECT_EQ(position.Context().m_state.m_nAdditionalPlies, 0);
        EXPECT_EQ(problem.m_nProgressNodes.load(), 55u);
    }
}

namespace {

// Each try counts one node of its own, while other threads of the problem
// count three meanwhile.
int8_t CountTryAndOthers(TChessboard& node, char)
{
    CountSearchedNode(node);
    node.m_pProblem->m_nProgressNodes.fetch_add(3);
    return 0;
}

} // namespace

// The look-up's own nodes stay out of the problem's count, what the other
// threads counted meanwhile stays in, and the nodes after it count again.
TEST(LookForQuickerMate, KeepsNodesCountedByOtherThreads)
{
    TSearchRoot position(kLoneQueen, 9);
    TSearchProblem problem;
    position.Root().m_pProblem = &problem;
    position.Root().m_passState = PASS_HEURISTICS;
    problem.m_nProgressNodes = 100;
    {
        TQuickerMateLookUp lookUp(position.Root(), false);
        EXPECT_FALSE(RunQuickerMateTries(position.Root(), lookUp, 1, 9, true, CountTryAndOthers));
    }
    EXPECT_EQ(problem.m_nProgressNodes.load(), 100u + 5 * 3);
    EXPECT_EQ(problem.m_nHeuristicPassNodes.load(), 0u);
    CountSearchedNode(position.Root());
    EXPECT_EQ(problem.m_nProgressNodes.load(), 100u + 5 * 3 + 1);
    EXPECT_EQ(problem.m_nHeuristicPassNodes.load(), 1u);
}
