// The main mate search against the plain exhaustive search of the tests:
// the corpus positions at their depth and one move shorter, every White
// first move (keys and tries), and random positions the oracle solves.

#include "search/main/MainMateSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "search/main/WhiteNodeSearch.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// A root position with a problem that has a temporary register.
struct TSearchedPosition {
    TSearchProblem problem;
    TSearchRoot root;

    // pliesAtRoot above the node's plies puts the node deep in a longer
    // problem, where the temporary register is used.
    TSearchedPosition(const std::string& fen, int plies, int pliesAtRoot = 0) : root(fen, plies)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = static_cast<uint16_t>(pliesAtRoot ? pliesAtRoot : plies);
        root.Root().m_pProblem = &problem;
        if (pliesAtRoot)
            root.Root().m_shPliesAtRoot = static_cast<uint16_t>(pliesAtRoot);
    }
    TChessboard& Node() { return root.Root(); }
};

// Every White move at the root that the maker accepts, with the main
// search's Black step on the position after it.
std::vector<std::pair<TMove, TSearchResult>> BlackStepAfterEachMove(TChessboard& node)
{
    std::vector<std::pair<TMove, TSearchResult>> answers;
    TMove moves[1024];
    const int n = GeneratePseudoLegalMoves(node, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        answers.emplace_back(moves[i], FindMateForAllReplies<TPlainSearch>(child));
    }
    return answers;
}

// The main search on one position of n moves: a mate in n, none in n - 1,
// and a Black step that is mated after exactly the oracle's keys.
void CheckPosition(const std::string& fen, int n, const std::vector<std::string>& oracleKeys)
{
    {
        TSearchedPosition p(fen, 2 * n - 1);
        EXPECT_EQ(FindMate(p.Node(), 1), SR_MATE) << fen;
    }
    if (n > 1) {
        TSearchedPosition p(fen, 2 * n - 3);
        EXPECT_LE(FindMate(p.Node(), 1), SR_NO_MATE) << fen;
    }
    TSearchedPosition p(fen, 2 * n - 1);
    std::vector<TMove> keys;
    for (const auto& [move, answer] : BlackStepAfterEachMove(p.Node())) {
        if (answer > 0)
            keys.push_back(move);
        else
            EXPECT_NE(answer, SR_DOUBTFUL) << fen << " " << MoveToCoordinates(move) << ": nothing was cut";
    }
    EXPECT_EQ(short_test::KeyTexts(keys), oracleKeys) << fen;
}

} // namespace

// With the register in use (the node deep in a problem of 21 plies), in the
// quick pass and the final one: each position is proved at its depth, a
// second search answers the same from what the first stored, and the Black
// step after every White first move still agrees with the keys.
TEST(MainMateSearch, CorpusWithTheRegister)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2)
            continue;
        for (uint8_t pass : {uint8_t{1}, uint8_t{2}}) {
            TSearchedPosition shorter(e.m_fen, 2 * e.m_nMoves - 3, 21);
            shorter.Node().m_passState = pass;
            EXPECT_LE(FindMate(shorter.Node(), 1), SR_NO_MATE) << e.m_fen;
            TSearchedPosition p(e.m_fen, 2 * e.m_nMoves - 1, 21);
            p.Node().m_passState = pass;
            EXPECT_EQ(FindMate(p.Node(), 1), SR_MATE) << e.m_fen;
            EXPECT_EQ(FindMate(p.Node(), 1), SR_MATE) << e.m_fen;
            std::vector<TMove> keys;
            for (const auto& [move, answer] : BlackStepAfterEachMove(p.Node()))
                if (answer > 0)
                    keys.push_back(move);
            EXPECT_EQ(short_test::KeyTexts(keys), e.m_keys) << e.m_fen << " pass " << int(pass);
        }
    }
}

// The corpus of mates in one to four: the search proves each at its depth,
// finds no mate one move shorter, and its Black step after every White first
// move agrees with the listed keys (which the oracle reproduces in the
// short solvers' long test).
TEST(MainMateSearch, CorpusKeysAndTries)
{
    const auto corpus = short_test::LoadCorpus();
    ASSERT_GT(corpus.size(), 100u);
    for (const auto& e : corpus)
        CheckPosition(e.m_fen, e.m_nMoves, e.m_keys);
}

// Random crowded positions with a mate in 3 to 5, compared with the oracle
// key by key.  A mate the main search overlooks would show in the corpus
// test and in the tries here, where every White move is checked.
TEST(MainMateSearchLong, RandomPositionsAgreeWithOracle)
{
    std::mt19937 random(20261218);
    int found[6] = {};
    const int wanted[6] = {0, 0, 0, 12, 8, 2};
    for (int trial = 0; trial < 3000 && (found[3] < wanted[3] || found[4] < wanted[4] || found[5] < wanted[5]); ++trial) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + trial % 3, trial % 4 == 0, trial % 5 == 0, trial % 7);
        // The length of the shortest mate, found by the main search (cheap
        // where there is none) and then confirmed by the oracle below.
        int n = 0;
        for (int k = 3; k <= 5 && !n; ++k) {
            TSearchedPosition probe(fen, 2 * k - 1);
            if (FindMate(probe.Node(), 1) > 0)
                n = k;
        }
        if (n < 3 || found[n] >= wanted[n])
            continue;
        TSearchRoot shorter(fen, 2 * n - 1);
        if (OracleMatesWithin(shorter.Root(), n - 1))
            continue; // a shorter mate; the corpus test covers those
        TSearchRoot exact(fen, 2 * n - 1);
        EXPECT_TRUE(OracleMatesWithin(exact.Root(), n)) << fen;
        ++found[n];
        TSearchRoot keysRoot(fen, 2 * n + 1);
        const auto oracleKeys = short_test::KeyTexts(OracleMatingKeys(keysRoot.Root(), n));
        CheckPosition(fen, n, oracleKeys);
    }
    EXPECT_GE(found[3] + found[4] + found[5], 10);
}

// Black men frozen by a pin near the leaves, where the Black step goes man
// by man: the bishop on the rank of the rook behind it, free once a knight
// steps in between; a quiet White move that keeps the pin leaves a
// stalemate.  Keys and tries as the oracle has them.
TEST(MainMateSearch, FrozenMenLeaveTheKeysAsTheOracleHasThem)
{
    const char* fens[] = {
        "8/8/8/8/8/2NK4/6pp/R5bk w - - 0 1",
        "8/8/8/8/3p4/2NK4/6pp/R5bk w - - 0 1",
    };
    for (const char* fen : fens) {
        TSearchRoot keysRoot(fen, 5);
        const auto oracleKeys = short_test::KeyTexts(OracleMatingKeys(keysRoot.Root(), 2));
        EXPECT_FALSE(oracleKeys.empty()) << fen;
        CheckPosition(fen, 2, oracleKeys);
    }
}

// Heuristics only take moves away: under any mask of the pass with
// heuristics the search never claims a mate one move shorter than the
// shortest.
TEST(MainMateSearch, HeuristicsNeverInventAMate)
{
    const uint32_t masks[] = {SH_SWEEPINGWHITEROOK | SH_ASSERTBLACKKINGSURROUNDED, SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL,
                              SH_DONTRECEDEBLACKKING | SH_DONTLOSEANYFIGURES, SH_KEYWHITEFIGURE, SH_ZUGZWANGTRIANGLES};
    int index = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        const uint32_t mask = masks[index++ % 5];
        TSearchedPosition p(e.m_fen, 2 * e.m_nMoves - 3, 21);
        p.Node().m_passState = PASS_HEURISTICS;
        p.Node().m_specialHeuristics = mask;
        p.Node().m_heurParams = ComputeHeurParams(p.Node());
        EXPECT_LE(FindMate(p.Node(), 1), SR_NO_MATE) << e.m_fen << " mask " << mask;
    }
}

// After Rd1-d2 Kc8-b8 preselection holds the node to the black queen shut
// in beside its king (SH_DONTLETFIGUREUNBLOCK with key squares); the rook on
// g8 keeps Rd8 from mating.  The node
// fails in the pass with heuristics, so it is searched once more without
// that switch, which the node then no longer carries.
TEST(MainMateSearch, AFailedNodeUnderPreselectedKeySquaresIsSearchedAgainWithoutThem)
{
    TSearchedPosition p("q1k3r1/ppp5/8/8/8/8/8/3R3K w - - 0 1", 11);
    TChessboard& root = p.Node();
    root.m_passState = PASS_HEURISTICS;
    root.m_specialHeuristics = SH_SAVEQUEENROOK;
    root.m_heurParams = ComputeHeurParams(root);
    auto play = [](TChessboard& node, TMove move) -> TChessboard& {
        TChessboard& child = CopyToChildSlot(node);
        const bool bMade = (node.m_shPliesLeft & 1) ? child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) != 0;
        EXPECT_TRUE(bMade);
        return child;
    };
    TChessboard& node = play(play(root, MoveOf("d1d2")), MoveOf("c8b8"));
    node.m_kingFlags |= KF_FRESH;
    TSolveState& st = SolveStateOf(node);
    st.m_pRootBoard = &root;
    st.m_bAllowPreselectKeySquares = 1;
    EXPECT_LE(FindMate(node, 1), SR_NO_MATE);
    EXPECT_EQ(st.m_bPreselectKeySquaresSet, 1);
    EXPECT_FALSE(node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
}

// A Black reply near the root that boxes in a guarded figure (Kb8 shuts the
// rook a8 in) is searched first with the figures guarded while the
// selection lets the search switch that heuristic on, and not once the
// relaxation has taken that away, nor deeper in the tree or with fewer
// plies left.
TEST(MainMateSearch, ABlockadeReplyNearTheRootIsGuardedWhileTheSelectionAllowsIt)
{
    struct TCase {
        int plies, pliesAtRoot;
        uint8_t bCanApply;
        bool expected;
    } cases[] = {
        {18, 18, 1, true}, {18, 24, 1, true}, {18, 18, 0, false}, {16, 16, 1, false}, {18, 25, 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plies << " of " << c.pliesAtRoot << " plies, switch " << int(c.bCanApply));
        TSearchedPosition p("r1k5/p2R4/2Q5/8/8/8/8/7K b - - 0 1", c.plies, c.pliesAtRoot);
        TChessboard& node = p.Node();
        TSolveState& st = SolveStateOf(node);
        st.m_guardedFigures.m_nCount = 1;
        st.m_guardedFigures.m_currentSquares[0] = static_cast<uint8_t>(SquareOf("a8"));
        st.m_bCanApplyDlfuDynamically = c.bCanApply;
        TChessboard* child = PlayMove(node, "c8b8");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(main_search::IsBlockadeReplyToGuard(node, *child, st), c.expected);
    }
}
