// The known-result probes of Black's replies: the register first, then the
// tables; a table without an answer proves nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "search/FixedAnswerTable.h"
#include "board/movegen/BoardScratch.h"
#include "endgame/GlobalRegisterManager.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "support/TestMoves.h"

namespace {

// Black: Kh8 and Pa7 (replies Kh7, a6, a5); White: Ka1, Rg1.
constexpr const char* kThreeReplies = "7k/p7/8/8/8/8/8/K5R1 b - - 0 1";

struct TProbeFixture {
    TSearchRoot m_position;
    TSearchProblem m_problem;

    explicit TProbeFixture(const char* fen, int plies = 10, bool bRegister = true) : m_position(fen, plies)
    {
        Root().m_pProblem = &m_problem;
        Root().m_shPliesAtRoot = 11;
        if (bRegister) {
            m_problem.m_TempRegister = CreateProblemTemporaryRegister(m_problem);
            m_problem.m_TempRegister->SetHashTableSize(1024, false);
            m_problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        }
    }
    TChessboard& Root() { return m_position.Root(); }

    // The positions after Black's replies, in the probes' order.
    std::vector<TChessboard> ReplyPositions()
    {
        TMove replies[MOVE_LIST_SIZE];
        const int n = GenerateBlackMovesBySquare(Root(), replies);
        std::vector<TChessboard> out;
        for (int i = 0; i < n; ++i) {
            TChessboard& k = board_scratch::CopyToChildSlot(Root());
            TMove r = replies[i];
            if (k.MakeBlackMove(r, false) == BLACK_MOVE_MADE)
                out.push_back(k);
        }
        return out;
    }
    void Store(TChessboard& k, uint16_t depth, bool bMate)
    {
        TPassMarkerGuard marker(k);
        m_problem.m_TempRegister->StoreSquares(depth, k.m_squares, bMate, 1);
    }
};

} // namespace

TEST(KnownResultProbes, MatedAndStalematedBlack)
{
    TProbeFixture mated("R6k/6pp/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_EQ(CheckBlackRepliesInRegisters(mated.Root()), 1);
    EXPECT_EQ(CheckMateInTwoByRegisters(mated.Root(), 0), 1);
    TProbeFixture stalemated("7k/5Q2/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_EQ(CheckBlackRepliesInRegisters(stalemated.Root()), 0);
}

// With no ply left for White the answer is on the board: mated now, or an
// escape; nothing stays open.
TEST(KnownResultProbes, WithoutAPlyLeftOnlyAMateOnTheBoardCounts)
{
    const struct {
        const char* fen;
        int8_t expected;
    } cases[] = {
        {"R6k/6pp/8/8/8/8/8/K7 b - - 0 1", 1},
        {kThreeReplies, 0},
        {"7k/5Q2/8/8/8/8/8/K7 b - - 0 1", 0},
        {"R6k/8/8/8/8/8/8/K7 b - - 0 1", 0}, // in check, but Kh7 or Kg7
    };
    for (const auto& c : cases) {
        TProbeFixture f(c.fen, 0);
        EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), c.expected) << c.fen;
        EXPECT_EQ(CheckMateInTwoByRegisters(f.Root(), 0), c.expected) << c.fen;
    }
}

TEST(KnownResultProbes, WithNothingKnownEveryProbeIsOpen)
{
    for (bool bRegister : {false, true}) {
        TProbeFixture f(kThreeReplies, 10, bRegister);
        EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), REPLIES_OPEN);
        EXPECT_EQ(CheckMateInTwoByRegisters(f.Root(), 0), REPLIES_OPEN);
    }
}

TEST(KnownResultProbes, RegisterAnswers)
{
    {
        TProbeFixture f(kThreeReplies);
        auto k = f.ReplyPositions();
        ASSERT_EQ(k.size(), 3u);
        for (auto& p : k)
            f.Store(p, 7, true);
        EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), 1);
        // Mates known only beyond the depth asked do not count.
        EXPECT_EQ(CheckMateInTwoByRegisters(f.Root(), 5), REPLIES_OPEN);
    }
    {
        TProbeFixture f(kThreeReplies);
        auto k = f.ReplyPositions();
        f.Store(k[0], 7, true);
        f.Store(k[1], 9, false); // escapes
        EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), 0);
    }
    {
        TProbeFixture f(kThreeReplies);
        auto k = f.ReplyPositions();
        f.Store(k[0], 7, true);
        f.Store(k[2], 7, true);
        EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), REPLIES_OPEN);
    }
}

// Inside a quicker-mate probe with an allowance, reply positions of 2 plies
// are looked up too.
TEST(KnownResultProbes, ShortRepliesInsideAQuickerMateProbe)
{
    TProbeFixture f(kThreeReplies, 3);
    auto k = f.ReplyPositions();
    for (auto& p : k)
        f.Store(p, 1, true);
    EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), REPLIES_OPEN);
    TSolveState& st = f.m_position.Context().m_state;
    st.m_bQuickerMateMode = 1;
    st.m_nAdditionalPlies = 3;
    EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), 1);
}

// A mate in one after each reply counts for the mate-in-two probe only.
TEST(KnownResultProbes, MateInOneAfterTheReplies)
{
    // Black in check from Qf6: only Kh7, and Qg7# follows.
    TProbeFixture f("7k/p7/5Q2/8/8/8/8/K5R1 b - - 0 1");
    EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), REPLIES_OPEN);
    EXPECT_EQ(CheckMateInTwoByRegisters(f.Root(), 0), 1);
}

// The tables: a mate within the depth refutes the reply, no mate or a longer
// one lets it escape, and a missing answer (no entry, failed read) is open,
// never a mate.  Every use taken is given back.
TEST(KnownResultProbes, TableAnswersAndMissingAnswers)
{
    struct TCase {
        uint16_t m_answer;
        int8_t m_result;
    };
    const TCase cases[] = {{5, 1}, {9, 1}, {11, 0}, {0, 0}, {TABLE_NO_ANSWER, REPLIES_OPEN}};
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const TCase& c : cases) {
        TProbeFixture f(kThreeReplies, 10, false);
        f.Root().m_nodeFlags |= NF_PRECALCULATED;
        // The three reply positions share the material of the root.
        auto table = std::make_unique<TFixedAnswerTable>(c.m_answer);
        TGlobalRegister* p = table.get();
        manager.AddLoaded(GetPositionTypeNumberSimple(f.Root()), std::move(table));
        EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), c.m_result) << c.m_answer;
        EXPECT_EQ(manager.GetUseCount(p), 0);
        manager.ReleaseAll(false);
    }
    // Without the flag a table is taken only under a deep reply ordering.
    TProbeFixture f(kThreeReplies, 10, false);
    manager.AddLoaded(GetPositionTypeNumberSimple(f.Root()), std::make_unique<TFixedAnswerTable>(5));
    EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), REPLIES_OPEN);
    TSolveState& st = f.m_position.Context().m_state;
    TChessboard orderingRoot = f.Root();
    orderingRoot.m_shPliesLeft = 16;
    st.m_nOrderingNesting = 1;
    st.m_pOrderingRoot = &orderingRoot;
    EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), 1);
    manager.ReleaseAll(false);
    EXPECT_FALSE(manager.HasLoadedTables());
}

// A table's lengths know no castling: a reply position from which White may
// still castle is never answered by a table, even where the squares agree
// with the right, and one whose king and rook have moved is.
TEST(KnownResultProbes, ATableAnswersNoPositionWithACastlingRightLeft)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    const struct {
        const char* fen;
        int8_t result;
    } cases[] = {
        {"7k/p7/8/8/8/8/8/4K2R b K - 0 1", REPLIES_OPEN},
        {"7k/p7/8/8/8/8/8/4K2R b - - 0 1", 1},
        {"7k/p7/8/8/8/8/8/5K1R b - - 0 1", 1},
    };
    for (const auto& c : cases) {
        TProbeFixture f(c.fen, 10, false);
        f.Root().m_nodeFlags |= NF_PRECALCULATED;
        manager.AddLoaded(GetPositionTypeNumberSimple(f.Root()), std::make_unique<TFixedAnswerTable>(5));
        EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), c.result) << c.fen;
        manager.ReleaseAll(false);
    }
}

// The table's mate length at a node: only with tables at hand, outside the
// defence analysis, and where the squares alone define the position.  An
// en-passant capture open after a double step is not in the table's index:
// that node is not asked, while the same squares reached by a single step are.
TEST(KnownResultProbes, TableMateLengthAtNode)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    TProbeFixture single("7k/8/3p4/4P3/8/8/8/K7 b - - 0 1", 10, false);
    TProbeFixture twice("7k/3p4/8/4P3/8/8/8/K7 b - - 0 1", 10, false);
    manager.AddLoaded(GetPositionTypeNumberSimple(single.Root()), std::make_unique<TFixedAnswerTable>(7));
    TChessboard* pSingle = test_support::PlayMove(single.Root(), "d6d5");
    TChessboard* pTwice = test_support::PlayMove(twice.Root(), "d7d5");
    ASSERT_NE(pSingle, nullptr);
    ASSERT_NE(pTwice, nullptr);
    ASSERT_EQ(std::memcmp(pSingle->m_squares, pTwice->m_squares, 64), 0);
    for (TChessboard* p : {pSingle, pTwice})
        p->m_nodeFlags |= NF_PRECALCULATED;
    EXPECT_EQ(LookUpTableMateLength(*pSingle), 7);
    EXPECT_EQ(LookUpTableMateLength(*pTwice), -1);
    single.m_problem.m_bDefenceAnalysis.store(true);
    EXPECT_EQ(LookUpTableMateLength(*pSingle), -1);
    single.m_problem.m_bDefenceAnalysis.store(false);
    pSingle->m_nodeFlags &= ~NF_PRECALCULATED;
    EXPECT_EQ(LookUpTableMateLength(*pSingle), -1);
    manager.ReleaseAll(false);
}
