// A regression run over a small collection: the result lines in order, a
// failing answer, a missing table, a mirrored run, a position with castling
// solved once and the time-limit line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "SolvingFixtures.h"
#include "board/texts/Fen.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseAnswerFixture.h"
#include "endgame/TablebaseCacheFiles.h"
#include "settings/Options.h"
#include "platform/TestTempDirectory.h"
#include "board/node/TableProbeHooks.h"
#include "problems/PositionServices.h"
#include "solving/RegressionTest.h"
#include "solving/ScopedRestore.h"
#include "solving/SolveWatchdog.h"
#include "solving/SolveProblem.h"
#include "solving/SolvingCommands.h"
#include "problems/VariantOperations.h"
#include "solving/SolvingHost.h"

using namespace solving_test;

namespace {

// The service whose answers the files keep; no request is made to it.
const std::string kService = "https://tablebase.example.org/";

// The service asked while the object lives.
struct TServiceAsked {
    TServiceAsked() { SetTablebaseAddress(kService); }
    ~TServiceAsked() { SetTablebaseAddress(""); }
};

const char* const kCollection = "UTF-8\n"
                                "1 #2\n{\n Desc: the key\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n ANSWER: Qh5-a5\n}\n"
                                "2 #2 NoMirror\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n ANSWER: Qh5-h8\n}\n"
                                "3 #2 REQUIRES QRr\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n"
                                "4 #2\n{\n FEN: 6k1/8/8/8/8/8/8/4K2R\n}\n"
                                "5 #7 NoMirror\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs the test in a fresh folder; the log it wrote there.  prepare: what
// the folder holds before the run (may be empty).
std::string RunAndReadLog(TProblemCollection& collection, bool bMirror, bool& bAllOk,
                          const std::function<void()>& prepare = {})
{
    TTestTempDirectory dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    if (prepare)
        prepare();
    testing::internal::CaptureStderr();
    g_bRegressionTestRunning.store(true);
    bAllOk = RunRegressionTest(collection, bMirror, false);
    testing::internal::GetCapturedStderr();
    std::string log;
    {
        std::ifstream in("RegressionTest.log");
        log.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::current_path(previous);
    return log;
}

// The test of a collection given as text, each problem on one thread.
std::string RunTextAndReadLog(const std::string& text, bool bMirror, bool& bAllOk)
{
    TProblemCollection collection;
    LoadText(collection, text);
    for (auto& entry : collection.m_Collection) {
        entry.second->m_byRequestedThreads = 1;
        entry.second->m_byThreadBound = 1;
    }
    return RunAndReadLog(collection, bMirror, bAllOk);
}

} // namespace

TEST(RegressionRun, WritesTheExpectedLogLines)
{
    TProblemCollection collection;
    LoadText(collection, kCollection);
    for (auto& entry : collection.m_Collection) {
        entry.second->m_byRequestedThreads = 1;
        entry.second->m_byThreadBound = 1;
    }
    const std::string start1 = ToFen(*collection.Find(1)->GetStartBoard(), true);
    bool bAllOk = true;
    std::string log;
    {
        TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 1u);
        log = RunAndReadLog(collection, true, bAllOk);
    }

    EXPECT_FALSE(bAllOk);
    const std::vector<std::string> lines = Lines(log);
    const std::vector<std::string> starts = {
        "[SnglSolution, 1thrd(s)] Test #1 M0 ok (",
        "[SnglSolution, 1thrd(s)] Test #1 M1 ok (",
        "[SnglSolution, 1thrd(s)] Test #2 M0 failed:",
        "\tfound:",
        "",
        "1. h5-a5",
        "\tshould be:",
        "",
        "1. h5-h8",
        "Requires clause not satisfied",
        "[SnglSolution, 1thrd(s)] Prob.#4 M0 No solution (",
        "[SnglSolution, 1thrd(s)] Prob.#5 M0 No solution (",
        "Solving time limit hit: 1 seconds",
    };
    ASSERT_EQ(lines.size(), starts.size()) << log;
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << i << ": " << lines[i];

    // The mirrored run leaves the problem as it was.
    const TChessProblem& p1 = *collection.Find(1);
    EXPECT_EQ(ToFen(*p1.GetStartBoard(), true), start1);
    EXPECT_EQ(p1.GetDescription(), "the key");
    EXPECT_EQ(MoveToCoordinates(p1.m_Answer[0]), "h5a5");
    EXPECT_EQ(p1.m_bMirroredPass, 0);
}

// A problem whose solve fails is a failure of the run, logged with its
// number; the problems after it are still solved.
TEST(RegressionRun, AProblemThatCannotBeSolvedFailsTheRunAndIsLogged)
{
    bool bAllOk = true;
    const std::string log = RunTextAndReadLog("UTF-8\n"
                                              "1 #2\n{\n FEN: 8/8/8/8/8/2k5/8/K1Q5\n}\n"
                                              "2 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n ANSWER: Qh5-a5\n}\n",
                                              false, bAllOk);

    EXPECT_FALSE(bAllOk);
    const std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 2u) << log;
    EXPECT_EQ(lines[0].rfind("Prob.#1 An error occurred: Black king cannot be checked", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("[SnglSolution, 1thrd(s)] Test #2 M0 ok (", 0), 0u) << lines[1];
}

// Each problem's tablebase answers are read from its own cache file before
// it runs: a problem that requires them finds the answer for its start
// position, though the cache held nothing when the run began.
TEST(RegressionRun, AProblemsTablebaseCacheFileIsReadBeforeItRuns)
{
    TServiceAsked service;
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2 NoMirror RequiresSyzygy\n{\n FEN: 8/P7/8/8/8/8/k7/7K\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 1;
    problem.m_byThreadBound = 1;
    TTablebaseAnswer answer;
    ASSERT_TRUE(ParseTablebaseAnswer(kAnswer, answer));
    const auto writeCache = [&] {
        std::filesystem::create_directory("SavedTmpSyzygyData");
        ASSERT_TRUE(WriteLichessCacheFile(kService, tablebase_fixture::kAnswerKey, answer, problem.GetStartBoard()->m_squares));
        ClearTablebaseCache();
    };
    TRestoreAtomicOnExit<int16_t> levels(LichessLevels, -1); // no probe leaves the machine
    bool bAllOk = true;
    const std::string log = RunAndReadLog(collection, false, bAllOk, writeCache);
    EXPECT_EQ(log.find("RequiresSyzygy not satisfied"), std::string::npos) << log;
    EXPECT_NE(log.find("Prob.#1 M0"), std::string::npos) << log;
    // Without the file the requirement fails.
    const std::string without = RunAndReadLog(collection, false, bAllOk, [] { ClearTablebaseCache(); });
    EXPECT_NE(without.find("RequiresSyzygy not satisfied"), std::string::npos) << without;
    ClearTablebaseCache();
}

// A problem's tablebase answers are its own: a solve of a short endgame
// reads the problem's cache file before it asks the service, a solve in the
// window keeps what it holds, and a console solve leaves the cache empty for
// the next problem.
TEST(RegressionRun, ASolveReadsItsTablebaseCacheFileAndAConsoleSolveEmptiesTheCache)
{
    TServiceAsked service;
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #8 NoMirror\n{\n FEN: 8/P7/8/8/8/8/k7/7K\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 1;
    problem.m_byThreadBound = 1;
    TTablebaseAnswer answer;
    ASSERT_TRUE(ParseTablebaseAnswer(kAnswer, answer));
    std::filesystem::create_directory("SavedTmpSyzygyData");
    ASSERT_TRUE(WriteLichessCacheFile(kService, tablebase_fixture::kAnswerKey, answer, problem.GetStartBoard()->m_squares));
    ClearTablebaseCache();
    TRestoreAtomicOnExit<int16_t> levels(LichessLevels, -1); // no probe leaves the machine
    const std::string fen = tablebase_fixture::kAnswerKey;
    TSolveProblemArgs window;
    window.m_bWithWindow = true;
    SolveProblem(problem, window);
    EXPECT_TRUE(FindTablebaseAnswer(fen)) << "read from the problem's file";
    MergeTablebaseAnswer(fen, answer);
    SolveProblem(problem, {});
    EXPECT_FALSE(FindTablebaseAnswer(fen));
    ClearTablebaseCache();
}

// The mirrored run mirrors the whole problem, as a paste does: the start
// position, the answer and the sort indications' squares; mirroring again
// restores them, and a start with a castling setup is said to be no twin.
TEST(RegressionRun, TheMirrorTakesTheSortIndicationsAlong)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n"
                         "1 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n ANSWER: Qh5-a5\n}\n"
                         "2 #2\n{\n FEN: 4k3/8/8/8/8/8/8/4K2R\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_SortIndications.Parse("Qh5-a5");
    const std::string fen = ToFen(*problem.GetStartBoard(), true);
    const std::string indications = problem.m_SortIndications.ToText();

    EXPECT_TRUE(MirrorProblemFiles(problem));
    EXPECT_EQ(MoveToCoordinates(problem.m_Answer[0]), "a5h5");
    EXPECT_NE(problem.m_SortIndications.ToText(), indications);
    EXPECT_NE(problem.m_SortIndications.ToText().find("a5-h5"), std::string::npos)
        << problem.m_SortIndications.ToText();
    EXPECT_TRUE(MirrorProblemFiles(problem));
    EXPECT_EQ(ToFen(*problem.GetStartBoard(), true), fen);
    EXPECT_EQ(problem.m_SortIndications.ToText(), indications);

    EXPECT_TRUE(HasCastlingSetup(*collection.Find(2)->GetStartBoard()));
    EXPECT_FALSE(MirrorProblemFiles(*collection.Find(2)));
}

namespace {

TTableAvailability EveryTableInMemory(const TChessboard&, bool) { return TTableAvailability::InMemory; }
bool HeldInMemory(const TChessboard&) { return true; }

struct TTablesEverywhere {
    TTableProbe m_saved = GetTableProbe();
    TTablesEverywhere() { InstallTableProbe({EveryTableInMemory, HeldInMemory}); }
    ~TTablesEverywhere() { InstallTableProbe(m_saved); }
};

} // namespace

// A tablebase requirement is met by precalculated data that answer the start
// position by the node rule: below eleven plies, or with no memory given to
// precalculated data, a table already held in memory still counts.  Without
// it a short endgame needs a cached tablebase answer.
TEST(RegressionRun, TheTablebaseRequirementAsksTheNodeRuleForPrecalculatedData)
{
    TRestoreAtomicOnExit<int16_t> levels(LichessLevels, -1);
    TRestoreAtomicOnExit<uint8_t> ratio(MaxMemRatioForPrecalculatedData, MaxMemRatioForPrecalculatedData.load());
    ClearTablebaseCache();
    const struct {
        const char* stipulation;
        uint8_t ratio;
    } cases[] = {{"#9", 50}, {"#5", 50}, {"#9", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stipulation) + " ratio " + std::to_string(c.ratio));
        MaxMemRatioForPrecalculatedData.store(c.ratio);
        TProblemCollection collection;
        LoadText(collection, std::string("UTF-8\n1 ") + c.stipulation
                                 + " NoMirror RequiresSyzygy\n{\n FEN: 8/8/8/8/8/2k5/8/K2Q4\n}\n");
        TChessProblem& problem = *collection.Find(1);
        PreparedStart(collection, 1);
        EXPECT_EQ(CheckProblemRequirements(problem, {}).m_sSkip, "RequiresSyzygy not satisfied\n");
        TTablesEverywhere tables;
        EXPECT_EQ(CheckProblemRequirements(problem, {}).m_sSkip, "");
    }
}

TEST(RegressionRun, RequiresWordsLongerThanATableAreRefused)
{
    TChessboard board;
    EXPECT_TRUE(BuildVerificationBoard(board, "QRr"));
    EXPECT_FALSE(BuildVerificationBoard(board, "QRrbb1"));
    EXPECT_FALSE(BuildVerificationBoard(board, std::string(60, 'Q')));
    EXPECT_FALSE(BuildVerificationBoard(board, "Kq"));
    EXPECT_FALSE(BuildVerificationBoard(board, ""));
}

TEST(RegressionRun, TheWindowStartRunsOnItsOwnThreadAndCanBeStopped)
{
    TTestTempDirectory dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    WriteTextFile(dir / "RegressionTest.log", "the last test\n");
    TProblemCollection collection;
    LoadText(collection, std::string("UTF-8\n") + "5 #7 NoMirror\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n"
                             + "6 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
    for (auto& entry : collection.m_Collection) {
        entry.second->m_byRequestedThreads = 1;
        entry.second->m_byThreadBound = 1;
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartRegressionTest(collection, false, false));
    // A second test is refused while this one runs.
    EXPECT_FALSE(StartRegressionTest(collection, false, false));
    // The window's Stop: the test flag first, then the solve in progress.
    g_bRegressionTestRunning.store(false);
    while (g_bRegressionThreadAlive.load()) {
        StopSolving(*collection.Find(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    WaitForRegressionTest();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(g_bRegressionThreadAlive.load());
    EXPECT_FALSE(g_bRegressionTestRunning.load());
    std::ifstream bak("RegressionTest.log.BAK");
    const std::string old((std::istreambuf_iterator<char>(bak)), {});
    std::ifstream in("RegressionTest.log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::current_path(previous);
    EXPECT_EQ(old, "the last test\n");
    // The stop ended the test before problem 6.
    EXPECT_EQ(log.find("#6"), std::string::npos) << log;
}

// A selfmate is not solved as a direct mate: the run logs the refusal as a
// failure and goes on with the next problem.
TEST(RegressionRun, ASelfmateIsLoggedAsRefusedAndNotSolved)
{
    bool bAllOk = true;
    const std::vector<std::string> lines = Lines(RunTextAndReadLog(
        "UTF-8\n"
        "1 s#1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n"
        "2 #2 NoMirror\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n ANSWER: Qh5-a5\n}\n",
        true, bAllOk));
    EXPECT_FALSE(bAllOk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Prob.#1 Only mate problems (type=1) supported currently.");
    EXPECT_EQ(lines[1].rfind("[SnglSolution, 1thrd(s)] Test #2 M0 ok (", 0), 0u) << lines[1];
}

// The window's test does not start while another process' test writes the
// folder's log (its lock on the folder is held here), and leaves that log.
TEST(RegressionRun, TheWindowStartIsRefusedWhileAnotherTestHoldsTheFolder)
{
    TTestTempDirectory dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    WriteTextFile(dir / "RegressionTest.log", "the other test\n");
    const int folder = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n6 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
    EXPECT_FALSE(StartRegressionTest(collection, false, false));
    EXPECT_FALSE(g_bRegressionTestRunning.load());
    EXPECT_FALSE(g_bRegressionThreadAlive.load());
    close(folder);
    std::ifstream in("RegressionTest.log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::current_path(previous);
    EXPECT_EQ(log, "the other test\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "RegressionTest.log.BAK"));
}

namespace {

// Notes, each time the run waits for what the solve showed, where the main
// variant's key starts.
class TMainVariantWatch final : public TSolvingHost {
public:
    explicit TMainVariantWatch(const TChessProblem& problem) : m_problem(problem) {}
    void WaitUntilShown() override
    {
        if (const TVariant* pMain = FindMainVariant(m_problem); pMain && !pMain->m_Moves.empty())
            m_Seen.push_back({m_problem.m_bMirroredRun != 0, pMain->m_Moves[0].m_move.m_from});
    }
    std::vector<std::pair<bool, uint8_t>> m_Seen;

private:
    const TChessProblem& m_problem;
};

} // namespace

// In the mirrored run the main variant is mirrored with the board for as long
// as the run lasts, whether or not its moves are checked on the board, and is
// given back as it was.
TEST(RegressionRun, TheMirroredRunMirrorsTheMainVariantUntilItsCleanUp)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Qh5-a5 Kd4-e5\n{\n FEN: "
                         "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n ANSWER: Qh5-a5\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 1;
    problem.m_byThreadBound = 1;
    ASSERT_NE(FindMainVariant(problem), nullptr);
    const uint8_t h5 = FindMainVariant(problem)->m_Moves[0].m_move.m_from;
    TMainVariantWatch host(problem);
    InstallSolvingHost(&host);
    bool bAllOk = false;
    RunAndReadLog(collection, true, bAllOk);
    InstallSolvingHost(nullptr);
    EXPECT_TRUE(bAllOk);
    bool bSawMirrored = false;
    for (const auto& [bMirrored, from] : host.m_Seen) {
        EXPECT_EQ(from, bMirrored ? static_cast<uint8_t>(h5 ^ 7) : h5);
        bSawMirrored = bSawMirrored || bMirrored;
    }
    EXPECT_TRUE(bSawMirrored);
    EXPECT_EQ(FindMainVariant(problem)->m_Moves[0].m_move.m_from, h5);
}

namespace {

// A host whose display takes its time: the solve it starts has ended before
// the run goes on.
class TSlowDisplayHost final : public TSolvingHost {
public:
    void StartShownSolve(TChessProblem& problem, bool bAllSolutions) override
    {
        TSolvingHost::StartShownSolve(problem, bAllSolutions);
        WaitForSolvingThread(problem);
    }
};

} // namespace

// A problem whose key is known only from its main variant: the mirrored run
// judges its key against the mirrored variant, even when the solve has read
// the variant before the run goes on, so both runs are as expected.
TEST(RegressionRun, TheMirroredRunJudgesItsKeyByTheMirroredMainVariant)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Qh5-a5 Kd4-e5\n{\n FEN: "
                         "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 1;
    TSlowDisplayHost host;
    InstallSolvingHost(&host);
    bool bAllOk = false;
    const std::string log = RunAndReadLog(collection, true, bAllOk);
    InstallSolvingHost(nullptr);
    EXPECT_TRUE(bAllOk) << log;
    EXPECT_NE(log.find("#1 M1 ok"), std::string::npos) << log;
    EXPECT_NE(log.find("#1 M0 ok"), std::string::npos) << log;
    EXPECT_EQ(FindMainVariant(problem)->m_Moves[0].m_move.m_from, 39); // h5, given back
}

namespace {

// A host that shows a board reached by a move and then, after the
// best-defence solve, a board without a board before it that still carries
// its last move (Kd4-e5).
class TParentlessShownBoardHost final : public TSolvingHost {
public:
    explicit TParentlessShownBoardHost(const TChessProblem& problem) : m_problem(problem) {}
    bool ShownLastMove(TMove& move, TChessboard& before) override
    {
        before = *m_problem.GetStartBoard();
        if (m_nCalls++ == 0) {
            move = PackMove(39, 32); // Qh5-a5, on the start board
            return true;
        }
        before.m_squares[27] = EMPTY;
        before.m_squares[36] = BLACK_KING;
        move = PackMove(27, 36);
        return false;
    }

private:
    const TChessProblem& m_problem;
    int m_nCalls = 0;
};

} // namespace

// The best-defence check names the move shown on a board without a board
// before it by the man on its target square, and not as a capture.
TEST(RegressionRun, AShownMoveWithoutABoardBeforeItIsNamedByTheManOnItsTarget)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Qh5-a5 Kd4-c3\n{\n FEN: "
                         "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 1;
    problem.m_nOptions |= OPT_GUICHECKBESTDEFENCE;
    TParentlessShownBoardHost host(problem);
    InstallSolvingHost(&host);
    bool bAllOk = false;
    const std::string log = RunAndReadLog(collection, false, bAllOk);
    InstallSolvingHost(nullptr);
    const size_t failed = log.find("Failed: Error in best defence:");
    ASSERT_NE(failed, std::string::npos) << log;
    EXPECT_NE(log.find("\nfound Kd4-e5\n", failed), std::string::npos) << log;
}
