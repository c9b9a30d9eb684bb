#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "board/node/Move.h"
#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/replyordering/VerificationNodeServices.h"
#include "search/main/IndicationMoves.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"

namespace {

std::vector<TMove> Moves(const TMove* list, uint8_t n) { return std::vector<TMove>(list, list + n); }

} // namespace

TEST(VerificationNodeServices, ForcedMateCandidatesFollowTheKindAndItsGeneratorSet)
{
    TSearchRoot position("3r3r/1p3Rp1/1Npk4/B1p2P2/R1Ppp1N1/Kp6/b3p3/8 w - - 0 1", 5);
    TSearchProblem problem;
    TChessboard& node = position.Root();
    node.m_pProblem = &problem;
    TSolveState& st = SolveStateOf(node);
    TMove got[MOVE_LIST_SIZE], want[MOVE_LIST_SIZE];

    // Kinds 10 to 12 have no generators of their own: none here, though the
    // dispatcher gives them kind 9's.
    st.m_nFFMKind = 10;
    EXPECT_EQ(GenerateFFMMovesForVerification(node, got, 0), 0);
    EXPECT_GT(GenerateFFMMovesByKind<false>(node, 10, want, false), 0);

    struct TCase {
        uint8_t kind;
        int8_t withOthers;
        uint8_t custom;
        bool bFirst;
    };
    const TCase cases[] = {{8, 1, 0, true}, {8, 0, 0, false}, {8, -1, 1, true}, {1, 0, 0, false}, {1, 1, 0, true}, {0, 0, 0, false}};
    for (const TCase& t : cases) {
        st.m_nFFMKind = t.kind;
        st.m_byVerifyHeuristics = static_cast<uint8_t>(t.withOthers);
        st.m_bFFMCycleTwice = t.custom;
        for (const uint8_t repeated : {0, 1}) {
            const uint8_t n = GenerateFFMMovesForVerification(node, got, repeated);
            const uint8_t m = t.bFirst ? GenerateFFMMovesByKind<true>(node, t.kind, want, repeated != 0)
                                       : GenerateFFMMovesByKind<false>(node, t.kind, want, repeated != 0);
            EXPECT_EQ(Moves(got, n), Moves(want, m)) << int(t.kind) << " " << int(t.withOthers) << " " << int(repeated);
        }
    }
}

TEST(VerificationNodeServices, TheRegisterAnswersFirstThenTheShortMates)
{
    constexpr uint8_t kUndecided = 254;
    struct TNode {
        TSearchProblem problem;
        TSearchRoot position;
        TChessboard& node = position.Root();
        TNode(const char* fen, int plies) : position(fen, plies)
        {
            problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
            problem.m_TempRegister->SetHashTableSize(1024, false);
            node.m_pProblem = &problem;
            node.m_shPliesAtRoot = 11;
        }
    };
    // A mate in two the register holds as no mate (as a heuristic pass may
    // leave it): the register's word is the answer.
    TNode held("7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 3);
    ASSERT_TRUE(short_solvers::StoreResult(held.node, 3, false));
    EXPECT_EQ(ProbeRegisterOrShortMate(held.node, 6), 0);
    // With nine plies at the root the register is not asked: the mate in two
    // is found from a depth of 6 on.
    held.node.m_shPliesAtRoot = 9;
    EXPECT_EQ(ProbeRegisterOrShortMate(held.node, 6), 1);
    EXPECT_EQ(ProbeRegisterOrShortMate(held.node, 5), kUndecided);

    // Unknown to the register: a mate in two, a mate in one at the last ply,
    // and a position without a mate, which the short search never calls lost.
    TNode fresh("7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 5);
    EXPECT_EQ(ProbeRegisterOrShortMate(fresh.node, 8), 1);
    TNode last("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1);
    EXPECT_EQ(ProbeRegisterOrShortMate(last.node, 6), 1);
    TNode none("k7/P7/1K6/8/8/8/8/8 w - - 0 1", 3);
    EXPECT_EQ(ProbeRegisterOrShortMate(none.node, 6), kUndecided);
}

TEST(VerificationNodeServices, IndicationTargetsWithinReachGiveOneMove)
{
    TSearchRoot position("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 15);
    TSearchProblem problem;
    TChessboard& node = position.Root();
    node.m_pProblem = &problem;
    const TSquareList none;
    const auto squares = [](const char* fen) {
        TSearchRoot target(fen, 15);
        std::array<TPieceCode, 64> out;
        std::copy(target.Root().m_squares, target.Root().m_squares + 64, out.begin());
        return out;
    };
    struct TCase {
        const char* target;
        const char* move; // "" when none is added
    } const cases[] = {
        {"R6k/8/8/8/8/8/8/6K1 w - - 0 1", "a1a8"}, // one white man out of place, reached at once
        {"R6k/8/8/8/8/8/5K2/8 w - - 0 1", ""},     // two white men out of place
        {"R6k/8/8/8/8/8/8/1N4K1 w - - 0 1", ""},   // a white knight the node does not have
        {"R6q/8/8/8/7k/8/8/6K1 w - - 0 1", ""},    // a black queen the node does not have
    };
    for (const TCase& c : cases) {
        const auto target = squares(c.target);
        const TChessboard before = node;
        std::set<TMove, TMoveLess> moves;
        const bool bAdded = CollectMovesTowardIndicationTarget(node, target.data(), none, moves);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.target;
        EXPECT_EQ(bAdded, *c.move != 0) << c.target;
        ASSERT_EQ(moves.size(), *c.move != 0 ? 1u : 0u) << c.target;
        if (bAdded) {
            EXPECT_EQ(MoveToCoordinates(*moves.begin()), c.move) << c.target;
        }
    }
}

namespace {

// A problem whose per-first-move map holds the given positions, no squares.
class TIndicationProblem : public TSearchProblem {
public:
    explicit TIndicationProblem(std::vector<const char*> fens)
    {
        for (const char* fen : fens)
            m_positions.emplace_back(std::make_unique<TSearchRoot>(fen, 15));
    }
    bool HasFirstMoveEntries() const override { return !m_positions.empty(); }
    void VisitFirstMoveEntries(const TFirstMoveVisitor& visit) const override
    {
        for (const auto& p : m_positions)
            visit(p->Root().m_lastMove, p->Root(), m_none);
    }

private:
    std::vector<std::unique_ptr<TSearchRoot>> m_positions;
    TSquareList m_none;
};

} // namespace

// Far from the leaves every entry adds its move, each move once, ordered by
// squares; near the leaves there are none.
TEST(VerificationNodeServices, IndicationMovesComeFromEveryEntryOnce)
{
    TIndicationProblem problem(
        {"7k/8/8/8/8/8/6K1/R7 w - - 0 1", "R6k/8/8/8/8/8/8/6K1 w - - 0 1", "R6k/8/8/8/8/8/8/6K1 w - - 0 1"});
    for (const int plies : {15, 13}) {
        TSearchRoot position("7k/8/8/8/8/8/8/R5K1 w - - 0 1", plies);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        TMove out[MOVE_LIST_SIZE];
        const uint8_t n = CollectIndicationMoves(node, out);
        if (plies == 13) {
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_EQ(n, 2);
        EXPECT_EQ(MoveToCoordinates(out[0]), "a1a8");
        EXPECT_EQ(MoveToCoordinates(out[1]), "g1g2");
    }
}
