#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "platform/ProgramDirectory.h"
#include "platform/ProgramLog.h"
#include "platform/TestTempDirectory.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"
#include "board/makers/HeurParams.h"

namespace {

uint64_t g_now = 0;
uint64_t FakeClock() { return g_now; }

// A root with its solving state on a problem; logs go to a fresh folder.
struct TRelaxFixture {
    TSearchRoot position;
    TSearchProblem problem;
    TChessboard& node = position.Root();
    TSolveState& st = SolveStateOf(node);

    explicit TRelaxFixture(const char* fen, int plies = 21) : position(fen, plies)
    {
        node.m_pProblem = &problem;
        node.m_passState = PASS_HEURISTICS;
    }
    uint8_t Step() { return TryRelaxSpecialHeuristics(node); }
    void SetMask(uint32_t mask)
    {
        node.m_specialHeuristics = mask;
        node.m_heurParams = ComputeHeurParams(node);
    }
};

// Runs in a fresh working and program directory, restoring both.
class TLogFolder {
public:
    TLogFolder()
    {
        char cwd[4096];
        m_cwd = getcwd(cwd, sizeof cwd) ? cwd : ".";
        EXPECT_EQ(chdir(m_dir.Path().c_str()), 0);
        platform::SetProgramDirectory(m_dir.Path());
    }
    ~TLogFolder()
    {
        platform::SetProgramDirectory({});
        (void)chdir(m_cwd.c_str());
        TryRelaxSpecialHeuristicsLog = false;
    }
    std::vector<std::string> Lines(const char* name) const
    {
        std::ifstream in(m_dir / name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    TTestTempDirectory m_dir;
    std::string m_cwd;
};

// A forced-mate node at kind 3 that reaches the time rule: three white
// pieces without a queen, nothing else to raise.
void PrepareTimeRule(TRelaxFixture& f)
{
    f.st.m_nFFMKind = 3;
    f.st.m_byFFMKindAtStart = 3;
    f.st.m_byFFMRelaxLimit = 0;
    f.st.m_byVerifyHeuristics = 255;
    f.SetMask(SH_FINDFORCEDMATE | SH_AREKINGSNEAR);
    f.problem.m_nPassStartTick = 10000;
    f.problem.m_nRelaxEpochTick = 10000;
}

constexpr const char* kThreePieces = "8/8/8/3k4/8/8/8/RBNK4 w - - 0 1";

} // namespace

TEST(HeuristicRelaxation, LetRelaxOffAndBlackRootWithoutParent)
{
    TRelaxFixture f(kThreePieces);
    f.SetMask(SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK);
    f.st.m_bLetRelaxHeuristics = 0;
    EXPECT_EQ(f.Step(), 0);
    EXPECT_EQ(f.node.m_specialHeuristics, 0u);
    EXPECT_EQ(f.node.m_heurParams, 0u);

    TRelaxFixture black("8/8/8/3k4/8/8/8/RBNK4 b - - 0 1", 20);
    black.SetMask(SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(black.Step(), 0);
    EXPECT_EQ(black.node.m_specialHeuristics, SH_KEEPKINGONTHEEDGE);
}

TEST(HeuristicRelaxation, TimeRuleAcceptsBelowOneSecondAndLogsNearTheLimit)
{
    TLogFolder folder;
    g_relaxationClock.store(FakeClock);
    struct TCase {
        uint64_t calcTime;
        uint8_t result;
        const char* logged; // nullptr: no line
    };
    const TCase cases[] = {
        {799, 0xFF, nullptr},
        {800, 0xFF, "calcTime=800 msec.; limit=1000 msec. (additional relaxation accepted)"},
        {999, 0xFF, "calcTime=999 msec.; limit=1000 msec. (additional relaxation accepted)"},
        {1000, 1, "calcTime=1000 msec.; limit=1000 msec. (additional relaxation refused)"},
        {1200, 1, "calcTime=1200 msec.; limit=1000 msec. (additional relaxation refused)"},
        {1201, 1, nullptr},
    };
    size_t lines = 0;
    for (const TCase& c : cases) {
        TRelaxFixture f(kThreePieces);
        PrepareTimeRule(f);
        g_now = 10000 + c.calcTime;
        EXPECT_EQ(f.Step(), c.result) << c.calcTime;
        EXPECT_EQ(f.problem.m_RelaxationTicks[1].load(), g_now);
        if (c.result == 0xFF) {
            EXPECT_EQ(f.st.m_nFFMKind, 4);
        } else {
            // Refused: the cycle ends and the forced-mate switch goes.
            EXPECT_EQ(f.node.m_specialHeuristics, SH_AREKINGSNEAR);
        }
        const auto log = folder.Lines("zadodERO.log");
        if (c.logged) {
            ASSERT_EQ(log.size(), lines + 1) << c.calcTime;
            EXPECT_NE(log.back().find(std::string("Time dependent relaxation near the limit: ") + c.logged), std::string::npos)
                << log.back();
            ++lines;
        } else {
            EXPECT_EQ(log.size(), lines) << c.calcTime;
        }
    }
    g_relaxationClock.store(nullptr);
}

TEST(HeuristicRelaxation, TimeRuleWithoutEpochOrBeyondTheTableRefusesQuietly)
{
    TLogFolder folder;
    g_relaxationClock.store(FakeClock);
    g_now = 10500;
    {
        // No epoch set: the entry stays 0 and the difference wraps.
        TRelaxFixture f(kThreePieces);
        PrepareTimeRule(f);
        f.problem.m_nRelaxEpochTick = 0;
        EXPECT_EQ(f.Step(), 1);
        EXPECT_EQ(f.problem.m_RelaxationTicks[1].load(), 0u);
    }
    {
        // Relaxation number 65 has no entry: refused, no entry written.
        TRelaxFixture f(kThreePieces);
        PrepareTimeRule(f);
        f.st.m_nRelaxationStep = 64;
        EXPECT_EQ(f.Step(), 1);
        for (int i = 0; i < TSearchProblem::RELAXATION_TICK_ENTRIES; ++i)
            EXPECT_EQ(f.problem.m_RelaxationTicks[i].load(), 0u);
        // A byte counter that wrapped to 0 is refused the same way.
        TRelaxFixture g(kThreePieces);
        PrepareTimeRule(g);
        g.st.m_nRelaxationStep = 255;
        EXPECT_EQ(g.Step(), 1);
        EXPECT_EQ(g.problem.m_RelaxationTicks[0].load(), 0u);
    }
    EXPECT_TRUE(folder.Lines("zadodERO.log").empty());
    g_relaxationClock.store(nullptr);
}

TEST(HeuristicRelaxation, ForcedMateBranchRaisesKindsWithinTheLimit)
{
    TRelaxFixture f("8/8/8/3k4/8/8/8/Q2K4 w - - 0 1");
    f.st.m_nFFMKind = 2;
    f.st.m_byFFMKindAtStart = 2;
    f.st.m_byFFMRelaxLimit = 2;
    f.SetMask(SH_FINDFORCEDMATE);
    EXPECT_EQ(f.Step(), 1);
    EXPECT_EQ(f.st.m_nFFMKind, 3);
    EXPECT_EQ(f.Step(), 1);
    EXPECT_EQ(f.st.m_nFFMKind, 4); // the black king is off the edge: no skip to #2
    // Limit reached; a lone queen gets no time-dependent step: the switch goes.
    EXPECT_EQ(f.Step(), 0);
    EXPECT_EQ(f.node.m_specialHeuristics, 0u);

    // The preliminary ext-edge pass and its undoing.
    TRelaxFixture p(kThreePieces);
    p.st.m_bFFMInitialEdgePass = 1;
    p.SetMask(SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE);
    EXPECT_TRUE(SwitchFindForcedMateToExtEdge(p.node));
    EXPECT_EQ(p.node.m_specialHeuristics, SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
    EXPECT_EQ(p.Step(), 1);
    EXPECT_EQ(p.node.m_specialHeuristics, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE);
    TRelaxFixture q(kThreePieces);
    q.st.m_bFFMInitialEdgePass = 1;
    q.SetMask(SH_KEEPKINGONTHEEDGE);
    EXPECT_FALSE(SwitchFindForcedMateToExtEdge(q.node));
    EXPECT_EQ(q.node.m_specialHeuristics, SH_KEEPKINGONTHEEDGE);
}

TEST(HeuristicRelaxation, LadderWalksItsRungsInOrder)
{
    TRelaxFixture f(kThreePieces);
    f.SetMask(SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_SEASNAKE | SH_ONECOLORPLAYPOSSIBLE | SH_KEEPKINGNEARCORNER |
              SH_DONTLEAVEMAINDIAGONAL | SH_SINGLEQUEENMATE | SH_SKIPWORSTWHITEMOVES | SH_SAVEQUEENROOK | SH_AREKINGSNEAR |
              SH_KEYLINE);
    const uint32_t order[] = {SH_SWEEPINGWHITEROOK, SH_ZUGZWANG,      SH_SEASNAKE,           SH_ONECOLORPLAYPOSSIBLE,
                              SH_KEEPKINGNEARCORNER, SH_DONTLEAVEMAINDIAGONAL, SH_SINGLEQUEENMATE, SH_SKIPWORSTWHITEMOVES,
                              SH_SAVEQUEENROOK, SH_AREKINGSNEAR};
    for (uint32_t bit : order) {
        const uint32_t before = f.node.m_specialHeuristics;
        EXPECT_EQ(f.Step(), 1) << GetSpecialHeuristicName(bit);
        EXPECT_EQ(f.node.m_specialHeuristics, before & ~bit) << GetSpecialHeuristicName(bit);
        EXPECT_EQ(f.node.m_heurParams, ComputeHeurParams(f.node));
    }
    // Dropping the sea snake put the problem in safe mode.
    EXPECT_EQ(f.problem.m_bSafeMode, 1);
    // The key line is never dropped alone: the last rung clears the mask.
    EXPECT_EQ(f.node.m_specialHeuristics, SH_KEYLINE);
    EXPECT_EQ(f.Step(), 0);
    EXPECT_EQ(f.node.m_specialHeuristics, 0u);
    EXPECT_EQ(f.st.m_nRelaxationStep, 11);
}

TEST(HeuristicRelaxation, StrictEdgeBecomesPlainThenGivesWay)
{
    // An edge king against a rook and a bishop: strict to plain first.
    TRelaxFixture f("3k4/8/8/8/8/8/8/R1BK4 w - - 0 1");
    f.st.m_bKeepKingOnTheEdgeStrict = 1;
    f.st.m_byNextPlyProbe = 0;
    f.SetMask(SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(f.Step(), 1);
    EXPECT_EQ(f.node.m_specialHeuristics, SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(f.st.m_bKeepKingOnTheEdgeStrict, 0);
    // Then the edge rung: the edge switch goes, replaced by a weaker one or none.
    f.Step();
    EXPECT_FALSE(f.node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(f.node.m_specialHeuristics & ~(SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED), 0u);
}

TEST(HeuristicRelaxation, GuardedFigureSwapTakesTwoSteps)
{
    TRelaxFixture f(kThreePieces);
    f.st.m_bSwapGuardedAndKeyFigure = 1;
    f.SetMask(SH_DONTLETFIGUREUNBLOCK | SH_AREKINGSNEAR);
    EXPECT_EQ(f.Step(), 1);
    EXPECT_EQ(f.node.m_specialHeuristics, SH_KEYWHITEFIGURE | SH_AREKINGSNEAR);
    // The next step trades back and goes on down the ladder, where the
    // guarded-figure rung then drops the list for good.
    EXPECT_EQ(f.Step(), 1);
    EXPECT_EQ(f.st.m_bSwapGuardedAndKeyFigure, 0);
    EXPECT_EQ(f.node.m_specialHeuristics, SH_AREKINGSNEAR);
    EXPECT_EQ(f.st.m_bCanApplyDlfuDynamically, 0);
}

TEST(HeuristicRelaxation, DryRunCountsAndRestoresEverything)
{
    TLogFolder folder;
    g_relaxationClock.store(FakeClock);
    g_now = 10900;
    TRelaxFixture f(kThreePieces);
    PrepareTimeRule(f);
    f.node.m_specialHeuristics |= SH_ZUGZWANG | SH_SEASNAKE;
    f.node.m_heurParams = ComputeHeurParams(f.node);
    const TChessboard before = f.node;
    const auto counts = CountSpecialHeuristicsRelaxations(f.node);
    // Two time-dependent steps (kinds 3 to 4 to 5), #2 to #2+ (at most 21
    // root plies, no queen), the forced-mate switch, then the three others.
    EXPECT_EQ(counts, (std::pair<uint64_t, uint64_t> {6, 2}));
    EXPECT_EQ(std::memcmp(&before, &f.node, sizeof before), 0);
    EXPECT_EQ(f.st.m_nFFMKind, 3);
    EXPECT_EQ(f.st.m_nRelaxationStep, 0);
    EXPECT_EQ(f.problem.m_bSafeMode, 0);
    EXPECT_EQ(f.problem.m_RelaxationTicks[1].load(), 0u);
    // The per-first-move vectors the state uses stay the caller's.
    std::vector<int8_t> states(4);
    std::vector<uint8_t> workers(4), attempts(4);
    f.st.SetMoveVectors(&states, &workers, &attempts);
    CountSpecialHeuristicsRelaxations(f.node);
    EXPECT_EQ(f.st.m_pMoveStates, &states);
    EXPECT_EQ(f.st.m_pMoveWorkers, &workers);
    EXPECT_EQ(f.st.m_pMoveAttempts, &attempts);
    f.st.SetMoveVectors(nullptr, nullptr, nullptr);
    // Nothing to relax: (0, 0).
    TRelaxFixture empty(kThreePieces);
    EXPECT_EQ(CountSpecialHeuristicsRelaxations(empty.node), (std::pair<uint64_t, uint64_t> {0, 0}));
    g_relaxationClock.store(nullptr);
}

TEST(HeuristicRelaxation, LogLinesBeforeAndAfter)
{
    TLogFolder folder;
    TryRelaxSpecialHeuristicsLog = true;
    TRelaxFixture f(kThreePieces);
    f.st.m_nWorkerId = 3;
    f.SetMask(SH_ZUGZWANG | SH_AREKINGSNEAR);
    f.Step();
    const auto lines = folder.Lines("TryRelaxSpecialHeuristics.log");
    ASSERT_EQ(lines.size(), 2u);
    const std::regex stamp("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ");
    EXPECT_TRUE(std::regex_search(lines[0], stamp)) << lines[0];
    EXPECT_NE(lines[0].find(" BEFORE th=3 SH_AREKINGSNEAR, SH_ZUGZWANG,  QuickMode"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" AFTER  th=3 SH_AREKINGSNEAR,  QuickMode"), std::string::npos) << lines[1];
}

TEST(RelaxationPredicates, RingSquareBehindTheKingOnAWhiteLineIsNotFree)
{
    // Ke5 checked by Re1: sixteen ring squares, e3 covered by the rook, and
    // e7 behind the king is on the same line once the king steps off it.
    TRelaxFixture f("8/8/8/4k3/8/8/8/K3R3 b - - 0 1", 20);
    EXPECT_EQ(CountFreeSquaresTwoFromBlackKing(f.node), 14);
    EXPECT_EQ(f.node.m_squares[MakeSquare(4, 4)], BLACK_KING);
}

TEST(RelaxationPredicates, ListEditsAndSettings)
{
    TRelaxFixture f("8/8/8/8/8/8/8/k6K w - - 0 1");
    // A cornered king on an empty board: five free squares two away.
    EXPECT_EQ(CountFreeSquaresTwoFromBlackKing(f.node), 5);

    ApplyFFMSettings(f.node, 0x0002);
    EXPECT_EQ(f.st.m_byFFMRelaxLimit, 1);
    const uint8_t base = f.st.m_nFFMKind;
    ApplyFFMSettings(f.node, 0x0102);
    EXPECT_EQ(f.st.m_byFFMRelaxLimit, 2);
    EXPECT_EQ(f.st.m_nFFMKind, base + 1);
    EXPECT_EQ(f.st.m_byFFMKindAtStart, f.st.m_nFFMKind);
    EXPECT_EQ(f.st.m_byVerifyHeuristics, 255);
    ApplyFFMSettings(f.node, 0x0609);
    EXPECT_LE(f.st.m_nFFMKind + f.st.m_byFFMRelaxLimit, 9);

    TRelaxFixture d("8/8/8/8/8/8/8/3k3K w - - 0 1");
    EXPECT_FALSE(SetInclCornerForExtEdge(d.node));

    // A queen and two knights guarded: only the queen stays.
    TRelaxFixture g("n6k/8/8/8/3q4/8/8/n6K w - - 0 1");
    TGuardedFigureList& list = g.st.m_guardedFigures;
    list.m_nCount = 3;
    const uint8_t squares[3] = {0, 27, 56};
    for (int i = 0; i < 3; ++i)
        list.m_currentSquares[i] = list.m_rootSquares[i] = g.node.m_dontLetFigureUnblockSquares[i] = squares[i];
    EXPECT_TRUE(RemoveMinorPiecesFromGuardedFigures(g.node));
    EXPECT_EQ(list.m_nCount, 1);
    EXPECT_EQ(list.m_currentSquares[0], 27);
    EXPECT_EQ(g.node.m_dontLetFigureUnblockSquares[0], 27);
    EXPECT_EQ(g.node.m_dontLetFigureUnblockSquares[1], 255);
    EXPECT_EQ(g.st.m_nGuardedFiguresSaved, 3);

    // The protected rooks go; when the last one goes, false.
    TRelaxFixture r("r6k/8/8/8/8/8/8/7K w - - 0 1");
    r.st.m_guardedFigures.m_nCount = 1;
    r.st.m_guardedFigures.m_currentSquares[0] = 56;
    r.st.m_lstProtectedBlockedRooks.m_nCount = 1;
    r.st.m_lstProtectedBlockedRooks.m_squares[0] = 56;
    EXPECT_FALSE(RemoveProtectedRooksFromGuardedFigures(r.node));
    EXPECT_EQ(r.st.m_guardedFigures.m_nCount, 0);
    EXPECT_EQ(r.st.m_lstProtectedBlockedRooks.m_nCount, 0);
}

// Two rooks and two minor pieces without a queen, one rook holding the
// black king on the edge: the white men that can give check, besides those
// bearing on the king's zone, make the forced-mate run worth choosing.
TEST(ForcedMateSettings, WhiteMenThatCanCheckCountForTheQueenlessAttack)
{
    // Rg1 confines the king on h8; Ra1 (Ra8+), Ne5 (Nf7+, Ng6+) and Bc1
    // (Bb2+) can check without bearing on the zone.
    TRelaxFixture attack("7k/1b1b4/2n5/1q2N3/8/8/8/R1B1K1R1 w - - 0 1");
    const int16_t a = static_cast<int16_t>(WhiteMaterial(attack.node)), b = static_cast<int16_t>(BlackMaterial(attack.node));
    EXPECT_EQ(ChooseFFMSettingsFirstStage(attack.node, a, b, 1), 1);
    // The knight and the bishop shut in, the a-rook's check blocked: too few
    // men left to check.
    TRelaxFixture quiet("1r5k/1b1b4/2n5/1q6/8/8/1P6/R1B1K1RN w - - 0 1");
    const int16_t qa = static_cast<int16_t>(WhiteMaterial(quiet.node)), qb = static_cast<int16_t>(BlackMaterial(quiet.node));
    EXPECT_EQ(ChooseFFMSettingsFirstStage(quiet.node, qa, qb, 1), 0);
}

TEST(ForcedMateSettings, FirstStageCodesAndTheirPacking)
{
    // White in check, behind in material, against two black heavy pieces: 2,
    // packed as 4.
    TRelaxFixture check("k7/8/8/8/8/8/1q6/r3K1N1 w - - 0 1");
    const int16_t a = static_cast<int16_t>(WhiteMaterial(check.node)), b = static_cast<int16_t>(BlackMaterial(check.node));
    EXPECT_EQ(ChooseFFMSettingsFirstStage(check.node, a, b, 2), 2);
    EXPECT_EQ(ChooseFFMSettings(check.node, a, b, 2), 4);
    // Black pawns about to promote against two white figures: 1, packed as 3.
    TRelaxFixture pawns2("qrr3k1/8/8/8/7K/8/ppp5/3QR3 w - - 0 1");
    const int16_t a2 = static_cast<int16_t>(WhiteMaterial(pawns2.node)), b2 = static_cast<int16_t>(BlackMaterial(pawns2.node));
    EXPECT_EQ(ChooseFFMSettingsFirstStage(pawns2.node, a2, b2, 1), 1);
    EXPECT_EQ(ChooseFFMSettings(pawns2.node, a2, b2, 1), 3);
    // White ahead, no black pawn on the first two ranks: 0 at once.
    TRelaxFixture ahead("k7/8/8/8/8/8/8/QQ2K3 w - - 0 1");
    EXPECT_EQ(ChooseFFMSettingsFirstStage(ahead.node, 18, 0, 0), 0);
    // Two rooks and three minor pieces, two knights beside the black king
    // (one of them unguarded): at most two white men next to it, so 1.
    TRelaxFixture minors("q5Nk/7N/b3p3/b7/n7/1R6/R7/2BK4 w - - 0 1");
    EXPECT_EQ(ChooseFFMSettingsFirstStage(minors.node, 19, 19, 1), 1);
    // Without a queen and other than two rooks: 0.
    TRelaxFixture rook("k7/pp6/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(ChooseFFMSettingsFirstStage(rook.node, 5, 9, 0), 0);

    TRelaxFixture pawns("8/8/8/8/8/8/1p6/1k5K w - - 0 1");
    EXPECT_EQ(AddBlackPromotionBonus(pawns.node, 1), 3);
    EXPECT_EQ(GetWhiteMaterialWithPromotion(pawns.node, 4), 4);
}

TEST(ForcedMateSettings, RelaxationRatingAndApproachSquares)
{
    // No white queen or rook and no promotion threat: 2 at once.
    TRelaxFixture minor("7k/8/8/8/8/8/8/KBN5 w - - 0 1");
    EXPECT_EQ(RateFFMRelaxations(minor.node, 6, 30, false), 2);
    // One rook, nothing else, far behind in material: 4.
    TRelaxFixture rook("q6k/8/8/8/8/8/8/KR6 w - - 0 1");
    EXPECT_EQ(RateFFMRelaxations(rook.node, 5, 13, false), 4);
    EXPECT_EQ(RateFFMRelaxations(rook.node, 5, 11, false), 2);
    // A queen and a rook with Black far ahead: R8 gives 1 for b >= 37.
    TRelaxFixture heavy("7k/8/8/8/8/8/8/KQR5 w - - 0 1");
    EXPECT_EQ(RateFFMRelaxations(heavy.node, 30, 37, false), 1);

    // A rook on the target's rank comes next to it on that rank.
    TRelaxFixture line("4K3/8/8/8/8/8/8/R6k w - - 0 1");
    EXPECT_EQ(FindApproachSquare(line.node, 0, 7), 6);
    TRelaxFixture far("4K3/8/8/8/8/8/8/R4n1k w - - 0 1");
    EXPECT_EQ(FindApproachSquare(far.node, 0, 7), 255); // the knight on f1 is not beside h1
    TRelaxFixture beside("4K3/8/8/8/8/8/8/R5nk w - - 0 1");
    EXPECT_EQ(FindApproachSquare(beside.node, 0, 7), 6); // the blocking square beside h1
}

TEST(RelaxationPredicates, KindSkipAndExtEdgeTests)
{
    // A lone queen against an edge king whose only figure is blocked.
    TRelaxFixture skip("rk6/p7/8/8/8/8/8/Q6K w - - 0 1");
    skip.st.m_nBlockedFigures = 1;
    EXPECT_TRUE(TestFFMKindSkip(skip.node));
    skip.st.m_nBlockedFigures = 0;
    EXPECT_FALSE(TestFFMKindSkip(skip.node));
    TRelaxFixture withRook("rk6/p7/8/8/8/8/8/QR5K w - - 0 1");
    withRook.st.m_nBlockedFigures = 1;
    EXPECT_FALSE(TestFFMKindSkip(withRook.node));

    // Few men, a white rook, Black without a queen: the few-men test keeps the
    // ext edge.
    TRelaxFixture ext("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(TestExtEdgeWithoutHeavyPieces(ext.node));
    // A full board skips the few-men test, and the free-square test after it
    // is false with a white queen.
    TRelaxFixture queen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    EXPECT_FALSE(TestExtEdgeWithoutHeavyPieces(queen.node));
    // Pawns count among the men: thirteen men, six of them White's, skip the
    // few-men test, and a white rook then rules out the free-square test.
    TRelaxFixture pawns("8/ppppp2p/6k1/8/8/8/PPPP4/R6K w - - 0 1");
    EXPECT_FALSE(TestExtEdgeWithoutHeavyPieces(pawns.node));
    // One black pawn fewer leaves twelve men: the few-men test answers.
    TRelaxFixture twelve("8/pppp3p/6k1/8/8/8/PPPP4/R6K w - - 0 1");
    EXPECT_TRUE(TestExtEdgeWithoutHeavyPieces(twelve.node));

    std::vector<TMove> found = {TMove {12, 28, 0, 0}, TMove {48, 56, 12, 0}};
    TMove moves[4] = {{12, 28, 0, 5}, {6, 21, 0, 0}, {48, 56, 16, 0}, {48, 56, 12, 0}};
    ASSERT_EQ(RemoveMovesFoundInList(moves, 4, found), 2);
    EXPECT_EQ(moves[0].m_to, 21);
    EXPECT_EQ(moves[1].m_flags, 16);
}

// Workers of one problem relax at once: the tick entry is written under the
// program-wide guard and the log lines do not mix.
TEST(RelaxationThreads, TimeStepsOfOneProblemOnSeveralThreads)
{
    TLogFolder folder;
    TryRelaxSpecialHeuristicsLog = true;
    g_relaxationClock.store(FakeClock);
    g_now = 10500;
    TSearchProblem problem;
    problem.m_nPassStartTick = 10000;
    problem.m_nRelaxEpochTick = 10000;
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::atomic<int> timed {0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            TRelaxFixture f(kThreePieces);
            f.node.m_pProblem = &problem;
            PrepareTimeRule(f);
            f.node.m_pProblem = &problem;
            if (f.Step() == 0xFF)
                timed.fetch_add(1);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(timed.load(), kThreads);
    EXPECT_EQ(problem.m_RelaxationTicks[1].load(), 10500u);
    EXPECT_EQ(folder.Lines("TryRelaxSpecialHeuristics.log").size(), 2u * kThreads);
    g_relaxationClock.store(nullptr);
}

// The guarded-figure rung that turns the relaxed list on leaves the next pass
// a repeat of the last exactly when no search can use the list, or when the
// searches could but the last pass never read it.
TEST(HeuristicRelaxation, RelaxedGuardedListOutOfPlayLeavesThePassAsIs)
{
    struct TCase {
        const char* m_pszName;
        uint32_t m_nMask;
        uint8_t m_bCanApplyDynamically;
        bool m_bLastPassLeftFlagUnread;
        bool m_bAsIs;
    };
    const TCase cases[] = {
        {"list out of the mask", SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE, 0, false, true},
        {"searches may apply the list", SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE, 1, false, false},
        {"searches may apply the list, last pass never read it", SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE, 1, true, true},
        {"list in the mask", SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK | SH_3MOVESTOMATE, 0, false, false},
        {"list in the mask, flag unread", SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK | SH_3MOVESTOMATE, 0, true, false},
    };
    for (const TCase& c : cases) {
        TRelaxFixture f(kThreePieces);
        f.st.m_guardedFigures.m_nCount = 1;
        f.st.m_guardedFigures.m_currentSquares[0] = f.st.m_guardedFigures.m_rootSquares[0] = 0;
        f.st.m_bCanApplyDlfuDynamically = c.m_bCanApplyDynamically;
        f.SetMask(c.m_nMask);
        const TRelaxationMark before = MarkBeforeRelaxation(f.node);
        EXPECT_EQ(f.Step(), 1) << c.m_pszName;
        EXPECT_EQ(f.st.m_bGuardedFiguresEff, 1) << c.m_pszName;
        EXPECT_EQ(f.node.m_specialHeuristics, c.m_nMask) << c.m_pszName;
        EXPECT_EQ(RelaxationLeavesPassAsIs(before, f.node, c.m_bLastPassLeftFlagUnread), c.m_bAsIs) << c.m_pszName;
        // The step after it (the edge rung) changes the mask: a new pass.
        const TRelaxationMark next = MarkBeforeRelaxation(f.node);
        f.Step();
        EXPECT_FALSE(RelaxationLeavesPassAsIs(next, f.node, true)) << c.m_pszName;
    }
}

// A pass is taken for a repeat of the last only when the guarded-figure flag
// went unread: every search that reads it, and every clone of the state
// (whose reads the state cannot see), must move the count.
TEST(HeuristicRelaxation, EveryReadOfTheGuardedFlagMovesTheCount)
{
    TRelaxFixture f(kThreePieces);
    f.st.m_guardedFigures.m_nCount = 1;
    f.st.m_guardedFigures.m_currentSquares[0] = f.st.m_guardedFigures.m_rootSquares[0] = 0;
    uint32_t count = f.st.m_nGuardedFiguresEffReads;
    f.SetMask(SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE);
    EXPECT_EQ(f.st.m_nGuardedFiguresEffReads, count) << "parameters without the list";
    f.SetMask(SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK);
    EXPECT_GT(f.st.m_nGuardedFiguresEffReads, count) << "parameters of the list";
    count = f.st.m_nGuardedFiguresEffReads;
    bool bDoubtful = false;
    TestGuardedFigureBlock(f.node, nullptr, bDoubtful);
    EXPECT_GT(f.st.m_nGuardedFiguresEffReads, count) << "the position test";
    count = f.st.m_nGuardedFiguresEffReads;
    TChessboard worker = f.node;
    AttachClonedSearchContext(worker, f.node);
    EXPECT_GT(f.st.m_nGuardedFiguresEffReads, count) << "a clone";
    worker.ReleaseSearchContext();
}
