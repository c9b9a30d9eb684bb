// The deep-node precheck's gates; its searches run only for the pinned-rook
// pattern at nodes with more than 20 plies.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "search/FixedAnswerTable.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/GlobalRegisterManager.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/KeySquareReach.h"
#include "search/main/MainMateSearch.h"
#include "search/main/QuickerMates.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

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

// The members of the pre-check: the main search's and the level search's.
struct TPrecheckMember {
    const char* name;
    bool (*run)(TChessboard&);
};
const TPrecheckMember kMembers[] = {
    {"main", [](TChessboard& node) { return PrecheckDeepNode(node); }},
    {"level 1", &RunLevelSearchCheck<1>},
    {"level 2", &RunLevelSearchCheck<2>},
};

} // namespace

TEST_F(DeepNodePrecheck, GatesAnswerWithoutSearching)
{
    for (const TPrecheckMember& m : kMembers) {
        EXPECT_FALSE(m.run(Start(kPattern, 19))) << m.name;
        EXPECT_FALSE(m.run(Start("7k/7r/8/8/8/8/8/K6Q w - - 0 1", 21))) << m.name << ": a file, not a diagonal";
        EXPECT_FALSE(m.run(Start("7k/6r1/5b2/4Q3/8/8/8/K7 w - - 0 1", 21))) << m.name << ": a bishop among the rooks";
        EXPECT_FALSE(m.run(Start("7k/8/6r1/4Q3/8/8/8/K7 w - - 0 1", 21))) << m.name << ": the rook not next to the king";
        TChessboard& finalPass = Start(kPattern, 21);
        finalPass.m_passState = PASS_FINAL;
        EXPECT_FALSE(m.run(finalPass)) << m.name;
        EXPECT_EQ(problem.m_nProgressNodes.load(), 0u) << m.name;
    }
}

// After a black promotion the main search's precheck asks that White can
// take the new man's square safely, the level search's check that White's
// men around it hold it: a1=N is taken by the queen, and retaken by the
// rook on a8, so only the level search's check goes on to its search.
TEST_F(DeepNodePrecheck, APromotionIsJudgedByEachMembersSquareTest)
{
    for (const TPrecheckMember& m : kMembers) {
        TChessboard& root = Start("r6k/6r1/8/4Q3/8/3K4/p7/8 b - - 0 1", 22);
        TChessboard* child = test_support::PlayMove(root, "a2a1n");
        ASSERT_NE(child, nullptr);
        problem.m_nProgressNodes.store(0);
        EXPECT_FALSE(m.run(*child)) << m.name;
        const bool bMain = std::string(m.name) == "main";
        EXPECT_EQ(problem.m_nProgressNodes.load() == 0, bMain) << m.name;
    }
}

// A key square that a black officer can step onto breaks the blockade the
// pattern relies on (the precheck's last gate).
TEST_F(DeepNodePrecheck, ABlackOfficerReachingAKeySquareStopsThePattern)
{
    struct TCase {
        const char* what;
        const char* fen;
        uint8_t key;
        bool reached;
    } const cases[] = {
        {"a knight jumps there", "7k/6r1/8/4Q3/8/8/2n5/K7 w - - 0 1", 20, true},
        {"no black officer reaches it", "7k/6r1/8/4Q3/8/8/2n5/K7 w - - 0 1", 35, false},
        {"the king alone reaches it", "7k/8/8/4Q3/8/8/8/K7 w - - 0 1", 62, false},
        {"a black man stands on it", "7k/6r1/8/4Q3/8/8/2n5/K7 w - - 0 1", 54, false},
        {"a white man there can be taken", "7k/6r1/8/4Q3/8/4B3/2n5/K7 w - - 0 1", 20, true},
        {"the knight is pinned", "7k/6n1/8/4B3/8/8/8/K7 w - - 0 1", 44, false},
        {"the same knight unpinned", "7k/6n1/8/8/8/8/8/K7 w - - 0 1", 44, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TChessboard& node = Start(c.fen, 21);
        TGuardedFigureList& keys = node.m_pContext->Fields().m_guardedFigures;
        EXPECT_FALSE(CanBlackPieceReachKeySquares(node)) << "no key squares stored";
        keys.m_nCount = 1;
        keys.m_currentSquares[0] = keys.m_rootSquares[0] = c.key;
        EXPECT_EQ(CanBlackPieceReachKeySquares(node), c.reached);
    }
}

// A stop ends the precheck after its first search, with the mask and the
// blocked-pawns ply as they were; the main member hands out no move.
TEST_F(DeepNodePrecheck, StopRestoresTheMask)
{
    for (const TPrecheckMember& m : kMembers) {
        TChessboard& node = Start(kPattern, 21);
        ASSERT_TRUE(node.m_bWhitePieceSquaresValid);
        node.m_specialHeuristics = SH_REDUCTIONTOGLOBREGPOS | SH_AREKINGSNEAR;
        node.m_heurParams = ComputeHeurParams(node);
        const uint32_t params = node.m_heurParams;
        problem.Cancel();
        EXPECT_FALSE(m.run(node)) << m.name;
        EXPECT_EQ(node.m_specialHeuristics, SH_REDUCTIONTOGLOBREGPOS | SH_AREKINGSNEAR) << m.name;
        EXPECT_EQ(node.m_heurParams, params) << m.name;
        EXPECT_EQ(SolveStateOf(node).m_nBlockPawnsPly, 0xFFFF) << m.name;
    }
    TChessboard& node = Start(kPattern, 21);
    TMove found = NO_MOVE;
    EXPECT_FALSE(PrecheckDeepNode(node, &found));
    EXPECT_TRUE(found.IsNoMove());
}

// White, after passing, threatens mate in one as long as the black pawn may
// not answer; directly White mates in three only when the pawn is barred on
// Black's first reply (otherwise h4-h3-h2 gives Black the tempi).  The
// confirming search bars no reply, finds no mate, and the pre-check goes on
// to keep the queen's square as the key square.
TEST_F(DeepNodePrecheck, TheConfirmingSearchBarsNoReply)
{
    const char* const fen = "7k/6r1/4B3/3KQ3/7p/8/8/8 w - - 0 1";
    for (const TPrecheckMember& m : kMembers) {
        TChessboard& node = Start(fen, 21);
        ASSERT_FALSE(node.m_nodeFlags & NF_NO_SEASNAKE);
        EXPECT_FALSE(m.run(node)) << m.name;
        EXPECT_TRUE(node.m_nodeFlags & NF_NO_SEASNAKE) << m.name;
        EXPECT_EQ(SolveStateOf(node).m_queenTargetSquare, 36) << m.name;
        EXPECT_EQ(SolveStateOf(node).m_shSelectionKeyPlies, 21) << m.name;
        EXPECT_EQ(SolveStateOf(node).m_nBlockPawnsPly, 0xFFFF) << m.name;
    }
}

// The mate-recording searches the pre-check starts name the mating move of
// their own node, and with one ply left the mate in one names its move.  They
// do look the node up when the flag asks it: a mate the register knows then
// names no move, and no earlier search's move stays in the slots.
TEST_F(DeepNodePrecheck, TheRecordingSearchNamesItsOwnMove)
{
    using TSearch = TSearchResult (*)(TChessboard&, char);
    const struct {
        const char* name;
        TSearch search;
    } members[] = {
        {"level 0", &FindMateNode<TRecordingSearch<0>>},
        {"level 1", &FindMateNode<TRecordingSearch<1>>},
        {"level 2", &FindMateNode<TRecordingSearch<2>>},
    };
    const TMove stale = PackMove(63, 62);
    int tested[3] = {};
    for (const auto& e : test_support::LoadCorpus()) {
        if (e.m_nMoves > 2 || tested[e.m_nMoves] == 3)
            continue;
        ++tested[e.m_nMoves];
        const uint16_t plies = static_cast<uint16_t>(2 * e.m_nMoves - 1);
        for (const auto& m : members) {
            TSearchProblem p;
            p.m_TempRegister = CreateProblemTemporaryRegister(p);
            p.m_TempRegister->SetHashTableSize(1 << 12, false);
            p.m_wPlies = 21;
            TSearchRoot root(e.m_fen, plies);
            TChessboard& node = root.Root();
            node.m_pProblem = &p;
            node.m_shPliesAtRoot = 21;
            const std::vector<TMove> keys = test_support::OracleMatingKeys(node, e.m_nMoves);
            TMove& slot = SolveStateOf(node).m_movePrecheck;
            // Level 0's is also move trial's instance, which reads the
            // found-mate slot.
            TMove& found = SolveStateOf(node).m_moveMateFound;
            const bool bLevel0 = m.search == &FindMateNode<TRecordingSearch<0>>;
            for (const char flag : {0, 1}) {
                // The second round finds the node's mate in the register,
                // which keeps none with one ply left.
                slot = stale;
                found = stale;
                ASSERT_EQ(m.search(node, flag), SR_MATE) << e.m_fen << ", " << m.name;
                if (flag == 1 && plies >= 3) {
                    EXPECT_TRUE(slot.IsNoMove()) << e.m_fen << ", " << m.name;
                    if (bLevel0) {
                        EXPECT_TRUE(found.IsNoMove()) << e.m_fen << ", found-mate slot";
                    }
                    continue;
                }
                EXPECT_NE(std::find(keys.begin(), keys.end(), slot), keys.end())
                    << e.m_fen << ", " << m.name << ", flag " << int(flag);
                if (bLevel0) {
                    EXPECT_NE(std::find(keys.begin(), keys.end(), found), keys.end())
                        << e.m_fen << ", found-mate slot, flag " << int(flag);
                }
            }
        }
    }
    EXPECT_EQ(tested[1], 3);
    EXPECT_EQ(tested[2], 3);
}

// Only the entry node of the recording search goes without the entry
// probes: the nodes below it are plain ones and ask the precalculated
// table.  A table that calls every position of the material a mate in one
// makes every White move mate at once; the plain search itself never finds
// a mate of rook and king against king and pawn in three moves.
TEST_F(DeepNodePrecheck, BelowTheRecordingNodeTheTablesAnswer)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    TChessboard& node = Start("7k/p7/8/8/8/8/8/K5R1 w - - 0 1", 5);
    node.m_nodeFlags |= NF_PRECALCULATED;
    ASSERT_FALSE(test_support::OracleMatesWithin(node, 3));
    manager.AddLoaded(GetPositionTypeNumberSimple(node), std::make_unique<TFixedAnswerTable>(1));
    TMove& slot = SolveStateOf(node).m_movePrecheck;
    slot = NO_MOVE;
    EXPECT_EQ(FindMateNode<TRecordingSearch<0>>(node, 1), SR_MATE);
    EXPECT_FALSE(slot.IsNoMove()) << "the node's own move, not the table's answer";
    manager.ReleaseAll(false);
}

