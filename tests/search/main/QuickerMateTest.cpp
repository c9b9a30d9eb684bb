// The quicker-mate tests: the ply bound chosen per node, the iterative
// search up to it, and the restore of every counter and nesting level.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/QuickerMateTries.h"
#include "search/main/QuickerMates.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/search/ExhaustiveMateSearch.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// White to move without a legal move (and not in check): every search at
// every depth is over at once, so the depths tried can be read off.
constexpr const char* kWhiteStalemated = "7k/8/8/8/8/8/2q5/K7 w - - 0 1";
// White mates in two (Qa5) and not in one.
constexpr const char* kMateInTwo = "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8 w - - 0 1";

struct TQuickFixture {
    std::unique_ptr<TSearchRoot> m_position;
    TSearchProblem m_problem;

    explicit TQuickFixture(const char* fen, int plies) : m_position(std::make_unique<TSearchRoot>(fen, plies))
    {
        Root().m_pProblem = &m_problem;
    }
    TChessboard& Root() { return m_position->Root(); }
    TSolveState& State() { return m_position->Context().m_state; }

    // The search at i plies copies the entry of the node's plies into the
    // entry of i: the deepest entry so marked is the bound used.
    int DeepestDepthTried()
    {
        const int P = Root().m_shPliesLeft;
        for (int i = 0; i < P; ++i)
            State().m_NeededDepth[i] = 0;
        State().m_NeededDepth[P] = 77;
        EXPECT_EQ(QuickMateTest(Root()), 0);
        int deepest = 0;
        for (int i = 1; i < P; ++i)
            if (State().m_NeededDepth[i] == 77)
                deepest = i;
        return deepest;
    }
};

} // namespace

TEST(QuickMateTest, FindsAShortMateAndPutsEverythingBack)
{
    TQuickFixture f(kMateInTwo, 9);
    f.m_problem.m_nProgressNodes = 1000;
    f.State().m_nAdditionalPlies = 4;
    f.State().m_shQuickerMateShortening = 2;
    const TChessboard before = f.Root();
    EXPECT_EQ(QuickMateTest(f.Root()), 1);
    EXPECT_EQ(std::memcmp(&before, &f.Root(), sizeof before), 0);
    EXPECT_EQ(f.m_problem.m_nProgressNodes.load(), 1000u);
    EXPECT_EQ(f.State().m_bQuickerMateMode, 0);
    // The outermost look-up leaves both fields at 0.
    EXPECT_EQ(f.State().m_nAdditionalPlies, 0);
    EXPECT_EQ(f.State().m_shQuickerMateShortening, 0);
}

// The level forms take back the total count; the level count only the
// level-kind-2 test takes back, the level-kind-1 test leaves it raised.
TEST(QuickMateTest, TheLevelFormsTakeBackTheirCounts)
{
    const struct {
        const char* name;
        uint8_t (*test)(TChessboard&);
        bool bLevelCountKept;
    } forms[] = {
        {"level kind 2", &QuickMateTestLevel<2>, false},
        {"level kind 1", &QuickMateTestLevel<1>, true},
    };
    for (const auto& form : forms) {
        TQuickFixture f(kMateInTwo, 9);
        f.m_problem.m_TempRegister = CreateProblemTemporaryRegister(f.m_problem);
        f.m_problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        f.m_problem.m_nProgressNodes = 1000;
        f.m_problem.m_nProofNodeCount = 500;
        EXPECT_EQ(form.test(f.Root()), 1) << form.name;
        EXPECT_EQ(f.m_problem.m_nProgressNodes.load(), 1000u) << form.name;
        EXPECT_EQ(f.m_problem.m_nProofNodeCount.load() > 500u, form.bLevelCountKept) << form.name;
        EXPECT_GE(f.m_problem.m_nProofNodeCount.load(), 500u) << form.name;
    }
}

// Before the final pass the look-up's nodes leave the heuristic-pass count
// as they leave the progress count: that count stays a part of the other.
TEST(QuickMateTest, TakesItsNodesOutOfTheHeuristicPassCount)
{
    TQuickFixture f(kMateInTwo, 9);
    f.Root().m_passState = PASS_HEURISTICS;
    f.m_problem.m_nProgressNodes = 1000;
    f.m_problem.m_nHeuristicPassNodes = 600;
    EXPECT_EQ(QuickMateTest(f.Root()), 1);
    EXPECT_EQ(f.m_problem.m_nProgressNodes.load(), 1000u);
    EXPECT_EQ(f.m_problem.m_nHeuristicPassNodes.load(), 600u);
    EXPECT_EQ(f.State().m_nUncountedLookUps, 0u);
}

TEST(QuickMateTest, NestedLookUpRestoresTheOuterFields)
{
    TQuickFixture f(kWhiteStalemated, 15);
    f.State().m_bQuickerMateMode = 1;
    f.State().m_nAdditionalPlies = 4;
    f.State().m_shQuickerMateShortening = 2;
    f.m_problem.m_nProgressNodes = 7;
    EXPECT_EQ(QuickMateTest(f.Root()), 0);
    EXPECT_EQ(f.State().m_bQuickerMateMode, 1);
    EXPECT_EQ(f.State().m_nAdditionalPlies, 4);
    EXPECT_EQ(f.State().m_shQuickerMateShortening, 2);
    EXPECT_EQ(f.m_problem.m_nProgressNodes.load(), 7u);
    EXPECT_EQ(f.Root().m_shPliesLeft, 15);
}

TEST(QuickMateTest, GivesUpInsideADepthRangeSearch)
{
    TQuickFixture f(kMateInTwo, 9);
    f.State().m_nDepthRangeNesting = 1;
    EXPECT_EQ(QuickMateTest(f.Root()), 0);
    EXPECT_EQ(f.State().m_bQuickerMateMode, 0);
}

TEST(QuickMateTest, BoundRules)
{
    struct TCase {
        const char* m_name;
        int m_shortMateDepth;
        uint32_t m_mask;
        uint16_t m_kingFlags;
        uint16_t m_depthLimit;
        int m_deepest;
    };
    const TCase cases[] = {
        {"the problem's setting", 5, SH_KEEPKINGONTHEEDGE, 0, 0xFFFF, 5},
        {"an empty mask", -1, 0, 0, 0xFFFF, 11},
        {"edge heuristics", -1, SH_KEEPKINGONTHEEDGE, 0, 0xFFFF, 13},
        {"preselection", -1, SH_KEEPKINGONTHEEDGE, KF_PRESELECTION, 0xFFFF, 11},
        {"the limit of a fresh node", -1, SH_KEEPKINGONTHEEDGE, KF_FRESH, 5, 5},
        {"one-colour play", -1, SH_KEEPKINGONTHEEDGE | SH_ONECOLORPLAYPOSSIBLE, 0, 0xFFFF, 7},
        {"zugzwang without edge heuristics", -1, SH_ZUGZWANG | SH_DONTLETFIGUREUNBLOCK, 0, 0xFFFF, 11},
    };
    for (const TCase& c : cases) {
        TQuickFixture f(kWhiteStalemated, 15);
        f.m_problem.m_shShortMateDepth = static_cast<int16_t>(c.m_shortMateDepth);
        f.Root().m_specialHeuristics = c.m_mask;
        f.Root().m_kingFlags = static_cast<uint16_t>((f.Root().m_kingFlags & ~KF_FRESH) | c.m_kingFlags);
        f.State().m_shQuickMateTestDepthLimit = c.m_depthLimit;
        EXPECT_EQ(f.DeepestDepthTried(), c.m_deepest) << c.m_name;
    }
}

// White has just taken a black queen: the bound grows by six moves' plies
// unless a black pawn of the line promoted on the square of the capture.  A
// queen that moved on after it promoted counts as any other queen.
TEST(QuickMateTest, ATakenQueenLengthensTheBoundUnlessBlackPromotedIt)
{
    struct TCase {
        const char* m_name;
        const char* m_fen;
        std::vector<const char*> m_line;
        int m_bound;
    };
    const TCase cases[] = {
        {"a queen of the start", "k7/8/7K/8/8/8/2q1Q3/7R w - - 0 1", {"h1h2", "c2b1", "h2h3", "b1e4", "e2e4", "a8b8"}, 19},
        {"a promoted queen that moved on", "k7/8/7K/8/8/8/1p2Q3/7R w - - 0 1",
         {"h1h2", "b2b1q", "h2h3", "b1e4", "e2e4", "a8b8"}, 19},
        {"a queen taken where it promoted", "k7/8/7K/8/8/3Q4/1p6/7R w - - 0 1", {"h1h2", "b2b1q", "d3b1", "a8a7"}, 13},
    };
    for (const TCase& c : cases) {
        TSearchRoot root(c.m_fen, 31);
        TChessboard* node = &root.Root();
        for (const char* move : c.m_line) {
            node = PlayMove(*node, move);
            ASSERT_NE(node, nullptr) << c.m_name << ": " << move;
        }
        node->m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
        node->m_heurParams = ComputeHeurParams(*node);
        node->m_kingFlags = static_cast<uint16_t>(node->m_kingFlags & ~(KF_FRESH | KF_PRESELECTION));
        EXPECT_EQ(ChooseQuickMateTestBound(*node), c.m_bound) << c.m_name;
    }
}

TEST(TryQuickerMate, BoundFromTheDistanceToTheRoot)
{
    struct TCase {
        const char* m_fen;
        int m_root;
        int m_plies;
        bool m_bDefence;
        int m_bound; // -1: no pre-search
    };
    const TCase cases[] = {
        {kWhiteStalemated, 11, 9, false, -1},
        {kWhiteStalemated, 15, 9, false, -1}, // fewer than 10 plies left
        {kWhiteStalemated, 15, 10, false, 2},
        {kWhiteStalemated, 15, 12, false, 4},
        {kWhiteStalemated, 31, 29, false, 8},
        {kWhiteStalemated, 31, 27, false, 6},
        {kWhiteStalemated, 31, 29, true, 4},
        // Seven men with pawns about to promote: 6.
        {"n6k/P7/8/8/8/8/2q4p/K7 w - - 0 1", 31, 29, false, 6},
        {"n6k/P7/8/8/8/8/2q5/K7 w - - 0 1", 31, 29, false, 8},
    };
    for (const TCase& c : cases) {
        TQuickFixture f(c.m_fen, c.m_plies);
        f.Root().m_shPliesAtRoot = static_cast<uint16_t>(c.m_root);
        f.m_problem.m_bDefenceAnalysis = c.m_bDefence ? 1 : 0;
        f.State().m_shQuickerMateDepth = 99;
        EXPECT_EQ(TryQuickerMate(f.Root(), TBoundedHorizon::Exact), 0);
        EXPECT_EQ(f.State().m_shQuickerMateDepth, c.m_bound < 0 ? 99 : c.m_bound) << c.m_root << "/" << c.m_plies;
        EXPECT_EQ(f.State().m_nDepthRangeNesting, 0);
    }
    // No pre-search inside a quicker-mate look-up.
    TQuickFixture nested(kWhiteStalemated, 29);
    nested.Root().m_shPliesAtRoot = 31;
    nested.State().m_bQuickerMateMode = 1;
    nested.State().m_shQuickerMateDepth = 99;
    EXPECT_EQ(TryQuickerMate(nested.Root(), TBoundedHorizon::Exact), 0);
    EXPECT_EQ(nested.State().m_shQuickerMateDepth, 99);
}

TEST(TryQuickerMate, DepthRangeSearch)
{
    TQuickFixture f(kMateInTwo, 11);
    // An empty range searches nothing.
    EXPECT_EQ(FindMateWithinDepthRange(f.Root(), 2, 1, 0, TBoundedHorizon::Exact), 0);
    EXPECT_EQ(f.State().m_nDepthRangeNesting, 0);
    // A mate in two (three plies) is found from depth 2 on, and the nesting
    // is undone; depth 0 asks for a mate in one.
    EXPECT_NE(FindMateWithinDepthRange(f.Root(), 2, 4, 0, TBoundedHorizon::Exact), 0);
    EXPECT_EQ(f.State().m_nDepthRangeNesting, 0);
    EXPECT_EQ(f.State().m_pDepthRangeRoot, &f.Root());
    EXPECT_NE(FindMateWithinDepthRange(f.Root(), 2, 2, 0, TBoundedHorizon::Exact), 0);
    EXPECT_EQ(FindMateWithinDepthRange(f.Root(), 0, 0, 0, TBoundedHorizon::Exact), 0);
    // Every mate answers alike: the mate in two found by the short test at
    // depth 6, and a mate in one caught by the first test.
    EXPECT_NE(FindMateWithinDepthRange(f.Root(), 6, 6, 0, TBoundedHorizon::Exact), 0);
    TQuickFixture inOne("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 11);
    EXPECT_NE(FindMateWithinDepthRange(inOne.Root(), 4, 4, 1, TBoundedHorizon::Exact), 0);
    EXPECT_EQ(inOne.State().m_nDepthRangeNesting, 0);
    // A nested range keeps the outer root.
    TQuickFixture inner(kMateInTwo, 11);
    TChessboard outer;
    inner.State().m_nDepthRangeNesting = 1;
    inner.State().m_pDepthRangeRoot = &outer;
    EXPECT_NE(FindMateWithinDepthRange(inner.Root(), 2, 4, 0, TBoundedHorizon::Exact), 0);
    EXPECT_EQ(inner.State().m_pDepthRangeRoot, &outer);
    EXPECT_EQ(inner.State().m_nDepthRangeNesting, 1);
}

// A depth d asks for a mate within d + 1 plies (d = 2: a mate in two
// moves), as the exhaustive search counts them.
TEST(TryQuickerMate, DepthCountsThePliesBeforeTheMatingMove)
{
    for (const char* fen : {kMateInTwo, "k7/2K5/1P6/8/2pp4/1p6/8/8 w - - 0 1", "5k2/8/8/8/8/8/4R3/4K3 w - - 0 1"}) {
        for (uint16_t d : {0, 2, 4}) {
            TQuickFixture f(fen, 11);
            TSearchRoot exact(fen, d + 1);
            EXPECT_EQ(FindMateWithinDepthRange(f.Root(), d, d, 0, TBoundedHorizon::Exact) != 0, OracleMatesWithin(exact.Root(), d / 2 + 1))
                << fen << " depth " << d;
        }
    }
}

// The caller's shape: the node after a Black reply, with more plies left
// than the bound and the mate-in-one test on.  Without heuristics (the final
// pass) the range answers exactly the exhaustive search's mates within
// to + 1 plies at either horizon, also when asked again over what it stored.
// Under a heuristics mask in the pass with heuristics, what the exact
// horizon calls a mate is one within the node's plies; the heuristic
// horizon's mates are judgements there, and some of them are no mates.
TEST(TryQuickerMate, DepthRangeAgreesWithTheOracleAfterBlackReplies)
{
    int nodes = 0, mates = 0, judged = 0;
    // The mates in two: after a move of each side five plies are left, two
    // more than the shorter bound.
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 2)
            continue;
        for (const auto& [horizon, mask] : {std::pair{TBoundedHorizon::Exact, 0u},
                                            std::pair{TBoundedHorizon::Exact, static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE)},
                                            std::pair{TBoundedHorizon::Heuristic, 0u},
                                            std::pair{TBoundedHorizon::Heuristic, static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE)}}) {
            TSearchProblem problem;
            problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
            problem.m_TempRegister->SetHashTableSize(1 << 12, false);
            TSearchRoot position(e.m_fen, 2 * e.m_nMoves + 3);
            TChessboard& root = position.Root();
            root.m_pProblem = &problem;
            root.m_shPliesAtRoot = 21;
            root.m_specialHeuristics = mask;
            root.m_heurParams = ComputeHeurParams(root);
            root.m_passState = mask ? PASS_HEURISTICS : PASS_FINAL;
            for (const TMove& first : MovesAcceptedByMaker(root)) {
                TMove key = first;
                TChessboard& black = CopyToChildSlot(root);
                if (!black.MakeWhiteMove(key))
                    continue;
                for (const TMove& reply : MovesAcceptedByMaker(black)) {
                    TMove made = reply;
                    TChessboard& node = CopyToChildSlot(black);
                    if (node.MakeBlackMove(made, false) != BLACK_MOVE_MADE)
                        continue;
                    const std::string line = e.m_fen + " " + MoveToCoordinates(first) + " " + MoveToCoordinates(reply);
                    for (const uint16_t to : {2, 4}) {
                        const bool bOracle = MatesWithinPlies(node, static_cast<uint16_t>(to + 1));
                        for (int ask = 0; ask < 2; ++ask) {
                            const bool bMate = FindMateWithinDepthRange(node, 2, to, 1, horizon) != 0;
                            if (mask == 0) {
                                EXPECT_EQ(bMate, bOracle) << line << " to " << to << " ask " << ask;
                            } else if (horizon == TBoundedHorizon::Heuristic) {
                                judged += bMate && !MatesWithinPlies(node, node.m_shPliesLeft);
                            } else if (bMate && !bOracle) {
                                EXPECT_TRUE(MatesWithinPlies(node, node.m_shPliesLeft)) << line << " to " << to << " under a mask";
                            }
                        }
                        ++nodes;
                        mates += bOracle;
                    }
                }
            }
        }
    }
    EXPECT_GT(nodes, 1000);
    EXPECT_GT(mates, 100);
    EXPECT_GT(nodes - mates, 100);
    // The heuristic horizon is in force under the mask.
    EXPECT_GT(judged, 0);
}

TEST(TryQuickerMate, DeepForcedMateKinds)
{
    TQuickFixture f(kMateInTwo, 11);
    f.State().m_nFFMKind = 4;
    EXPECT_FALSE(UsesDeepForcedMateKind(f.Root()));
    f.Root().m_specialHeuristics = SH_FINDFORCEDMATE;
    EXPECT_TRUE(UsesDeepForcedMateKind(f.Root()));
    f.State().m_nFFMKind = 3;
    EXPECT_FALSE(UsesDeepForcedMateKind(f.Root()));
}

namespace {

// The test as it runs with one ply left, look-up, bound and tries in full.
uint8_t QuickMateTestInFullAtOnePly(TChessboard& node)
{
    TQuickerMateLookUp lookUp(node, true);
    const int n = ChooseQuickMateTestBound(node);
    if (n < 0)
        return 0;
    return RunQuickerMateTries(node, lookUp, 1, std::min<int>(node.m_shPliesLeft, n), !SolveStateOf(node).m_bNoDeepPrecheck) ? 1 : 0;
}

struct TLookUpFields {
    uint8_t mode;
    uint16_t additional, shortening, startPlies;
    const TChessboard* root;
    bool operator==(const TLookUpFields&) const = default;
};

TLookUpFields LookUpFieldsOf(const TSolveState& st)
{
    return {st.m_bQuickerMateMode, st.m_nAdditionalPlies, st.m_shQuickerMateShortening, st.m_nQuickerMateStartPlies, st.m_pQuickerMateRoot};
}

} // namespace

// With one ply left the test answers, and leaves the look-up's fields, as the
// look-up with its bound and tries does: outside another look-up and inside
// one, under masks that raise the bound and under none.
TEST(QuickMateTest, OnePlyLeftAnswersAsTheFullLookUpInRandomPlay)
{
    const uint32_t masks[] = {0, SH_KEEPKINGONTHEEDGE, SH_SWEEPINGWHITEROOK, SH_ONECOLORPLAYPOSSIBLE, SH_ZUGZWANG | SH_DONTLETFIGUREUNBLOCK};
    uint32_t seed = 4242;
    int asked = 0, mates = 0;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(
            fen, 4, 40, seed++,
            [&](TChessboard& node) {
                if (!node.IsWhiteToMove())
                    return;
                const TChessboard saved = node;
                TSolveState& st = SolveStateOf(node);
                for (const uint32_t mask : masks)
                    for (const uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
                        node = saved;
                        node.m_shPliesLeft = 1;
                        node.m_specialHeuristics = mask;
                        node.m_heurParams = ComputeHeurParams(node);
                        auto start = [&] {
                            st.m_bQuickerMateMode = mode;
                            st.m_nAdditionalPlies = 3;
                            st.m_shQuickerMateShortening = 2;
                            st.m_nQuickerMateStartPlies = 7;
                            st.m_pQuickerMateRoot = nullptr;
                        };
                        start();
                        const uint8_t expected = QuickMateTestInFullAtOnePly(node);
                        const TLookUpFields after = LookUpFieldsOf(st);
                        start();
                        ASSERT_EQ(QuickMateTest(node), expected) << fen << " mask " << mask;
                        ASSERT_EQ(LookUpFieldsOf(st), after) << fen << " mask " << mask;
                        ++asked;
                        mates += expected;
                    }
                node = saved;
                st.m_bQuickerMateMode = 0;
            },
            []() -> std::unique_ptr<TNodeStack> { return TSearchContext::Allocate(nullptr); });
    EXPECT_GT(asked, 5000);
    EXPECT_GT(mates, 0);
}
