// The position test's save-queen block and its checking sub-search.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "search/ShortTestSupport.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSecondChance.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

struct WithRegister : ::testing::Test, short_test::TRegisterRoot {
    TChessboard* Line(TChessboard& root, std::initializer_list<const char*> moves)
    {
        TChessboard* node = &root;
        for (const char* move : moves)
            if (!(node = PlayMove(*node, move)))
                return nullptr;
        node->m_specialHeuristics |= SH_SAVEQUEENROOK;
        node->m_heurParams = ComputeHeurParams(*node);
        return node;
    }
    TSolveState& State() { return position->Context().m_state; }
};

} // namespace

TEST_F(WithRegister, SubSearchProvesCheckingMatesAndStoresOnlyThem)
{
    // Ra8 mates at once: proved and stored within the plies left.
    TChessboard& mate = Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    EXPECT_EQ(SubSearchForTest(mate, 10), 1);
    EXPECT_EQ(short_solvers::LookUpResult(mate, 5), 1);

    // Where no checks mate nothing is found and nothing is stored.
    int nMissed = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 3 || nMissed >= 3)
            continue;
        TChessboard& node = Start(e.m_fen, 5);
        if (SubSearchForTest(node, 10))
            continue;
        ++nMissed;
        EXPECT_EQ(short_solvers::LookUpResult(node, 5), 255) << e.m_fen;
    }
    EXPECT_EQ(nMissed, 3);

    // A stop for every thread ends the search without an answer.
    TChessboard& stopped = Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 7);
    TChessboard* deeper = PlayMove(stopped, "a1a2");
    ASSERT_NE(deeper, nullptr);
    problem.m_nCommand.store(CMD_STOP);
    problem.m_shSelector.store(ALL_WORKERS);
    TChessboard* after = PlayMove(*deeper, "h7h6");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(SubSearchForTest(*after, 10), 0);
}

TEST_F(WithRegister, SubSearchAnswersAJumpAtItsLevel)
{
    // Five plies left.  A jump for every thread aimed one ply up counts the
    // node as mated, though checks do not mate it, one aimed higher as not;
    // one aimed at the node is carried out there: the command before it
    // comes back and the search goes on to find Ra8#.
    const struct {
        bool bMateInOne;
        uint16_t level;
        uint8_t found;
        uint8_t commandAfter;
    } cases[] = {{false, 6, 1, CMD_JUMP}, {false, 8, 0, CMD_JUMP}, {true, 5, 1, CMD_RUN}};
    for (const auto& c : cases) {
        TChessboard& root = Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", c.bMateInOne ? 5 : 7);
        TChessboard* node = c.bMateInOne ? &root : Line(root, {"a1a2", "h7h6"});
        ASSERT_NE(node, nullptr);
        if (!c.bMateInOne)
            ASSERT_EQ(SubSearchForTest(*node, 10), 0);
        problem.m_wSavedCommand = CMD_RUN;
        problem.m_shSavedSelector = ALL_WORKERS;
        problem.m_wJumpLevel = c.level;
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_nCommand.store(CMD_JUMP);
        EXPECT_EQ(SubSearchForTest(*node, 10), c.found) << "jump to " << c.level;
        EXPECT_EQ(problem.m_nCommand.load(), c.commandAfter) << "jump to " << c.level;
        problem.m_nCommand.store(CMD_RUN);
    }
}

// The sub-search takes the moves its caller left it: a pending list, or the
// indexes it draws from a thread level's shared list.  Either way the
// move-source byte is cleared, so that the searches below generate theirs.
TEST_F(WithRegister, SubSearchTakesTheMovesItIsGiven)
{
    TMove given[] = {MoveOf("a1a2"), MoveOf("a1a8")};
    const struct {
        uint8_t source, count, nextShared, found;
    } cases[] = {
        {1, 1, 0, 0}, // Ra2 alone is no check: Ra8# is never tried
        {2, 2, 0, 1},
        {3, 2, 1, 1}, // index 1 drawn: Ra8#
        {3, 2, 2, 0}, // the shared list has no index left
    };
    for (const auto& c : cases) {
        TChessboard& node = Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
        TSearchMoveList shared;
        std::copy(given, given + 2, shared.m_Moves);
        shared.m_nCount = c.count;
        shared.m_nNextIndex = c.nextShared;
        TSolveState& st = State();
        st.m_pPendingMoves = given;
        st.m_nPendingMoveCount = c.count;
        st.m_pSharedList = &shared;
        st.m_nMoveSource = c.source;
        EXPECT_EQ(SubSearchForTest(node, 10), c.found) << "source " << int(c.source) << ", " << int(c.count) << " moves";
        EXPECT_EQ(st.m_nMoveSource, 0);
        st.m_pPendingMoves = nullptr;
        st.m_pSharedList = nullptr;
    }
}

// A legal reply the move maker refuses for a heuristic escapes: Ra6+ leaves
// only g7-g6, refused on the blocked-pawns ply.  Passing over it would prove,
// and store under the squares alone, a mate the board does not hold.
TEST_F(WithRegister, SubSearchCountsARefusedLegalReplyAsAnEscape)
{
    TChessboard& node = Start("8/6pp/7k/5B1P/6K1/8/8/R7 w - - 0 1", 5);
    ASSERT_FALSE(OracleMatesWithin(node, 3));
    node.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
    node.m_heurParams = ComputeHeurParams(node);
    State().m_nBlockPawnsPly = 4;
    EXPECT_EQ(Unchanged(node, [&] { return SubSearchForTest(node, 10); }), 0);
    EXPECT_EQ(short_solvers::LookUpResult(node, 5), 255);
}

// A mate proved while a quicker-mate search below accepted extra moves is
// stored that much longer: within the plies left it is not proved.
TEST_F(WithRegister, SubSearchStoresAMateWithTheExtraMovesAccepted)
{
    TChessboard& node = Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    State().m_bAdditionalPlies = 1;
    State().m_nAdditionalPlies = 1;
    EXPECT_EQ(SubSearchForTest(node, 10), 1);
    EXPECT_EQ(short_solvers::LookUpResult(node, 5), 255);
    EXPECT_EQ(short_solvers::LookUpResult(node, 7), 1);
}

// White wins the queen with check and leaves the rest to the second chance,
// whose mate may be longer than the checks' bound: three moves asked, the
// mate takes four.  It is stored within the plies left; stored within the
// bound it would claim a mate in three that the board does not hold.
TEST_F(WithRegister, SubSearchStoresASecondChanceMateWithinThePliesLeft)
{
    for (const char* fen : {"8/8/1K6/7R/2Q5/2B1k2q/8/8 w - - 0 1", "1k6/8/6Q1/8/R4N2/8/7K/1q6 w - - 0 1"}) {
        {
            TSearchRoot exact(fen, 7);
            ASSERT_FALSE(OracleMatesWithin(exact.Root(), 3)) << fen;
            ASSERT_TRUE(OracleMatesWithin(exact.Root(), 4)) << fen;
        }
        TChessboard& node = Start(fen, 7);
        EXPECT_EQ(SubSearchForTest(node, 3), 1) << fen;
        EXPECT_EQ(short_solvers::LookUpResult(node, 5), 255) << fen;
        EXPECT_EQ(short_solvers::LookUpResult(node, 7), 1) << fen;
    }
}

// Every mate the checking sub-search claims is one: the exact short
// searches agree on the corpus.
TEST(PositionSubSearch, NeverClaimsAMateTheExactSearchDenies)
{
    int nClaimed = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        for (int nMoves = 1; nMoves <= e.m_nMoves; ++nMoves) {
            TSearchRoot root(e.m_fen, 2 * nMoves - 1);
            if (!Unchanged(root.Root(), [&] { return SubSearchForTest(root.Root(), 10); }))
                continue;
            ++nClaimed;
            EXPECT_EQ(nMoves, e.m_nMoves) << e.m_fen << ": a mate in fewer moves than the shortest";
        }
    }
    EXPECT_GT(nClaimed, 10);
}

TEST(PositionSubSearch, TheSecondChanceAfterOfficersWonOrWalledIn)
{
    // Nxb6+ leaves Black's officers gone: the main search then mates the
    // reply, where checks alone do not.  With Black's queen taken but a
    // bishop free to move, the reply gets no second chance.
    const struct {
        const char* fen;
        uint8_t found;
        const char* why;
    } cases[] = {
        {"k7/3N4/1nR5/K7/B7/8/8/8 w - - 0 1", 1, "the knight taken, Black has no officer left"},
        {"B2R4/8/8/2p5/2p3K1/2q5/R2PNB2/1b1k4 w - - 0 1", 0, "the bishop on b1 can move"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 9);
        if (c.found)
            EXPECT_TRUE(OracleMatesWithin(root.Root(), 5)) << c.why;
        EXPECT_EQ(Unchanged(root.Root(), [&] { return SubSearchForTest(root.Root(), 5); }), c.found) << c.why;
    }
}

// Qxd3+ wins Black's queen; the bishop on a8 cannot move.  The main search
// finds no mate with the edge rule on, so the second chance guards that
// bishop and searches once more: the guarded-list state of the search that
// asked is left as it was, though the guard alone would leave it changed.
TEST(PositionSubSearch, TheSecondChanceLeavesTheGuardedListAsItWas)
{
    const char* fen = "b7/1p6/8/3k4/8/3q4/7R/3Q2NK w - - 0 1";
    constexpr uint16_t kSentinel = 77;
    const auto start = [](TSearchRoot& root) -> TBoardSolveFields& {
        root.Root().m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
        root.Root().m_heurParams = ComputeHeurParams(root.Root());
        TBoardSolveFields& st = root.Root().m_pContext->Fields();
        st.m_shGuardedListPly = kSentinel;
        return st;
    };

    TSearchRoot direct(fen, 5);
    TBoardSolveFields& shown = start(direct);
    TChessboard* won = PlayMove(direct.Root(), "d1d3");
    ASSERT_NE(won, nullptr);
    TChessboard* reply = PlayMove(*won, "d5c6");
    ASSERT_NE(reply, nullptr);
    EXPECT_FALSE(MatesBySecondChance(direct.Root(), *won, *reply));
    ASSERT_NE(shown.m_shGuardedListPly, kSentinel) << "the fixture no longer reaches the guard";

    TSearchRoot root(fen, 5);
    TBoardSolveFields& st = start(root);
    EXPECT_EQ(SubSearchForTest(root.Root(), 3), 0);
    EXPECT_EQ(st.m_shGuardedListPly, kSentinel);
    EXPECT_EQ(st.m_guardedFigures.m_nCount, 0);
}

TEST_F(WithRegister, SubSearchTakesANoMateUnderItsHeuristicsOnlyUnderTheForcedMateSwitch)
{
    // Ra8 mates at once, but the register holds "no mate" for the position
    // under the node's heuristics.  Under the forced-mate switch, before the
    // final pass, that ends the search; otherwise the checks still mate.
    const struct {
        uint32_t mask;
        uint8_t pass;
        uint8_t found;
    } cases[] = {
        {SH_FINDFORCEDMATE, PASS_HEURISTICS, 0},
        {SH_FINDFORCEDMATE, PASS_FINAL, 1},
        {SH_KEEPKINGONTHEEDGE, PASS_HEURISTICS, 1},
    };
    for (const auto& c : cases) {
        TChessboard& node = Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 11);
        node.m_specialHeuristics = c.mask;
        node.m_heurParams = ComputeHeurParams(node);
        ASSERT_TRUE(short_solvers::StoreUnderHeuristicsAt(node, 11, true));
        node.m_passState = c.pass;
        EXPECT_EQ(SubSearchForTest(node, 10), c.found) << c.mask << " pass " << int(c.pass);
    }
}

TEST_F(WithRegister, CaptureFormJudgesTheLossAtOnce)
{
    // Rxa1 takes White's only queen; no mate in one, no recapture.
    TChessboard& root = Start("4k3/8/8/8/8/8/r7/Q3K2R b - - 0 1", 10);
    State().m_bSaveQueenRookStrict = 0;
    TChessboard* node = Line(root, {"a2a1"});
    ASSERT_NE(node, nullptr);
    bool bDoubtful = false;
    EXPECT_EQ(TestSaveQueenBlock(*node, nullptr, bDoubtful), PT_REJECTED);

    // A bishop counts only with the save-pieces flag and a freer black side.
    TChessboard& bishop = Start("4k3/8/8/8/8/8/r7/B3K2R b - - 0 1", 10);
    State().m_bSaveQueenRookStrict = 0;
    State().m_bSaveQueenRookOption = 1;
    node = Line(bishop, {"a2a1"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(TestSaveQueenBlock(*node, nullptr, bDoubtful), PT_REJECTED) << "five flight squares";
    State().m_bSaveQueenRookOption = 0;
    EXPECT_EQ(TestSaveQueenBlock(*node, nullptr, bDoubtful), PT_CONTINUE) << "without the flag a bishop is no loss";
}

TEST_F(WithRegister, DeadlineFormGivesThePromotionItsTime)
{
    // Qxc3 wins White's queen; b7-b8 promotes next move: the reply is marked
    // and the deadline is the plies left less two.
    TChessboard& root = Start("4k3/1P6/8/q7/8/2Q5/8/R6K b - - 0 1", 10);
    TChessboard* node = Line(root, {"a5c3"});
    ASSERT_NE(node, nullptr);
    TMove reply = MoveOf("a5c3");
    bool bDoubtful = false;
    EXPECT_EQ(TestSaveQueenBlock(*node, &reply, bDoubtful), PT_CONTINUE);
    EXPECT_TRUE(reply.m_flags & MOVE_MARK_POSITION_TEST);
    EXPECT_EQ(State().m_shSaveQueenRookPlies, 7);
    // Asked without a reply to mark, the block sets the deadline all the same.
    State().m_shSaveQueenRookPlies = 0;
    EXPECT_EQ(TestSaveQueenBlock(*node, nullptr, bDoubtful), PT_CONTINUE);
    EXPECT_EQ(State().m_shSaveQueenRookPlies, 7);

    // Without a pawn no promotion is in reach at all.
    TChessboard& bare = Start("4k3/8/8/q7/8/2Q5/8/R6K b - - 0 1", 10);
    node = Line(bare, {"a5c3"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(TestSaveQueenBlock(*node, nullptr, bDoubtful), PT_REJECTED);
}

// Black to move, armed without a deadline, White with neither queen, rook
// nor pawn.  Were it White's turn Bb2 would mate, but Black takes the bishop
// first: the checking sub-search, which plays White's moves, has nothing to
// say here.  The line goes to the books, which cut it, and no mate is stored.
TEST_F(WithRegister, WithBlackToMoveTheLossGoesToTheBooks)
{
    TChessboard& root = Start("7k/5K2/8/8/4N3/8/8/r1B5 w - - 0 1", 5);
    TChessboard* node = Line(root, {"e4g5"});
    ASSERT_NE(node, nullptr);
    node->m_kingFlags |= KF_SAVED_PIECE_LOST;
    const uint16_t plies = node->m_shPliesLeft;
    ASSERT_FALSE(OracleAllRepliesMated(*node, plies / 2 + 1));
    bool bDoubtful = false;
    EXPECT_EQ(TestSaveQueenBlock(*node, nullptr, bDoubtful), PT_REJECTED);
    EXPECT_NE(short_solvers::LookUpResult(*node, plies), 1);
}

TEST_F(WithRegister, DeadlinePassedCutsOrDisarms)
{
    const struct {
        int rootPlies;
        int8_t verdict;
        bool bArmed;
    } cases[] = {{6, PT_REJECTED, true}, {4, PT_REJECTED, false}};
    for (const auto& c : cases) {
        // The queen is gone and no promotion is near: two plies past the
        // deadline cut the line, three and more disarm it and judge afresh.
        TChessboard& root = Start("4k3/8/8/q7/8/2Q5/8/R6K b - - 0 1", c.rootPlies);
        TChessboard* node = Line(root, {"a5c3"});
        ASSERT_NE(node, nullptr);
        node->m_kingFlags |= KF_SAVED_PIECE_LOST_COUNTED;
        State().m_shSaveQueenRookPlies = 7;
        bool bDoubtful = false;
        EXPECT_EQ(TestSaveQueenBlock(*node, nullptr, bDoubtful), c.verdict) << node->m_shPliesLeft << " plies left";
        EXPECT_EQ((node->m_kingFlags & KF_SAVED_PIECE_LOST_COUNTED) != 0, c.bArmed);
    }
}

TEST_F(WithRegister, PastTheDeadlineTheRegisterSavesOnlyWhereTheSearchesRead)
{
    // The queen is gone two plies past the deadline, and the register knows
    // a mate for the node: that keeps the line on a deep root with plies
    // enough, never on a shallow root or with fewer than three plies left.
    const struct {
        int rootPlies;
        uint16_t pliesAtRoot;
        int16_t deadline;
        int8_t verdict;
    } cases[] = {{6, 12, 7, PT_CONTINUE}, {6, 8, 7, PT_REJECTED}, {2, 12, 3, PT_REJECTED}};
    for (const auto& c : cases) {
        TChessboard& root = Start("4k3/8/8/q7/8/2Q5/8/R6K b - - 0 1", c.rootPlies);
        TChessboard* node = Line(root, {"a5c3"});
        ASSERT_NE(node, nullptr);
        const uint16_t plies = node->m_shPliesLeft;
        node->m_shPliesLeft = 5;
        ASSERT_TRUE(short_solvers::StoreResult(*node, plies, true));
        node->m_shPliesLeft = plies;
        node->m_shPliesAtRoot = c.pliesAtRoot;
        node->m_kingFlags |= KF_SAVED_PIECE_LOST_COUNTED;
        State().m_shSaveQueenRookPlies = c.deadline;
        bool bDoubtful = false;
        EXPECT_EQ(TestSaveQueenBlock(*node, nullptr, bDoubtful), c.verdict) << plies << " plies left, root " << c.pliesAtRoot;
    }
}

TEST_F(WithRegister, ABlackHeldAfterAWhitePassNeedsNoNewQueen)
{
    // Armed without a deadline, White has neither queen nor rook nor a pawn
    // that queens.  After a White pass Black has no move at all, so White
    // only waits: the line is kept and no deadline is set.  With a black
    // knight free to move nothing holds Black and the line is cut.
    const struct {
        const char* fen;
        const char* move;
        int8_t verdict;
    } cases[] = {
        {"7k/5K2/8/8/p7/8/P7/1B6 b - - 0 1", "a4a3", PT_CONTINUE},
        {"n6k/5K2/8/8/p7/8/P7/1B6 b - - 0 1", "a4a3", PT_REJECTED},
    };
    for (const auto& c : cases) {
        TChessboard& root = Start(c.fen, 10);
        TChessboard* node = Line(root, {c.move});
        ASSERT_NE(node, nullptr);
        node->m_kingFlags |= KF_SAVED_PIECE_LOST;
        State().m_shSaveQueenRookPlies = 0;
        TMove reply = MoveOf(c.move);
        bool bDoubtful = false;
        EXPECT_EQ(TestSaveQueenBlock(*node, &reply, bDoubtful), c.verdict) << c.fen;
        EXPECT_EQ(reply.m_flags & MOVE_MARK_POSITION_TEST, 0) << c.fen;
    }
}

TEST_F(WithRegister, TwoMoveMatesStoreOnlyWhatTheyShould)
{
    // Ra8 mates at once: the forcing-check test answers without a store, the
    // selective test stores the mate.
    TChessboard& mate = Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    EXPECT_TRUE(FindMateInTwoByForcingCheck(mate));
    EXPECT_EQ(short_solvers::LookUpResult(mate, 3), 255);
    EXPECT_TRUE(FindSelectiveMateInTwo(mate));
    EXPECT_EQ(short_solvers::LookUpResult(mate, 3), 1);

    // Kb6 approaches two squares from the cornered king: Kb8 Rh8 mates.
    // Both checks let the king step off the corner, and the forcing-check
    // test does not follow such replies; once the selective test has stored
    // the mate, the register answers for both.
    TChessboard& approach = Start("k7/8/2K5/8/8/8/8/7R w - - 0 1", 3);
    EXPECT_FALSE(FindMateInTwoByForcingCheck(approach));
    EXPECT_TRUE(FindSelectiveMateInTwo(approach));
    EXPECT_TRUE(FindMateInTwoByForcingCheck(approach));

    // Ra6+ leaves only g7-g6; refused for the blocked-pawns ply it still
    // escapes, so neither test finds a mate: there is none.
    TChessboard& refused = Start("8/6pp/7k/5B1P/6K1/8/8/R7 w - - 0 1", 3);
    ASSERT_FALSE(OracleMatesWithin(refused, 2));
    refused.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
    refused.m_heurParams = ComputeHeurParams(refused);
    State().m_nBlockPawnsPly = 2;
    EXPECT_FALSE(Unchanged(refused, [&] { return FindMateInTwoByForcingCheck(refused); }));
    EXPECT_FALSE(FindSelectiveMateInTwo(refused));
}

// The selective mate in two tries the capture of a black officer that
// defends the king's zone by its kind and place, even when none of its moves
// lands next to the king: Qxf7 is the only first move that mates in two, and
// the knight on f7 has no jump next to h8.
TEST_F(WithRegister, SelectiveMateInTwoTakesDefenderOfTheKingZone)
{
    TChessboard& node = Start("7k/5npp/8/8/8/3B4/8/K4Q2 w - - 0 1", 3);
    ASSERT_TRUE(OracleMatesWithin(node, 2));
    EXPECT_TRUE(FindSelectiveMateInTwo(node));
    EXPECT_EQ(short_solvers::LookUpResult(node, 3), 1);
}

// A legal reply the move maker refuses for a heuristic is an escape in the
// selective mates of three and four moves too: Ra6+ leaves only g7-g6,
// refused on the blocked-pawns ply, and skipping it would count the check as
// mate.  There is no mate at all within three moves.
TEST_F(WithRegister, SelectiveMatesCountARefusedLegalReplyAsAnEscape)
{
    const struct {
        const char* name;
        uint16_t plies;
        bool (*search)(TChessboard&);
    } forms[] = {{"three", 5, &FindSelectiveMateInThree}, {"four", 5, &FindSelectiveMateInFour}};
    for (const auto& form : forms) {
        TChessboard& refused = Start("8/6pp/7k/5B1P/6K1/8/8/R7 w - - 0 1", form.plies);
        ASSERT_FALSE(OracleMatesWithin(refused, 3)) << form.name;
        refused.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        refused.m_heurParams = ComputeHeurParams(refused);
        State().m_nBlockPawnsPly = static_cast<uint16_t>(form.plies - 1);
        EXPECT_FALSE(Unchanged(refused, [&] { return form.search(refused); })) << form.name;
        EXPECT_EQ(short_solvers::LookUpResult(refused, form.plies, 3), 255) << form.name;
    }
}

// The four-move form answers a reply that checks with a man White can take
// by the mate-in-two search, which keeps its answer in the register: the
// reply position is found there as a mate in two afterwards, on the node
// itself (three plies left) and on its three-ply copy (five left).
TEST_F(WithRegister, SelectiveMateInFourKeepsTheMateInTwoOfACapturableCheck)
{
    const char* const reply = "2brrb2/8/8/p6Q/1p1kpP2/1P1pN1K1/3P4/8 w - - 0 3";
    for (const int plies : {7, 9}) {
        SCOPED_TRACE(plies);
        TChessboard& root = Start("2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8 w - - 0 1", plies);
        ASSERT_TRUE(FindSelectiveMateInFour(root));
        TSearchRoot answer(reply, 3);
        TChessboard& node = answer.Root();
        node.m_pProblem = &problem;
        node.m_shPliesAtRoot = 12;
        EXPECT_EQ(short_solvers::LookUpResult(node, 3), 1);
        EXPECT_TRUE(OracleMatesWithin(node, 2));
    }
}

// The one escaping check of a first move that White can take is answered by
// the capture and the shared search of the replies, which keeps each
// reply's mate in two in the register: Nd6 Bf2+ Kxf2, and every reply is
// found there afterwards.
TEST_F(WithRegister, SelectiveMateInFourKeepsTheMatesAfterADeferredCheck)
{
    TChessboard& root = Start("8/rp4Q1/pp6/kp3N2/p7/P3K3/1P6/4b3 w - - 0 1", 9);
    ASSERT_TRUE(FindSelectiveMateInFour(root));
    TSearchRoot taken("8/rp4Q1/pp1N4/kp6/p7/P7/1P3K2/8 b - - 0 1", 6);
    TChessboard& node = taken.Root();
    node.m_pProblem = &problem;
    node.m_shPliesAtRoot = 12;
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    int made = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& answer = CopyToChildSlot(node);
        TMove reply = replies[i];
        if (answer.MakeBlackMove(reply, false) != BLACK_MOVE_MADE)
            continue;
        ++made;
        EXPECT_EQ(short_solvers::LookUpResult(answer, 3), 1) << MoveToCoordinates(replies[i]);
    }
    EXPECT_GT(made, 1);
}

// A mate that needed a second White move is stored at the probe's cap of
// nine plies whatever the plies left, so a look-up within seven does not
// take it; with three plies left no second move fits, so the escaping
// check Bf2+ is not kept for a capture that lies beyond them.
TEST_F(WithRegister, SelectiveMateInFourStoresAtItsCapAndKeepsWithinThePlies)
{
    const char* const fen = "8/rp4Q1/pp6/kp3N2/p7/P3K3/1P6/4b3 w - - 0 1";
    TChessboard& root = Start(fen, 7);
    ASSERT_TRUE(FindSelectiveMateInFour(root));
    EXPECT_EQ(short_solvers::LookUpResult(root, 9, 9), 1);
    EXPECT_EQ(short_solvers::LookUpResult(root, 7, 7), 255);

    TChessboard& shallow = Start(fen, 3);
    ASSERT_FALSE(OracleMatesWithin(shallow, 2));
    EXPECT_FALSE(Unchanged(shallow, [&] { return FindSelectiveMateInFour(shallow); }));
    for (const auto& e : LoadCorpus()) {
        TChessboard& node = Start(e.m_fen, 3);
        if (FindSelectiveMateInFour(node)) {
            EXPECT_TRUE(OracleMatesWithin(node, 2)) << e.m_fen;
        }
    }
}

// What the chosen-move tests claim the exact mate-in-two search confirms.
TEST(TwoMoveMates, AgreeWithTheExactSearch)
{
    int nFound = 0, nMissed = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves > 2)
            continue;
        TSearchRoot root(e.m_fen, 3);
        TChessboard& node = root.Root();
        const bool bExact = FindMateInTwo(node);
        for (const bool bClaim : {FindSelectiveMateInTwo(node), FindMateInTwoByForcingCheck(node)}) {
            EXPECT_TRUE(!bClaim || bExact) << e.m_fen;
            (bClaim ? nFound : nMissed) += 1;
        }
    }
    EXPECT_GT(nFound, 10);
    EXPECT_GT(nMissed, 0);
}

// Below three plies only a mate in one fits: the two-move tests answer that
// alone, where their two-move body would claim mates past the horizon.
TEST(TwoMoveMates, BelowThreePliesOnlyAMateInOne)
{
    int nFoundAtThree = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 2)
            continue;
        for (bool (*probe)(TChessboard&) : {&FindSelectiveMateInTwo, &FindMateInTwoByForcingCheck}) {
            TSearchRoot three(e.m_fen, 3);
            nFoundAtThree += probe(three.Root()) ? 1 : 0;
            TSearchRoot one(e.m_fen, 1);
            EXPECT_FALSE(Unchanged(one.Root(), [&] { return probe(one.Root()); })) << e.m_fen;
        }
    }
    EXPECT_GT(nFoundAtThree, 5);
}

// The selective mate in three claims only mates, and finds the mates in
// three of the corpus whose second moves it admits.
TEST(SelectiveMateInThree, AgreesWithTheExactSearch)
{
    int nFound = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        TSearchRoot root(e.m_fen, 5);
        TChessboard& node = root.Root();
        const bool bClaim = Unchanged(node, [&] { return FindSelectiveMateInThree(node); });
        EXPECT_TRUE(!bClaim || FindMateInThree(node)) << e.m_fen;
        nFound += bClaim ? 1 : 0;
    }
    EXPECT_GT(nFound, 10);
}

// Three or more replies to a quiet second move are answered by the pattern
// search for a mate in one or two as well: these mates in four are proved
// only so, and the oracle confirms them.
TEST(SelectiveMateInFour, RepliesAnsweredByAPatternMate)
{
    for (const char* fen : {"8/p4P1K/rb1N2Bp/p3P3/N3R1P1/1P3P2/1Pkrnp2/5Q2 w - - 0 1",
                            "3N3K/B2bRB2/1Q5p/1RppNpp1/1P2k3/r3p1P1/2P1P3/b2r3q w - - 0 1"}) {
        TSearchRoot root(fen, 7);
        EXPECT_TRUE(FindSelectiveMateInFour(root.Root())) << fen;
        EXPECT_TRUE(OracleMatesWithin(root.Root(), 4)) << fen;
    }
}

// The selective mate in four claims only mates (the oracle confirms each
// the three-move form does not make too) and finds every mate that form
// finds.
TEST(SelectiveMateInFour, ClaimsOnlyMatesAndWidensTheThreeMoveForm)
{
    int nFour = 0;
    for (const auto& e : LoadCorpus()) {
        TSearchRoot root(e.m_fen, 7);
        TChessboard& node = root.Root();
        const bool bFour = Unchanged(node, [&] { return FindSelectiveMateInFour(node); });
        node.m_shPliesLeft = 5;
        const bool bThree = FindSelectiveMateInThree(node);
        node.m_shPliesLeft = 7;
        EXPECT_TRUE(!bThree || bFour) << e.m_fen;
        if (bFour && !bThree) {
            EXPECT_TRUE(OracleMatesWithin(node, 4)) << e.m_fen;
        }
        nFour += bFour;
    }
    EXPECT_GT(nFour, 10);
    // Mates in four (none in three) that only the wider form proves.
    for (const char* fen : {"7k/1R5r/4P3/Q6K/3P1P2/5NN1/8/8 w - - 0 1", "1Q6/2R5/3b4/1q3K2/1p1k4/1pr2p2/1P2pP2/7R w - - 0 1"}) {
        TSearchRoot root(fen, 7);
        EXPECT_TRUE(FindSelectiveMateInFour(root.Root())) << fen;
        EXPECT_FALSE(OracleMatesWithin(root.Root(), 3)) << fen;
        EXPECT_TRUE(OracleMatesWithin(root.Root(), 4)) << fen;
    }
}

namespace {

int g_nNestedBlockCalls = 0;
int8_t RejectingBlock(TChessboard&, TMove*, bool&)
{
    ++g_nNestedBlockCalls;
    return PT_REJECTED;
}

} // namespace

// The checking sub-search is the position test's own search: the order of
// its replies runs no position test of its own, so its answer does not hang
// on the test's blocks, even on a block that rejects every position.
TEST(PositionSubSearch, OrdersItsRepliesWithoutANestedPositionTest)
{
    TPositionTestStep saved[POSITION_TEST_BLOCKS];
    std::copy(g_PositionTestBlocks, g_PositionTestBlocks + POSITION_TEST_BLOCKS, saved);
    struct TRestore {
        TPositionTestStep* saved;
        ~TRestore() { std::copy(saved, saved + POSITION_TEST_BLOCKS, g_PositionTestBlocks); }
    } restore{saved};
    const auto search = [](const std::string& fen) {
        TSearchRoot root(fen, 5);
        root.Root().m_passState = PASS_HEURISTICS;
        root.Root().m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
        root.Root().m_heurParams = ComputeHeurParams(root.Root());
        return SubSearchForTest(root.Root(), 10);
    };
    int nFound = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 3)
            continue;
        std::copy(saved, saved + POSITION_TEST_BLOCKS, g_PositionTestBlocks);
        const uint8_t plain = search(e.m_fen);
        for (TPositionTestStep& step : g_PositionTestBlocks)
            step.m_pfnBlock = &RejectingBlock;
        g_nNestedBlockCalls = 0;
        EXPECT_EQ(search(e.m_fen), plain) << e.m_fen;
        EXPECT_EQ(g_nNestedBlockCalls, 0) << e.m_fen;
        nFound += plain;
    }
    EXPECT_GT(nFound, 0) << "no corpus mate is found by checks";
}
