// What a solve leaves behind: a problem it may not solve as it stands is
// refused with the reason (never answered as one without a solution), and a
// console run gives its register memory back for the next problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "board/node/ChessException.h"
#include "board/texts/SquareNames.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/OnlineTablebase.h"
#include "platform/SystemInfo.h"
#include "problems/SolveSettingsOverride.h"
#include "platform/TestTempDirectory.h"
#include "platform/Ticks.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "solving/ProblemHeuristics.h"
#include "solving/SolveProblem.h"
#include "solving/SolvedProblemRecord.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingHost.h"
#include "solving/SolvingThread.h"
#include "solving/ScopedRestore.h"
#include "solving/SolveWatchdog.h"
#include "support/LoopbackHttpServer.h"
#include "SolvingFixtures.h"

using namespace solving_test;

namespace {

const char* kMateInFive = "N6k/b3NK2/8/rp1pp3/p7/3B4/5p1p/2B5"; // key e7-g6

TChessProblem& OneProblem(TProblemCollection& collection, const std::string& head, const char* placement)
{
    LoadText(collection, "UTF-8\n1 " + head + "\n{\n  FEN: " + placement + "\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 1;
    return problem;
}

// A mate in three plies that an earlier solve of the problem would have
// left in its temporary register, under the squares written to `squares`.
void PlantKnownMate(TChessProblem& problem, uint8_t (&squares)[64])
{
    problem.m_TempRegister->SetHashTableSize(1024, false);
    problem.m_TempRegister->m_nMaxElements.store(1u << 30);
    squares[4] = WHITE_KING;
    squares[60] = BLACK_KING;
    squares[35] = WHITE_PAWN;
    problem.m_TempRegister->StoreSquares(6, squares, true, 1);
}

TMoveVector SolveQuietly(TChessProblem& problem, const TSolveProblemArgs& args)
{
    testing::internal::CaptureStdout();
    try {
        TMoveVector keys = SolveProblem(problem, args);
        testing::internal::GetCapturedStdout();
        return keys;
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
}

} // namespace

TEST(SolveProblemOutcome, AMirrorOnlyProblemIsRefusedWithItsReasonNotAnsweredAsUnsolved)
{
    for (const bool bWithWindow : {false, true}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#5 MirrorOnly", kMateInFive);
        TSolveProblemArgs args;
        args.m_bWithWindow = bWithWindow;
        std::string line = "untouched";
        args.m_pResultLine = &line;
        try {
            const TMoveVector keys = SolveQuietly(problem, args);
            ADD_FAILURE() << "window " << bWithWindow << ": answered with " << keys.Size() << " keys";
        } catch (const ChessException& e) {
            EXPECT_NE(std::string(e.what()).find("MirrorOnly"), std::string::npos) << e.what();
        }
        EXPECT_EQ(line, "untouched") << "no result line for a problem that was not solved";
    }
}

namespace {

struct TSolveStartCall {
    TChessProblem* problem;
    uint8_t byForcedThreads;
    bool bPrepared; // the start node was the problem's prepared one
};
std::vector<TSolveStartCall> g_SolveStarts;

void RecordSolveStart(TChessProblem* problem, uint8_t byForcedThreads)
{
    g_SolveStarts.push_back({problem, byForcedThreads,
                             problem->GetStartBoard() != nullptr && problem->GetStartBoard()->m_pProblem == problem &&
                                 problem->GetBoardThreads() == problem->m_byThreads});
}

} // namespace

// A solve the window runs in a regression test prepares its start itself
// and tells the window through the problem's hook, with the forced thread
// count; a console solve has nobody to tell.  A trial copy keeps the hook.
TEST(SolveProblemOutcome, AWindowSolvePreparedByTheSolveCallsTheProblemsStartHook)
{
    for (const bool bWithWindow : {false, true}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
        problem.m_pfnOnSolveStart.store(&RecordSolveStart);
        g_SolveStarts.clear();
        TSolveProblemArgs args;
        args.m_bWithWindow = bWithWindow;
        args.m_bRegressionRunning = true;
        const TMoveVector keys = SolveQuietly(problem, args);
        EXPECT_EQ(keys.Size(), 1u) << bWithWindow;
        ASSERT_EQ(g_SolveStarts.size(), bWithWindow ? 1u : 0u);
        if (bWithWindow) {
            EXPECT_EQ(g_SolveStarts[0].problem, &problem);
            EXPECT_EQ(g_SolveStarts[0].byForcedThreads, 0);
            EXPECT_TRUE(g_SolveStarts[0].bPrepared);
        }
        const TChessProblem copy(problem);
        EXPECT_EQ(copy.m_pfnOnSolveStart.load(), &RecordSolveStart);
    }
}

// What an earlier solve of the problem learnt stands in its temporary
// register: a console run empties it, a window run keeps it, unless the
// option to clear it at the start is on, and a start asked to keep it (the
// engine button's corner) keeps it despite the option.
TEST(SolveProblemOutcome, AConsoleRunEmptiesTheTemporaryRegisterAWindowRunKeepsIt)
{
    const bool bClearing = ClearRegisterOnStartSolving.load();
    const struct {
        bool bWithWindow, bClearOption, bKeep, bKept;
    } cases[] = {
        {false, false, false, false},
        {true, false, false, true},
        {true, true, false, false},
        {true, true, true, true},
    };
    for (const auto& c : cases) {
        ClearRegisterOnStartSolving.store(c.bClearOption);
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
        // What an earlier solve of the problem learnt stands in the register.
        ASSERT_TRUE(problem.m_TempRegister);
        uint8_t squares[64] = {};
        PlantKnownMate(problem, squares);
        ASSERT_GT(problem.m_TempRegister->GetElementsCount(), 0u);
        problem.m_bKeepRegisterOnStart.store(c.bKeep);
        TSolveProblemArgs args;
        args.m_bWithWindow = c.bWithWindow;
        const TMoveVector keys = SolveQuietly(problem, args);
        ASSERT_EQ(KeyTexts(keys.m_Moves), std::vector<std::string>{"e7g6"});
        EXPECT_EQ(problem.m_TempRegister->LookUp(6, squares, 0, 0) == REGISTER_MATE, c.bKept)
            << c.bWithWindow << c.bClearOption << c.bKeep;
    }
    ClearRegisterOnStartSolving.store(bClearing);
}

// The relaxation's timed steps measure a run only from an epoch that a
// caller who wants them sets (the regression runner, the heuristics dialog,
// the problem search); a plain solve leaves the epoch at 0, so its passes
// take no timed step and stay the same from run to run.
TEST(SolveProblemOutcome, APlainSolveStartsNoRelaxationEpochTheProblemSearchDoes)
{
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
    const TMoveVector keys = SolveQuietly(problem, TSolveProblemArgs{});
    ASSERT_EQ(KeyTexts(keys.m_Moves), std::vector<std::string>{"e7g6"});
    EXPECT_EQ(problem.m_nRelaxEpochTick.load(), 0u);
    for (int i = 0; i < TSearchProblem::RELAXATION_TICK_ENTRIES; ++i)
        EXPECT_EQ(problem.m_RelaxationTicks[i].load(), 0u) << "entry " << i;

    const uint64_t before = platform::GetTickCount64();
    GetRelaxedProblemHeuristics(problem);
    EXPECT_GE(problem.m_nRelaxEpochTick.load(), before);
}

// A heuristics preparation for a problem search resizes the problem's
// temporary register; only a problem other than the current one is emptied
// (to keep a search of a large collection small): the current problem keeps
// what its solves stored.
TEST(SolveProblemOutcome, AHeuristicsPreparationEmptiesOnlyARegisterItMayFree)
{
    for (const bool bFreeMemory : {false, true}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
        ASSERT_TRUE(problem.m_TempRegister);
        uint8_t squares[64] = {};
        PlantKnownMate(problem, squares);
        ASSERT_EQ(problem.m_TempRegister->LookUp(6, squares, 0, 0), REGISTER_MATE);
        ComputeProblemHeuristics(problem, bFreeMemory);
        EXPECT_EQ(problem.m_TempRegister->LookUp(6, squares, 0, 0) == REGISTER_MATE, !bFreeMemory) << bFreeMemory;
    }
}

// A solve starts the emptying of a full register from the shallow depths
// again, whatever depth the previous problem's emptying reached, and its
// settings say the initial heuristics are still being chosen.
TEST(SolveProblemOutcome, ASolveStartsTheRegisterEmptyingAfreshAndShowsTheHeuristicsPending)
{
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#3", "7k/8/6K1/8/8/8/8/1R6");
    EXPECT_EQ(problem.m_sInitialHeuristics, "");
    g_shLastRemovalDepth.store(21);
    TSolveProblemArgs args;
    const TMoveVector keys = SolveQuietly(problem, args);
    EXPECT_FALSE(keys.Empty());
    EXPECT_EQ(g_shLastRemovalDepth.load(), 0);
    EXPECT_EQ(problem.m_sInitialHeuristics, "initial position check pending...");
}

// A solve starts with every worker number of the problem's pool free: the
// numbers an earlier solve handed out do not push this solve's workers
// further up.
TEST(SolveProblemOutcome, ASolveStartsWithEveryPoolNumberFree)
{
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#3", "7k/8/6K1/8/8/8/8/1R6");
    const int16_t first = problem.AllocateThreadSlot();
    ASSERT_EQ(problem.AllocateThreadSlot(), first + 1);
    EXPECT_FALSE(SolveQuietly(problem, TSolveProblemArgs{}).Empty());
    EXPECT_EQ(problem.HighestThreadSlot(), 0);
    EXPECT_EQ(problem.AllocateThreadSlot(), first);
}

// The precalculated tables get the memory the problem allows them for its
// solve: none when it forbids them, its own amount when it names one, else
// the setting's share of the machine's memory, whatever an earlier solve or
// the options left in force.
TEST(SolveProblemOutcome, TheTablesGetTheMemoryTheProblemAllowsThem)
{
    const uint64_t byRatio =
        ComputePrecalcMemoryLimitBytes(platform::GetTotalPhysicalMemory(), MaxMemRatioForPrecalculatedData.load());
    const uint64_t setting = PrecalcMemoryLimitBytes.load();
    struct TCase {
        const char* head;
        uint64_t expected;
    } const cases[] = {
        {"#3 NoGlobReg", 0},
        {"#3 GlobRegMB 3", 3u << 20},
        {"#3", byRatio},
        {"#3 NoGlobReg GlobRegMB 3", 0},
    };
    for (const TCase& c : cases) {
        PrecalcMemoryLimitBytes.store(byRatio + 4096); // what another solve's settings left
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, c.head, "7k/8/6K1/8/8/8/8/1R6");
        EXPECT_FALSE(SolveQuietly(problem, TSolveProblemArgs{}).Empty()) << c.head;
        EXPECT_EQ(GetPrecalcMemoryQuota(), c.expected) << c.head;
    }
    PrecalcMemoryLimitBytes.store(setting);
    g_nPrecalcMemoryBudget.store(-1);
}

// The scheduler juggles only the levels that the start node's depth leaves
// room for, in a window's solve as in a console run: a #3 leaves none, and
// the custom scheduler goes off with it.
TEST(SolveProblemOutcome, TheSchedulerLevelsFollowTheStartNodesDepthInEveryRun)
{
    for (const bool bWithWindow : {false, true}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#3", "7k/8/6K1/8/8/8/8/1R6");
        problem.m_bySchedulerLevels = 5;
        problem.m_bCustomScheduler = 1;
        TSolveProblemArgs args;
        args.m_bWithWindow = bWithWindow;
        EXPECT_FALSE(SolveQuietly(problem, args).Empty());
        EXPECT_EQ(problem.m_bySchedulerLevels, 0) << "window " << bWithWindow;
        EXPECT_EQ(problem.m_bCustomScheduler, 0) << "window " << bWithWindow;
    }
}

// The expected key comes from the variant under the main-variant name of the
// language in force; a variant named in another language is a variant like
// any other.
TEST(SolveProblemOutcome, TheExpectedKeyIsTheMainVariantsOfTheLanguageInForce)
{
    const int32_t language = LanguageId.load();
    LanguageId.store(1);
    struct TCase {
        const char* name;
        const char* lineStart;
    } const cases[] = {
        {"Main variant", "] Test #1 M0 ok"},
        {"Wariant główny", "] Prob.#1 M0 "},
    };
    for (const TCase& c : cases) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
        TVariant variant;
        variant.m_sName = c.name;
        TVariantMove key;
        key.m_move = {static_cast<uint8_t>(*ParseSquareName("e7")), static_cast<uint8_t>(*ParseSquareName("g6")), 0, 0};
        key.m_sText = "Ne7-g6";
        variant.m_Moves.push_back(key);
        problem.m_Variants[c.name] = variant;
        std::string line;
        TSolveProblemArgs args;
        args.m_pResultLine = &line;
        ASSERT_EQ(KeyTexts(SolveQuietly(problem, args).m_Moves), std::vector<std::string>{"e7g6"});
        EXPECT_NE(line.find(c.lineStart), std::string::npos) << c.name << ": " << line;
    }
    LanguageId.store(language);
}

// A phase that asks for safe mode gets it also where the quick mode would
// leave it off; without the ask the problem's own setting holds.
TEST(SolveProblemOutcome, APhaseThatAsksForSafeModeGetsIt)
{
    const bool bQuick = QuickMode.load();
    QuickMode.store(true);
    for (const bool bAsked : {false, true}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#3", "7k/8/6K1/8/8/8/8/1R6");
        TSolveSettingsOverride phase;
        phase.m_bySafeMode = 1;
        if (bAsked)
            problem.m_pSettingsOverride = &phase;
        EXPECT_FALSE(SolveQuietly(problem, TSolveProblemArgs{}).Empty());
        problem.m_pSettingsOverride = nullptr;
        EXPECT_EQ(problem.m_bSafeMode, bAsked ? 1 : 0) << "asked " << bAsked;
    }
    QuickMode.store(bQuick);
}

// Once the root has chosen its heuristics the analysis settings name them in
// place of the pending note; a solve in the pass without heuristics names
// none.
TEST(SolveProblemOutcome, TheSettingsNameTheHeuristicsTheRootChose)
{
    for (const bool bWithout : {false, true}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
        TSolveSettingsOverride without;
        without.m_byWithoutHeuristics = 1;
        if (bWithout)
            problem.m_pSettingsOverride = &without;
        ASSERT_EQ(KeyTexts(SolveQuietly(problem, TSolveProblemArgs{}).m_Moves), std::vector<std::string>{"e7g6"});
        problem.m_pSettingsOverride = nullptr;
        const std::string text = problem.m_sInitialHeuristics;
        EXPECT_NE(text, "initial position check pending...");
        EXPECT_FALSE(text.empty());
        if (bWithout)
            EXPECT_EQ(text, "none");
        else
            EXPECT_NE(text, "none") << "the selection's heuristics";
    }
}

namespace {

// Stands for a worker whose search threw: the solve has no verdict then.
void FailTheSearch(TChessboard* pNode, uint64_t)
{
    if (pNode && pNode->m_pProblem)
        pNode->m_pProblem->FailSearch();
}

} // namespace

// A search that failed is reported as the error it is, even when it found a
// key: neither the key nor its absence would be a proved answer.
TEST(SolveProblemOutcome, AFailedSearchIsAnErrorNotAnAnswer)
{
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
    const TProgressCallback before = g_pProgressCallback.load();
    SetProgressCallback(FailTheSearch);
    TSolveProblemArgs args;
    args.m_bWithWindow = true; // the window keeps the progress callback it set
    EXPECT_THROW(SolveQuietly(problem, args), ChessException);
    SetProgressCallback(before);
    EXPECT_TRUE(problem.m_FoundSolutions.Empty());
}

namespace {

// Stand for the user's jump over a line and for a stop (the user's or the
// time limit's) while the solve runs.
void SkipALine(TChessboard* pNode, uint64_t)
{
    if (pNode && pNode->m_pProblem)
        pNode->m_pProblem->m_bLineSkipped.store(1);
}

void AskToStop(TChessboard* pNode, uint64_t)
{
    if (pNode && pNode->m_pProblem) {
        pNode->m_pProblem->m_bStopRequested.store(1);
        pNode->m_pProblem->Cancel();
    }
}

} // namespace

// A solve deep enough for the solved-problems record stores its answer once
// its search has ended; not after a stop, nor after a skipped line (the nodes
// a jump passes answer without a search, so the answer is not proved).
TEST(SolveProblemOutcome, OnlyAWholeSearchIsStoredInTheSolvedProblemsRecord)
{
    TTestTempDirectory dir; // the record's file goes to ./SolvedProblemsDB
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const TProgressCallback before = g_pProgressCallback.load();
    struct TCase {
        TProgressCallback callback;
        bool stored;
        const char* why;
    } const cases[] = {
        {nullptr, true, "a whole search"},
        {SkipALine, false, "a line skipped"},
        {AskToStop, false, "a stop asked for"},
    };
    for (const TCase& c : cases) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#7", kMateInFive);
        problem.PrepareForSolving(0); // one thread, as the window prepares it
        problem.m_byMode = MODE_FIRST_SOLUTION;
        SetProgressCallback(c.callback);
        TSolveProblemArgs args;
        args.m_bWithWindow = true; // the window keeps the progress callback it set
        SolveQuietly(problem, args);
        ASSERT_TRUE(problem.m_Register);
        ASSERT_EQ(problem.m_byThreads, 1);
        EXPECT_EQ(problem.m_Register->m_rootRecord.m_bNoMate != 0, c.stored) << c.why;
    }
    SetProgressCallback(before);
    std::filesystem::current_path(previous);
}

namespace {

// A solve the root refuses for want of the heuristics it requires records
// nothing and writes no line, but a console run gives its register memory
// back all the same, as after any other solve.
TEST(SolveProblemOutcome, ARefusalForMissingHeuristicsStillGivesTheConsolesMemoryBack)
{
    const bool bClearing = ClearRegisterOnStartSolving.load();
    ClearRegisterOnStartSolving.store(false);
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
    ASSERT_TRUE(problem.m_TempRegister);
    problem.m_TempRegister->SetHashTableSize(1024, false);
    problem.m_TempRegister->m_nMaxElements.store(1u << 30);
    uint8_t squares[64] = {};
    squares[4] = WHITE_KING;
    squares[60] = BLACK_KING;
    squares[35] = WHITE_PAWN;
    problem.m_TempRegister->StoreSquares(6, squares, true, 1);
    ASSERT_GT(problem.m_TempRegister->GetElementsCount(), 0u);
    TSolveProblemArgs args;
    args.m_nRequiredHeuristics = 0x80000000u;
    std::string line = "untouched";
    args.m_pResultLine = &line;
    const TMoveVector keys = SolveQuietly(problem, args);
    EXPECT_TRUE(keys.Empty());
    EXPECT_TRUE(problem.m_FoundSolutions.Empty());
    EXPECT_EQ(line, "untouched");
    EXPECT_EQ(problem.m_pKeyMoveNode, nullptr);
    EXPECT_EQ(problem.m_TempRegister->GetElementsCount(), 0u);
    ClearRegisterOnStartSolving.store(bClearing);
}

// An analysis of a position further down the line leaves its own first node
// as the search's start; the next solve of the problem starts from the
// problem's start node again (castling rights and the line's tests look
// back to it).
TEST(SolveProblemOutcome, ASolveStartsFromTheStartNodeWhateverAnAnalysisLeft)
{
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
    TChessboard& start = *problem.GetStartBoard();
    TChessboard elsewhere = start;
    SolveStateOf(start).m_pRootBoard = &elsewhere;
    TSolveProblemArgs args;
    args.m_bWithWindow = true; // the window keeps the start node it shows
    const TMoveVector keys = SolveQuietly(problem, args);
    ASSERT_EQ(problem.GetStartBoard(), &start);
    EXPECT_EQ(KeyTexts(keys.m_Moves), std::vector<std::string>{"e7g6"});
    EXPECT_EQ(SolveStateOf(start).m_pRootBoard, &start);
}

} // namespace

namespace {

std::atomic<int> g_nPrompted{0};
std::atomic<TChessProblem*> g_pPromptedProblem{nullptr};

bool CountingPrompt(TChessProblem& problem, TChessboard&, uint8_t, const TMove*)
{
    g_nPrompted.fetch_add(1);
    g_pPromptedProblem.store(&problem);
    return true;
}

bool CancellingPrompt(TChessProblem&, TChessboard&, uint8_t, const TMove*)
{
    return false;
}

// The heuristics prompt is the problem's own: a problem whose window
// installed none solves without asking while another one asks, and a
// cancel in the dialog stops that problem's solve with no key reported.
TEST(SolveProblemOutcome, TheHeuristicsPromptIsTheSolvedProblemsOwn)
{
    TProblemCollection collection;
    LoadText(collection, std::string("UTF-8\n1 #5\n{\n  FEN: ") + kMateInFive + "\n}\n2 #5\n{\n  FEN: " + kMateInFive
                             + "\n}\n");
    TChessProblem& asking = *collection.Find(1);
    TChessProblem& silent = *collection.Find(2);
    asking.m_byRequestedThreads = silent.m_byRequestedThreads = 1;
    asking.m_pfnBusy.store(&CountingPrompt);
    g_nPrompted.store(0);
    EXPECT_EQ(KeyTexts(SolveQuietly(silent, TSolveProblemArgs{}).m_Moves), std::vector<std::string>{"e7g6"});
    EXPECT_EQ(g_nPrompted.load(), 0);
    EXPECT_EQ(KeyTexts(SolveQuietly(asking, TSolveProblemArgs{}).m_Moves), std::vector<std::string>{"e7g6"});
    EXPECT_GE(g_nPrompted.load(), 1);
    EXPECT_EQ(g_pPromptedProblem.load(), &asking);

    silent.m_pfnBusy.store(&CancellingPrompt);
    const TMoveVector keys = SolveQuietly(silent, TSolveProblemArgs{});
    EXPECT_TRUE(keys.Empty());
    EXPECT_NE(silent.m_bStopRequested.load(), 0);
}

} // namespace

namespace {

// What the solving thread shows under the board, and what it tells the
// window around its end.
class TStatusHost : public TSolvingHost {
public:
    bool m_bWindow = false;
    TChessProblem* m_pShown = nullptr;
    std::atomic<int> m_nClearedClock{-1};
    std::atomic<int> m_nBoxes{0};
    std::atomic<int> m_nBoxesInSession{0};
    bool HasWindow() const override { return m_bWindow; }
    TChessProblem* DisplayedProblem() override { return m_pShown; }
    void ClearElapsedClock(uint32_t nProblem) override { m_nClearedClock.store(static_cast<int>(nProblem)); }
    void ShowMessage(const std::string&, const std::string&, TMessageIcon) override
    {
        ++m_nBoxes;
        if (SolvingProblems.Contains(1))
            ++m_nBoxesInSession;
    }
    void SetStatusText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        m_sStatus = text;
    }
    std::string Status()
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        return m_sStatus;
    }

private:
    std::mutex m_mtx;
    std::string m_sStatus;
};

} // namespace

// In the window's solved-problems look-up mode a solve of a position the
// record knows answers from the record: the same keys as the search found,
// reported with the date the record was stored instead of a solving time.
// Without the mode the record is not asked and the search runs again.
TEST(SolveProblemOutcome, TheLookUpModeAnswersFromTheSolvedProblemsRecordWithItsDate)
{
    TTestTempDirectory dir; // the record's file goes to ./SolvedProblemsDB
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const bool bLookUp = g_bUseSolvedProblemsDB.load();
    TStatusHost host;
    InstallSolvingHost(&host);
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#7", kMateInFive);
    problem.m_byMode = MODE_FIRST_SOLUTION;
    const auto solve = [&](bool bOn) {
        g_bUseSolvedProblemsDB.store(bOn);
        testing::internal::CaptureStdout();
        SolveProblemThreadProc(problem, 0);
        testing::internal::GetCapturedStdout();
        return std::make_pair(host.Status(), KeyTexts(problem.m_FoundSolutions.m_Moves));
    };
    const auto searched = solve(true); // nothing stored yet: a search
    ASSERT_TRUE(problem.m_Register);
    ASSERT_NE(problem.m_Register->m_rootRecord.m_bNoMate, 0) << "the search stored its answer";
    EXPECT_EQ(searched.first.find(" (20"), std::string::npos) << searched.first;
    EXPECT_NE(searched.first.find(" sec.)"), std::string::npos) << searched.first;

    const auto answered = solve(true);
    EXPECT_EQ(answered.second, searched.second);
    EXPECT_NE(answered.first.find(" (20"), std::string::npos) << "the record's date: " << answered.first;
    EXPECT_EQ(answered.first.find(" sec.)"), std::string::npos) << answered.first;

    const auto again = solve(false);
    EXPECT_EQ(again.second, searched.second);
    EXPECT_NE(again.first.find(" sec.)"), std::string::npos) << "searched again: " << again.first;

    InstallSolvingHost(nullptr);
    g_bUseSolvedProblemsDB.store(bLookUp);
    std::filesystem::current_path(previous);
}

// The solving thread's end: the problem leaves the session before a result
// box waits for the user (the shown problem's "no solution" box and the
// report of a problem no longer shown alike); a regression line comes with
// the problem's elapsed display set back; and no search starts while a
// register file is being loaded into the problem.
TEST(SolveProblemOutcome, TheSolvingThreadsEndFreesTheProblemBeforeItsBoxes)
{
    TTestTempDirectory dir; // RegressionTest.log and the record go here
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const char* noMate = "UTF-8\n1 #1\n{\n\tWhite: Ka1, Nb1\n\tBlack: Ka8\n}\n";
    // Black in check with White to move: the solve fails, and its box too
    // comes after the session's end.
    const char* invalid = "UTF-8\n1 #1\n{\n\tWhite: Ka1, Qh1\n\tBlack: Kh8\n}\n";
    for (const auto& [text, bShown] : {std::pair{noMate, true}, std::pair{noMate, false}, std::pair{invalid, true},
                                       std::pair{invalid, false}}) {
        TStatusHost host;
        InstallSolvingHost(&host);
        TProblemCollection collection;
        LoadText(collection, text);
        TChessProblem& problem = *collection.Find(1);
        host.m_bWindow = true;
        host.m_pShown = bShown ? &problem : nullptr;
        SolvingProblems.Insert(1);
        SolveProblemThreadProc(problem, 0);
        EXPECT_EQ(host.m_nBoxes.load(), 1) << text << bShown;
        EXPECT_EQ(host.m_nBoxesInSession.load(), 0) << "a box while the session held, shown " << bShown << text;
        EXPECT_FALSE(SolvingProblems.Contains(1));
        InstallSolvingHost(nullptr);
    }
    {
        TStatusHost host;
        InstallSolvingHost(&host);
        TProblemCollection collection;
        LoadText(collection, noMate);
        TChessProblem& problem = *collection.Find(1);
        const bool bRegression = g_bRegressionTestRunning.exchange(true);
        testing::internal::CaptureStdout();
        SolveProblemThreadProc(problem, 0);
        testing::internal::GetCapturedStdout();
        g_bRegressionTestRunning.store(bRegression);
        EXPECT_EQ(host.m_nClearedClock.load(), 1);
        InstallSolvingHost(nullptr);
    }
    {
        TStatusHost host;
        InstallSolvingHost(&host);
        TProblemCollection collection;
        LoadText(collection, noMate);
        TChessProblem& problem = *collection.Find(1);
        g_bTempRegisterLoading.store(true);
        std::thread solving([&problem] { SolveProblemThreadProc(problem, 0); });
        // Time enough to reach the search; the status tells it has begun.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(host.Status(), "") << "no search while the register loads";
        g_bTempRegisterLoading.store(false);
        solving.join();
        EXPECT_NE(host.Status(), "");
        InstallSolvingHost(nullptr);
    }
    std::filesystem::current_path(previous);
}

namespace {

// A queen's mate in eight with many checks at hand: a solve on two threads
// has the engine propose four.
const char* kQueenMate = "8/8/8/3k4/8/8/2K4Q/8";

// A window that answers the engine's thread-count proposal, and notes what
// each solve of the attempt starts from.
class TProposalHost : public TSolvingHost {
public:
    explicit TProposalHost(bool bAccept) : m_bAccept(bAccept) {}
    bool HasWindow() const override { return true; }
    bool AskYesNo(const std::string&, const std::string& text) override
    {
        ++m_nAsked;
        m_sQuestion = text;
        // What the position analysis of the first solve found at the root.
        if (m_pState) {
            m_pState->m_bRootPromotionSafe = 1;
            m_pState->m_nBlackHeavyFigures = 1;
            m_pState->m_nWhiteHeavyFigures = 1;
            m_pState->m_nWhiteMinorFigures = 1;
            m_pState->m_bWhiteQueenLost = 1;
        }
        return m_bAccept;
    }
    // Asked as every solve of an attempt starts.
    bool IsHeuristicsPromptRequested() const override
    {
        if (m_pState && m_nAsked > 0)
            m_nFactsAtRepeat = m_pState->m_bRootPromotionSafe + m_pState->m_nBlackHeavyFigures +
                               m_pState->m_nWhiteHeavyFigures + m_pState->m_nWhiteMinorFigures +
                               m_pState->m_bWhiteQueenLost;
        ++m_nSolves;
        return false;
    }

    const bool m_bAccept;
    TSolveState* m_pState = nullptr;
    int m_nAsked = 0;
    std::string m_sQuestion;
    mutable int m_nSolves = 0;
    mutable int m_nFactsAtRepeat = -1;
};

} // namespace

// A console run accepts the engine's proposal of another thread count
// without asking and solves with the count proposed; a run started with
// --threads keeps that bound, the user's limit on the run.
TEST(SolveProblemOutcome, AConsoleRunSolvesWithTheProposedThreadCountWithinItsBound)
{
    for (const uint8_t bound : {uint8_t{0}, uint8_t{2}}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#8", kQueenMate);
        problem.m_byRequestedThreads = 2;
        problem.m_byThreadBound = bound;
        const TMoveVector keys = SolveQuietly(problem, TSolveProblemArgs{});
        EXPECT_FALSE(keys.Empty());
        const int expected = bound ? 2 : 4;
        EXPECT_EQ(problem.m_byBoardThreads, expected) << int(bound);
        ASSERT_NE(problem.GetMultithreadedStartBoard(), nullptr);
        EXPECT_EQ(problem.GetMultithreadedStartBoard()->m_shThreads, expected) << int(bound);
    }
}

// The user refuses the proposal in the window: the solve is repeated once
// with the count it had, without a new proposal, and from no root facts of
// the first solve's position analysis.
TEST(SolveProblemOutcome, ARefusedProposalRepeatsTheSolveOnceWithoutTheFirstAnalysis)
{
    TProposalHost host(false);
    InstallSolvingHost(&host);
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#8", kQueenMate);
    problem.m_byRequestedThreads = 2;
    problem.SetThreadCount(2);
    ASSERT_NE(problem.GetMultithreadedStartBoard(), nullptr);
    host.m_pState = &SolveStateOf(*problem.GetStartBoard());
    TSolveProblemArgs args;
    args.m_bWithWindow = true;
    const TMoveVector keys = SolveQuietly(problem, args);
    InstallSolvingHost(nullptr);
    EXPECT_FALSE(keys.Empty());
    EXPECT_EQ(host.m_nAsked, 1);
    EXPECT_NE(host.m_sQuestion.find("(4)"), std::string::npos) << host.m_sQuestion;
    EXPECT_EQ(host.m_nSolves, 2);
    EXPECT_EQ(host.m_nFactsAtRepeat, 0);
    EXPECT_EQ(problem.m_byBoardThreads, 2);
}

// The time limit runs on while the user weighs the engine's proposal: a
// limit that passes during the question stops the problem then.
TEST(SolveProblemOutcome, TheTimeLimitRunsWhileTheProposalIsAsked)
{
    class TSlowAnswer : public TSolvingHost {
    public:
        explicit TSlowAnswer(TChessProblem& problem) : m_problem(problem) {}
        bool HasWindow() const override { return true; }
        bool AskYesNo(const std::string&, const std::string&) override
        {
            g_nSolveTimeLimitSec.store(0);
            const uint64_t t0 = platform::GetTickCount64();
            while (!m_problem.m_bStopRequested.load() && platform::GetTickCount64() - t0 < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_bStoppedWhileAsked = m_problem.m_bStopRequested.load() != 0;
            return true;
        }
        TChessProblem& m_problem;
        bool m_bStoppedWhileAsked = false;
    };
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, NO_SOLVE_TIME_LIMIT);
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#8", kQueenMate);
    problem.m_byRequestedThreads = 2;
    problem.SetThreadCount(2);
    TSlowAnswer host(problem);
    InstallSolvingHost(&host);
    std::atomic<bool> bTimedOut{false};
    TSolveProblemArgs args;
    args.m_bWithWindow = true;
    args.m_pbTimedOut = &bTimedOut;
    try {
        SolveQuietly(problem, args);
    } catch (const std::exception&) {
        // A stopped search may end as a failure; the stop is what counts.
    }
    InstallSolvingHost(nullptr);
    EXPECT_TRUE(host.m_bStoppedWhileAsked);
}

// The start node of a solve is marked as one the tables answer when they
// do, on several threads as on one, and unmarked when no table answers it.
TEST(SolveProblemOutcome, TheStartNodeCarriesTheTablesMark)
{
    for (const bool bTables : {true, false}) {
        std::unique_ptr<test_support::TTableFolder> tables;
        if (bTables) {
            tables = std::make_unique<test_support::TTableFolder>(std::vector<std::string>{"Q"});
            ASSERT_TRUE(tables->Ready()) << tables->Error();
        }
        for (const uint8_t threads : {1, 2}) {
            TProblemCollection collection;
            TChessProblem& problem = OneProblem(collection, "#8", kQueenMate);
            problem.m_byRequestedThreads = threads;
            problem.GetStartBoard()->m_nodeFlags ^= bTables ? 0 : NF_PRECALCULATED;
            EXPECT_FALSE(SolveQuietly(problem, TSolveProblemArgs{}).Empty());
            EXPECT_EQ((problem.GetStartBoard()->m_nodeFlags & NF_PRECALCULATED) != 0, bTables)
                << "threads " << int(threads);
        }
    }
}

// A solve of a short endgame waits at most about 1.5 s for the background
// probe of the tablebase.  An answer that comes later finds the solve gone
// from the probe queue: it releases the problem that waits for it now, never
// one whose solve has ended (and that may have been closed since).
TEST(SolveProblemOutcome, ALateProbeAnswerReachesOnlyAProblemStillWaiting)
{
    TTestTempDirectory dir; // the probe's cache file goes here
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    testsupport::TLoopbackServer server(4, 30);
    server.Answer("{}", 8000); // later than the client waits
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(5000, 4000, 1 << 20);
    TProblemCollection collection;
    LoadText(collection, std::string("UTF-8\n1 #8\n{\n  FEN: ") + kQueenMate + "\n}\n2 #8\n{\n  FEN: " + kQueenMate +
                             "\n}\n");
    TChessProblem& solved = *collection.Find(1);
    solved.m_byRequestedThreads = 1;
    // Another problem of the same position waits for the answer from a
    // moment after the first solve stopped waiting and before the answer
    // comes.
    TChessProblem& waiting = *collection.Find(2);
    std::thread queueing([&waiting] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        waiting.m_shPendingTasks.store(1);
        QueueProbeProblem(&waiting);
    });
    EXPECT_FALSE(SolveQuietly(solved, TSolveProblemArgs{}).Empty());
    queueing.join();
    EXPECT_EQ(server.RequestCount(), 1) << "the solve asked the tablebase";
    EXPECT_EQ(solved.m_shPendingTasks.load(), 0);
    for (int i = 0; i < 1000 && waiting.m_shPendingTasks.load() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(waiting.m_shPendingTasks.load(), 0) << "the late answer went to the problem solved before";
    DropProbeProblem(&waiting);
    SetTablebaseAddress("");
    SetTablebaseLimits(5000, 15000, 1 << 20);
    ClearTablebaseCache();
    std::filesystem::current_path(previous);
}
