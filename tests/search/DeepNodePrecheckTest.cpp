// The deep-node precheck's gates; its searches run only for the pinned-rook
// pattern at nodes with more than 20 plies.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/SpecialHeuristics.h"
#include "search/main/QuickerMates.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

struct DeepNodePrecheck : ::testing::Test {
    TSearchProblem problem;
    std::unique_ptr<TSearchRoot> position;

    TChessboard& Start(const std::string& fen, int plies)
    {
        position = std::make_unique<TSearchRoot>(fen, plies);
        TChessboard& node = position->Root();
        node.m_pProblem = &problem;
        node.m_passState = PASS_HEURISTICS;
        return node;
    }
};

// Queen e5, black rook g7 next to the king h8 on the same diagonal.
const char* const kPattern = "7k/6r1/8/4Q3/8/8/8/K7 w - - 0 1";

} // namespace

TEST_F(DeepNodePrecheck, GatesAnswerWithoutSearching)
{
    EXPECT_FALSE(PrecheckDeepNode(Start(kPattern, 19)));
    EXPECT_FALSE(PrecheckDeepNode(Start("7k/7r/8/8/8/8/8/K6Q w - - 0 1", 21))) << "a file, not a diagonal";
    EXPECT_FALSE(PrecheckDeepNode(Start("7k/6r1/5b2/4Q3/8/8/8/K7 w - - 0 1", 21))) << "a bishop among the rooks";
    EXPECT_FALSE(PrecheckDeepNode(Start("7k/8/6r1/4Q3/8/8/8/K7 w - - 0 1", 21))) << "the rook not next to the king";
    TChessboard& finalPass = Start(kPattern, 21);
    finalPass.m_passState = PASS_FINAL;
    EXPECT_FALSE(PrecheckDeepNode(finalPass));
    EXPECT_EQ(problem.m_nProgressNodes.load(), 0u);
}

// A stop ends the precheck after its first search, with the mask and the
// blocked-pawns ply as they were.
TEST_F(DeepNodePrecheck, StopRestoresTheMask)
{
    TChessboard& node = Start(kPattern, 21);
    ASSERT_TRUE(node.m_bWhitePieceSquaresValid);
    node.m_specialHeuristics = SH_REDUCTIONTOGLOBREGPOS | SH_AREKINGSNEAR;
    node.m_heurParams = node.ComputeHeurParams();
    const uint32_t params = node.m_heurParams;
    problem.Cancel();
    TMove found = NO_MOVE;
    EXPECT_FALSE(PrecheckDeepNode(node, &found));
    EXPECT_TRUE(found.IsNoMove());
    EXPECT_EQ(node.m_specialHeuristics, SH_REDUCTIONTOGLOBREGPOS | SH_AREKINGSNEAR);
    EXPECT_EQ(node.m_heurParams, params);
    EXPECT_EQ(SolveStateOf(node).m_nBlockPawnsPly, 0xFFFF);
}
