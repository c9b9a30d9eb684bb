// The approach test of the long forced-mate lines: a rook or queen that
// steps next to the black king and mates within eleven plies.

#include "search/forcedmate/ForcedMatePreSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "search/forcedmate/ForcedMateSearchBody.h"

#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

// Each case at eleven plies: what the test answers, every "true" a mate the
// oracle confirms within six moves, and the node left as it was.  Nine plies
// never run the test.
TEST(ForcedMatePreSearch, ApproachMatesOnlyWhereTheOracleMates)
{
    struct TCase {
        const char* fen;
        bool expected;
    } cases[] = {
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", true},   // Ra8 mates at once
        {"6k1/8/8/8/8/8/8/5R1K w - - 0 1", false},  // Rf8+ is taken; no mate near
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", true},   // Rb8 mates
        {"7k/8/6K1/8/8/8/8/6R1 w - - 0 1", false},  // already on the king's lines
        {"k7/8/1K6/8/8/8/8/7Q w - - 0 1", true},    // Qh8 or Qa1 mates
        // The pawn on g4, guarded from h5, bars the way up the g-file (a
        // path cost of 8): the queen on g1 stands off the king's lines, so
        // its moves onto them are approaches.
        {"6k1/8/5K2/7p/6p1/8/8/6Q1 w - - 0 1", true},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, 11);
        TChessboard& node = position.Root();
        const TChessboard before = node;
        const bool mated = QuickMateByRookOrQueenNearKing(node);
        EXPECT_EQ(mated, c.expected) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.fen;
        if (mated) {
            EXPECT_TRUE(OracleMatesWithin(node, 6)) << c.fen;
        }
        TSearchRoot shorter(c.fen, 9);
        EXPECT_FALSE(QuickMateByRookOrQueenNearKing(shorter.Root())) << c.fen;
    }
}

// The mask each VerifyHeuristics family's pre-search runs under, and whether
// it takes the analysis' edge flag.
TEST(ForcedMatePreSearch, MaskFollowsTheFamilyRule)
{
    constexpr uint32_t FFM = SH_FINDFORCEDMATE, EDGE = SH_KEEPKINGONTHEEDGE, SURROUND = SH_ASSERTBLACKKINGSURROUNDED;
    constexpr uint32_t OTHER = SH_SWEEPINGWHITEROOK;
    const char* queenBishop = "7k/8/8/8/8/8/2P5/KQB5 w - - 0 1";
    const char* minorsAndRook = "7k/8/8/8/8/8/8/KRBNN3 w - - 0 1"; // kings seven steps apart
    const char* minorsNear = "8/8/8/8/8/2k5/8/KRBNN3 w - - 0 1";   // kings two steps apart
    const char* twoRooks = "7k/8/8/8/8/8/8/KRRBB3 w - - 0 1";
    struct TCase {
        const char* fen;
        uint8_t vh;
        uint32_t mask;
        bool cycleTwice, edgeFlag;
        uint32_t expected;
        bool taken;
    } cases[] = {
        {queenBishop, 0, FFM | EDGE | OTHER, false, true, 0, false},
        {queenBishop, 1, FFM | EDGE | SURROUND | OTHER, false, true, EDGE | SURROUND | OTHER, false},
        {queenBishop, 1, FFM | EDGE | SURROUND, true, true, EDGE, false},
        {queenBishop, 255, FFM | EDGE | OTHER, false, true, SURROUND | OTHER, true},
        {queenBishop, 255, FFM | OTHER, false, true, OTHER, false},       // no edge rule: the flag stays
        {queenBishop, 255, FFM | EDGE, false, false, EDGE, false},        // the queen keeps the edge rule
        {twoRooks, 255, FFM | EDGE, false, true, EDGE, true},             // not exactly queen and bishop
        {minorsAndRook, 255, FFM | EDGE, false, false, SURROUND, false},
        {minorsAndRook, 255, FFM | EDGE, false, true, EDGE, true},        // the flag asks for queen and bishop
        {minorsNear, 255, FFM | EDGE, false, false, EDGE, false},
        {twoRooks, 255, FFM | EDGE, false, false, EDGE, false},
        {minorsAndRook, 255, FFM | EDGE | SURROUND, true, false, SURROUND, false},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, 11);
        TChessboard& node = position.Root();
        node.m_specialHeuristics = c.mask;
        TSolveState& st = SolveStateOf(node);
        st.m_bFFMCycleTwice = c.cycleTwice ? 1 : 0;
        st.m_bEdgeHeuristicByAnalysis = c.edgeFlag ? 1 : 0;
        bool taken = !c.taken;
        EXPECT_EQ(ChooseFFMPreSearchMask(node, TVerifyHeuristics{c.vh}, taken), c.expected) << c.fen << " VH " << int(c.vh);
        EXPECT_EQ(taken, c.taken) << c.fen << " VH " << int(c.vh);
    }
}

// Kind 7 keys the same choice on the strict form of the edge rule instead
// of the analysis' flag, and runs its pre-search with that form cleared.
TEST(ForcedMatePreSearch, TheStrictFormChoosesForKindSeven)
{
    constexpr uint32_t FFM = SH_FINDFORCEDMATE, EDGE = SH_KEEPKINGONTHEEDGE, SURROUND = SH_ASSERTBLACKKINGSURROUNDED;
    struct TCase {
        const char* fen;
        bool bStrict, bAnalysis;
        uint32_t expected;
    } const cases[] = {
        {"7k/8/8/8/8/8/2P5/KQB5 w - - 0 1", true, false, SURROUND},  // queen and bishop
        {"7k/8/8/8/8/8/2P5/KQB5 w - - 0 1", false, true, EDGE},      // the queen keeps the edge rule
        {"7k/8/8/8/8/8/8/KRBNN3 w - - 0 1", false, true, SURROUND},  // minors and a rook, kings far apart
        {"7k/8/8/8/8/8/8/KRBNN3 w - - 0 1", true, false, EDGE},      // the strict form asks for queen and bishop
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " strict " << c.bStrict);
        TSearchRoot position(c.fen, 11);
        TChessboard& node = position.Root();
        TSolveState& st = SolveStateOf(node);
        st.m_bKeepKingOnTheEdgeStrict = c.bStrict ? 1 : 0;
        st.m_bEdgeHeuristicByAnalysis = c.bAnalysis ? 1 : 0;
        node.m_specialHeuristics = FFM | EDGE;
        node.m_heurParams = ComputeHeurParams(node);
        const uint32_t params = node.m_heurParams;
        bool taken = !c.bStrict;
        EXPECT_EQ(ChooseFFMPreSearchMask(node, TVerifyHeuristics::PartlyWithOthers, taken, true), c.expected);
        EXPECT_EQ(taken, c.bStrict);
        {
            const TFFMPreSearchHeuristics heuristics(node, TVerifyHeuristics::PartlyWithOthers, true);
            EXPECT_EQ(node.m_specialHeuristics, c.expected);
            EXPECT_EQ(st.m_bKeepKingOnTheEdgeStrict, 0);
            EXPECT_EQ(node.m_heurParams, ComputeHeurParams(node));
            EXPECT_EQ(st.m_bEdgeHeuristicByAnalysis, c.bAnalysis ? 1 : 0);
        }
        EXPECT_EQ(node.m_specialHeuristics, FFM | EDGE);
        EXPECT_EQ(node.m_heurParams, params);
        EXPECT_EQ(st.m_bKeepKingOnTheEdgeStrict, c.bStrict ? 1 : 0);
    }
}

// Each variant keys the swap on its own edge flag: with White's queen and
// bishop the pre-search turns the edge rule into the surrounded-king rule
// when that flag is set, and leaves it when only the other one is.  The
// variants the first run enters (register, no queen cap, the kind's default
// group or the unlimited one, with the log or without) take the strict
// flag whatever their kind; the others go by their kind.
TEST(ForcedMatePreSearch, EachKindTakesItsOwnEdgeFlag)
{
    constexpr uint32_t FFM = SH_FINDFORCEDMATE, EDGE = SH_KEEPKINGONTHEEDGE;
    constexpr TVerifyHeuristics kPartly = TVerifyHeuristics::PartlyWithOthers;
    constexpr TFFMLog kLog = TFFMLog::On, kNoLog = TFFMLog::Off;
    constexpr TFFMLookUp kLookUp = TFFMLookUp::On, kNoLookUp = TFFMLookUp::Off;
    constexpr TFFMQueenCap kCap = TFFMQueenCap::On, kNoCap = TFFMQueenCap::Off;
    constexpr TFFMDepthGroup k9 = TFFMDepthGroup::Depth9, k11 = TFFMDepthGroup::Depth11,
                             kAll = TFFMDepthGroup::Unlimited;
    struct TCase {
        TFFMInstanceParams variant;
        bool bStrict;
    };
    std::vector<TCase> cases;
    // The kinds' own variants (here the queen-capped ones).
    const bool strictKinds[10] = {false, false, true, true, true, false, false, true, true, true};
    for (uint8_t kind = 0; kind < 10; ++kind)
        cases.push_back({{TFFMKind{kind}, kPartly, kLog, kLookUp, kCap, k9}, strictKinds[kind]});
    const TCase more[] = {
        // The first run's variants, of the kinds that otherwise take the
        // analysis' flag, and of a strict kind.
        {{TFFMKind::Checks, kPartly, kNoLog, kLookUp, kNoCap, k9}, true},
        {{TFFMKind::ChecksThreats, kPartly, kLog, kLookUp, kNoCap, kAll}, true},
        {{TFFMKind::MateInTwo, kPartly, kLog, kLookUp, kNoCap, k9}, true},
        {{TFFMKind::MateInTwoPlus, kPartly, kNoLog, kLookUp, kNoCap, kAll}, true},
        {{TFFMKind::ChecksExceptions, kPartly, kLog, kLookUp, kNoCap, k9}, true},
        {{TFFMKind::MateInThree, kPartly, kLog, kLookUp, kNoCap, k11}, true},
        // Beside the first run's: another group, no register.
        {{TFFMKind::Checks, kPartly, kNoLog, kLookUp, kNoCap, k11}, false},
        {{TFFMKind::MateInTwoPlus, kPartly, kLog, kNoLookUp, kNoCap, k9}, false},
        {{TFFMKind::MateInThree, kPartly, kLog, kLookUp, kNoCap, k9}, true},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const TCase& c : cases) {
        for (const bool bStrict : {true, false}) {
            const TFFMInstanceParams& v = c.variant;
            SCOPED_TRACE(testing::Message() << "kind " << int(v.KindNumber()) << " log " << v.Logs() << " look-up "
                                            << v.LooksUp() << " cap " << v.CapsQueenMoves() << " depth "
                                            << v.QuickerMateDepth() << " strict " << bStrict);
            TSearchRoot position("7k/8/6K1/8/8/8/8/QB6 w - - 0 1", 11);
            TChessboard& node = position.Root();
            TSolveState& st = SolveStateOf(node);
            st.m_bKeepKingOnTheEdgeStrict = bStrict ? 1 : 0;
            st.m_bEdgeHeuristicByAnalysis = bStrict ? 0 : 1;
            node.m_specialHeuristics = FFM | EDGE;
            bool taken = false;
            EXPECT_EQ(ChooseFFMPreSearchMask(node, kPartly, taken, FFMPreSearchTakesStrictEdge(v)),
                      bStrict == c.bStrict ? uint32_t{SH_ASSERTBLACKKINGSURROUNDED} : EDGE);
        }
    }
}

// The pre-search sees its mask, that mask's HeurParams and the edge flag
// taken; the node's own mask, HeurParams and the flag come back after it,
// also when the pre-search throws.
TEST(ForcedMatePreSearch, HeuristicsComeBackOnEveryPath)
{
    TSearchRoot position("7k/8/8/8/8/8/2P5/KQB5 w - - 0 1", 11);
    TChessboard& node = position.Root();
    TSolveState& st = SolveStateOf(node);
    node.m_specialHeuristics = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
    node.m_heurParams = ComputeHeurParams(node) ^ 0x5a5a;
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    for (bool bThrow : {false, true}) {
        st.m_bEdgeHeuristicByAnalysis = 1;
        try {
            const TFFMPreSearchHeuristics heuristics(node, TVerifyHeuristics::PartlyWithOthers);
            EXPECT_EQ(node.m_specialHeuristics, uint32_t{SH_ASSERTBLACKKINGSURROUNDED});
            EXPECT_EQ(node.m_heurParams, ComputeHeurParams(node));
            EXPECT_EQ(st.m_bEdgeHeuristicByAnalysis, 0);
            if (bThrow)
                throw std::runtime_error("solver failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(node.m_specialHeuristics, mask);
        EXPECT_EQ(node.m_heurParams, params);
        EXPECT_EQ(st.m_bEdgeHeuristicByAnalysis, 1);
    }
}

// With Black's pawns barred from moving on the first reply, the pre-search
// solvers find "mates" that are none.  Such a mate counts for neither the
// pre-search nor the forced-mate search, and nothing is stored as a mate in
// the squares-only table; a real mate still counts.
TEST(ForcedMatePreSearch, AMateUnderHeuristicsIsNoProof)
{
    std::mt19937 random(7);
    int heuristicOnly = 0, real = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, true);
        ffm_test::TRegisterProblem problem(21);
        TSearchRoot position(fen, 5);
        TChessboard& node = position.Root();
        problem.Attach(node);
        const bool bOracle = OracleMatesWithin(node, 3);
        node.m_specialHeuristics = SH_FINDFORCEDMATE | SH_USEBLOCKBLACKPAWNSLEVEL;
        node.m_pContext->Fields().m_nBlockPawnsPly = 4;
        node.m_heurParams = ComputeHeurParams(node);
        node.m_passState = PASS_HEURISTICS;
        bool bHeuristic;
        {
            // The probe stores nothing in the squares-only table: the store
            // rule sees the barred ply.
            const TFFMPreSearchHeuristics heuristics(node, TVerifyHeuristics::PartlyWithOthers);
            bHeuristic = main_search::RunQuickerMateSolver(node, 5) != 0;
        }
        const uint32_t before = problem.problem.m_TempRegister->GetSecondaryCount();
        const bool bPreSearch = ffm_detail::RunPreSearch<TVerifyHeuristics::PartlyWithOthers, false, true>(node, 5, 5);
        EXPECT_EQ(bPreSearch, bHeuristic && bOracle) << fen;
        if (bHeuristic && !bOracle) {
            // The member with look-up keeps the mate under its heuristics;
            // one without does not (the solvers' own stores aside, which
            // the two forms share).
            const uint32_t kept = problem.problem.m_TempRegister->GetSecondaryCount() - before;
            EXPECT_GT(kept, 0u) << fen;
            ffm_test::TRegisterProblem plain(21);
            TSearchRoot again(fen, 5);
            TChessboard& other = again.Root();
            plain.Attach(other);
            other.m_specialHeuristics = node.m_specialHeuristics;
            other.m_pContext->Fields().m_nBlockPawnsPly = 4;
            other.m_heurParams = ComputeHeurParams(other);
            other.m_passState = PASS_HEURISTICS;
            EXPECT_FALSE((ffm_detail::RunPreSearch<TVerifyHeuristics::PartlyWithOthers, false, false>(other, 5, 5))) << fen;
            EXPECT_EQ(plain.problem.m_TempRegister->GetSecondaryCount(), kept - 1) << fen;
        }
        EXPECT_EQ(node.m_specialHeuristics, uint32_t{SH_FINDFORCEDMATE | SH_USEBLOCKBLACKPAWNSLEVEL}) << fen;
        if (bHeuristic && !bOracle) {
            ++heuristicOnly;
            EXPECT_NE(short_solvers::LookUpResult(node, 5), 1) << fen;
        }
        real += bPreSearch;
        if (FindForcedMate<ffm_test::Variant(2, 255, false, true, false, 9)>(node, 3) == 1) {
            EXPECT_TRUE(bOracle) << fen;
        }
    }
    EXPECT_GT(heuristicOnly, 0);
    EXPECT_GT(real, 10);
}
