// The single-queen search with the problem's temporary register: its mates
// are stored, and a search that finds them there answers as one without.
#include <gtest/gtest.h>

#include <algorithm>

#include "SolvingFixtures.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/SingleQueenMate.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "board/makers/HeurParams.h"

using namespace solving_test;

namespace {

void ChooseCandidate(TChessboard& root, uint8_t candidate)
{
    TSolveState& st = SolveStateOf(root);
    st.m_SingleQueenTrials[0] = candidate;
    st.m_SingleQueenTrials[1] = st.m_SingleQueenTrials[2] = st.m_SingleQueenTrials[3] = 0xFF;
    st.m_iSingleQueenMateTarget = 0;
    st.m_bNoFurtherSingleQueenTrial = 0;
    st.m_vFoundMoves.Clear();
}

std::vector<std::string> Found(TChessboard& root)
{
    std::vector<std::string> out;
    for (const TMove& m : SolveStateOf(root).m_vFoundMoves.m_Moves)
        out.push_back(MoveToCoordinates(m));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(SingleQueenRegister, MatesAreStoredAndAnswerAsTheSearchWould)
{
    const char* const placement = "7k/8/5K2/8/8/8/8/Q7";
    const int moves = 6; // eleven plies: the register is used below the root
    TSearchRoot bare(std::string(placement) + " w - - 0 1", 2 * moves - 1);
    ChooseCandidate(bare.Root(), 63);
    const int8_t expected = FindSingleQueenMateRoot(bare.Root(), false);
    const std::vector<std::string> keys = Found(bare.Root());
    ASSERT_EQ(expected, 1);

    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #" + std::to_string(moves) + "\n{\n FEN: " + placement + "\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    problem.m_byMode = MODE_ALL_SOLUTIONS;
    SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies), true);
    ChooseCandidate(start, 63);
    EXPECT_EQ(FindSingleQueenMateRoot(start, false), 1);
    EXPECT_EQ(Found(start), keys);
    EXPECT_GT(problem.m_TempRegister->GetElementsCount(), 0u);
    // Again, with the mates found below the root now in the register.
    ChooseCandidate(start, 63);
    EXPECT_EQ(FindSingleQueenMateRoot(start, false), 1);
    EXPECT_EQ(Found(start), keys);
}

// The queen's last moves are searched nodes: the problem's node count grows
// by at least one for each node with one ply left that the search reaches.
TEST(SingleQueenRegister, TheLastMovesAreCountedAsSearchedNodes)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n FEN: 7k/8/5K2/8/8/8/8/Q7\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    problem.m_byMode = MODE_ALL_SOLUTIONS;
    ChooseCandidate(start, 63);
    const uint64_t before = problem.m_nProgressNodes.load();
    ASSERT_EQ(FindSingleQueenMateRoot(start, false), 1);
    EXPECT_FALSE(Found(start).empty());
    // Each key leaves the king at least one reply, and White a last move after it.
    EXPECT_GE(problem.m_nProgressNodes.load() - before, Found(start).size());
}

namespace {

// A White node five plies deep below an eleven-ply root, with the register
// in use and candidate square h8.
struct TDeepQueenNode {
    TProblemCollection collection;
    TChessboard* pNode = nullptr;
    explicit TDeepQueenNode(const char* placement)
    {
        LoadText(collection, std::string("UTF-8\n1 #6\n{\n FEN: ") + placement + "\n}\n");
        pNode = &PreparedStart(collection, 1);
        TChessProblem& problem = *collection.Find(1);
        SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies), true);
        ChooseCandidate(*pNode, 63);
        pNode->m_shPliesLeft = 5;
        pNode->m_specialHeuristics = SH_SINGLEQUEENMATE;
        pNode->m_heurParams = ComputeHeurParams(*pNode);
        // Failures under heuristics are kept by a register with a limit,
        // in the sub-register the workers open before the search.
        problem.m_TempRegister->TChessboardRegister::SetMemoryLimits(1ull << 30, 64);
        problem.m_TempRegister->AddDoubtfulUse(pNode->m_specialHeuristics, pNode->m_heurParams);
    }
    TChessboard& Node() { return *pNode; }
    TRegisterLookupResult UnderHeuristics()
    {
        return Node().m_pProblem->m_TempRegister->LookUp(5, Node().m_squares, Node().m_specialHeuristics, Node().m_heurParams);
    }
};

} // namespace

// The queen's search moves the queen alone: its failure below the root is
// no proof.  Here the queen is walled in and the rook mates at once (Re1-e8),
// so a "no mate" in the register would hide a mate from the main search.
TEST(SingleQueenRegister, AFailureBelowTheRootIsNotStoredAsNoMate)
{
    TDeepQueenNode deep("7k/8/6K1/8/8/8/PP6/QN2R3");
    EXPECT_EQ(FindSingleQueenMate(deep.Node(), false), 0);
    EXPECT_NE(short_solvers::LookUpResult(deep.Node(), 5), 0);
    EXPECT_NE(deep.UnderHeuristics(), REGISTER_NO_MATE);
}

// A doubtful failure below the root is kept under the node's heuristics, and
// the search takes that answer from the register: even for a node whose
// queen would mate, a failure kept for it answers -1 unsearched.
TEST(SingleQueenRegister, ADoubtfulFailureIsKeptUnderTheHeuristicsAndReadBack)
{
    // The king on a8 is too far from h8: every line is given up as doubtful.
    TDeepQueenNode far("k7/8/2K5/8/8/8/8/7Q");
    EXPECT_EQ(FindSingleQueenMate(far.Node(), false), -1);
    EXPECT_EQ(far.UnderHeuristics(), REGISTER_NO_MATE_UNDER_HEURISTICS);

    TDeepQueenNode mate("7k/8/6K1/8/8/8/8/1Q6");
    ASSERT_EQ(FindSingleQueenMate(mate.Node(), false), 1);
    TDeepQueenNode kept("7k/8/6K1/8/8/8/8/1Q6");
    ASSERT_TRUE(short_solvers::StoreNoMateUnderHeuristics(kept.Node()));
    EXPECT_EQ(FindSingleQueenMate(kept.Node(), false), -1);
}

// A mate the precalculated tables granted within a quicker-mate search's
// extra moves is longer than the node's plies: it is kept at the length the
// extra moves allow, never as a mate within the node's own plies.
TEST(SingleQueenRegister, AMateGrantedWithExtraMovesIsStoredAtItsLength)
{
    TDeepQueenNode plain("7k/8/6K1/8/8/8/8/1Q6");
    ASSERT_EQ(FindSingleQueenMate(plain.Node(), false), 1);
    EXPECT_EQ(short_solvers::LookUpResult(plain.Node(), 5), REGISTER_MATE);

    TDeepQueenNode extended("7k/8/6K1/8/8/8/8/1Q6");
    TSolveState& st = SolveStateOf(extended.Node());
    st.m_nAdditionalPlies = 1;
    st.m_bAdditionalPlies = 1;
    ASSERT_EQ(FindSingleQueenMate(extended.Node(), false), 1);
    st.m_bAdditionalPlies = 0;
    EXPECT_NE(short_solvers::LookUpResult(extended.Node(), 5), REGISTER_MATE);
    EXPECT_EQ(short_solvers::LookUpResult(extended.Node(), 7), REGISTER_MATE);
}
