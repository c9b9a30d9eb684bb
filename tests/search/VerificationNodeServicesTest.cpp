#include <gtest/gtest.h>

#include <vector>

#include "board/Move.h"
#include "search/heuristics/VerificationNodeServices.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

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
        st.m_chFFMWithOtherHeuristics = t.withOthers;
        st.m_bFFMCustom = t.custom;
        for (const uint8_t repeated : {0, 1}) {
            const uint8_t n = GenerateFFMMovesForVerification(node, got, repeated);
            const uint8_t m = t.bFirst ? GenerateFFMMovesByKind<true>(node, t.kind, want, repeated != 0)
                                       : GenerateFFMMovesByKind<false>(node, t.kind, want, repeated != 0);
            EXPECT_EQ(Moves(got, n), Moves(want, m)) << int(t.kind) << " " << int(t.withOthers) << " " << int(repeated);
        }
    }
}
