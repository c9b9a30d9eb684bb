// The surrounded-king assertion of the reply ordering, on a hand position
// with a fresh temporary register.

#include <gtest/gtest.h>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/replyordering/ReplyGuards.h"
#include "search/short/ShortSolverSupport.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

struct SurroundedKing : ::testing::Test, short_test::TRegisterRoot {};

} // namespace

// The black king walks d8-e8 with five flights before and after; the rooks
// mate by checks (Rb8+ and Ra7#), so the assertion holds, and the probe
// leaves that mate in the register.  A line the rooks cannot finish in time
// breaks it; without the switch nothing is asked.
TEST_F(SurroundedKing, AQuickMateByChecksKeepsTheAssertionAndIsStored)
{
    struct TCase {
        const char* fen;
        uint32_t mask;
        bool bViolated;
        uint8_t stored; // the register's answer for three plies afterwards
    } cases[] = {
        {"3k4/8/7R/R7/8/8/8/KR6 b - - 0 1", SH_ASSERTBLACKKINGSURROUNDED, false, 1},
        {"3k4/8/8/R7/8/8/8/KR6 b - - 0 1", SH_ASSERTBLACKKINGSURROUNDED, true, 255},
        {"3k4/8/8/R7/8/8/8/KR6 b - - 0 1", 0, false, 255},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard& root = Start(c.fen, 4);
        TChessboard* child = PlayMove(root, "d8e8");
        ASSERT_NE(child, nullptr);
        child->m_specialHeuristics = c.mask;
        EXPECT_EQ(ViolatesAssertBlackKingSurrounded<false>(*child), c.bViolated);
        EXPECT_EQ(short_solvers::LookUpResult(*child, 3, 3), c.stored);
    }
}
