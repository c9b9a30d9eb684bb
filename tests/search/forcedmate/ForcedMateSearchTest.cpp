// The forced-mate search: the registry of its variants and the workers'
// dispatch, and the checks-only kind against a brute-force checks-only
// search of the test's own and against the exhaustive oracle.

#include "search/forcedmate/ForcedMateSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ForcedMateBruteForce.h"
#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "platform/TestTempDirectory.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/LevelThreads.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/short/ShortSolverSupport.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "settings/ProcessorCounts.h"
#include "board/makers/HeurParams.h"

using namespace test_support;
using ffm_test::TRegisterProblem;

namespace {

// White to move, the checks-only search of n moves as the brute force sees
// it: the checks are the candidates.
bool ChecksOnlyMateWithin(TChessboard& node, int n)
{
    return ffm_test::BruteForceMateWithin(
        node, n, [](const TChessboard&, TChessboard& child) { return child.m_blackKingChecker != NO_CHECK; });
}

// The first move at the root as the brute force sees the first forced-mate
// run of the checks-only kind: a legal check after which every legal reply
// is met by a mate within n - 1 moves (the replies' nodes of 9 plies or
// fewer are searched whole by their pre-search).
bool ChecksOnlyFirstMoveMates(TChessboard& root, const TMove& move, int n)
{
    TChessboard& child = CopyToChildSlot(root);
    TMove made = move;
    if (!child.MakeWhiteMove(made) || child.m_blackKingChecker == NO_CHECK)
        return false;
    TMove replies[1024];
    const int nReplies = GeneratePseudoLegalMoves(child, replies);
    for (int j = 0; j < nReplies; ++j) {
        TChessboard& next = CopyToChildSlot(child);
        TMove reply = replies[j];
        const uint8_t answer = next.MakeBlackMove(reply, false);
        if (answer == 0)
            continue;
        if (answer != 1 || !OracleMatesWithin(next, n - 1))
            return false;
    }
    return true;
}

int8_t RunKind0(TChessboard& node, int n)
{
    return FindForcedMate<ffm_test::Variant(0, 255, false, true, false, 9)>(node, static_cast<uint16_t>(n));
}

// One position at every depth up to n: the forced-mate search answers
// exactly as the brute force, and every mate it proves is a mate.
void CheckAgainstBruteForce(const std::string& fen, int n, TRegisterProblem* pProblem = nullptr)
{
    for (int m = 1; m <= n; ++m) {
        TSearchRoot position(fen, 2 * m - 1);
        TChessboard& root = position.Root();
        if (pProblem)
            pProblem->Attach(root);
        const int8_t found = RunKind0(root, m);
        ASSERT_EQ(found, ChecksOnlyMateWithin(root, m) ? 1 : 0) << fen << " in " << m;
        if (found == 1) {
            ASSERT_TRUE(OracleMatesWithin(root, m)) << fen << " in " << m;
        }
    }
}

} // namespace

// A tuple reaches a search exactly when it lies in the space (every axis
// in range, mode Search); the space is the 720 rows, each at the index of
// its axes, and each resolves to exactly the variant of its tuple.
TEST(ForcedMateVariants, RegistryHoldsExactlyItsRows)
{
    int found = 0;
    for (int kind = 0; kind <= 10; ++kind)
        for (int vh : {255, 0, 1, 2})
            for (bool log : {false, true})
                for (bool lookUp : {false, true})
                    for (bool cap : {false, true})
                        for (int depth : {9, 11, 0x7fff, 3}) {
                            const TFFMInstanceParams v = ffm_test::Variant(kind, vh, log, lookUp, cap, depth);
                            bool bRow = false;
                            for (size_t i = 0; i < FFM_VARIANT_COUNT; ++i)
                                bRow = bRow || FFMVariantOfIndex(i) == v;
                            EXPECT_EQ(FindFFMVariant(v) != nullptr, bRow);
                            if (bRow) {
                                EXPECT_TRUE(IsFFMVariantInSpace(v));
                                EXPECT_EQ(FFMVariantOfIndex(FFMVariantIndex(v)), v);
                                ++found;
                            }
                            // The same axes in another mode are no row.
                            EXPECT_EQ(FindFFMVariant(v.WithMode(TFFMMode::CountNode)), nullptr);
                        }
    EXPECT_EQ(found, static_cast<int>(FFM_VARIANT_COUNT));
    EXPECT_EQ(found, 720);
    EXPECT_EQ(FindFFMVariant(FFM_POSITION_TEST_VARIANT), nullptr);
    const ffm_test::TSpelledVariant spelled[] = {
        ffm_test::Spelled<ffm_test::Variant(0, 255, false, true, false, 9)>(),
        ffm_test::Spelled<ffm_test::Variant(0, 255, true, true, false, 0x7fff)>(),
        ffm_test::Spelled<ffm_test::Variant(0, 0, false, true, false, 0x7fff)>(),
        ffm_test::Spelled<ffm_test::Variant(0, 1, true, true, false, 9)>(),
        ffm_test::Spelled<ffm_test::Variant(1, 0, false, true, false, 9)>(),
        ffm_test::Spelled<ffm_test::Variant(2, 255, true, true, false, 0x7fff)>(),
    };
    for (const auto& s : spelled)
        EXPECT_EQ(FindFFMVariant(s.m_variant), s.m_search) << s.m_variant;
}

// A worker runs the instance its record's tuple and mode name on its node; a
// record with a value outside an axis, or a mode whose instance has no
// workers or other axes, fails with its error, never "no mate".
TEST(ForcedMateVariants, WorkersRunTheirVariantOrFailWithTheError)
{
    constexpr TFFMMode S = TFFMMode::Search, C = TFFMMode::CountNode, T = TFFMMode::PositionTest,
                       U = TFFMMode::SubSearchStep;
    const char* const kNoDepth =
        "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for m_shLookForQuickerMateDepth";
    struct TCase {
        uint8_t kind, vh, log, lookUp, cap;
        int16_t depth;
        TFFMMode mode;
        TSearchResult expected; // SR_DOUBTFUL: the worker failed
        const char* error;
    } cases[] = {
        {0, 255, 0, 1, 0, 9, S, SR_MATE, ""},
        {0, 1, 0, 1, 0, 0x7fff, S, SR_MATE, ""},
        {0, 0, 0, 2, 0, 9, S, SR_MATE, ""}, // any non-zero byte is true
        {7, 255, 0, 1, 0, 9, S, SR_MATE, ""},
        {9, 1, 1, 1, 0, 0x7fff, S, SR_MATE, ""},
        {1, 255, 0, 1, 0, 9, S, SR_MATE, ""},
        {2, 1, 0, 1, 0, 0x7fff, S, SR_MATE, ""},
        {0, 255, 0, 1, 0, -9, S, SR_DOUBTFUL, kNoDepth},
        {0, 255, 0, 1, 0, 10, S, SR_DOUBTFUL, kNoDepth},
        {5, 255, 0, 0, 1, 9, S, SR_MATE, ""}, // no look-up, queen cap
        {3, 0, 0, 1, 0, 9, S, SR_MATE, ""},
        {6, 0, 0, 1, 0, 9, S, SR_MATE, ""},
        {10, 0, 0, 1, 0, 9, S, SR_DOUBTFUL, "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for bAllowExceptions"},
        {3, 2, 0, 1, 0, 9, S, SR_DOUBTFUL, "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for VerifyHeuristics"},
        // The counting nodes of both depth groups and the position test's
        // step run on their records; their modes mean nothing elsewhere, and
        // the position test's search has no workers.
        {2, 0, 0, 1, 0, 11, C, SR_MATE, ""},
        {2, 255, 0, 1, 0, 0x7fff, C, SR_MATE, ""},
        {2, 1, 0, 1, 0, 11, C, SR_MATE, ""},
        {3, 0, 0, 1, 1, -9, U, SR_MATE, ""},
        {2, 0, 0, 1, 0, 9, C, SR_DOUBTFUL, kNoDepth},
        {2, 0, 0, 1, 0, -11, C, SR_DOUBTFUL, kNoDepth},
        {2, 0, 1, 1, 0, 11, C, SR_DOUBTFUL, kNoDepth},
        {2, 0, 0, 1, 1, 11, C, SR_DOUBTFUL, kNoDepth},
        {3, 0, 0, 1, 0, 11, C, SR_DOUBTFUL, kNoDepth},
        {3, 255, 0, 1, 1, 0, U, SR_DOUBTFUL, kNoDepth},
        {3, 0, 0, 1, 0, 9, T, SR_DOUBTFUL, kNoDepth},
    };
    // A back-rank mate, searched as a mate in three.
    const std::string fen = "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1";
    const TTestWorkingDirectory folder; // the workers with a log write it here
    for (const TCase& c : cases) {
        TSearchRoot position(fen, 5);
        TFFMThreadParams record;
        record.m_nKind = c.kind;
        record.m_byVerifyHeuristics = c.vh;
        record.m_bLog = c.log;
        record.m_bTempRegLookup = c.lookUp;
        record.m_bQueenMoveDepthCap = c.cap;
        record.m_shLookForQuickerMateDepth = c.depth;
        record.m_mode = c.mode;
        ffm_test::RunFFMWorker(record, position.Root());
        EXPECT_EQ(record.m_nState.load(), WORKER_FINISHED);
        EXPECT_EQ(record.m_nResult.load(), c.expected) << int(c.kind) << " " << c.depth;
        EXPECT_EQ(record.m_bFailed.load() != 0, c.expected == SR_DOUBTFUL);
        if (c.expected == SR_DOUBTFUL) {
            EXPECT_EQ(record.m_sError, c.error);
        }
    }
}

// A worker hands its driver the needed depth of its board's own slot (one
// above the board's remaining plies); a level that answers a repetition
// carries the needed depth its driver left at the node's plies one ply up,
// never the stale entry below, and no other answer touches them.
TEST(ForcedMateVariants, NeededDepthBetweenWorkerDriverAndNode)
{
    const std::string fen = "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1";
    {
        TSearchRoot position(fen, 5);
        TSolveState& st = SolveStateOf(position.Root());
        const int r = position.Root().m_shPliesLeft;
        st.m_NeededDepth[r] = 5;
        st.m_NeededDepth[r + 1] = 8;
        TFFMThreadParams record;
        record.m_nKind = 0;
        record.m_shLookForQuickerMateDepth = 9;
        ffm_test::RunFFMWorker(record, position.Root());
        EXPECT_EQ(record.m_nResult.load(), SR_MATE);
        EXPECT_EQ(record.m_shNeededDepth.load(), 8);
    }
    // Entries r - 1, r and r + 1 afterwards, from 4, 9 and 3.
    struct TCase {
        TSearchResult driven;
        int16_t below, own, above;
    } cases[] = {
        {SR_DEPTH_PROBLEM, 4, 9, 9},
        {SR_DOUBTFUL, 4, 9, 3},
        {SR_NO_MATE, 4, 9, 3},
    };
    for (const TCase& c : cases) {
        TSearchProblem problem;
        TSearchRoot position(fen, 5);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        TSolveState& st = SolveStateOf(node);
        const uint16_t r = node.m_shPliesLeft;
        st.m_NeededDepth[r - 1] = 4;
        st.m_NeededDepth[r] = 9;
        st.m_NeededDepth[r + 1] = 3;
        EXPECT_EQ(ffm_detail::EndFFMThreadLevel(node, st, r, c.driven), 0) << int(c.driven);
        EXPECT_EQ(st.m_NeededDepth[r - 1], c.below) << int(c.driven);
        EXPECT_EQ(st.m_NeededDepth[r], c.own) << int(c.driven);
        EXPECT_EQ(st.m_NeededDepth[r + 1], c.above) << int(c.driven);
    }
}

// Small fixtures, each against the brute force at every depth up to n: a
// back-rank mate, a quiet first move that the short nodes still find, a
// check first then a quiet mate in two, and White in check.
TEST(ForcedMateKind0, ChecksOnlyMatesAndQuietKeys)
{
    struct {
        const char* fen;
        int n;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 3},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 3},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 3},
        {"4k3/8/8/8/8/8/4r3/4KR2 w - - 0 1", 3},
    };
    for (const auto& c : cases)
        CheckAgainstBruteForce(c.fen, c.n);
}

// The corpus of mates in one to four and random crowded positions: the
// checks-only kind finds exactly what the brute force finds, never a mate
// the oracle denies.  The mates in four and the bulk of the random
// positions are in the long suite.
void CheckCorpusAndRandomPositions(int minMoves, int maxMoves, unsigned seed, int randomPositions)
{
    const auto corpus = short_test::LoadCorpus();
    ASSERT_GT(corpus.size(), 100u);
    for (const auto& e : corpus)
        if (e.m_nMoves >= minMoves && e.m_nMoves <= maxMoves)
            CheckAgainstBruteForce(e.m_fen, e.m_nMoves);
    std::mt19937 random(seed);
    for (int i = 0; i < randomPositions; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0);
        CheckAgainstBruteForce(fen, 3);
    }
}

// Deep in a long problem the nodes look themselves up and store the mates
// they prove: searched twice, once filling the register and once reading
// it, every answer is still the brute force's.
TEST(ForcedMateKind0, RegisterAnswersAgreeWithBruteForce)
{
    TRegisterProblem problem(21);
    const auto corpus = short_test::LoadCorpus();
    for (int round = 0; round < 2; ++round)
        for (const auto& e : corpus)
            if (e.m_nMoves <= 3)
                CheckAgainstBruteForce(e.m_fen, e.m_nMoves, &problem);
    EXPECT_GT(problem.problem.m_TempRegister->GetElementsCount(), 0u);
}

TEST(ForcedMateKind0, AgreesWithBruteForceOnCorpusAndRandomPositions)
{
    CheckCorpusAndRandomPositions(1, 3, 23, 300);
}

TEST(ForcedMateKind0Long, AgreesWithBruteForceOnCorpusAndRandomPositions)
{
    CheckCorpusAndRandomPositions(4, 4, 2323, 3000);
}

// The first forced-mate run of the checks-only kind proves a first move
// exactly when the brute force does, and such a move is a key by the oracle;
// kinds whose search is not built prove nothing.
TEST(ForcedMateRoot, ProvesExactlyTheChecksOnlyFirstMovesAndOnlyKeys)
{
    int proved = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        TChessboard& root = position.Root();
        TSolveState& st = SolveStateOf(root);
        st.m_nFFMKind = 0;
        TMove moves[1024];
        const int count = GeneratePseudoLegalMoves(root, moves);
        for (int i = 0; i < count; ++i) {
            const int8_t found = RunFirstFindForcedMate(root, moves[i], false);
            ASSERT_EQ(found == 1, ChecksOnlyFirstMoveMates(root, moves[i], e.m_nMoves)) << e.m_fen;
            if (found == 1) {
                ++proved;
                TChessboard& child = CopyToChildSlot(root);
                TMove made = moves[i];
                ASSERT_TRUE(child.MakeWhiteMove(made));
                ASSERT_TRUE(OracleAllRepliesMated(child, e.m_nMoves)) << e.m_fen;
            }
        }
    }
    EXPECT_GT(proved, 20);

    // A back-rank mate at once, under every kind in the default depth group
    // of its root, and no run for a kind beyond 9.
    TSearchRoot position("6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 3);
    TChessboard& root = position.Root();
    const TMove key{4, 60, 0, 0}; // e1-e8
    for (uint8_t kind : {0, 2, 3, 4, 5, 6, 7, 8, 9}) {
        SolveStateOf(root).m_nFFMKind = kind;
        EXPECT_EQ(RunFirstFindForcedMate(root, key, false), 1) << int(kind);
    }
    for (uint8_t kind : {10}) {
        SolveStateOf(root).m_nFFMKind = kind;
        EXPECT_EQ(RunFirstFindForcedMate(root, key, false), 0) << int(kind);
    }
}

// The variant of the first run follows the solving state's family and kind
// and the problem's quicker-mate depth setting.
TEST(ForcedMateRoot, ChoosesTheVariantBySettings)
{
    TSearchRoot position("6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 3);
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);
    TSearchProblem problem;
    root.m_pProblem = &problem;
    struct {
        uint8_t choice, edge, twice, kind;
        int16_t depthSetting;
        bool log;
        TFFMInstanceParams expected;
    } cases[] = {
        {0, 0, 0, 0, -1, false, ffm_test::Variant(0, 0, false, true, false, 9)},
        {0, 1, 0, 0, -1, false, ffm_test::Variant(0, 1, false, true, false, 9)},
        {255, 0, 1, 3, -1, true, ffm_test::Variant(3, 1, true, true, false, 9)},
        {255, 0, 0, 7, -1, false, ffm_test::Variant(7, 255, false, true, false, 11)},
        {2, 0, 0, 6, 0, false, ffm_test::Variant(6, 255, false, true, false, 0x7fff)},
        {1, 0, 0, 9, 31, false, ffm_test::Variant(9, 1, false, true, false, 0x7fff)},
    };
    for (const auto& c : cases) {
        st.m_byVerifyHeuristics = c.choice;
        st.m_bFFMInitialEdgePass = c.edge;
        st.m_bFFMCycleTwice = c.twice;
        st.m_nFFMKind = c.kind;
        problem.m_shShortMateDepth = c.depthSetting;
        EXPECT_EQ(ChooseFirstFFMVariant(root, TFFMLog{c.log}), c.expected) << int(c.choice) << " " << int(c.kind);
    }
    root.m_pProblem = nullptr;
}

// Forced-mate nodes deep enough spread their candidates over worker
// threads: the first moves proved are those the single-threaded search
// proves, also when no worker can start (the node then searches alone).
TEST(ForcedMateDriver, ThreadLevelsProveWhatOneThreadProves)
{
    const int plies = 15;
    auto provedMoves = [&](const std::string& fen, int levels, int failStart) {
        TRegisterProblem registerProblem(plies, levels);
        TSearchProblem& problem = registerProblem.problem;
        // A quicker-mate depth of 0: the unlimited-group variant, whose
        // nodes run no pre-search, so the checks carry the whole search.
        problem.m_shShortMateDepth = 0;
        TSearchRoot position(fen, plies);
        TChessboard& root = position.Root();
        registerProblem.Attach(root);
        SolveStateOf(root).m_nFFMKind = 0;
        g_nFailLevelThreadStartAt.store(failStart);
        std::vector<int8_t> proved;
        TMove moves[1024];
        const int count = GeneratePseudoLegalMoves(root, moves);
        for (int i = 0; i < count; ++i)
            proved.push_back(RunFirstFindForcedMate(root, moves[i], false));
        g_nFailLevelThreadStartAt.store(0);
        EXPECT_FALSE(problem.m_bSearchFailed.load());
        return proved;
    };
    NumberOfThreads.store(4);
    int checked = 0, provedAlone = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3 || checked == 12)
            continue;
        ++checked;
        const auto alone = provedMoves(e.m_fen, 0, 0);
        provedAlone += static_cast<int>(std::count(alone.begin(), alone.end(), 1));
        const uint64_t levelsBefore = g_nFFMThreadLevels.load();
        EXPECT_EQ(provedMoves(e.m_fen, 2, 0), alone) << e.m_fen;
        EXPECT_GT(g_nFFMThreadLevels.load(), levelsBefore) << e.m_fen;
        EXPECT_EQ(provedMoves(e.m_fen, 2, 1), alone) << e.m_fen;
    }
    EXPECT_GT(provedAlone, 3);
}

// The position test's threat step, at a thread level of its search, hands
// its moves to workers that run the step on the moves they draw: it answers
// what one thread answers, also when no worker can start (the step then
// searches alone), and a mate it proves is stored.  A single move opens no
// level.
TEST(ForcedMateDriver, TheThreatStepsLevelAnswersAsOneThread)
{
    const int plies = 15;
    NumberOfThreads.store(4);
    const struct {
        const char* fen;
        uint8_t answer;
        bool bOpens;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, true},   // Ra8 mates
        {"6k1/5pp1/7p/8/8/8/8/R5K1 w - - 0 1", 0, false}, // the king has h7; Ra8+ alone
    };
    for (const auto& c : cases) {
        for (const int levels : {0, 2}) {
            for (const int failStart : {0, 1}) {
                if (levels == 0 && failStart)
                    continue;
                SCOPED_TRACE(std::string(c.fen) + " levels " + std::to_string(levels) + " fail " + std::to_string(failStart));
                TRegisterProblem registerProblem(plies, levels);
                TSearchRoot position(c.fen, plies);
                TChessboard& root = position.Root();
                registerProblem.Attach(root);
                TChessboard* node = PlayLine(root, {"a1a2", "g8h8"});
                ASSERT_NE(node, nullptr);
                const uint64_t levelsBefore = g_nFFMThreadLevels.load();
                g_nFailLevelThreadStartAt.store(failStart);
                EXPECT_EQ(SubSearchForTestStep(*node, 0x7ffe), c.answer);
                g_nFailLevelThreadStartAt.store(0);
                EXPECT_EQ(g_nFFMThreadLevels.load() > levelsBefore, levels > 0 && c.bOpens);
                if (c.answer)
                    EXPECT_EQ(short_solvers::LookUpResult(*node, node->m_shPliesLeft), 1);
            }
        }
    }
}

// A thread level that finds no memory for its workers' records fails the
// search with the error: no answer comes back, and the node's thread counts
// as running again.
TEST(ForcedMateDriver, NoMemoryForTheWorkersFailsTheSearch)
{
    const int plies = 15;
    NumberOfThreads.store(4);
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3)
            continue;
        TRegisterProblem registerProblem(plies, 2);
        registerProblem.problem.m_shShortMateDepth = 0;
        TSearchRoot position(e.m_fen, plies);
        TChessboard& root = position.Root();
        registerProblem.Attach(root);
        SolveStateOf(root).m_nFFMKind = 0;
        const uint64_t levelsBefore = g_nFFMThreadLevels.load();
        const int64_t runningBefore = g_nRunningSearchThreads.load();
        g_bRefuseLevelRecords.store(true);
        TMove moves[1024];
        const int count = GeneratePseudoLegalMoves(root, moves);
        int failed = 0;
        for (int i = 0; i < count && failed == 0; ++i) {
            try {
                RunFirstFindForcedMate(root, moves[i], false);
            } catch (const std::bad_alloc&) {
                ++failed;
            }
        }
        g_bRefuseLevelRecords.store(false);
        EXPECT_EQ(g_nRunningSearchThreads.load(), runningBefore);
        EXPECT_EQ(failed > 0, g_nFFMThreadLevels.load() > levelsBefore) << e.m_fen;
        if (failed > 0)
            return;
    }
    ADD_FAILURE() << "no level opened";
}

// A forced-mate node whose thread level ends without a mate, every worker
// having searched its share, has no forced mate under its heuristics: that
// is kept under their key, never in the squares-only table.  A level that a
// stop ended, or one a worker failed in, keeps nothing.
TEST(ForcedMateDriver, ACompleteLevelWithoutMateIsKeptUnderItsHeuristics)
{
    NumberOfThreads.store(4);
    enum class TEnd { Complete, Stopped, Failed };
    for (TEnd end : {TEnd::Complete, TEnd::Stopped, TEnd::Failed}) {
        TRegisterProblem registerProblem(15, 2);
        TSearchProblem& problem = registerProblem.problem;
        problem.m_shShortMateDepth = 0;
        // Rook and knight check often but mate by checks alone nowhere near.
        TSearchRoot position("8/8/3k4/8/8/8/8/R5NK w - - 0 1", 13);
        TChessboard& node = position.Root();
        registerProblem.Attach(node);
        node.m_passState = PASS_HEURISTICS; // the pass the heuristics are searched in
        node.m_specialHeuristics = SH_FINDFORCEDMATE;
        node.m_heurParams = ComputeHeurParams(node);
        SolveStateOf(node).m_nFFMKind = 0;
        if (end == TEnd::Stopped)
            problem.Cancel();
        if (end == TEnd::Failed)
            problem.m_bSearchFailed.store(1); // as a failed worker leaves it
        const uint64_t levels = g_nFFMThreadLevels.load();
        EXPECT_EQ((FindForcedMate<ffm_test::Variant(0, 255, false, true, false, 0x7fff)>(node, 0x7fff)), 0);
        EXPECT_GT(g_nFFMThreadLevels.load(), levels);
        TAggregatedTemporaryChessboardRegister& reg = *problem.m_TempRegister;
        EXPECT_EQ(short_solvers::LookUpResult(node, 13), 255) << "nothing in the squares-only table";
        const TRegisterLookupResult kept = reg.LookUp(13, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
        EXPECT_EQ(kept, end == TEnd::Complete ? REGISTER_NO_MATE_UNDER_HEURISTICS : REGISTER_UNKNOWN) << int(end);
        EXPECT_EQ(reg.LookUp(13, node.m_squares, 0, 0), REGISTER_UNKNOWN) << "an exact search reads nothing";
    }
}

// A level searched without the forced-mate switch keeps no no-mate: its
// candidates were the checks alone, which the key of the node's heuristics
// does not say, so every search under that key would read "no mate" for a
// position a quiet move mates.  The switch here has nothing to act on (Black
// has no queen), so the position's result under it is the exact one.
TEST(ForcedMateDriver, ALevelWithoutTheForcedMateSwitchKeepsNoNoMate)
{
    NumberOfThreads.store(4);
    const char* fen = "k7/n1RN4/8/1B6/K7/4n3/8/8 w - - 0 1"; // mate in 4 by the quiet Ba6
    TRegisterProblem registerProblem(15, 2);
    TSearchProblem& problem = registerProblem.problem;
    problem.m_shShortMateDepth = 0;
    TSearchRoot position(fen, 13);
    TChessboard& node = position.Root();
    ASSERT_TRUE(OracleMatesWithin(node, 4));
    registerProblem.Attach(node);
    node.m_specialHeuristics = SH_DONTLETBLACKQUEENCHECKTWICE;
    node.m_heurParams = ComputeHeurParams(node);
    SolveStateOf(node).m_nFFMKind = 0;
    const uint64_t levels = g_nFFMThreadLevels.load();
    EXPECT_EQ((FindForcedMate<ffm_test::Variant(0, 255, false, true, false, 0x7fff)>(node, 0x7fff)), 0) << "no mate by checks";
    EXPECT_GT(g_nFFMThreadLevels.load(), levels);
    EXPECT_FALSE(problem.m_bSearchFailed.load());
    const TRegisterLookupResult kept =
        problem.m_TempRegister->LookUp(7, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
    EXPECT_NE(kept, REGISTER_NO_MATE_UNDER_HEURISTICS) << "a no-mate kept where a mate in 4 stands";
}

// The logged forms through their thread levels: each worker writes its own
// moves log beside the caller's, and the logged search proves what the
// search without log proves.
TEST(ForcedMateDriver, LoggedLevelsWriteOneLogAWorker)
{
    const int plies = 15;
    const TTestWorkingDirectory folder;
    NumberOfThreads.store(4);
    int checked = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3 || checked == 3)
            continue;
        ++checked;
        std::vector<int8_t> proved[2];
        for (bool bLog : {false, true}) {
            TRegisterProblem registerProblem(plies, 2);
            registerProblem.problem.m_shShortMateDepth = 0;
            registerProblem.problem.m_nNumber = 7;
            TSearchRoot position(e.m_fen, plies);
            TChessboard& root = position.Root();
            registerProblem.Attach(root);
            SolveStateOf(root).m_nFFMKind = 0;
            TMove moves[1024];
            const int count = GeneratePseudoLegalMoves(root, moves);
            for (int i = 0; i < count; ++i)
                proved[bLog].push_back(RunFirstFindForcedMate(root, moves[i], bLog));
        }
        EXPECT_EQ(proved[0], proved[1]) << e.m_fen;
    }
    std::set<std::string> logs;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        logs.insert(entry.path().filename().string());
    EXPECT_TRUE(logs.count("MovesLogger_problem7_thread0.log"));
    EXPECT_GE(logs.size(), 2u) << "the workers write logs of their own";
    for (const std::string& name : logs)
        EXPECT_EQ(name.rfind("MovesLogger_problem7_thread", 0), 0u) << name;
}

// The pre-search bound by the variant's quicker-mate depth, the plies of the
// search (P) and of the node (R), and the problem's quicker-mate setting.
TEST(ForcedMatePreSearch, BoundsFollowTheDepthPlans)
{
    TSearchRoot position("6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 3);
    TChessboard& node = position.Root();
    TSearchProblem problem;
    node.m_pProblem = &problem;
    struct {
        int depth;
        int16_t setting;
        uint16_t P, R;
        uint16_t expected;
    } cases[] = {
        {9, -1, 7, 7, 5},       {9, -1, 15, 21, 11},     {9, -1, 0xFFFD, 11, 11}, {9, -1, 0xFFFD, 9, 9},
        {9, -1, 0xFFFD, 21, 9}, {11, -1, 13, 13, 11},    {11, -1, 0xFFFD, 25, 11},
        {0x7fff, -1, 5, 5, 3},  {0x7fff, -1, 0xFFFD, 11, 11}, {0x7fff, -1, 0xFFFD, 21, QUICKER_MATE_UNBOUNDED},
        {0x7fff, 20, 0xFFFD, 19, 0}, {0x7fff, 20, 0xFFFD, 17, 17}, {0x7fff, 0, 0xFFFD, 21, 0},
        // The position test's search: entered with four moves it runs bound 5,
        // with three bound 3; a deep node only the quickest mates.
        {3, -1, 7, 9, 5},       {3, -1, 5, 9, 3},        {3, -1, 0xFFFD, 11, 11}, {3, -1, 0xFFFD, 21, 3},
    };
    for (const auto& c : cases) {
        problem.m_shShortMateDepth = c.setting;
        using ffm_test::Variant;
        const uint16_t bound =
            c.depth == 9    ? ffm_detail::ChoosePreSearchBound<Variant(0, 255, false, true, false, 9)>(node, c.P, c.R)
            : c.depth == 11 ? ffm_detail::ChoosePreSearchBound<Variant(0, 255, false, true, false, 11)>(node, c.P, c.R)
            : c.depth == 3  ? ffm_detail::ChoosePreSearchBound<FFM_POSITION_TEST_VARIANT>(node, c.P, c.R)
                            : ffm_detail::ChoosePreSearchBound<Variant(0, 255, false, true, false, 0x7fff)>(node, c.P, c.R);
        EXPECT_EQ(bound, c.expected) << c.depth << " " << c.setting << " " << c.P << " " << c.R;
    }
    node.m_pProblem = nullptr;

    // Deep in the depth-9 plan, after White took the black queen (1.Rxa2+
    // Kb8) the bound is 13; after taking a rook it stays 9.
    for (const auto& [fen, expected] : {std::pair{"k7/8/8/8/8/8/q7/R6K w - - 0 1", 13},
                                        std::pair{"k7/8/8/8/8/8/r7/R6K w - - 0 1", 9}}) {
        TSearchRoot line(fen, 23);
        TChessboard& child = CopyToChildSlot(line.Root());
        TMove capture{0, 8, 0, 0};
        ASSERT_TRUE(child.MakeWhiteMove(capture));
        TChessboard& next = CopyToChildSlot(child);
        TMove reply{56, 57, 0, 0};
        ASSERT_EQ(next.MakeBlackMove(reply, false), 1);
        EXPECT_EQ(ffm_detail::ChoosePreSearchBound<TFFMInstanceParams{}>(next, 0xFFFD, next.m_shPliesLeft), expected) << fen;
    }
    // In check by the black queen: 13 when a knight wins it, 11 when nothing
    // can take it, 13 when the king takes it undefended, 11 when it is guarded.
    for (const auto& [fen, expected] : {std::pair{"k7/8/8/8/4q3/8/3N4/4K3 w - - 0 1", 13},
                                        std::pair{"k7/8/8/8/4q3/8/8/4K3 w - - 0 1", 11},
                                        std::pair{"k7/8/8/8/8/8/4q3/4K3 w - - 0 1", 13},
                                        std::pair{"k3r3/8/8/8/8/8/4q3/4K3 w - - 0 1", 11}}) {
        TSearchRoot deep(fen, 21);
        EXPECT_EQ(ffm_detail::ChoosePreSearchBound<TFFMInstanceParams{}>(deep.Root(), 0xFFFD, 21), expected) << fen;
    }
    // The capturers are counted under the mask the pre-search runs with:
    // the node's SH_SWEEPINGWHITEROOK leaves only rooks under
    // VerifyHeuristics 255 and 1, so the knight's capture does not count;
    // VerifyHeuristics 0 empties the mask, and the knight wins the queen.
    for (const auto& [vh, expected] : {std::pair{0, 13}, std::pair{255, 11}, std::pair{1, 11}}) {
        TSearchRoot deep("k7/8/8/8/4q3/8/3N4/4K3 w - - 0 1", 21);
        deep.Root().m_specialHeuristics = SH_SWEEPINGWHITEROOK;
        using ffm_test::Variant;
        const uint16_t bound =
            vh == 0     ? ffm_detail::ChoosePreSearchBound<Variant(0, 0, false, true, false, 9)>(deep.Root(), 0xFFFD, 21)
            : vh == 255 ? ffm_detail::ChoosePreSearchBound<Variant(0, 255, false, true, false, 9)>(deep.Root(), 0xFFFD, 21)
                        : ffm_detail::ChoosePreSearchBound<Variant(0, 1, false, true, false, 9)>(deep.Root(), 0xFFFD, 21);
        EXPECT_EQ(bound, expected) << vh;
    }
    // One move in, the black king has left its corner: 11 when it stepped
    // off the edge (h8-g7), 9 when along it (h8-g8) or later in the line.
    for (const auto& [reply, plies, expected] : {std::tuple{"h8g7", 23, 11}, std::tuple{"h8g8", 23, 9},
                                                 std::tuple{"h8g7", 25, 9}}) {
        TSearchRoot line("7k/8/8/8/8/8/8/R5K1 w - - 0 1", plies);
        TChessboard* child = PlayMove(line.Root(), "a1a2");
        ASSERT_NE(child, nullptr);
        TChessboard* next = PlayMove(*child, reply);
        ASSERT_NE(next, nullptr);
        if (plies == 25)
            next->m_shPliesAtRoot = static_cast<uint16_t>(next->m_shPliesLeft + 4);
        EXPECT_EQ(ffm_detail::ChoosePreSearchBound<TFFMInstanceParams{}>(*next, 0xFFFD, next->m_shPliesLeft), expected) << reply;
    }
}

// A legal reply that the move maker refuses only because of a heuristic
// (here the blocked-pawns level: no pawn move at that ply) is an escape:
// 1.Ng6+ hxg6 is no mate, although under the heuristic Black has no reply.
TEST(ForcedMateKind0, AReplyRefusedByAHeuristicEscapes)
{
    const std::string fen = "6rk/6pp/8/8/5N2/8/8/K7 w - - 0 1";
    TSearchRoot position(fen, 5);
    TChessboard& root = position.Root();
    ffm_test::BarBlackPawnsAt(root, 4, 0);
    const TMove check{29, 46, 0, 0}; // Nf4-g6+
    {
        TChessboard& child = CopyToChildSlot(root);
        TMove made = check;
        ASSERT_TRUE(child.MakeWhiteMove(made));
        TChessboard& next = CopyToChildSlot(child);
        TMove capture{55, 46, 0, 0}; // h7xg6
        ASSERT_EQ(next.MakeBlackMove(capture, true), 0); // the heuristic refuses it
    }
    EXPECT_EQ(RunKind0(root, 3), 0);
    EXPECT_EQ(RunFirstFindForcedMate(root, check, false), 0);
    root.m_specialHeuristics = 0;
    EXPECT_FALSE(OracleMatesWithin(root, 3));
}

// A node with three plies left ends in the short solvers, and they run
// without the node's heuristics: under the heuristic that refuses h7xg6,
// the mate in two would see 1.Ng6+ leave Black without a reply and report
// a mate that is none.
TEST(ForcedMateKind0, TheShortEndIsSolvedWithoutTheNodesHeuristics)
{
    TSearchRoot position("6rk/6pp/8/8/5N2/8/8/K7 w - - 0 1", 3);
    TChessboard& root = position.Root();
    ASSERT_FALSE(OracleMatesWithin(root, 2));
    ffm_test::BarBlackPawnsAt(root, 2, 0);
    EXPECT_TRUE(FindMateInTwoCapped(root)) << "the solver under the heuristic takes the refused reply for none";
    EXPECT_EQ(RunKind0(root, 2), 0);
    EXPECT_EQ(root.m_specialHeuristics, uint32_t{SH_USEBLOCKBLACKPAWNSLEVEL});
}

// The same where the reply ordering runs (two replies, five plies): it
// leaves out f7-f6, the interposition the heuristic refuses, and the node
// still answers that reply after the kept ones, so Bd4+ proves nothing
// even when every reply it is given is mated; without the heuristic both
// replies are answered.
TEST(ForcedMateKind0, AReplyTheOrderingLeavesOutIsStillAnswered)
{
    for (const bool bBarred : {true, false}) {
        SCOPED_TRACE(bBarred);
        TSearchRoot position("7k/5p1p/8/8/8/4B3/2K5/R7 w - - 0 1", 5);
        TChessboard& root = position.Root();
        if (bBarred) {
            root.m_specialHeuristics = SH_USEBLOCKBLACKPAWNSLEVEL;
            root.m_heurParams = ComputeHeurParams(root);
            SolveStateOf(root).m_nBlockPawnsPly = 4;
        }
        TChessboard& child = CopyToChildSlot(root);
        TMove check{20, 27, 0, 0}; // Be3-d4+
        ASSERT_TRUE(child.MakeWhiteMove(check));
        int answered = 0;
        const auto mated = [&answered](TChessboard&) { return ++answered, int8_t{1}; };
        constexpr TVerifyHeuristics kPartly = TVerifyHeuristics::PartlyWithOthers;
        EXPECT_EQ((ffm_detail::AnswerEveryReplyToCheck<false, kPartly>(child, mated)), bBarred ? 0 : 1);
        EXPECT_EQ(answered, bBarred ? 1 : 2);
    }
}

// The reply ordering runs on a quiet White move whenever the generators list
// two replies or more, the pass counted among them and the moves the maker
// would refuse too: a lone legal reply beside the king's refused steps is put
// to the ordering's rules as two legal replies are.
TEST(ForcedMateKind0, ThePassCountsTowardsTheRepliesThatAreOrdered)
{
    struct TCase {
        const char* fen;
        TMove quiet; // White's rook move, no check
        bool bPass;
        int replies;
        bool bOrdered;
    };
    const TCase cases[] = {
        {"7k/5K1p/7P/p7/8/8/8/1R6 w - - 0 1", {1, 9, 0, 0}, false, 1, true},  // a5-a4, the king's steps refused
        {"7k/5K1p/7P/p7/8/8/8/1R6 w - - 0 1", {1, 9, 0, 0}, true, 2, true},   // a5-a4 and the pass
        {"7k/5K1p/7P/pp6/8/8/8/2R5 w - - 0 1", {2, 10, 0, 0}, false, 2, true}, // a5-a4 and b5-b4
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.bPass ? " with the pass" : ""));
        TSearchRoot position(c.fen, 5);
        TChessboard& root = position.Root();
        TChessboard& child = CopyToChildSlot(root);
        TMove quiet = c.quiet;
        ASSERT_TRUE(child.MakeWhiteMove(quiet));
        if (c.bPass)
            child.m_moveFlags |= 1; // one-colour play: Black may pass
        TMove replies[ffm_detail::FFM_LIST_ROOM];
        bool bPass;
        ASSERT_EQ(ffm_detail::CollectLegalReplies(child, replies, bPass), c.replies);
        ASSERT_EQ(bPass, c.bPass);
        SolveStateOf(child).m_pOrderingRoot = nullptr;
        constexpr TVerifyHeuristics kPartly = TVerifyHeuristics::PartlyWithOthers;
        (void)ffm_detail::AnswerEveryReply<false, kPartly>(child, [](TChessboard&) { return int8_t{1}; });
        EXPECT_EQ(SolveStateOf(child).m_pOrderingRoot == &child, c.bOrdered);
    }
}

// A node searched with a bound of n moves proves a mate within n moves or
// nothing, and stores no shorter one.  Below the queen capture the replies
// have more plies left than the bound lets them answer for; a mate the
// ending's own main search finds there takes those extra plies, so it may
// not count for the node: each position is a mate in five, none in four.
TEST(ForcedMateSearch, ABoundedNodeProvesNoLongerMateBelowAQueenCapture)
{
    constexpr TFFMInstanceParams kCapped = ffm_test::Variant(8, 1, false, true, true, 11);
    for (const char* fen : {"8/8/8/8/8/k7/7q/K5BQ w - - 0 1", "8/8/8/8/2K4Q/4k2q/6B1/8 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        TRegisterProblem registerProblem(15);
        TSearchRoot position(fen, 11);
        TChessboard& node = position.Root();
        ASSERT_FALSE(OracleMatesWithin(node, 4));
        registerProblem.Attach(node);
        node.m_specialHeuristics = SH_FINDFORCEDMATE;
        node.m_heurParams = ComputeHeurParams(node);
        SolveStateOf(node).m_nFFMKind = 8;
        EXPECT_EQ(FindForcedMate<kCapped>(node, 4), 0);
        EXPECT_NE(short_solvers::LookUpResult(node, 7), 1);
    }
}


// Under the queen-move cap the search below a queen's capture has four
// moves; the second chance still answers a reply for the node's own bound.
// Qb8xa7: after Kd5 the capped search finds nothing, the second chance the
// mate in four; the whole line is a mate within six.
TEST(ForcedMateSearch, TheQueenCapLeavesTheSecondChanceTheNodesBound)
{
    constexpr TFFMInstanceParams kCapped = ffm_test::Variant(5, 0, false, true, true, 9);
    const std::string fen = "1Q6/r4R2/6K1/8/4k3/8/8/8 w - - 0 1";
    TRegisterProblem registerProblem(15);
    TSearchRoot position(fen, 11);
    TChessboard& root = position.Root();
    registerProblem.Attach(root);
    TChessboard& child = CopyToChildSlot(root);
    TMove capture{57, 48, 0, 0}; // Qb8xa7
    ASSERT_TRUE(child.MakeWhiteMove(capture));
    EXPECT_EQ(FindForcedMateForAllReplies<kCapped>(child, 0x7ffe, false), 1);
}

// Black's pass is ordered with the other replies: where the ordering scores
// it above a piece move, it is answered before that move, and every legal
// reply is still answered.
TEST(ForcedMateKind0, ThePassIsOrderedWithTheOtherReplies)
{
    struct TCase {
        const char* fen;
        TMove quiet;     // White's rook move, no check
        uint8_t after;   // the target of a reply the pass goes before
    };
    const TCase cases[] = {
        {"k7/8/1K6/8/8/8/7b/2R5 w - - 0 1", {2, 3, 0, 0}, 57},    // Rc1-d1; the pass before Bh2-b8
        {"5rk1/5p1p/8/8/8/8/8/K1R4R w - - 0 1", {2, 10, 0, 0}, 63}, // Rc1-c2; the pass before Kg8-h8
    };
    for (const TCase& c : cases) {
        for (const TVerifyHeuristics vh : {TVerifyHeuristics::PartlyWithOthers, TVerifyHeuristics::WithOthers}) {
            SCOPED_TRACE(std::string(c.fen) + " VerifyHeuristics " + std::to_string(static_cast<int>(vh)));
            TSearchRoot position(c.fen, 7);
            TChessboard& root = position.Root();
            TChessboard& child = CopyToChildSlot(root);
            TMove quiet = c.quiet;
            ASSERT_TRUE(child.MakeWhiteMove(quiet));
            child.m_moveFlags |= 1; // one-colour play: Black may pass
            TMove legal[ffm_detail::FFM_LIST_ROOM];
            bool bPass;
            const int nLegal = ffm_detail::CollectLegalReplies(child, legal, bPass);
            ASSERT_TRUE(bPass);
            const int king = child.BlackKingSquare();
            std::vector<int> targets;
            int passAt = -1;
            const auto answer = [&](TChessboard& next) {
                if (next.m_lastMove.m_from == king && next.m_lastMove.m_to == king)
                    passAt = static_cast<int>(targets.size());
                targets.push_back(next.m_lastMove.m_to);
                return int8_t{1};
            };
            if (vh == TVerifyHeuristics::WithOthers)
                (void)ffm_detail::AnswerEveryReply<false, TVerifyHeuristics::WithOthers>(child, answer);
            else
                (void)ffm_detail::AnswerEveryReply<false, TVerifyHeuristics::PartlyWithOthers>(child, answer);
            ASSERT_EQ(static_cast<int>(targets.size()), nLegal) << "every legal reply is answered";
            ASSERT_GE(passAt, 0);
            const auto later = std::find(targets.begin() + passAt + 1, targets.end(), c.after);
            EXPECT_NE(later, targets.end()) << "the pass is answered before the reply to " << int(c.after);
        }
    }
}

// What a forced-mate node keeps of its level's answer.  A level's 0 says that
// the kind's candidates found no mate; stored under the node's own words it
// is read as "no mate" by every search under that key.  Only a key that
// names the forced-mate kind (SH_FINDFORCEDMATE in the mask, the kind in
// HeurParams) says what was searched; a repetition's answer (-3) holds only
// on the path it was found on; and a search that failed proves nothing.  The
// position has a quiet mate in two (Kb6 or Rh8 first), so an entry in any of
// those cases would hide a mate.
TEST(ForcedMateLevels, LevelEndStoresOnlyTheKindsOwnNoMate)
{
    const char* const fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
    struct TCase {
        const char* name;
        uint32_t mask;
        TSearchResult driven;
        bool bFailed;
        bool bStored;
        uint8_t pass = PASS_HEURISTICS;
        bool bSafeMode = false;
    } const cases[] = {
        {"no mate of the kind", SH_FINDFORCEDMATE, SR_NO_MATE, false, true},
        {"a mask without the kind", SH_3MOVESTOMATE, SR_NO_MATE, false, false},
        {"a repetition's answer", SH_FINDFORCEDMATE, SR_DEPTH_PROBLEM, false, false},
        {"after a failed search", SH_FINDFORCEDMATE, SR_NO_MATE, true, false},
        {"a failed worker's answer", SH_FINDFORCEDMATE, SR_DOUBTFUL, false, false},
        {"in the final pass", SH_FINDFORCEDMATE, SR_NO_MATE, false, true, PASS_FINAL},
        {"in safe mode", SH_FINDFORCEDMATE, SR_NO_MATE, false, true, PASS_HEURISTICS, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRegisterProblem reg(12);
        TSearchRoot position(fen, 3);
        TChessboard& node = position.Root();
        reg.Attach(node);
        ASSERT_TRUE(OracleMatesWithin(node, 2));
        node.m_specialHeuristics = c.mask;
        node.m_heurParams = ComputeHeurParams(node);
        reg.problem.m_bSearchFailed.store(c.bFailed);
        reg.problem.m_bSafeMode = c.bSafeMode;
        node.m_passState = c.pass;
        TSolveState& st = SolveStateOf(node);
        EXPECT_EQ(ffm_detail::EndFFMThreadLevel(node, st, node.m_shPliesLeft, c.driven), 0);
        const TRegisterLookupResult known =
            reg.problem.m_TempRegister->LookUp(node.m_shPliesLeft, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
        EXPECT_EQ(known == REGISTER_NO_MATE_UNDER_HEURISTICS, c.bStored) << int(known);
    }
}
