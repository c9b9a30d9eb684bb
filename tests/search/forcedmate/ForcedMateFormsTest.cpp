// The forms of the checks-first kinds 0 to 2: every combination of moves
// log, register look-up, queen cap and quicker-mate group exists and is
// reached by its workers; the queen cap's bound; and the forms prove only
// mates.

#include <gtest/gtest.h>
#include <algorithm>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/forcedmatesteps/ForcedMateQueenCap.h"
#include "search/short/RegisterProbes.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/main/LevelThreads.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "settings/ProcessorCounts.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

template <class F>
void ForEachForm(F&& f)
{
    for (uint8_t kind = 0; kind <= 2; ++kind)
        for (uint8_t vh : {255, 0, 1})
            for (bool log : {false, true})
                for (bool lookUp : {false, true})
                    for (bool cap : {false, true})
                        for (uint16_t depth : {9, 11, 0x7fff})
                            f(ffm_test::Variant(kind, vh, log, lookUp, cap, depth));
}

} // namespace

// Each of the 216 forms is a row, resolves to the search of its own six
// values, and a worker whose record names it runs it on its share.
TEST(ForcedMateFormThreads, EveryFormOfKindsZeroToTwoIsBuiltAndReachedByItsWorkers)
{
    const ffm_test::TSpelledVariant spelled[] = {
        ffm_test::Spelled<ffm_test::Variant(0, 0, false, false, true, 11)>(),
        ffm_test::Spelled<ffm_test::Variant(1, 255, true, true, true, 9)>(),
        ffm_test::Spelled<ffm_test::Variant(2, 1, false, false, false, 0x7fff)>(),
        ffm_test::Spelled<ffm_test::Variant(2, 255, false, true, false, 11)>(),
    };
    for (const auto& s : spelled)
        EXPECT_EQ(FindFFMVariant(s.m_variant), s.m_search) << s.m_variant;

    const std::string fen = "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1";
    int forms = 0;
    ForEachForm([&](const TFFMInstanceParams& v) {
        ++forms;
        ASSERT_NE(FindFFMVariant(v), nullptr) << v;
        TSearchRoot position(fen, 5);
        TFFMThreadParams record;
        record.m_nKind = v.KindNumber();
        record.m_byVerifyHeuristics = static_cast<uint8_t>(v.m_verifyHeuristics);
        record.m_bLog = 0; // the log form is the procedure's; no file is written
        record.m_bTempRegLookup = v.LooksUp();
        record.m_bQueenMoveDepthCap = v.CapsQueenMoves() ? 2 : 0; // any non-zero byte is true
        record.m_shLookForQuickerMateDepth = static_cast<int16_t>(v.QuickerMateDepth());
        ffm_test::RunFFMWorker(record, position.Root());
        EXPECT_EQ(record.m_nResult.load(), SR_MATE);
        EXPECT_EQ(record.m_bFailed.load(), 0) << record.m_sError;
    });
    EXPECT_EQ(forms, 216);
}

// The replies to a White queen move get at most four moves under the cap
// while fewer than three black officers stand free inside the board: edge
// men and guarded ones do not count, a promotion to a queen is a queen move.
TEST(ForcedMateForms, QueenCapBoundsTheRepliesAfterAQueenMove)
{
    struct {
        const char* fen;
        const char* move;
        uint16_t nMoves;
        int guarded; // square of a guarded figure, or -1
        uint16_t capped;
    } cases[] = {
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 9, -1, 4},       // two officers inside
        {"k7/8/2n1bn2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 9, -1, 8},      // three
        {"k7/8/2n2n2/r7/8/8/8/3Q3K w - - 0 1", "d1d4", 9, -1, 4},      // the rook on the edge
        {"k7/8/2n1bn2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 9, 44, 4},      // the bishop guarded
        {"k7/8/2n2n2/8/8/8/8/3R3K w - - 0 1", "d1d4", 9, -1, 8},       // a rook move
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "h1g1", 9, -1, 8},       // a king move
        {"k7/4P3/2n2n2/8/8/8/8/7K w - - 0 1", "e7e8q", 9, -1, 4},      // a new queen
        {"k7/4P3/2n2n2/8/8/8/8/7K w - - 0 1", "e7e8r", 9, -1, 8},      // a new rook
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 5, -1, 4},       // no deeper anyway
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 4, -1, 3},
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 0x7fff, -1, 4},  // a worker's search
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 17);
        TChessboard& node = position.Root();
        if (c.guarded >= 0) {
            position.Context().Fields().m_guardedFigures.m_nCount = 1;
            node.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(c.guarded);
        }
        TChessboard* child = PlayMove(node, c.move);
        ASSERT_NE(child, nullptr) << c.fen << " " << c.move;
        EXPECT_EQ(CapRepliesAfterQueenMove(*child, static_cast<uint16_t>(c.nMoves - 1)), c.capped) << c.fen << " " << c.move;
    }
}

namespace {

// The forms of one kind on a White-to-move position searched as a worker
// does (nMoves 0x7fff, bounded by the plies left): every proof a mate by
// the oracle, and, on problems this short, every form as the default one
// (the look-up needs more than nine plies at the root, the cap more than
// four moves left, the depth groups differ only above fifteen plies).
void CheckFormsOnPosition(const std::string& fen, int n)
{
    for (uint8_t kind = 0; kind <= 2; ++kind) {
        TSearchRoot base(fen, 2 * n - 1);
        const int8_t expected = FindFFMVariant(ffm_test::Variant(kind, 255, false, true, false, 9))(base.Root(), 0x7fff);
        if (expected == 1) {
            ASSERT_TRUE(OracleMatesWithin(base.Root(), n)) << fen << " kind " << int(kind);
        }
        ForEachForm([&](const TFFMInstanceParams& v) {
            if (v.KindNumber() != kind || v.Logs())
                return;
            TSearchRoot position(fen, 2 * n - 1);
            EXPECT_EQ(FindFFMVariant(v)(position.Root(), 0x7fff), expected)
                << fen << " " << v;
        });
    }
}

} // namespace

TEST(ForcedMateForms, ShortProblemsAnswerAlikeInEveryFormAndOnlyWithMates)
{
    for (const auto& e : short_test::LoadCorpus())
        if (e.m_nMoves <= 3)
            CheckFormsOnPosition(e.m_fen, e.m_nMoves);
    std::mt19937 random(2416);
    for (int i = 0; i < 60; ++i)
        CheckFormsOnPosition(short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0), 3);
}

// No move count bounds the search by the node's plies alone, as the widest
// count does.
TEST(ForcedMateForms, NoMoveCountSearchesTheNodesPlies)
{
    const struct {
        const char* fen;
        uint16_t remaining;
    } cases[] = {{"k7/8/1K6/8/8/8/8/7R w - - 0 1", 5}, {"k7/8/8/8/8/8/8/K6R w - - 0 1", 5}};
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, c.remaining);
        TChessboard& node = position.Root();
        const bool oracle = OracleMatesWithin(node, (c.remaining + 1) / 2);
        constexpr auto kKind4 = ffm_test::Variant(4, 1, false, false, false, 9);
        EXPECT_EQ((FindForcedMate<kKind4>(node, 0x7fff)), oracle ? 1 : 0) << c.fen;
        EXPECT_EQ((FindForcedMate<kKind4>(node, 0)), oracle ? 1 : 0) << c.fen;
    }
}

// A node with three plies or fewer left is settled by the short solvers,
// which pass over a Black reply the move maker refuses.  Under the
// pawn-blocking heuristic at Black's ply the only reply to Ng6+, hxg6, is
// refused, so run under the node's heuristics they would take the check for
// a mate; the node answers as the exact search does: no mate.
TEST(ForcedMateForms, AShortNodeProvesNoMateABarredReplyWouldHide)
{
    const char* fen = "6rk/6pp/8/8/7N/8/8/K7 w - - 0 1";
    struct TCase {
        uint16_t remaining, nMoves; // the three-ply test on the node, on a capped copy
    } cases[] = {{3, 2}, {5, 2}};
    for (const TCase& c : cases) {
        TSearchRoot position(fen, c.remaining);
        TChessboard& node = position.Root();
        ASSERT_FALSE(OracleMatesWithin(node, 2));
        node.m_specialHeuristics = SH_USEBLOCKBLACKPAWNSLEVEL;
        node.m_heurParams = ComputeHeurParams(node);
        // Black's ply after White's first move, on the node or its capped copy.
        SolveStateOf(node).m_nBlockPawnsPly = static_cast<uint16_t>(std::min<int>(c.remaining, 2 * c.nMoves - 1) - 1);
        EXPECT_EQ((FindForcedMate<ffm_test::Variant(0, 255, false, false, false, 9)>(node, c.nMoves)), 0)
            << c.remaining << " " << c.nMoves;
        EXPECT_EQ(node.m_specialHeuristics, SH_USEBLOCKBLACKPAWNSLEVEL) << "the mask comes back";
    }
}

// The pre-search of a deeper node runs under the node's heuristics; where
// they refuse a legal Black reply its mate proves nothing until the solver
// finds it again without them.  The same knight check, with its only reply
// refused at Black's ply: no mate, as the exact search says.
TEST(ForcedMateForms, APreSearchMateUnderABarredReplyProvesNothing)
{
    const char* fen = "6rk/6pp/8/8/7N/8/8/K7 w - - 0 1";
    for (uint16_t remaining : {5, 7}) {
        TSearchRoot position(fen, remaining);
        TChessboard& node = position.Root();
        const uint16_t nMoves = static_cast<uint16_t>((remaining + 1) / 2);
        ASSERT_FALSE(OracleMatesWithin(node, nMoves));
        node.m_specialHeuristics = SH_USEBLOCKBLACKPAWNSLEVEL;
        node.m_heurParams = ComputeHeurParams(node);
        // Black's ply in the pre-search, whose bound is two plies below the
        // node's here.
        SolveStateOf(node).m_nBlockPawnsPly = static_cast<uint16_t>(remaining - 3);
        EXPECT_EQ((FindForcedMate<ffm_test::Variant(0, 255, false, false, false, 9)>(node, nMoves)), 0) << remaining;
    }
}

// A long search's node near its end: each depth group runs its pre-search
// with its own bound (9, 11, every depth) on the node, the solver looks no
// further than the node's plies and finds the back-rank mate.  The entry
// answers for the smaller of the bound and the plies left: a node of 5
// plies is a mate within 5 in every group, one of 13 within 11 in the
// depth-11 group and within 13 in the group without a bound.
TEST(ForcedMateForms, APreSearchMateIsStoredWithinTheBoundAndThePliesLeft)
{
    using TSearch = int8_t (*)(TChessboard&, uint16_t);
    struct TCase {
        TSearch search;
        int depthGroup;
        uint16_t remaining;
        int stored;
    };
    const TSearch depth9 = &FindForcedMate<ffm_test::Variant(6, 255, false, true, false, 9)>;
    const TSearch depth11 = &FindForcedMate<ffm_test::Variant(6, 255, false, true, false, 11)>;
    const TSearch unbounded = &FindForcedMate<ffm_test::Variant(6, 255, false, true, false, 0x7fff)>;
    const TCase cases[] = {
        {depth9, 9, 5, 5}, {depth11, 11, 5, 5}, {unbounded, 0x7fff, 5, 5},
        {depth11, 11, 13, 11}, {unbounded, 0x7fff, 13, 13},
    };
    const char* fen = "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1";
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.depthGroup) + " with " + std::to_string(c.remaining) + " plies left");
        ffm_test::TRegisterProblem problem(21);
        TSearchRoot position(fen, c.remaining);
        TChessboard& node = position.Root();
        problem.Attach(node);
        ASSERT_TRUE(OracleMatesWithin(node, 1));
        EXPECT_EQ(c.search(node, 9), 1);
        EXPECT_EQ(MateDepth(problem.problem.m_TempRegister->GetDepthWord(node.m_squares)), c.stored);
    }
}

// The register answers a forced-mate node at entry: a known mate proves it,
// a known no-mate ends it, a no-mate known only under the node's heuristics
// ends it only while the forced-mate switch was on at entry in the first
// passes; problems of nine plies or fewer, a pawn that may take en passant
// and castling rights the squares do not show keep the register out.
TEST(ForcedMateLookUp, RegisterAnswersAtEntry)
{
    constexpr uint32_t kMask = 0x4; // a heuristic of the node besides the switch
    constexpr int kNoEntry = 0, kMate = 1, kNoMate = 2, kNoMateUnder = 3;
    struct {
        const char* fen;
        std::vector<std::string> line;
        int pliesAtRoot;
        int stored;
        bool bSwitch;
        uint8_t pass;
        uint16_t depth;
        int8_t expected;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 11, kNoEntry, true, 1, 7, -1},
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 11, kMate, true, 1, 7, 1},
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 11, kMate, true, 1, 3, -1}, // a longer mate
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 9, kMate, true, 1, 7, -1},  // a short problem
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 11, kNoMate, false, 2, 5, 0},
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 11, kNoMateUnder, true, 1, 5, 0},
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 11, kNoMateUnder, true, 0, 5, 0},
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 11, kNoMateUnder, true, 2, 5, -1},  // the final pass
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", {}, 11, kNoMateUnder, false, 1, 5, -1}, // no switch
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", {"d7d5"}, 12, kMate, true, 1, 7, -1}, // e5xd6 open
        {"4k3/3p4/8/P7/8/8/8/4K3 b - - 0 1", {"d7d5"}, 12, kMate, true, 1, 7, 1},   // no taker
        {"4k3/8/8/8/8/8/5PPP/4K2R w - - 0 1", {}, 11, kMate, true, 1, 7, -1},       // rook and king at home
        {"4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1", {}, 11, kMate, true, 1, 7, 1},
    };
    for (const auto& c : cases) {
        ffm_test::TRegisterProblem problem(c.pliesAtRoot);
        TSearchRoot position(c.fen, c.pliesAtRoot);
        TChessboard* node = &position.Root();
        problem.Attach(*node);
        for (const auto& m : c.line) {
            node = PlayMove(*node, m);
            ASSERT_NE(node, nullptr) << c.fen << " " << m;
        }
        node->m_specialHeuristics = kMask | (c.bSwitch ? uint32_t{SH_FINDFORCEDMATE} : 0u);
        node->m_heurParams = 0;
        node->m_passState = c.pass;
        TAggregatedTemporaryChessboardRegister& reg = *problem.problem.m_TempRegister;
        switch (c.stored) {
        case kMate: reg.StoreSquares(5, node->m_squares, true, 1); break;
        case kNoMate: reg.StoreSquares(7, node->m_squares, false, 1); break;
        case kNoMateUnder: reg.StoreUnderHeuristics(7, node->m_squares, node->m_specialHeuristics, 0); break;
        default: break;
        }
        const TChessboard before = *node;
        EXPECT_EQ(LookUpNodeUnderHeuristics(*node, c.depth), c.expected) << c.fen << " stored " << c.stored << " pass "
                                                                        << int(c.pass) << " depth " << c.depth;
        EXPECT_TRUE(std::equal(before.m_squares, before.m_squares + 64, node->m_squares));
    }
}

// Every family of kinds 1 and 2 hands deep nodes to worker threads through
// the one driver: with workers, and when no worker can start (the node then
// searches alone), a problem answers as with one thread.
TEST(ForcedMateFormThreads, ThreadLevelsOfEveryFamilyAnswerAsOneThread)
{
    const int plies = 15;
    const auto answer = [&](const std::string& fen, const TFFMInstanceParams& v, int levels, int failStart) {
        ffm_test::TRegisterProblem registerProblem(plies, levels);
        // No pre-search: the candidates carry the whole search.
        registerProblem.problem.m_shShortMateDepth = 0;
        TSearchRoot position(fen, plies);
        registerProblem.Attach(position.Root());
        g_nFailLevelThreadStartAt.store(failStart);
        const int8_t found = FindFFMVariant(v)(position.Root(), 0x7ffe);
        g_nFailLevelThreadStartAt.store(0);
        EXPECT_FALSE(registerProblem.problem.m_bSearchFailed.load());
        return found;
    };
    NumberOfThreads.store(4);
    int checked = 0, proved = 0;
    const uint64_t levelsBefore = g_nFFMThreadLevels.load();
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 2 || checked == 2)
            continue;
        ++checked;
        for (uint8_t kind : {1, 2})
            for (uint8_t vh : {255, 0, 1}) {
                const TFFMInstanceParams v = ffm_test::Variant(kind, vh, false, true, false, 0x7fff);
                const int8_t alone = answer(e.m_fen, v, 0, 0);
                proved += alone;
                EXPECT_EQ(answer(e.m_fen, v, 2, 0), alone) << e.m_fen << " " << int(kind) << " " << int(vh);
                EXPECT_EQ(answer(e.m_fen, v, 2, 1), alone) << e.m_fen << " " << int(kind) << " " << int(vh);
            }
    }
    EXPECT_GT(g_nFFMThreadLevels.load(), levelsBefore);
    EXPECT_GT(proved, 1);
}

namespace {

// The node two plies into a line of nine (Ka1-b1 Kh8-g8), of the problem
// when one is given, with its moves log in a temporary file.
struct TLoggedNode {
    TSearchRoot position;
    TChessboard* node = nullptr;
    FILE* file = std::tmpfile();

    explicit TLoggedNode(const char* fen, ffm_test::TRegisterProblem* pProblem = nullptr) : position(fen, 9)
    {
        if (pProblem)
            pProblem->Attach(position.Root());
        node = PlayMove(position.Root(), "a1b1");
        if (node)
            node = PlayMove(*node, "h8g8");
        if (node && file)
            SolveStateOf(*node).m_pLogFile = file;
    }
    ~TLoggedNode()
    {
        if (node)
            SolveStateOf(*node).m_pLogFile = nullptr;
        if (file)
            std::fclose(file);
    }
    std::string Text()
    {
        std::rewind(file);
        std::string text;
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }
};

} // namespace

// A node whose kind leaves White nothing to play ends with "no mate found".
// A logged form names the forced-mate restriction as the reason, in the
// state and in its doubtful line; a form without the log leaves the reason
// as it was, for a logged search above it to print its own.
TEST(ForcedMateForms, ANodeWithoutCandidatesSaysWhyOnlyWhenLogged)
{
    struct TCase {
        int kind, vh;
    } const cases[] = {{0, 255}, {6, 255}, {7, 1}};
    for (const TCase& c : cases) {
        for (bool log : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " vh " << c.vh << " log " << log);
            TLoggedNode logged("7k/8/8/8/8/8/P7/K7 w - - 0 1");
            ASSERT_NE(logged.node, nullptr);
            ASSERT_NE(logged.file, nullptr);
            TSolveState& st = SolveStateOf(*logged.node);
            st.m_nDoubtReason = 7;
            EXPECT_EQ(FindFFMVariant(ffm_test::Variant(c.kind, c.vh, log, true, false, 9))(*logged.node, 4), 0);
            EXPECT_EQ(st.m_nDoubtReason, log ? static_cast<int32_t>(SH_FINDFORCEDMATE) : 7);
            EXPECT_EQ(logged.Text(), log ? "\t\t1 ...doubtful (SH_FINDFORCEDMATE)\n" : "");
        }
    }
}

// With a long line left the preselection is asked of an empty list as of
// any other (it may still end the node); it marks its pass in the state.
TEST(ForcedMateForms, AnEmptyListStillGoesToThePreselection)
{
    for (bool log : {false, true}) {
        SCOPED_TRACE(testing::Message() << "log " << log);
        TSearchRoot position("7k/8/8/8/8/8/P7/K7 w - - 0 1", 19);
        TChessboard* node = PlayMove(position.Root(), "a1b1");
        ASSERT_NE(node, nullptr);
        node = PlayMove(*node, "h8g8");
        ASSERT_NE(node, nullptr);
        TSolveState& st = SolveStateOf(*node);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        st.m_pLogFile = file;
        st.m_bPreselectionPatternFound = 0;
        node->m_specialHeuristics |= SH_FINDFORCEDMATE;
        EXPECT_EQ(FindFFMVariant(ffm_test::Variant(0, 255, log, true, false, 9))(*node, 8), 0);
        st.m_pLogFile = nullptr;
        std::fclose(file);
        EXPECT_EQ(st.m_bPreselectionPatternFound, 1);
        EXPECT_EQ(st.m_nDoubtReason == static_cast<int32_t>(SH_FINDFORCEDMATE), log);
    }
}

// A logged node whose checks all fail says so; one that a stop or a jump
// above it ends before its checks are exhausted writes no result line: it
// proved nothing either way.  (K+R against K has no mate in four moves.)
TEST(ForcedMateForms, ANodeLeftAtACommandWritesNoResultLine)
{
    struct TCase {
        uint8_t command;
        uint16_t jumpAbove; // plies above the node the jump is aimed at
        bool doubtful;
        int8_t answer; // right below the jump's level the line counts as answered
    } const cases[] = {{CMD_RUN, 0, true, 0}, {CMD_STOP, 0, false, 0}, {CMD_JUMP, 2, false, 0}, {CMD_JUMP, 1, false, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.command) << " " << c.jumpAbove);
        ffm_test::TRegisterProblem registerProblem(9);
        TSearchProblem& problem = registerProblem.problem;
        TLoggedNode logged("7k/8/8/8/8/8/R7/K7 w - - 0 1", &registerProblem);
        ASSERT_NE(logged.node, nullptr);
        ASSERT_NE(logged.file, nullptr);
        problem.m_wJumpLevel = static_cast<uint16_t>(logged.node->m_shPliesLeft + c.jumpAbove);
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_nCommand.store(c.command);
        EXPECT_EQ(FindFFMVariant(ffm_test::Variant(0, 255, true, true, false, 9))(*logged.node, 4), c.answer);
        // The jump stays in force for the nodes below its level.
        EXPECT_EQ(problem.m_nCommand.load(), c.command);
        const std::string text = logged.Text();
        EXPECT_EQ(text.find("doubtful") != std::string::npos, c.doubtful) << text;
    }
}

// A jump at the node's level postpones the move tried before the current
// one, shows the reordered list again and puts the command before the jump
// back; with mode 0 the list stays as it was.  A worker's copy of a shared
// list is swapped, never sent to the end (see the test below).
TEST(ForcedMateForms, AJumpAtTheNodeReordersAndShowsTheList)
{
    struct TCase {
        uint8_t manner;
        bool ownList, reordered;
    } const cases[] = {{1, true, true}, {0, true, false}, {1, false, true}, {2, false, false}};
    for (const TCase& c : cases) {
        const bool swapped = c.reordered;
        SCOPED_TRACE(testing::Message() << int(c.manner) << " " << c.ownList);
        ffm_test::TRegisterProblem registerProblem(9);
        TSearchProblem& problem = registerProblem.problem;
        TSearchRoot position("7k/8/8/8/8/8/R7/K7 w - - 0 1", 7);
        TChessboard& node = position.Root();
        registerProblem.Attach(node);
        TSolveState& st = SolveStateOf(node);
        TMove moves[3] = {MoveOf("a2a8"), MoveOf("a2b2"), MoveOf("a1b1")};
        problem.m_wJumpLevel = node.m_shPliesLeft;
        problem.m_byJumpManner = c.manner;
        problem.m_wSavedCommand = CMD_RUN;
        problem.m_shSavedSelector = ALL_WORKERS;
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_nCommand.store(CMD_JUMP);
        int index = 1;
        EXPECT_EQ(ffm_detail::LeavesAtCommand(node, moves, 3, index, c.ownList), -1);
        EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);
        EXPECT_EQ(index, swapped ? 0 : 1);
        EXPECT_EQ(moves[0], MoveOf(swapped ? "a2b2" : "a2a8"));
        EXPECT_EQ(st.m_PlyMoveList[node.m_shPliesLeft].load(), swapped ? moves : nullptr);
        EXPECT_EQ(st.m_PlyMoveCount[node.m_shPliesLeft].load(), swapped ? 3 : 0);
    }
}

// A worker's list is a copy of the shared one, whose indexes the workers
// draw in turn: a jump at the worker's node leaves that copy as it is, so
// every index it draws after the jump still names the move the other copies
// name.  Reordered by a jump that sends the move to the end, the copy would
// move each later move one place up and the worker would never try the move
// it drew next, here the mate Ra8.
TEST(ForcedMateForms, AJumpAtAWorkersNodeKeepsTheSharedOrder)
{
    ffm_test::TRegisterProblem registerProblem(9);
    TSearchProblem& problem = registerProblem.problem;
    problem.m_shShortMateDepth = 0; // no pre-search: the moves answer alone
    TSearchRoot position("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TChessboard& node = position.Root();
    registerProblem.Attach(node);
    TSolveState& st = SolveStateOf(node);
    TSearchMoveList shared;
    const TMove moves[4] = {MoveOf("a1a2"), MoveOf("a1b1"), MoveOf("a1a8"), MoveOf("a1c1")};
    std::copy(moves, moves + 4, shared.m_Moves);
    shared.m_nCount = 4;
    shared.m_nNextIndex = 1; // another worker drew the first move
    st.m_pSharedList = &shared;
    st.m_nMoveSource = 3;
    problem.m_wJumpLevel = node.m_shPliesLeft;
    problem.m_byJumpManner = 2;
    problem.m_wSavedCommand = CMD_RUN;
    problem.m_shSavedSelector = ALL_WORKERS;
    problem.m_shSelector.store(ALL_WORKERS);
    problem.m_nCommand.store(CMD_JUMP);
    EXPECT_EQ((FindForcedMate<ffm_test::Variant(0, 255, false, false, false, 0x7fff)>(node, 3)), 1);
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);
    st.m_pSharedList = nullptr;
}

// A worker's first node with a long line left preselects its copy of the
// shared list, in its own context.  Whatever that preselection would make of
// the copy, the index the worker draws names the shared list's move, here
// the last one, Ra8 mate (another worker drew every other).  Reordered by
// the preselection (Ra8 first), the copy would send the worker to Rh1+
// again; narrowed by the cut of the worst fifth (in a level a second cut,
// after the driver's), it would end before the index: either way the mate
// would be searched by no worker.
TEST(ForcedMateForms, AWorkersPreselectionKeepsTheSharedList)
{
    const struct {
        const char* name;
        const char* fen;
        uint32_t mask;
    } cases[] = {{"reordered", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", 0},
                 {"narrowed", "7k/8/6K1/8/8/1Q1B4/8/R5R1 w - - 0 1", SH_SKIPWORSTWHITEMOVES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ffm_test::TRegisterProblem registerProblem(15);
        TSearchProblem& problem = registerProblem.problem;
        problem.m_shShortMateDepth = 0; // no pre-search: the moves answer alone
        TSearchRoot position(c.fen, 13);
        TChessboard& node = position.Root();
        registerProblem.Attach(node);
        node.m_specialHeuristics |= c.mask;
        TSolveState& st = SolveStateOf(node);
        TSearchMoveList shared;
        // Every move of the node, the mate last.
        TMove* const end = shared.m_Moves + GenerateFFMCandidates<9>(node, shared.m_Moves, false);
        ASSERT_NE(std::find(shared.m_Moves, end, MoveOf("a1a8")), end);
        std::stable_partition(shared.m_Moves, end, [](const TMove& m) { return !(m == MoveOf("a1a8")); });
        shared.m_nCount = static_cast<uint8_t>(end - shared.m_Moves);
        if (c.mask)
            ASSERT_GE(shared.m_nCount, 32); // long enough for a second cut
        shared.m_nNextIndex = static_cast<uint8_t>(shared.m_nCount - 1);
        st.m_pSharedList = &shared;
        st.m_nMoveSource = 3;
        EXPECT_EQ((FindForcedMate<ffm_test::Variant(0, 255, false, false, false, 0x7fff)>(node, 0x7fff)), 1);
        EXPECT_EQ(shared.m_nNextIndex, shared.m_nCount);
        st.m_pSharedList = nullptr;
    }
}

// A resumed node searches the moves its caller left pending in the solving
// state, not candidates of its own, and consumes the move source.  Nd5-f6+
// mates in three; Kb8xb7 does not.
TEST(ForcedMateForms, AResumedNodeSearchesThePendingList)
{
    const TFFMSearchFn search = FindFFMVariant(ffm_test::Variant(3, 0, false, false, false, 9));
    ASSERT_NE(search, nullptr);
    const struct {
        uint8_t source;
        const char* pending;
        int8_t result;
    } cases[] = {{0, nullptr, 1}, {1, "b8b7", 0}, {2, "b8b7", 0}, {1, "d5f6", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.source) << " " << (c.pending ? c.pending : "-"));
        TSearchRoot position("1K3RQ1/ppn3p1/r3N1pq/2pN4/2b1kPB1/b5r1/8/2BR4 w - - 0 1", 5);
        TChessboard& node = position.Root();
        TSolveState& st = SolveStateOf(node);
        TMove pending[1] = {c.pending ? MoveOf(c.pending) : TMove{}};
        st.m_nMoveSource = c.source;
        st.m_pPendingMoves = c.pending ? pending : nullptr;
        st.m_nPendingMoveCount = c.pending ? 1 : 0;
        EXPECT_EQ(search(node, 3), c.result);
        EXPECT_EQ(st.m_nMoveSource, 0);
    }
}

// A node deep enough and within the problem's levels hands its candidates to
// a thread level, but never while a search of another kind runs on its
// context: the workers would start from that search's slots.
TEST(ForcedMateLevels, NoHandOffInsideAnotherSearch)
{
    struct TCase {
        const char* name;
        void (*set)(TSolveState&);
        bool opens;
    } const cases[] = {
        {"alone", [](TSolveState&) {}, true},
        {"quicker-mate search", [](TSolveState& st) { st.m_bQuickerMateMode = 1; }, false},
        {"depth-range search", [](TSolveState& st) { st.m_nDepthRangeNesting = 1; }, false},
        {"reply ordering", [](TSolveState& st) { st.m_nOrderingNesting = 1; }, false},
        // The position test's forced-mate search is a short one (a few
        // moves), never a root's or a worker's: the test itself is no gate.
        {"position test", [](TSolveState& st) { st.m_bTestMode = 1; }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSearchProblem problem;
        problem.m_byLevels = 3;
        TSearchRoot position("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 13);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        node.m_shPliesAtRoot = 17;
        TSolveState& st = SolveStateOf(node);
        c.set(st);
        EXPECT_EQ(MayOpenFFMLevel(node, st, 0x7ffe, 2, false), c.opens);
    }
}

