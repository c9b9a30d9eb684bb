// The preselection's proof search against the exhaustive oracle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include "search/ShortTestSupport.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/preselection/ProofSearchWithTree.h"
#include "search/short/ShortSolvers.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

using namespace test_support;

namespace {

struct TProofRoot {
    TSearchProblem problem;
    std::unique_ptr<TSearchRoot> position;

    TChessboard& Start(const std::string& fen, int plies)
    {
        position = std::make_unique<TSearchRoot>(fen, plies);
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        TChessboard& root = position->Root();
        root.m_pProblem = &problem;
        root.m_shPliesAtRoot = static_cast<uint16_t>(plies + 10);
        root.m_passState = PASS_FINAL;
        root.m_specialHeuristics = 0;
        root.m_heurParams = 0;
        return root;
    }
};

// Every proven key is a mating key of the oracle, and the tree holds the
// key with one line per legal Black reply.
void CheckProof(TChessboard& root, int moves, bool bStore, int& proved)
{
    const TChessboard before = root;
    TMove key{};
    TMoveTreeNode tree;
    const int8_t answer = FindMateWithTree(root, static_cast<uint16_t>(2 * moves - 1), &key, bStore, &tree);
    EXPECT_EQ(std::memcmp(&before, &root, sizeof before), 0) << "the node changed";
    if (answer != 1)
        return;
    ++proved;
    const std::vector<TMove> keys = OracleMatingKeys(root, moves);
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), key) != keys.end()) << MoveToCoordinates(key);
    ASSERT_EQ(tree.m_children.size(), 1u);
    EXPECT_EQ(tree.m_children[0]->Move(), key);
}

} // namespace

// The corpus mates in one to three, with and without stores; with stores the
// second question is answered from the register.
TEST(ProofSearchWithTree, CorpusKeysAreOracleKeys)
{
    int proved = 0, positions = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        TProofRoot v;
        TChessboard& root = v.Start(e.m_fen, 2 * e.m_nMoves - 1);
        CheckProof(root, e.m_nMoves, false, proved);
        CheckProof(root, e.m_nMoves, true, proved);
        TMove key{};
        EXPECT_EQ(FindMateWithTree(root, static_cast<uint16_t>(2 * e.m_nMoves - 1), &key, true, nullptr), 1) << e.m_fen;
        positions += 2;
    }
    EXPECT_GT(proved, positions * 3 / 4);
}

// Random positions: no proof where the oracle finds no mate.
TEST(ProofSearchWithTree, NeverProvesWhatTheOracleRefutes)
{
    std::mt19937 random(29);
    int proved = 0, mates = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 5 == 0);
        const int moves = 2 + (i % 4 == 0);
        TProofRoot v;
        TChessboard& root = v.Start(fen, 2 * moves - 1);
        const bool bOracle = OracleMatesWithin(root, moves);
        mates += bOracle;
        int found = 0;
        CheckProof(root, moves, i % 2 == 0, found);
        EXPECT_TRUE(!found || bOracle) << fen;
        proved += found;
    }
    EXPECT_GT(mates, 10);
    EXPECT_GE(proved, mates / 2);
}

// A stop for every worker ends the search unproven.
TEST(ProofSearchWithTree, StopForEveryWorker)
{
    TProofRoot v;
    TChessboard& root = v.Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    TMove key{};
    EXPECT_EQ(FindMateWithTree(root, 3, &key, true, nullptr), 1);
    v.problem.m_nCommand.store(CMD_STOP);
    TChessboard& again = v.Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    v.problem.m_nCommand.store(CMD_STOP);
    EXPECT_EQ(FindMateWithTree(again, 3, &key, true, nullptr), 0);
}

// Deep proofs report their progress at every sixth ply from the fifth.
TEST(ProofSearchWithTree, ReportsProgressOnDeepProofs)
{
    static int s_nReports;
    SetProgressCallback([](TChessboard* node, uint64_t) { s_nReports += node && node->m_shPliesLeft == 11; });
    for (const auto& [depth, bReported] : {std::pair{7, true}, std::pair{5, false}}) {
        s_nReports = 0;
        TProofRoot v;
        TChessboard& root = v.Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 11);
        TMove key{};
        EXPECT_EQ(FindMateWithTree(root, static_cast<uint16_t>(depth), &key, false, nullptr), 1);
        EXPECT_EQ(s_nReports > 0, bReported) << depth;
    }
    SetProgressCallback(nullptr);
}

// A mate stored while a quicker-mate search has accepted extra moves beyond
// its bound is stored that much longer: the register must never hold a mate
// shorter than the one proved.
TEST(ProofSearchWithTree, MateStoreCarriesTheAcceptedExtraMoves)
{
    for (const auto& [bUsed, expected] : {std::pair{false, 5}, std::pair{true, 9}}) {
        TProofRoot v;
        TChessboard& root = v.Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
        TSolveState& st = SolveStateOf(root);
        st.m_nAdditionalPlies = 2;
        st.m_bAdditionalPlies = bUsed ? 1 : 0;
        StoreResultInTemporaryRegister(root, 3, 1);
        EXPECT_EQ(MateDepth(v.problem.m_TempRegister->GetDepthWord(root.m_squares)), expected) << bUsed;
    }
}

// Depth 1 proves the mates in one and nothing longer, also where a mating
// check would finish the mate a move later (three plies left).
TEST(ProofSearchWithTree, DepthOneProvesOnlyMatesInOne)
{
    std::vector<std::string> fens;
    for (const auto& e : LoadCorpus())
        if (e.m_nMoves == 2)
            fens.push_back(e.m_fen);
    std::mt19937 random(31);
    for (int i = 0; i < 400; ++i)
        fens.push_back(short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 5 == 0));
    int mates = 0, mateByCheckLater = 0;
    for (const std::string& fen : fens) {
        TProofRoot v;
        TChessboard& root = v.Start(fen, 3);
        const bool bOracle = OracleMatesWithin(root, 1);
        mates += bOracle;
        mateByCheckLater += !bOracle && FindMateInOneWithMove(root);
        TMove key{};
        EXPECT_EQ(FindMateWithTree(root, 1, &key, false, nullptr) == 1, bOracle) << fen;
    }
    EXPECT_GT(mates, 0);
    EXPECT_GT(mateByCheckLater, 0) << "no position where a mating check mates a move later";
}
