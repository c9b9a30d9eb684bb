// The depth-bounded mate search against the exhaustive oracle.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <future>
#include <memory>
#include <initializer_list>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/replyordering/DepthBoundedSearch.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/heuristics/replyordering/VerificationNodeServices.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/CommandControl.h"
#include "search/FixedAnswerTable.h"
#include "endgame/GlobalRegisterManager.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/nodetests/RegisterKey.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

struct TBoundedRoot {
    TSearchProblem problem;
    std::unique_ptr<TSearchRoot> position;

    TChessboard& Start(const std::string& fen, int plies)
    {
        position = std::make_unique<TSearchRoot>(fen, plies);
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        TChessboard& root = position->Root();
        root.m_pProblem = &problem;
        root.m_shPliesAtRoot = 21;
        root.m_passState = PASS_FINAL;
        root.m_specialHeuristics = 0;
        root.m_heurParams = 0;
        return root;
    }
};

uint8_t Bounded(TChessboard& node, uint16_t d)
{
    const TChessboard before = node;
    const uint8_t answer = FindMateWithinDepth(node, d);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << "the node changed";
    return answer;
}

} // namespace

// The corpus mates in one to three within their length, none a move sooner,
// also on a node with more plies than the bound; asked again, the stored
// results give the same answers.  A node with fewer plies than the bound
// searches only its own plies: its mate a move later is none.
TEST(DepthBoundedSearch, CorpusMatesWithinTheirLength)
{
    int checked = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves > 3 || e.m_nMoves < 2)
            continue;
        const uint16_t d = static_cast<uint16_t>(2 * e.m_nMoves - 2);
        TBoundedRoot v;
        TChessboard& root = v.Start(e.m_fen, 2 * e.m_nMoves + 3);
        EXPECT_EQ(Bounded(root, d), BOUNDED_MATE) << e.m_fen;
        EXPECT_EQ(Bounded(root, d), BOUNDED_MATE) << e.m_fen << " again";
        if (e.m_nMoves > 2) {
            EXPECT_NE(Bounded(root, static_cast<uint16_t>(d - 2)), BOUNDED_MATE) << e.m_fen;
            EXPECT_NE(Bounded(root, static_cast<uint16_t>(d - 2)), BOUNDED_MATE) << e.m_fen << " again";
        }
        TBoundedRoot w;
        TChessboard& shorter = w.Start(e.m_fen, 2 * e.m_nMoves - 3);
        EXPECT_NE(Bounded(shorter, d), BOUNDED_MATE) << e.m_fen << " on fewer plies";
        EXPECT_NE(Bounded(shorter, static_cast<uint16_t>(d + 4)), BOUNDED_MATE) << e.m_fen << " on fewer plies, deeper";
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// Random positions: exactly the oracle's mates in two and three, also after
// a search under heuristics with the horizon rule has stored its results.
TEST(DepthBoundedSearch, AgreesWithTheOracle)
{
    std::mt19937 random(23);
    int mates = 0;
    for (int i = 0; i < 500; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 5 == 0);
        const int moves = 2 + (i % 4 == 0);
        TBoundedRoot v;
        TChessboard& root = v.Start(fen, 2 * moves + 1);
        const bool bOracle = OracleMatesWithin(root, moves);
        root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
        root.m_heurParams = ComputeHeurParams(root);
        root.m_passState = PASS_HEURISTICS;
        FindMateWithinDepth(root, static_cast<uint16_t>(2 * moves - 2), TBoundedHorizon::Heuristic);
        root.m_specialHeuristics = 0;
        root.m_heurParams = 0;
        root.m_passState = PASS_FINAL;
        EXPECT_EQ(Bounded(root, static_cast<uint16_t>(2 * moves - 2)) == BOUNDED_MATE, bOracle) << fen << " #" << moves;
        mates += bOracle;
    }
    EXPECT_GT(mates, 15);
}

// Under the forced-mate heuristic the White step tries only the kind's
// candidates: with checks only, a mate whose key is quiet is not found and
// the answer is no proof of a defence; what it does find is a mate.
TEST(DepthBoundedSearch, ForcedMateKindRestrictsWhiteMoves)
{
    const auto underKind = [](TChessboard& root, uint8_t kind) {
        root.m_specialHeuristics = SH_FINDFORCEDMATE;
        root.m_heurParams = ComputeHeurParams(root);
        root.m_passState = PASS_HEURISTICS;
        SolveStateOf(root).m_nFFMKind = kind;
    };
    {
        TBoundedRoot v;
        TChessboard& root = v.Start("k7/8/2K5/8/8/8/8/7R w - - 0 1", 5);
        EXPECT_EQ(Bounded(root, 2), BOUNDED_MATE);
        TBoundedRoot w;
        TChessboard& checks = w.Start("k7/8/2K5/8/8/8/8/7R w - - 0 1", 5);
        underKind(checks, 0);
        EXPECT_EQ(Bounded(checks, 2), BOUNDED_ESCAPE) << "the quiet key is no candidate";
        TBoundedRoot x;
        TChessboard& check = x.Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
        underKind(check, 0);
        EXPECT_EQ(Bounded(check, 2), BOUNDED_MATE) << "a checking mate stays";
        // No candidate at all: White's moves were not tried, so no proof.
        TBoundedRoot y;
        TChessboard& none = y.Start("5R2/8/8/8/3n4/1RQ5/2K1k3/8 w - - 0 1", 5);
        ASSERT_TRUE(OracleMatesWithin(none, 2));
        underKind(none, 0);
        TMove candidates[MOVE_LIST_SIZE];
        ASSERT_EQ(GenerateFFMMovesForVerification(none, candidates, 0), 0);
        EXPECT_EQ(Bounded(none, 2), BOUNDED_ESCAPE) << "no candidate is no defence";
    }
    std::mt19937 random(41);
    for (int i = 0; i < 200; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 5 == 0);
        TBoundedRoot v;
        TChessboard& root = v.Start(fen, 5);
        const bool bOracle = OracleMatesWithin(root, 2);
        underKind(root, static_cast<uint8_t>(i % 3));
        if (Bounded(root, 2) == BOUNDED_MATE)
            EXPECT_TRUE(bOracle) << fen;
    }
}

// Under the key-figure heuristic the bishop b7, which holds the black
// knight d5 against the king e4, keeps to that diagonal: every mate in two
// here (Bb7-c8) leaves it, so with the figure recorded none is found and the
// failure proves nothing.  Without a key square in the context a node takes
// the square recorded before it.  (When a second line piece keeps the line:
// the filter's own tests.)
TEST(DepthBoundedSearch, KeyFigureKeepsToItsLine)
{
    struct TCase {
        const char* m_name;
        const char* m_fen;
        uint8_t m_key;       // the context's key square; 255: none, the record is not this node's to write
        uint8_t m_current;   // the recorded square before the search
        uint8_t m_expected;
    };
    constexpr const char* kHeld = "8/1B6/8/2Kn4/4k3/6Q1/5P2/8 w - - 0 1";
    const TCase cases[] = {
        {"the node records the figure", kHeld, 49, 255, BOUNDED_ESCAPE},
        {"the figure recorded before", kHeld, 255, 49, BOUNDED_ESCAPE},
        {"no figure recorded", kHeld, 255, 255, BOUNDED_MATE},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& root = v.Start(c.m_fen, 3);
        ASSERT_TRUE(OracleMatesWithin(root, 2)) << c.m_name;
        root.m_passState = PASS_HEURISTICS;
        root.m_specialHeuristics = SH_KEYWHITEFIGURE;
        root.m_heurParams = ComputeHeurParams(root);
        TSolveState& st = SolveStateOf(root);
        st.m_keyFigure.m_sqKey = c.m_key;
        st.m_keyFigure.m_bRook = 0;
        st.m_sqKeyLinePiece = c.m_current;
        EXPECT_EQ(Bounded(root, 2), c.m_expected) << c.m_name;
        EXPECT_EQ(st.m_sqKeyLinePiece, c.m_key < 64 ? 49 : c.m_current) << c.m_name << ": the node's own square after its moves";
    }
}

// Under heuristics a White node that finds no mate within the plies it
// searched keeps that under its heuristics key, where a later search under
// the same heuristics reads it.  A search without heuristics keeps its
// no-mate under the empty mask's key, which no exact search takes for one.
TEST(DepthBoundedSearch, WhiteNoMateStoredUnderHeuristicsKey)
{
    int stored = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 4)
            continue;
        TBoundedRoot v;
        TChessboard& root = v.Start(e.m_fen, 9);
        root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
        root.m_heurParams = ComputeHeurParams(root);
        root.m_passState = PASS_HEURISTICS;
        const uint8_t answer = Bounded(root, 4);
        // Castling rights the squares do not show leave a position without a key.
        if (answer == BOUNDED_MATE || answer == BOUNDED_UNSETTLED || !IsRegisterKeyComplete(root))
            continue;
        EXPECT_EQ(v.problem.m_TempRegister->LookUp(5, root.m_squares, root.m_specialHeuristics, root.m_heurParams),
                  REGISTER_NO_MATE_UNDER_HEURISTICS)
            << e.m_fen;
        TBoundedRoot w;
        TChessboard& exact = w.Start(e.m_fen, 9);
        EXPECT_NE(Bounded(exact, 4), BOUNDED_MATE) << e.m_fen;
        EXPECT_EQ(w.problem.m_TempRegister->LookUp(5, exact.m_squares, root.m_specialHeuristics, root.m_heurParams),
                  REGISTER_UNKNOWN)
            << e.m_fen;
        // Without heuristics the no-mate is kept under the empty mask's
        // key, where an exact search never takes it for a proof.
        EXPECT_EQ(w.problem.m_TempRegister->LookUp(5, exact.m_squares, 0, 0), REGISTER_UNKNOWN) << e.m_fen;
        ++stored;
    }
    EXPECT_GE(stored, 3);
}

// After a jump has skipped a line, a result may rest on a move nobody
// searched: the bounded search still answers, but keeps nothing, neither a
// mate nor a no-mate.  The same searches without the skip keep both.
TEST(DepthBoundedSearch, NothingIsKeptAfterALineWasSkipped)
{
    int kept = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 4)
            continue;
        for (const bool bSkipped : {false, true}) {
            TBoundedRoot v;
            TChessboard& root = v.Start(e.m_fen, 9);
            root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
            root.m_heurParams = ComputeHeurParams(root);
            root.m_passState = PASS_HEURISTICS;
            v.problem.m_bLineSkipped.store(bSkipped ? 1 : 0);
            const uint8_t answer = Bounded(root, 4);
            if (answer == BOUNDED_UNSETTLED || !IsRegisterKeyComplete(root))
                continue;
            const uint32_t count = v.problem.m_TempRegister->GetElementsCount();
            if (bSkipped)
                EXPECT_EQ(count, 0u) << e.m_fen;
            else
                kept += count > 0;
        }
    }
    EXPECT_GE(kept, 3) << "the searches without a skip keep results";
}

// The bounded search's store: nothing in a register without a limit, a
// no-mate of three plies only where short results are kept, anything else
// under its heuristics key.
TEST(DepthBoundedSearch, StoresFollowTheRegistersLimitAndShortResults)
{
    struct TCase {
        uint32_t limit;
        bool bKeepShort;
        uint16_t plies;
        bool bNoMate;
        uint32_t stored;
    };
    const TCase cases[] = {
        {0, true, 5, true, 0},        {0, true, 5, false, 0},      {1u << 30, false, 3, true, 0},
        {1u << 30, true, 3, true, 1}, {1u << 30, false, 3, false, 1}, {1u << 30, false, 5, true, 1},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& root = v.Start("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
        v.problem.m_TempRegister->m_nMaxElements.store(c.limit);
        v.problem.m_TempRegister->m_bKeepShortResults.store(c.bKeepShort);
        StoreInTemporaryRegister1(*v.problem.m_TempRegister, c.plies, root, SH_KEEPKINGONTHEEDGE, 7, c.bNoMate);
        EXPECT_EQ(v.problem.m_TempRegister->GetSecondaryCount(), c.stored)
            << "limit " << c.limit << " keep " << c.bKeepShort << " plies " << c.plies << " no-mate " << c.bNoMate;
    }
}

// At the horizon an escape is answered, not kept: one ply proves too little.
TEST(DepthBoundedSearch, AnEscapeAtTheHorizonIsNotStored)
{
    TBoundedRoot v;
    TChessboard& root = v.Start("7k/8/8/8/8/8/8/R5K1 b - - 0 1", 6);
    root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    root.m_heurParams = ComputeHeurParams(root);
    root.m_passState = PASS_HEURISTICS;
    EXPECT_EQ(FindMateWithinDepthForAllReplies(root, 1), BOUNDED_ESCAPE);
    EXPECT_EQ(v.problem.m_TempRegister->GetSecondaryCount(), 0u);
}

// Above the horizon an escape is kept under the child's key, the empty
// mask's too, as the White step keeps its results.  Here the escape comes
// from the exact results of the replies, so no White step below keeps one.
TEST(DepthBoundedSearch, AnEscapeAboveTheHorizonIsKeptUnderTheEmptyMask)
{
    TBoundedRoot v;
    TChessboard& node = v.Start("k7/8/2K5/8/8/8/8/7R b - - 0 1", 6);
    v.problem.m_TempRegister->m_bKeepShortResults.store(true);
    for (const char* reply : {"a8a7", "a8b8"}) {
        TChessboard* child = PlayMove(node, reply);
        ASSERT_NE(child, nullptr) << reply;
        TPassMarkerGuard marker(*child);
        v.problem.m_TempRegister->Store(5, *child, false);
    }
    ASSERT_EQ(v.problem.m_TempRegister->GetSecondaryCount(), 0u);
    EXPECT_EQ(FindMateWithinDepthForAllReplies(node, 3), BOUNDED_ESCAPE);
    EXPECT_EQ(v.problem.m_TempRegister->GetSecondaryCount(), 1u);
}

// The depth range asks a node again one move deeper after a search that
// found no mate: what the first search kept holds for the plies it searched,
// not for the node's own, or the deeper search would read it as its answer
// and never look.  Under heuristics, on the corpus mates in three.
TEST(DepthBoundedSearch, ADeeperSearchIsNotAnsweredByAShallowOne)
{
    const auto underHeuristics = [](TChessboard& root) {
        root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
        root.m_heurParams = ComputeHeurParams(root);
        root.m_passState = PASS_HEURISTICS;
    };
    // Mates in three asked at d = 2 and 4 keep White no-mates below them;
    // mates in four asked at d = 4 and 6 keep Black escapes at t = 3 too.
    struct TCase {
        int m_nMoves;
        uint16_t m_shallow;
    };
    for (const TCase c : {TCase{3, 2}, TCase{4, 4}}) {
        const uint16_t deep = static_cast<uint16_t>(c.m_shallow + 2);
        int deeper = 0;
        for (const auto& e : LoadCorpus()) {
            if (e.m_nMoves != c.m_nMoves)
                continue;
            TBoundedRoot v;
            TChessboard& fresh = v.Start(e.m_fen, 11);
            underHeuristics(fresh);
            if (Bounded(fresh, deep) != BOUNDED_MATE)
                continue;
            TBoundedRoot w;
            TChessboard& root = w.Start(e.m_fen, 11);
            underHeuristics(root);
            // Under heuristics the ordering may leave replies out, so that a
            // shorter "mate" is found: that search keeps nothing to test.
            if (Bounded(root, c.m_shallow) == BOUNDED_MATE)
                continue;
            EXPECT_EQ(Bounded(root, deep), BOUNDED_MATE) << e.m_fen << " after the shallower search";
            ++deeper;
        }
        EXPECT_GE(deeper, 3) << "mates in " << c.m_nMoves;
    }
}

TEST(DepthBoundedSearch, EdgeCases)
{
    TBoundedRoot v;
    // White without a legal move: 2.
    EXPECT_EQ(Bounded(v.Start("8/8/8/8/8/1q6/8/K6k w - - 0 1", 5), 2), BOUNDED_NO_MATE);
    // So it does where the node's plies leave only a mate in one to ask.
    EXPECT_EQ(Bounded(v.Start("8/8/8/8/8/1q6/8/K6k w - - 0 1", 2), 2), BOUNDED_NO_MATE);
    EXPECT_EQ(Bounded(v.Start("k7/8/8/8/8/8/8/K6R w - - 0 1", 2), 2), BOUNDED_ESCAPE);
    // Every king move keeps Black stalemated: nothing is skipped there either.
    EXPECT_EQ(Bounded(v.Start("7k/6pP/6P1/8/8/8/8/K7 w - - 0 1", 2), 2), BOUNDED_NO_MATE);
    // Black without replies: mated in check, stalemated out of check.
    EXPECT_EQ(FindMateWithinDepthForAllReplies(v.Start("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 4), 1), BOUNDED_MATE);
    EXPECT_EQ(FindMateWithinDepthForAllReplies(v.Start("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4), 1), BOUNDED_NO_MATE);
    // On Black's last ply no White move follows: Ra8 would mate after Kg8.
    EXPECT_EQ(FindMateWithinDepthForAllReplies(v.Start("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 1), 1), BOUNDED_ESCAPE);
    // A stop for another worker ends nothing; one for all leaves it unsettled.
    TChessboard& root = v.Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    v.problem.m_shSelector.store(7);
    v.problem.m_nCommand.store(CMD_STOP);
    EXPECT_EQ(Bounded(root, 2), BOUNDED_MATE);
    v.problem.m_shSelector.store(ALL_WORKERS);
    EXPECT_EQ(Bounded(root, 2), BOUNDED_UNSETTLED);
    // So do a stop for this node's worker, and a jump for all.
    v.problem.m_shSelector.store(SolveStateOf(root).m_nWorkerId);
    EXPECT_EQ(Bounded(root, 2), BOUNDED_UNSETTLED);
    v.problem.m_nCommand.store(CMD_JUMP);
    v.problem.m_shSelector.store(ALL_WORKERS);
    v.problem.m_wJumpLevel = 7;
    EXPECT_EQ(Bounded(root, 2), BOUNDED_UNSETTLED);
    // A jump for another worker ends nothing either.
    v.problem.m_shSelector.store(7);
    EXPECT_EQ(Bounded(root, 2), BOUNDED_MATE);
}

// A precalculated table answers for the node by its mate length: a mate only
// within the node's own plies, even where the bound would reach further.
TEST(DepthBoundedSearch, ATableAnswersByTheNodesPlies)
{
    struct TCase {
        int m_plies;
        uint16_t m_length;
        uint8_t m_expected;
    };
    // Two plies leave only a mate in one to search: the table answers first.
    const TCase cases[] = {{5, 5, BOUNDED_MATE}, {5, 7, BOUNDED_NO_MATE}, {5, 0, BOUNDED_NO_MATE},
                           {2, 1, BOUNDED_MATE}, {2, 0, BOUNDED_NO_MATE}};
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& root = v.Start("7k/8/8/3pP3/8/8/8/K7 w - - 0 1", c.m_plies);
        root.m_nodeFlags |= NF_PRECALCULATED;
        manager.AddLoaded(GetPositionTypeNumberSimple(root), std::make_unique<TFixedAnswerTable>(c.m_length));
        EXPECT_EQ(Bounded(root, 6), c.m_expected) << "plies " << c.m_plies << ", length " << c.m_length;
        manager.ReleaseAll(false);
    }
}

// A search held by the scheduler above leaves, unsettled, at a stop for its
// worker or for all, without waiting to be let go: the scheduler may never
// let it go.  Another worker's stop, a jump or a pause keep it held; once
// let go it searches as any node.
TEST(DepthBoundedSearch, AHeldSearchLeavesOnlyAtAStopForItsWorker)
{
    struct TCase {
        uint8_t m_nCommand;
        int16_t m_shSelector;
        bool m_bLeaves;
    };
    const TCase cases[] = {
        {CMD_STOP, ALL_WORKERS, true},  {CMD_STOP, 3, true},
        {CMD_STOP, 2, false},           {CMD_JUMP, ALL_WORKERS, false},
        {CMD_PAUSE, ALL_WORKERS, false},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& node = v.Start("6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1", 4);
        TSolveState& st = SolveStateOf(node);
        st.m_nWorkerId = 3;
        st.m_nAbortLevel.store(1);
        v.problem.m_shSelector.store(c.m_shSelector);
        v.problem.m_nCommand.store(c.m_nCommand);
        auto search = std::async(std::launch::async, [&] { return FindMateWithinDepthForAllReplies(node, 3); });
        if (!c.m_bLeaves) {
            EXPECT_NE(search.wait_for(std::chrono::milliseconds(100)), std::future_status::ready)
                << int(c.m_nCommand) << " for " << c.m_shSelector;
            // The command goes first, then the hold.
            v.problem.m_nCommand.store(CMD_RUN);
            st.m_nAbortLevel.store(0);
        }
        if (search.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            std::fprintf(stderr, "AHeldSearchLeavesOnlyAtAStopForItsWorker: the held search never left\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
        EXPECT_EQ(search.get(), c.m_bLeaves ? BOUNDED_UNSETTLED : BOUNDED_ESCAPE)
            << int(c.m_nCommand) << " for " << c.m_shSelector;
    }
}

// Positions in which an end test judges some line after White's move
// impossible while the oracle knows the truth: where White mates, neither
// the reply ordering nor the bounded search may answer "no mate" for
// certain; where the verdict is exact, they do.
TEST(DepthBoundedSearch, OnlyAProofOfThePositionTestIsANoMate)
{
    constexpr int kAny = -1;
    struct TCase {
        const char* fen;
        int moves;
        int bounded; // the bounded search's answer where it is known
        const char* why;
    } const cases[] = {
        {"8/8/8/3k4/8/8/8/R6K w - - 0 1", 2, BOUNDED_NO_MATE, "a rook whose king cannot reach a central king in time"},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 2, BOUNDED_NO_MATE, "a lone knight never mates"},
        {"8/8/8/3k4/8/8/8/5B1K w - - 0 1", 2, BOUNDED_NO_MATE, "a lone bishop never mates"},
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 2, BOUNDED_MATE, "a mate in one among lines the end tests judge"},
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 2, BOUNDED_MATE, "a quiet key, then the rook mates"},
        {"r3k3/8/8/8/8/8/6PP/7K w - - 0 1", 2, kAny, "replies that checkmate White"},
        {"6k1/8/8/8/8/8/8/KN4N1 w - - 0 1", 3, kAny, "two knights far from the king: judged, no proof"},
    };
    int proofs = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.why);
        const int plies = 2 * c.moves - 1;
        TBoundedRoot v;
        TChessboard& root = v.Start(c.fen, plies);
        // The pass with heuristics, under a mask whose block stands aside in
        // these endings, so that the end tests judge.
        root.m_shPliesAtRoot = static_cast<uint16_t>(plies);
        root.m_passState = PASS_HEURISTICS;
        root.m_specialHeuristics = SH_ONECOLORPLAYPOSSIBLE;
        root.m_heurParams = ComputeHeurParams(root);
        const bool bMate = OracleMatesWithin(root, c.moves);
        const uint8_t bounded = FindMateWithinDepth(root, static_cast<uint16_t>(plies - 1), TBoundedHorizon::Heuristic);
        if (bMate) {
            EXPECT_NE(bounded, BOUNDED_NO_MATE);
        }
        if (c.bounded != kAny) {
            EXPECT_EQ(bounded, c.bounded);
        }
        TMove moves[MOVE_LIST_SIZE];
        const int n = GenerateWhiteMovesBySquare(root, moves);
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyToChildSlot(root);
            TMove move = moves[i];
            if (!child.MakeWhiteMove(move))
                continue;
            TMove replies[MOVE_LIST_SIZE];
            const uint8_t k = GenerateBlackMovesBySquare(child, replies);
            if (k < 2)
                continue;
            const bool bMated = OracleAllRepliesMated(child, c.moves);
            if (OrderMovesByHeuristics(child, k, replies) == SR_NOT_SEARCHED) {
                EXPECT_FALSE(bMated) << "ordering after " << int(move.m_from) << "-" << int(move.m_to);
                ++proofs;
            }
        }
    }
    EXPECT_GT(proofs, 0);
}

// At the heuristic horizon the position test judges each reply as a probe:
// a king stepping off the edge, which the edge rule would defer with a
// deadline for the reply, leaves the line's deadline where it was.
TEST(DepthBoundedSearch, TheHorizonsPositionTestMovesNoDeadlineOfTheLine)
{
    TBoundedRoot v;
    TChessboard& B = v.Start("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 4);
    B.m_passState = PASS_HEURISTICS;
    B.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    B.m_heurParams = ComputeHeurParams(B);
    TSolveState& st = SolveStateOf(B);
    st.m_shDeferCheckMoves = 2;
    st.m_nRelaxOnCaptures = 1;
    st.m_shDeferCheckPlies = 0;
    FindMateWithinDepthForAllReplies(B, 1, TBoundedHorizon::Heuristic);
    EXPECT_EQ(st.m_shDeferCheckPlies, 0);
    // The same step judged for the reply ordering, with the reply to mark,
    // arms the deferral.
    TChessboard& child = CopyToChildSlot(B);
    TMove reply = MoveOf("e8e7");
    ASSERT_EQ(child.MakeBlackMove(reply, false), BLACK_MOVE_MADE);
    TestPositionByHeuristics<false>(child, &reply);
    EXPECT_NE(st.m_shDeferCheckPlies, 0);
}

namespace {

// A problem whose per-first-move map holds the given keys and squares.
class TFirstMoveMapProblem : public TSearchProblem {
public:
    void Add(const TMove& key, std::initializer_list<int> squares)
    {
        TSquareList list;
        for (const int s : squares)
            list.m_squares[list.m_nCount++] = static_cast<uint8_t>(s);
        m_entries.push_back({key, list});
    }
    bool HasFirstMoveEntries() const override { return !m_entries.empty(); }
    void VisitFirstMoveEntries(const TFirstMoveVisitor& visit) const override
    {
        for (const auto& [key, squares] : m_entries)
            visit(key, m_board, squares);
    }

private:
    std::vector<std::pair<TMove, TSquareList>> m_entries;
    TChessboard m_board{};
};

} // namespace

// The parent's last move must be an entry's key (promotion kind included)
// and the node's last move must start on one of that entry's squares.
TEST(DepthBoundedSearch, IndicationEntryMatchesKeyAndSquare)
{
    TFirstMoveMapProblem problem;
    problem.Add(PackMove(SquareOf("e2"), SquareOf("e4")), {SquareOf("g8")});
    problem.Add(PackMove(SquareOf("a7"), SquareOf("a8"), 12), {SquareOf("h7"), SquareOf("d5")});
    TChessboard parent{}, node{};
    node.m_pProblem = &problem;
    node.m_pParent = &parent;
    struct TCase {
        TMove key, reply;
        bool bMatches;
    } cases[] = {
        {PackMove(SquareOf("e2"), SquareOf("e4")), PackMove(SquareOf("g8"), SquareOf("f6")), true},
        {PackMove(SquareOf("e2"), SquareOf("e4")), PackMove(SquareOf("f6"), SquareOf("g8")), false},
        {PackMove(SquareOf("a7"), SquareOf("a8"), 12), PackMove(SquareOf("d5"), SquareOf("d4")), true},
        {PackMove(SquareOf("a7"), SquareOf("a8"), 8), PackMove(SquareOf("d5"), SquareOf("d4")), false},
        {PackMove(SquareOf("e2"), SquareOf("e3")), PackMove(SquareOf("g8"), SquareOf("f6")), false},
    };
    for (const TCase& c : cases) {
        parent.m_lastMove = c.key;
        node.m_lastMove = c.reply;
        EXPECT_EQ(MatchesIndicationEntry(node), c.bMatches) << int(c.key.m_from) << '-' << int(c.key.m_to);
    }
    node.m_pParent = nullptr;
    EXPECT_FALSE(MatchesIndicationEntry(node));
}

// Kings that walk back and forth behind blocked pawns: within five plies
// White can repeat the starting position.  A repetition of a position inside
// the bounded tree is judged by the node that holds it, so the search
// settles (no mate, a line left out); one of a position above the searched
// node leaves it unsettled and tells the level above how deep the need goes.
TEST(DepthBoundedSearch, RepetitionsAreJudgedWhereTheRepeatedPositionStands)
{
    TBoundedRoot v;
    TChessboard& root = v.Start("7k/6pp/8/8/8/8/PP6/K7 w - - 0 1", 7);
    v.problem.m_wPlies = 21;
    EXPECT_EQ(Bounded(root, 4), BOUNDED_ESCAPE);

    // Back at the start two moves later: Kb1 repeats the position after the
    // first Kb1, six plies from the end, above the node searched.
    TChessboard* w3 = PlayLine(root, {"a1b1", "h8g8", "b1a1", "g8h8"});
    ASSERT_NE(w3, nullptr);
    TSolveState& st = SolveStateOf(*w3);
    st.m_NeededDepth[4] = 0;
    EXPECT_EQ(Bounded(*w3, 2), BOUNDED_UNSETTLED);
    EXPECT_EQ(st.m_NeededDepth[4], 6);
}


// A jump for this worker at a Black node: one aimed above the node leaves it
// unsettled; one at the node is consumed there (the command in force before
// it comes back) and the search goes on, and after a reply was searched the
// jump's manner postpones that reply and the node publishes its list again,
// for as long as it runs: the display gets its entry back when it returns.
// A saved command that is the jump itself keeps the jump standing, so that
// the node meets it again before its second reply: c3-c2 is mated by Ra8,
// f7-f6 escapes at the horizon.
TEST(DepthBoundedSearch, AJumpAtABlackNodeIsConsumedThere)
{
    constexpr const char* kFen = "6k1/5ppp/8/8/8/2p5/8/R5K1 b - - 0 1";
    constexpr uint8_t kUnpublished = 0xEE;
    struct TCase {
        const char* m_name;
        uint16_t m_jumpLevel;
        uint8_t m_manner;
        uint8_t m_savedCommand;
        uint8_t m_expected;
        uint8_t m_commandAfter;
    };
    const TCase cases[] = {
        {"aimed above the node", 5, 1, CMD_RUN, BOUNDED_UNSETTLED, CMD_JUMP},
        {"at the node, consumed", 4, 1, CMD_RUN, BOUNDED_ESCAPE, CMD_RUN},
        {"standing, swapped", 4, 1, CMD_JUMP, BOUNDED_ESCAPE, CMD_JUMP},
        {"standing, to the end", 4, 2, CMD_JUMP, BOUNDED_ESCAPE, CMD_JUMP},
        {"standing, order kept", 4, 0, CMD_JUMP, BOUNDED_ESCAPE, CMD_JUMP},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& node = v.Start(kFen, 4);
        TSolveState& st = SolveStateOf(node);
        st.m_nWorkerId = 3;
        st.m_PlyMoveCount[4].Set(kUnpublished);
        TMove shownBefore[1] = {};
        st.m_PlyMoveList[4].Set(shownBefore);
        v.problem.m_wJumpLevel = c.m_jumpLevel;
        v.problem.m_byJumpManner = c.m_manner;
        v.problem.m_wSavedCommand = c.m_savedCommand;
        v.problem.m_shSavedSelector = 3;
        v.problem.m_shSelector.store(3);
        v.problem.m_nCommand.store(CMD_JUMP);
        EXPECT_EQ(FindMateWithinDepthForAllReplies(node, 1), c.m_expected) << c.m_name;
        EXPECT_EQ(v.problem.m_nCommand.load(), c.m_commandAfter) << c.m_name;
        EXPECT_EQ(st.m_PlyMoveCount[4].Get(), kUnpublished) << c.m_name;
        EXPECT_EQ(st.m_PlyMoveList[4].Get(), shownBefore) << c.m_name;
    }
}

// A jump met before move i of a node's list: aimed above the node it ends
// the node; otherwise the move searched last is postponed by the jump's
// manner (1: swapped with the next, other: moved to the end, 0: kept), i
// steps back, the list is published, and the jump is consumed.
TEST(DepthBoundedSearch, AJumpPostponesTheMoveSearchedLast)
{
    struct TCase {
        uint16_t m_jumpLevel;
        uint8_t m_manner;
        int m_index;
        bool m_bGoesOn;
        int m_indexAfter;
        const char* m_order; // the list's moves by their from-squares' files
        bool m_bPublished;
    };
    const TCase cases[] = {
        {5, 1, 2, false, 2, "abcd", false}, {4, 0, 2, true, 2, "abcd", false}, {4, 1, 0, true, 0, "abcd", false},
        {4, 1, 2, true, 1, "acbd", true},   {4, 2, 2, true, 1, "acdb", true},  {4, 1, 4, true, 3, "abcd", true},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& node = v.Start("6k1/5ppp/8/8/8/2p5/8/R5K1 b - - 0 1", 4);
        TSolveState& st = SolveStateOf(node);
        st.m_PlyMoveCount[4].Set(0xEE);
        v.problem.m_wJumpLevel = c.m_jumpLevel;
        v.problem.m_byJumpManner = c.m_manner;
        v.problem.m_wSavedCommand = CMD_RUN;
        v.problem.m_shSavedSelector = ALL_WORKERS;
        v.problem.m_shSelector.store(ALL_WORKERS);
        v.problem.m_nCommand.store(CMD_JUMP);
        TMove moves[4] = {PackMove(0, 8), PackMove(1, 9), PackMove(2, 10), PackMove(3, 11)};
        int i = c.m_index;
        const std::string where = std::to_string(c.m_jumpLevel) + "/" + std::to_string(c.m_manner) + "/" + std::to_string(c.m_index);
        EXPECT_EQ(FollowJumpAtNode(node, moves, 4, i), c.m_bGoesOn) << where;
        EXPECT_EQ(i, c.m_indexAfter) << where;
        std::string order;
        for (const TMove& m : moves)
            order += static_cast<char>('a' + m.m_from);
        EXPECT_EQ(order, c.m_order) << where;
        EXPECT_EQ(st.m_PlyMoveCount[4].Get() == 4, c.m_bPublished) << where;
        EXPECT_EQ(v.problem.m_nCommand.load(), c.m_bGoesOn ? CMD_RUN : CMD_JUMP) << where;
    }
}

// A reply whose search a standing jump cut short (the White node below meets
// it before its first move) leaves the Black node unsettled only when the
// jump aims above the root of the outermost ordering in progress, whose
// searches all leave; otherwise the node is judged by the need the levels below left: the
// cut line counts as an escape, and no store follows while the jump stands.
TEST(DepthBoundedSearch, AReplyCutByAJumpEndsTheNodeAboveTheOrderingRoot)
{
    struct TCase {
        const char* m_name;
        int m_orderingRootPlies; // -1: the node's own ordering is the outermost
        uint8_t m_expected;
    };
    const TCase cases[] = {
        {"the node roots the ordering", -1, BOUNDED_ESCAPE},
        {"above the ordering root", 3, BOUNDED_UNSETTLED},
        {"below the ordering root", 6, BOUNDED_ESCAPE},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& node = v.Start("6k1/5ppp/8/8/8/2p5/8/R5K1 b - - 0 1", 4);
        TSolveState& st = SolveStateOf(node);
        st.m_nWorkerId = 3;
        TChessboard orderingRoot = node;
        orderingRoot.m_shPliesLeft = static_cast<uint16_t>(std::max(c.m_orderingRootPlies, 0));
        if (c.m_orderingRootPlies >= 0) {
            st.m_pOrderingRoot = &orderingRoot;
            node.m_pContext->Fields().m_nOrderingNesting = 1;
        }
        v.problem.m_wJumpLevel = 4;
        v.problem.m_wSavedCommand = CMD_JUMP;
        v.problem.m_shSavedSelector = 3;
        v.problem.m_shSelector.store(3);
        v.problem.m_nCommand.store(CMD_JUMP);
        EXPECT_EQ(FindMateWithinDepthForAllReplies(node, 3), c.m_expected) << c.m_name;
        EXPECT_EQ(v.problem.m_TempRegister->GetSecondaryCount(), 0u) << c.m_name;
    }
}

// A jump that comes while the Black node below is held by the scheduler
// (Kg1 is White's one legal move, the last of its list): the Black node,
// below the jump's ply, leaves unsettled.  The White node leaves with it only
// when the jump aims above the outermost ordering root; otherwise its move
// counts as one that proves nothing, and nothing is kept while the jump
// stands.
TEST(DepthBoundedSearch, AJumpMetBelowEndsTheWhiteNodeAboveTheOrderingRoot)
{
    struct TCase {
        const char* m_name;
        uint16_t m_orderingRootPlies;
        uint8_t m_expected;
    };
    const TCase cases[] = {
        {"below the ordering root", 9, BOUNDED_ESCAPE},
        {"above the ordering root", 4, BOUNDED_UNSETTLED},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& root = v.Start("k7/8/8/8/8/6p1/6P1/7K w - - 0 1", 5);
        TSolveState& st = SolveStateOf(root);
        st.m_nWorkerId = 3;
        TChessboard orderingRoot = root;
        orderingRoot.m_shPliesLeft = c.m_orderingRootPlies;
        st.m_pOrderingRoot = &orderingRoot;
        root.m_pContext->Fields().m_nOrderingNesting = 1;
        st.m_nAbortLevel.store(1);
        auto search = std::async(std::launch::async, [&] { return FindMateWithinDepth(root, 2); });
        // Long enough for the White node to reach the held Black node (one
        // move away) on a loaded machine.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        v.problem.m_wJumpLevel = 5;
        v.problem.m_shSelector.store(3);
        v.problem.m_nCommand.store(CMD_JUMP);
        st.m_nAbortLevel.store(0);
        if (search.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            std::fprintf(stderr, "AJumpMetBelowEndsTheWhiteNodeAboveTheOrderingRoot: the search never left\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
        EXPECT_EQ(search.get(), c.m_expected) << c.m_name;
        EXPECT_EQ(v.problem.m_TempRegister->GetSecondaryCount(), 0u) << c.m_name;
    }
}

// A Black node asks the register what its replies' positions are known to
// give within the plies it searches below them, under their heuristics key:
// a no-mate an earlier search kept under the same heuristics lets the reply
// escape without a search, in the pass with heuristics only.  Both replies
// here (Ka7, Kb8) are mated in two moves.
TEST(DepthBoundedSearch, TheRepliesAreLookedUpUnderTheirHeuristicsWithinTheSearchedPlies)
{
    constexpr const char* kFen = "k7/8/2K5/8/8/8/8/7R b - - 0 1";
    constexpr uint32_t kMask = SH_KEEPKINGONTHEEDGE;
    struct TCase {
        uint32_t m_probeMask;
        uint8_t m_pass;
        uint8_t m_expected;
    };
    const TCase cases[] = {
        {kMask, PASS_HEURISTICS, BOUNDED_ESCAPE},
        {kMask, PASS_FINAL, BOUNDED_MATE},
        {SH_DONTLOSEANYFIGURES, PASS_HEURISTICS, BOUNDED_MATE},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& node = v.Start(kFen, 6);
        ASSERT_TRUE(OracleAllRepliesMated(node, 3));
        node.m_specialHeuristics = kMask;
        node.m_heurParams = ComputeHeurParams(node);
        // What a search of each reply within three plies kept.
        for (const char* reply : {"a8a7", "a8b8"}) {
            TChessboard* child = PlayMove(node, reply);
            ASSERT_NE(child, nullptr) << reply;
            TPassMarkerGuard marker(*child);
            v.problem.m_TempRegister->StoreUnderHeuristics(3, child->m_squares, child->m_specialHeuristics, child->m_heurParams);
        }
        node.m_specialHeuristics = c.m_probeMask;
        node.m_heurParams = ComputeHeurParams(node);
        node.m_passState = c.m_pass;
        EXPECT_EQ(FindMateWithinDepthForAllReplies(node, 3), c.m_expected) << c.m_probeMask << " in pass " << int(c.m_pass);
    }
}

// The same look-up reads the exact results too: a no-mate within the plies
// searched below the reply lets it escape unsearched, a mate refutes it.
TEST(DepthBoundedSearch, TheRepliesExactResultsAreLookedUpToo)
{
    struct TCase {
        const char* m_fen;
        int m_plies;
        std::vector<const char*> m_replies;
        uint16_t m_storedPlies;
        bool m_bMate;
        uint8_t m_expected;
    };
    const TCase cases[] = {
        // Both replies are mated in two; a no-mate the table claims is taken.
        {"k7/8/2K5/8/8/8/8/7R b - - 0 1", 6, {"a8a7", "a8b8"}, 5, false, BOUNDED_ESCAPE},
        // Every reply escapes within three plies; the mates claimed are taken.
        {"7k/8/8/8/8/8/8/R5K1 b - - 0 1", 6, {"h8h7", "h8g7", "h8g8"}, 5, true, BOUNDED_MATE},
    };
    for (const TCase& c : cases) {
        TBoundedRoot v;
        TChessboard& node = v.Start(c.m_fen, c.m_plies);
        for (const char* reply : c.m_replies) {
            TChessboard* child = PlayMove(node, reply);
            ASSERT_NE(child, nullptr) << reply;
            TPassMarkerGuard marker(*child);
            v.problem.m_TempRegister->Store(c.m_storedPlies, *child, c.m_bMate);
        }
        EXPECT_EQ(FindMateWithinDepthForAllReplies(node, 3), c.m_expected) << c.m_fen << " " << c.m_storedPlies;
    }
}

// Where Black may pass, the pass is one of the replies the ordering sorts,
// not one kept back for the end: here the ordering puts it first, and as it
// escapes it ends the node before the other reply that escapes is searched.
// So the pass is the escaping child stored under the node's heuristics.
TEST(DepthBoundedSearch, APassIsOrderedWithTheReplies)
{
    constexpr const char* kFen = "8/8/P7/8/8/3Q4/kn5R/7K b - - 0 1";
    TBoundedRoot v;
    TChessboard& node = v.Start(kFen, 6);
    node.m_moveFlags |= 1; // Black may pass
    node.m_passState = PASS_HEURISTICS;
    node.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    node.m_heurParams = ComputeHeurParams(node);
    ASSERT_EQ(node.m_blackKingChecker, NO_CHECK);
    EXPECT_EQ(FindMateWithinDepthForAllReplies(node, 3), BOUNDED_ESCAPE);
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, replies);
    int stored = 0;
    TLegalBlackReplies walk(node, replies, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        TPassMarkerGuard marker(child);
        const bool bStored = v.problem.m_TempRegister->LookUp(3, child.m_squares, child.m_specialHeuristics, child.m_heurParams) ==
                             REGISTER_NO_MATE_UNDER_HEURISTICS;
        EXPECT_EQ(bStored, walk.Reply().m_from == walk.Reply().m_to) << MoveToCoordinates(walk.Reply());
        stored += bStored;
    }
    EXPECT_EQ(stored, 1);
}
