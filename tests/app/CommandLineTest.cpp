// The program's command line: bad input is one line on standard error with
// exit status 2 and leaves the working folder as it was; the samples solve
// with status 0; an interrupt stops a long solve and ends the run.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "app/CommandLine.h"
#include "platform/TestTempDirectory.h"
#include "platform/SystemInfo.h"
#include "registers/RegisterPool.h"
#include "settings/Options.h"
#include "support/LoopbackHttpServer.h"
#include "support/search/SchedulerPool.h"

namespace {

std::set<std::string> Listing(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        names.insert(entry.path().string() + ":" + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    return names;
}

int RunTorvale(std::vector<std::string> args, std::string* pErr)
{
    args.insert(args.begin(), "torvale");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = RunProgram(static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    *pErr = testing::internal::GetCapturedStderr();
    return status;
}

// Runs a shell command; its standard output, and its wait status in *pStatus.
std::string RunCommand(const std::string& command, int* pStatus)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *pStatus = -1;
        return "";
    }
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    *pStatus = pclose(pipe);
    return out;
}

// The program run as a process with the arguments; standard error dropped.
std::string RunBinary(const std::string& args, int& status)
{
    return RunCommand(std::string(TORVALE_BINARY) + args + " 2>/dev/null", &status);
}

// The head of an executable: bytes that are no text.
const char kJunk[] = "\x7f" "ELF\x02\x01\x01\x00\x00\x00\x03\x00>\x00";

struct TBadInput {
    const char* name;
    std::vector<std::string> args;
    const char* fileText; // written to "in.cp" when not null
    std::vector<const char*> expected; // fragments of the one line
};

} // namespace

TEST(CommandLine, BadInputIsOneLineAndStatusTwo)
{
    const TBadInput cases[] = {
        {"missing file", {"--solve", "missing.cp"}, nullptr, {"Error opening file: missing.cp"}},
        {"a device", {"--solve", "/dev/zero"}, nullptr, {"Error opening file: /dev/zero: not a regular file"}},
        {"a folder", {"--solve", "."}, nullptr, {"Error opening file: .: not a regular file"}},
        {"not a collection", {"--solve", "in.cp"}, kJunk, {"in.cp: "}},
        {"empty file", {"--solve", "in.cp"}, "", {"in.cp: Unexpected end of file."}},
        {"bad FEN", {"--solve", "in.cp"}, "UTF-8\n1 #2\n{\n FEN: 8/8/8/8/8/2k5/8/K1Q5/9\n}\n", {"in.cp: Improper FEN code"}},
        {"two white kings", {"--solve", "in.cp"}, "UTF-8\n1 #2\n{\n FEN: 8/8/8/8/8/2k5/8/K1K5\n}\n",
         {"in.cp: Improper FEN code"}},
        {"two kings in piece lists", {"--solve", "in.cp"}, "UTF-8\n1 #2\n{\n W: Ke1, Kd1\n B: Ke8\n}\n",
         {"in.cp: problem 1: Illegal number of kings."}},
        {"Black in check in piece lists", {"--solve", "in.cp"}, "UTF-8\n1 #2\n{\n W: Ke1, Re2\n B: Ke8\n}\n",
         {"in.cp: problem 1: Black king cannot be checked"}},
        {"two kings in a regression", {"--regression", "in.cp"}, "UTF-8\n1 #2\n{\n W: Ke1, Kd1\n B: Ke8\n}\n",
         {"in.cp: problem 1: Illegal number of kings."}},
        {"two kings without a stipulation", {"--solve", "in.cp"}, "UTF-8\n1\n{\n W: Ke1, Kd1\n B: Ke8\n}\n",
         {"in.cp: problem 1: Illegal number of kings."}},
        {"a selfmate", {"--solve", "in.cp"}, "UTF-8\n1 s#1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n",
         {"in.cp: problem 1: Only mate problems (type=1) supported currently."}},
        {"a selfmate in a regression", {"--regression", "in.cp"},
         "UTF-8\n1 #2\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n2 s#1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n",
         {"in.cp: problem 2: Only mate problems (type=1) supported currently."}},
        {"bad stipulation", {"--solve", "in.cp"}, "UTF-8\n1 #0\n{\n FEN: 8/8/8/8/8/2k5/8/K1Q5\n}\n", {"in.cp: "}},
        {"problem out of range", {"--solve", "in.cp", "--problem", "7"}, "UTF-8\n1 #2\n{\n FEN: 8/8/8/8/8/2k5/8/K1Q5\n}\n",
         {"in.cp: no problem 7", "numbered 1 to 1"}},
        {"regression problem", {"--regression", "in.cp", "--problem", "1"}, "UTF-8\n1 #2\n{\n FEN: 8/8/8/8/8/2k5/8/K1Q5\n}\n",
         {"--problem goes with --solve"}},
        {"unknown option", {"--solve", "in.cp", "--frobnicate"}, nullptr, {"unknown option '--frobnicate'"}},
        {"no file", {"--solve"}, nullptr, {"--solve needs a file"}},
        {"bad thread count", {"--solve", "in.cp", "--threads", "0"}, nullptr, {"--threads needs a number from 1 to 255"}},
        {"not a number", {"--solve", "in.cp", "--problem", "x1"}, nullptr, {"--problem needs a problem number"}},
        {"both modes", {"--solve", "a.cp", "--regression", "b.cp"}, nullptr, {"only one of --solve, --regression"}},
        {"bad type to verify", {"--verify-tables", "Qx"}, nullptr, {"--verify-tables: 'Qx': unknown letter 'x'"}},
        {"bad type", {"--precalculate", "Q,QZ"}, nullptr, {"--precalculate: 'QZ': unknown letter 'Z'"}},
        {"too many men", {"--precalculate", "QRBNPq"}, nullptr, {"1 to 5 men"}},
        {"bad tablebase address", {"--solve", "in.cp", "--tablebase", "file:///etc/passwd"}, nullptr,
         {"--tablebase 'file:///etc/passwd': the tablebase address must be an https:// address"}},
        {"plain http to another machine", {"--solve", "in.cp", "--tablebase", "http://tablebase.example.org/"}, nullptr,
         {"--tablebase 'http://tablebase.example.org/': ", "plain http:// only to this machine"}},
        {"plain http to a name beginning with a loopback address",
         {"--analyse", "k7/8/8/8/3K4/8/8/7R w - - 0 1", "--moves", "7", "--tablebase", "http://127.0.0.1.example.org/"},
         nullptr, {"must be an https:// address"}},
        {"plain http to a host behind a loopback user name", {"--solve", "in.cp", "--tablebase", "http://127.0.0.1@example.org/"},
         nullptr, {"must be an https:// address"}},
        {"no tablebase address", {"--solve", "in.cp", "--tablebase", ""}, nullptr, {"--tablebase needs an address"}},
        {"fix alone", {"--solve", "in.cp", "--fix"}, nullptr, {"--fix goes with --verify-tables"}},
        {"no data folder", {"--solve", "in.cp", "--data-dir"}, nullptr, {"--data-dir needs a folder"}},
        {"line without a solve", {"--regression", "a.cp", "--line"}, nullptr, {"--line goes with --solve"}},
        {"analysis without moves", {"--analyse", "8/8/8/8/8/2k5/8/K1Q5"}, nullptr, {"--analyse and --moves go together"}},
        {"bad side to move", {"--analyse", "8/8/8/8/8/2k5/8/K1Q5 x", "--moves", "2"}, nullptr, {"the side to move is"}},
        {"analysis of an illegal position", {"--analyse", "8/8/8/8/8/2k5/8/K1K5", "--moves", "2"}, nullptr, {"--analyse"}},
        {"side not to move in check", {"--analyse", "8/8/8/8/8/2k5/8/K1Q5 w", "--moves", "2"}, nullptr, {"cannot be checked"}},
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const TBadInput& c : cases) {
        TTestTempDirectory dir;
        std::filesystem::current_path(dir.Path());
        if (c.fileText)
            WriteTextFile(dir / "in.cp", c.fileText[0] == '\x7f' ? std::string(kJunk, sizeof kJunk - 1) : std::string(c.fileText));
        const std::set<std::string> before = Listing(dir.Path());
        std::string err;
        const int status = RunTorvale(c.args, &err);
        std::filesystem::current_path(previous);
        EXPECT_EQ(status, 2) << c.name;
        EXPECT_EQ(err.rfind("torvale: ", 0), 0u) << c.name << ": " << err;
        const std::string firstLine = err.substr(0, err.find('\n'));
        for (const char* fragment : c.expected)
            EXPECT_NE(firstLine.find(fragment), std::string::npos) << c.name << ": " << err;
        for (char ch : firstLine)
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20) << c.name;
        EXPECT_EQ(Listing(dir.Path()), before) << c.name;
    }
}

TEST(CommandLine, TheSamplesSolveAsStated)
{
    int status = 0;
    const std::string out = RunBinary(std::string(" --solve ") + TORVALE_SAMPLES + " --threads 2", status);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    size_t ok = 0;
    for (size_t at = out.find(" ok ("); at != std::string::npos; at = out.find(" ok (", at + 1))
        ++ok;
    EXPECT_EQ(ok, 12u) << out;
}

// A problem that asks for brute force is solved for all its keys without
// heuristics in a console run too; the hybrid form reports its second phase.
TEST(CommandLine, TheBruteForceOptionsRunTheirPhases)
{
    for (const char* option : {" BruteForce", " HybridBruteForce", ""}) {
        SCOPED_TRACE(option);
        TTestTempDirectory dir;
        WriteTextFile(dir / "m2.cp", std::string("UTF-8\n1 #2") + option + "\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
        std::vector<std::string> args = {"torvale", "--solve", (dir / "m2.cp").string(), "--threads", "2", "--data-dir",
                                         dir.Path().string()};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        RunProgram(static_cast<int>(argv.size()), argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        const bool bBruteForce = *option != 0;
        EXPECT_EQ(out.find("[AllSolutions,") != std::string::npos, bBruteForce) << out;
        EXPECT_EQ(out.find("Rb1-b8, ") != std::string::npos || out.find(", Rb1-b8") != std::string::npos, bBruteForce)
            << out;
    }
}

// A run gives its registers' storage up whole as it ends; a caller that goes
// on afterwards (a second run in the same process) frees and stores as usual
// and gets the same answer.
TEST(CommandLine, ARunInTheProcessLeavesTheRegistersUsableForTheNext)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "m2.cp", "UTF-8\n1 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
    std::vector<std::string> args = {"torvale", "--solve", (dir / "m2.cp").string(), "--threads", "2", "--data-dir",
                                     dir.Path().string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    for (int run = 0; run < 2; ++run) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunProgram(static_cast<int>(argv.size()), argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << run << ": " << out;
        EXPECT_NE(out.find("Qh5-a5"), std::string::npos) << run << ": " << out;
        EXPECT_FALSE(IsRegisterPoolClosing()) << run;
    }
}

// A console run, whichever it is, ends with no scheduler thread left parked
// in the pool, as the window program's exit leaves none.
TEST(CommandLine, AConsoleRunEndsTheParkedPoolThreads)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "m2.cp", "UTF-8\n1 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
    const std::string data = dir.Path().string();
    const std::vector<std::vector<std::string>> runs = {
        {"--solve", (dir / "m2.cp").string(), "--threads", "2", "--data-dir", data},
        {"--analyse", "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8 w", "--moves", "2", "--data-dir", data},
    };
    for (const auto& run : runs) {
        ASSERT_TRUE(ParkOneSchedulerThread()) << run[0];
        std::string err;
        EXPECT_EQ(RunTorvale(run, &err), 0) << run[0] << ": " << err;
        EXPECT_EQ(CountIdleSchedulerWorkers(), 0u) << run[0];
    }
}

// The tables are generated into the data folder's Precalc folder, the
// smaller ones a type needs first, and a solve with that folder reads them.
TEST(CommandLine, PrecalculateWritesTablesTheSolveReads)
{
    TTestTempDirectory dir;
    int status = 0;
    std::string out = RunCommand(std::string(TORVALE_BINARY) + " --precalculate R,kQK --threads 2 --data-dir " + dir.Path().string(), &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("R: #16 "), std::string::npos) << out;
    EXPECT_NE(out.find("longest mate #10"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "Precalc" / "Q.precalc"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Precalc" / "R.precalc"));

    // A value spoiled by hand is found, then fixed in the file.
    const std::filesystem::path file = dir / "Precalc" / "R.precalc";
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = bytes.find('\x05', 1000);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 0;
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string verify = std::string(TORVALE_BINARY) + " --verify-tables R --data-dir " + dir.Path().string();
    // A fault left in the table fails the run; once fixed, it passes.
    out = RunCommand(verify + " 2>&1", &status);
    EXPECT_NE(out.find("R: Complete ("), std::string::npos) << out;
    EXPECT_NE(out.find("torvale: R: "), std::string::npos) << out;
    EXPECT_NE(out.find(" fault(s) found and left in the table"), std::string::npos) << out;
    EXPECT_NE(out.find(" fixable, 0 fixed)"), std::string::npos) << out;
    EXPECT_EQ(out.find("(0 fault(s)"), std::string::npos) << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    out = RunCommand(verify + " --fix", &status);
    EXPECT_EQ(out.find(" 0 fixed)"), std::string::npos) << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    out = RunCommand(verify, &status);
    EXPECT_NE(out.find("R: Complete (0 fault(s) found, 0 fixable, 0 fixed)"), std::string::npos) << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // A mate in sixteen takes the sanitized program far too long; the tables'
    // threads have been through the sanitizer above.
    return;
#endif
    WriteTextFile(dir / "krk.cp", "UTF-8\n1 #16\n{\n FEN: 8/8/8/8/3k4/8/8/R6K\n}\n");
    const std::string solve = std::string(TORVALE_BINARY) + " --solve " + (dir / "krk.cp").string() + " --threads 2 --data-dir " +
                              dir.Path().string() + " 2>/dev/null";
    int solved = 0;
    out = RunCommand(solve, &solved);
    EXPECT_TRUE(WIFEXITED(solved) && WEXITSTATUS(solved) == 0) << out;
    EXPECT_NE(out.find("Prob.#1"), std::string::npos) << out;
    EXPECT_EQ(out.find("No solution"), std::string::npos) << out;
}

// A tablebase on this machine that claims a win by a move from an empty
// square: its answer is not used (the rook ending keeps its mate in seven,
// solved and analysed), not kept in the problem's file, and the log says so.
TEST(CommandLine, ATablebaseAnswerThatDoesNotHoldLeavesTheMateAsItIs)
{
    TTestTempDirectory dir;
    std::filesystem::create_directories(dir / "SavedTmpSyzygyData");
    WriteTextFile(dir / "krk.cp", "UTF-8\n1 #7\n{\n FEN: k7/8/8/8/3K4/8/8/7R\n}\n");
    testsupport::TLoopbackServer server(16);
    server.Answer(R"({"category":"win","dtz":3,"dtm":5,"moves":[{"uci":"e2e4","category":"loss","dtz":-2,"dtm":-4}]})");
    const std::string run = "cd " + dir.Path().string() + " && " + TORVALE_BINARY + " --data-dir . --tablebase " +
                            server.Address() + " ";
    int status = 0;
    std::string out = RunCommand(run + "--solve krk.cp --threads 1 2>/dev/null", &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("Prob.#1 M0 Rh1-h7"), std::string::npos) << out;
    EXPECT_EQ(out.find("No solution"), std::string::npos) << out;
    out = RunCommand(run + "--analyse 'k7/8/8/8/3K4/8/8/7R w - - 0 1' --moves 7 2>&1", &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // The depths of 4 and 5 moves are searched under heuristics only and leave
    // first moves undecided: they prove no length, so the range starts at 4.
    EXPECT_NE(out.find("Rh1-h7: mate in 4 to 7"), std::string::npos) << out;
    EXPECT_EQ(out.find("No mate"), std::string::npos) << out;

    EXPECT_GE(server.RequestCount(), 2) << "the tablebase was asked";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "SavedTmpSyzygyData"));
    std::ifstream log(dir / "zadodERO.log");
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("Tablebase answer for k7/8/8/8/3K4/8/8/7R_w_-_-_"), std::string::npos) << text;
    EXPECT_NE(text.find("the move e2e4 is not legal"), std::string::npos) << text;
}

// The analysis keeps what it proved in the data folder it was given, never
// in the folder it was started from.
TEST(CommandLine, AnAnalysisKeepsItsRecordsInTheDataFolder)
{
    TTestTempDirectory dir;
    std::filesystem::create_directories(dir / "data");
    int status = 0;
    const std::string out = RunCommand("cd " + dir.Path().string() + " && " + TORVALE_BINARY +
                                           " --data-dir data --analyse 'k7/8/8/8/3K4/8/8/7R w - - 0 1' --moves 7 2>&1",
                                       &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("Rh1-h7"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "SolvedProblemsDB"));
    bool bRecord = false;
    if (std::filesystem::is_directory(dir / "data" / "SolvedProblemsDB"))
        for (const auto& entry : std::filesystem::directory_iterator(dir / "data" / "SolvedProblemsDB"))
            bRecord = bRecord || entry.path().extension() == ".cspdb";
    EXPECT_TRUE(bRecord) << "the proved mate is recorded under data/SolvedProblemsDB";
}

// The settings in the data folder's options.ini hold for a console solve
// as for the window: with LogMoves on the solve writes its moves log, and
// without the file it writes none.
TEST(CommandLine, TheOptionsFileOfTheDataFolderHoldsForASolve)
{
    for (const bool bLogMoves : {true, false}) {
        TTestTempDirectory dir;
        std::filesystem::create_directories(dir / "data");
        if (bLogMoves)
            WriteTextFile(dir / "data" / "options.ini", "[chess]\nLogMoves=1\n");
        WriteTextFile(dir / "four.cp", "UTF-8\n1 #4\n{\n FEN: 1B2n3/8/2R5/5p2/3kp1n1/4p3/B3K3/8\n}\n");
        int status = 0;
        const std::string out = RunCommand("cd " + dir.Path().string() + " && " + TORVALE_BINARY +
                                               " --solve four.cp --threads 1 --data-dir data 2>&1",
                                           &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        bool bLog = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            bLog = bLog || entry.path().filename().string().rfind("MovesLogger_problem", 0) == 0;
        EXPECT_EQ(bLog, bLogMoves) << out;
    }
}

// Without an options file a console run takes the settings' defaults as the
// window does, the limits derived from the machine's memory among them: left
// at nothing, the temporary register would keep no result found under
// heuristics, and a long mate would take many times longer.
TEST(CommandLine, ARunWithoutAnOptionsFileDerivesItsMemoryLimits)
{
    const uint32_t tempReg = TempRegMemoryLimitMB.load(), scheduler = SchedulerMemoryLimitMB.load();
    TempRegMemoryLimitMB.store(0);
    SchedulerMemoryLimitMB.store(0);
    TTestTempDirectory dir;
    WriteTextFile(dir / "m2.cp", "UTF-8\n1 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
    std::string err;
    EXPECT_EQ(RunTorvale({"--solve", (dir / "m2.cp").string(), "--threads", "1", "--data-dir", dir.Path().string()}, &err), 0)
        << err;
    ASSERT_FALSE(std::filesystem::exists(dir / "options.ini"));
    const uint64_t total = platform::GetTotalPhysicalMemory();
    EXPECT_GT(TempRegMemoryLimitMB.load(), 0u);
    EXPECT_EQ(TempRegMemoryLimitMB.load(), ComputeTempRegMemoryLimitMB(total, 20));
    EXPECT_EQ(SchedulerMemoryLimitMB.load(), ComputeSchedulerMemoryLimitMB(total));
    TempRegMemoryLimitMB.store(tempReg);
    SchedulerMemoryLimitMB.store(scheduler);
}

// A file far larger than any collection is refused before it is read.
TEST(CommandLine, AHugeFileIsRefusedUnread)
{
    TTestTempDirectory dir;
    const std::filesystem::path huge = dir / "huge.cp";
    WriteTextFile(huge, "UTF-8\n");
    std::filesystem::resize_file(huge, uintmax_t(300) << 20); // sparse: nothing is written
    std::string err;
    EXPECT_EQ(RunTorvale({"--solve", huge.string()}, &err), 2);
    EXPECT_NE(err.find("too large for a problem collection"), std::string::npos) << err;
}

// With --line each key is followed by its main line: the key, Black's best
// defence and the mate, numbered as a solver writes them.
TEST(CommandLine, TheLineOptionPrintsTheMainLineAfterTheKey)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "two.cp", "UTF-8\n1 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
    int status = 0;
    const std::string out = RunBinary(" --solve " + (dir / "two.cp").string() + " --line --threads 1", status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // A block: the key threatens nothing.
    EXPECT_NE(out.find("\tThreat: none\n\tMain line: "), std::string::npos) << out;
    const size_t at = out.find("\tMain line: 1. Qh5-a5 ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find(" 2. "), std::string::npos) << line;
    EXPECT_EQ(line.find(" 3. "), std::string::npos) << line;
    EXPECT_EQ(line.find("not followed"), std::string::npos) << line;
}

// The progress line goes to standard output at every report, ended by a
// carriage return; every result line still starts a line of its own, so that
// a redirected run's results stay readable line by line.
TEST(CommandLine, TheProgressLineLeavesEveryResultLineWhole)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "rook.cp", "UTF-8\n1 #9\n{\n FEN: 8/8/8/4k3/8/8/8/K6R\n}\n");
    const std::string args = std::string(TORVALE_BINARY) + " --data-dir " + (dir / "data").string() + " --solve "
                             + (dir / "rook.cp").string() + " --threads 1";
    // The rook needs longer: the search reports its progress and ends with
    // no solution.
    int status = 0;
    const std::string out = RunCommand(args + " 2>/dev/null", &status);
    EXPECT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(out.rfind("Pass 1, ", 0), 0u) << out;
    EXPECT_NE(out.find("             \r"), std::string::npos) << out;
    EXPECT_NE(out.find("\n[SnglSolution, 1thrd(s)] Prob.#1 M0 No solution"), std::string::npos) << out;
    // Each line of the output is either progress (ended by a carriage
    // return) or a whole result line with no progress text in front.
    const auto expectWholeLines = [](const std::string& text) {
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);) {
            const size_t cr = l.rfind('\r');
            if (cr != std::string::npos)
                EXPECT_TRUE(cr + 1 == l.size()) << "a result after progress text: " << l;
        }
    };
    expectWholeLines(out);
    const std::string err = RunCommand(args + " 2>&1 >/dev/null", &status);
    EXPECT_EQ(err.find("Pass "), std::string::npos) << err;

    // The main line of a longer mate is searched after the key is printed,
    // and that search reports its progress too: each result line still
    // starts a line of its own, with no progress text before it.
    WriteTextFile(dir / "five.cp", "UTF-8\n1 #5\n{\n FEN: N6k/b3NK2/8/rp1pp3/p7/3B4/5p1p/2B5\n}\n");
    const std::string line = std::string(TORVALE_BINARY) + " --data-dir " + (dir / "data").string() + " --solve "
                             + (dir / "five.cp").string() + " --threads 1 --line";
    const std::string lineOut = RunCommand(line + " 2>/dev/null", &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << lineOut;
    EXPECT_NE(lineOut.find("\n\tMain line: 1. Ne7-g6+ "), std::string::npos) << lineOut;
    EXPECT_NE(lineOut.find("Pass 0"), std::string::npos) << "the line's own search reported: " << lineOut;
    expectWholeLines(lineOut);
}

// A regression run whose log cannot be written says so and fails: a link
// at the log's name is not written through, and a write refused for the
// file size limit (as on a full disk) ends the run non-zero.
TEST(CommandLine, ARegressionRunWhoseLogCannotBeWrittenFails)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "one.cp", "UTF-8\n1 #2\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n ANSWER: Rb1-b7\n}\n");
    int status = 0;
    const std::string cd = "cd " + dir.Path().string() + " && ";
    RunCommand(cd + TORVALE_BINARY + " --regression one.cp --threads 1 >/dev/null 2>&1", &status);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    const std::string log = ReadTextFile(dir / "RegressionTest.log");
    EXPECT_NE(log.find("Test #1"), std::string::npos) << log;

    const std::string err = RunCommand("sh -c \"" + cd + "trap '' XFSZ; ulimit -f 0; " + TORVALE_BINARY +
                                           " --regression one.cp --threads 1 2>&1 >/dev/null\"",
                                       &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << err;
    EXPECT_NE(err.find("RegressionTest.log: a write failed"), std::string::npos) << err;
}

// The main line printed for every sample problem is the one the test data
// holds, each checked against the exhaustive search (SamplesMainLines).
TEST(CommandLine, TheSamplesMainLinesAreTheCheckedOnes)
{
    int status = 0;
    const std::string out = RunBinary(std::string(" --solve ") + TORVALE_SAMPLES + " --line --threads 4", status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    std::vector<std::string> printed;
    for (size_t at = out.find("\tMain line: "); at != std::string::npos; at = out.find("\tMain line: ", at + 1))
        printed.push_back(out.substr(at + 12, out.find('\n', at) - at - 12));
    std::vector<std::string> expected;
    std::ifstream in(TORVALE_SAMPLE_LINES);
    for (std::string row; std::getline(in, row);)
        if (!row.empty() && row[0] != '#')
            expected.push_back(row.substr(row.rfind('|') + 1));
    ASSERT_EQ(expected.size(), 12u);
    EXPECT_EQ(printed, expected);
}

// A quiet key's threat is the mate White plays after a Black pass.
TEST(CommandLine, TheLineOptionPrintsTheThreatOfAQuietKey)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "three.cp", "UTF-8\n1 #2\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    int status = 0;
    const std::string out = RunBinary(" --solve " + (dir / "three.cp").string() + " --line --threads 1", status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // Every quiet rook move along the b-file threatens Rb8 mate.
    const size_t at = out.find("\tThreat: 2. Rb");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find("-b8\n", at), std::string::npos) << out;
}

// A position given on the command line: White's mates with their lengths (a
// range where the depths searched skip one) or the proof there is none; Black's longest defence, the replies that hold
// out as long, or the mate or stalemate already on the board.
TEST(CommandLine, AnalysisOfAPositionGivenAsFen)
{
    const std::string f = "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8";
    const struct {
        std::string fen;
        int moves;
        std::string expected;
    } cases[] = {
        {f + " w - - 0 1", 2, "Qh5-a5: mate in 2\n"},
        {f, 3, "Qh5-a5: mate in 2\n"},
        {f + " w", 1, "No mate in 1 move\n"},
        // The depths searched for five moves skip four: a key found within
        // five is said to mate in four or five, never in five alone (this one
        // mates in four, as a search of four moves says).
        {"1B2n3/8/2R5/5p2/3kp1n1/4p3/B3K3/8 w", 5, "Ba2-e6: mate in 4 or 5\n"},
        {"1B2n3/8/2R5/5p2/3kp1n1/4p3/B3K3/8 w", 4, "Ba2-e6: mate in 4\n"},
        {"2brrb2/8/p7/Q7/1p1kpPp1/1P1pN1K1/3P4/8 b", 1, "Best defence: Bc8-d7, Bc8-e6, "},
        {f + " b", 1, "Best defence: a6-a5, "},
        {"7k/6Q1/6K1/8/8/8/8/8 b", 1, "Black is mated\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b", 1, "Black is stalemated\n"},
    };
    for (const auto& c : cases) {
        int status = 0;
        const std::string out = RunBinary(" --analyse '" + c.fen + "' --moves " + std::to_string(c.moves), status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.fen;
        EXPECT_EQ(out.rfind(c.expected, 0), 0u) << c.fen << ": " << out;
    }
}

// A FEN whose castling or en-passant field asks for another position than
// its squares give is refused, not answered for the other one (here a mate
// by en passant would be called no mate); a field the squares agree with
// is taken.
TEST(CommandLine, AnalysisRefusesCastlingAndEnPassantItCannotTake)
{
    const struct {
        std::string fen;
        int exit;
        std::string expected;
    } cases[] = {
        {"5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6", 2, "gives an en-passant square"},
        {"4k3/8/8/8/8/8/8/R3K2R w - -", 2, "withholds a castling"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, "No mate in 1 move"},
        {"4k3/8/8/4p3/8/8/8/4K2R w K e6 0 1", 0, "No mate in 1 move"},
    };
    for (const auto& c : cases) {
        int status = 0;
        const std::string out =
            RunCommand(std::string(TORVALE_BINARY) + " --analyse '" + c.fen + "' --moves 1 2>&1", &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit) << c.fen << ": " << out;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.fen << ": " << out;
    }
}

namespace {

// A printed first move ("Qh5-a5", "Kh7:h6", "a7-a8Q", "0-0-0") in the
// corpus' form: from-square, to-square, a promotion letter in lower case,
// castling as the king's move.
std::string CorpusMove(const std::string& text)
{
    if (text == "0-0")
        return "e1g1";
    if (text == "0-0-0")
        return "e1c1";
    const size_t from = text.find_first_of("abcdefgh");
    if (from == std::string::npos || from + 5 > text.size())
        return "?" + text;
    std::string out = text.substr(from, 2) + text.substr(from + 3, 2);
    if (from + 5 < text.size() && std::strchr("QRBN", text[from + 5]))
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[from + 5])));
    return out;
}

} // namespace

// Every position of the corpus analysed with its mate length: the mating
// first moves printed are exactly the corpus' keys, each a mate in that
// length, or the position is refused because its FEN gives an en-passant
// capture or withholds a castling, which the start position cannot express.
TEST(CommandLine, AnalysisListsEveryMatingFirstMoveOfTheCorpus)
{
    std::ifstream in(std::string(TORVALE_TEST_DATA) + "/mates-1-4.epd");
    size_t nPositions = 0, nRefused = 0;
    for (std::string row; std::getline(in, row);) {
        if (row.empty() || row[0] == '#')
            continue;
        ++nPositions;
        std::istringstream fields(row);
        std::string placement, side, castling, enPassant, bm, mate;
        fields >> placement >> side >> castling >> enPassant >> bm >> mate;
        const std::string moves = mate.substr(1, mate.find(';') - 1);
        std::set<std::string> expected;
        std::istringstream keys(row.substr(row.find("keys ") + 5));
        for (std::string k; keys >> k;)
            expected.insert(k.substr(0, k.find(';')));
        const std::string fen = placement + " " + side + " " + castling + " " + enPassant;
        int status = 0;
        const std::string out =
            RunCommand(std::string(TORVALE_BINARY) + " --analyse '" + fen + "' --moves " + moves + " 2>&1", &status);
        ASSERT_TRUE(WIFEXITED(status)) << fen;
        if (WEXITSTATUS(status) == 2) {
            ++nRefused;
            const bool bEnPassant = enPassant != "-";
            EXPECT_NE(out.find(bEnPassant ? "en-passant" : "castling"), std::string::npos) << fen << ": " << out;
            EXPECT_TRUE(bEnPassant || castling != "KQkq") << fen;
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << fen << ": " << out;
        std::set<std::string> found;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find(": mate in ");
            if (at == std::string::npos)
                continue;
            found.insert(CorpusMove(line.substr(0, at)));
            EXPECT_EQ(line.substr(at + 10), moves) << fen << ": " << line;
        }
        EXPECT_EQ(found, expected) << fen << ": " << out;
    }
    EXPECT_EQ(nPositions, 109u);
    // The three en-passant keys and the position where Black may not castle.
    EXPECT_LE(nRefused, 4u);
}

// The corpus' positions whose FEN asks for more than their squares (three
// en-passant keys; a position where Black may not castle) given in a problem
// file: the solve and the regression refuse the file with the line and the
// reason instead of answering for another position ("No solution").
TEST(CommandLine, AProblemFileFenWithCastlingOrEnPassantTheSolveCannotTakeIsRefused)
{
    // A file's FEN is its placement alone: the fields of a whole FEN line
    // (an en-passant square, a castling withheld) are refused, never dropped
    // for a solve of the squares alone.
    const struct {
        const char* fen;
        int moves;
    } cases[] = {
        {"5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6 0 1", 1},
        {"7n/BBP2P1P/8/P1PpK3/P5RR/5k2/Pn2NPN1/3Q2b1 w - d6 0 1", 1},
        {"rb6/k1p4R/P1P5/PpK5/8/8/8/5B2 w - b6 0 1", 1},
        {"r3k2r/p2p4/p1pP2p1/5pN1/5p2/1Q3p2/PP4b1/KB6 w - - 0 1", 4},
    };
    for (const auto& c : cases)
        for (const char* mode : {"--solve", "--regression"}) {
            TTestTempDirectory dir;
            WriteTextFile(dir / "in.cp", "UTF-8\n1 #" + std::to_string(c.moves) + "\n{\n FEN: " + c.fen + "\n}\n");
            int status = 0;
            const std::string out = RunCommand("cd " + dir.Path().string() + " && " + TORVALE_BINARY + " " + mode +
                                                   " in.cp --threads 1 2>&1",
                                               &status);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.fen << ": " << out;
            EXPECT_NE(out.find("in.cp: Closing bracket expected."), std::string::npos) << c.fen << ": " << out;
            EXPECT_EQ(out.find("No solution"), std::string::npos) << c.fen << ": " << out;
        }
}

// What a problem's options and a refused problem do to a --solve of its
// file: each is said once with its cause, the other problems are solved, and
// the exit status says what happened.
TEST(CommandLine, ProblemOptionsAndRefusedProblemsInASolve)
{
    const std::string key = "{\n FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n ANSWER: d2-d4\n}\n";
    const struct {
        const char* what;
        std::string file;
        int status;
        std::vector<const char*> out;    // fragments of standard output
        std::vector<const char*> err;    // fragments of standard error
        std::vector<const char*> absent; // in neither
    } cases[] = {
        // The one run of a MirrorOnly problem is the mirrored one, as in a regression.
        {"MirrorOnly", "UTF-8\n1 #2 MirrorOnly\n" + key, 0, {"Test #1 M1 ok", "\t1.e2-e4"}, {}, {"d2-d4"}},
        {"MirrorOnly with castling", "UTF-8\n1 #2 MirrorOnly\n{\n W: Ke1, Rh1\n B: Ke8\n}\n", 1,
         {"Problem 1: The problem is marked MirrorOnly", "allows castling"}, {}, {"No solution"}},
        // A required table that is missing: not solved, and said.
        {"Requires", "UTF-8\n1 #2 Requires QRr\n" + key, 1,
         {"Problem 1: Requires clause not satisfied (no table of QRr); not solved"}, {}, {"Prob.#1", "Test #1"}},
        // One refused problem: the file is refused with its reason, nothing solved, status 2.
        {"a refused FEN among others",
         "UTF-8\n1 #2\n" + key + "2 #1\n{\n FEN: 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6 0 1\n}\n3 #2\n" + key, 2,
         {}, {"in.cp: Closing bracket expected."}, {"Test #1", "Test #2", "Test #3"}},
    };
    for (const auto& c : cases) {
        TTestTempDirectory dir;
        WriteTextFile(dir / "in.cp", c.file);
        int status = 0;
        const std::string run = "cd " + dir.Path().string() + " && " + TORVALE_BINARY + " --solve in.cp --threads 1";
        const std::string out = RunCommand(run + " 2>/dev/null", &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.what << ": " << out;
        int ignored = 0;
        const std::string err = RunCommand(run + " 2>&1 >/dev/null", &ignored);
        for (const char* fragment : c.out)
            EXPECT_NE(out.find(fragment), std::string::npos) << c.what << ": " << out;
        for (const char* fragment : c.err)
            EXPECT_NE(err.find(fragment), std::string::npos) << c.what << ": " << err;
        for (const char* fragment : c.absent)
            EXPECT_EQ((out + err).find(fragment), std::string::npos) << c.what << ": " << out << err;
    }
}

// A save killed midway leaves its temporary file: the next start removes
// those of this program's files in its own folders, of processes that are
// gone, and nothing else (another program's file, a running process' save,
// a link); the content an old file's second name still holds becomes the
// file's backup, as the save would have made it.
TEST(CommandLine, TheStartRemovesWhatInterruptedSavesLeft)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child), live = std::to_string(getpid());
    TTestTempDirectory dir;
    std::filesystem::create_directories(dir / "data" / "SavedTmpRegisterData");
    std::filesystem::create_directories(dir / "data" / "SolvedProblemsDB");
    WriteTextFile(dir / "data" / "options.ini", "[Options]\n");
    const std::vector<std::string> gone = {
        "data/options.ini.tmp" + dead + "_0",
        "data/SavedTmpRegisterData/AutoSave.tmpReg.tmp" + dead + "_3",
        "data/SavedTmpRegisterData/AutoSave.tmpReg.ini.tmp" + dead + "_4",
        "data/SolvedProblemsDB/abc.def.cpdb.tmp" + dead + "_1",
    };
    const std::vector<std::string> kept = {
        "data/notes.txt.tmp" + dead + "_0",
        "data/options.ini.tmp" + live + "_0",
        "data/options.ini.tmpx_1",
        "options.ini.tmp" + dead + "_0",
    };
    for (const std::string& name : gone)
        WriteTextFile(dir / name, "partial");
    for (const std::string& name : kept)
        WriteTextFile(dir / name, "partial");
    const std::string secondName = "data/options.ini.tmp" + dead + "_9.old";
    WriteTextFile(dir / secondName, "before the save");
    std::filesystem::create_symlink(dir / "data" / "options.ini", dir / "data" / ("options.ini.tmp" + dead + "_7"));
    int status = 0;
    RunCommand("cd " + dir.Path().string() + " && " + TORVALE_BINARY + " --solve missing.cp --data-dir data 2>&1", &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    for (const std::string& name : gone)
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "data" / ("options.ini.tmp" + dead + "_7")));
    EXPECT_EQ(ReadTextFile(dir / "data" / "options.ini"), "[Options]\n");
    EXPECT_FALSE(std::filesystem::exists(dir / secondName));
    EXPECT_EQ(ReadTextFile(dir / "data" / "options.ini.BAK"), "before the save");
}

// Two regression tests in one folder never share its log: the second
// waits, saying so, until the first has ended, and then writes a log of its
// own.  The first is stood in for by a lock on the folder held here.
TEST(CommandLine, ASecondRegressionInTheFolderWaitsForTheFirst)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "one.cp", "UTF-8\n1 #2\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    const int folder = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(folder);
        dup2(errPipe[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        if (chdir(dir.Path().c_str()) != 0)
            _exit(126);
        execl(TORVALE_BINARY, "torvale", "--regression", "one.cp", "--threads", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errPipe[1]);
    // The run's own sign that it waits, or the end of its output.
    std::string err;
    char buffer[256];
    ssize_t n;
    while (err.find('\n') == std::string::npos && (n = read(errPipe[0], buffer, sizeof buffer)) > 0)
        err.append(buffer, static_cast<size_t>(n));
    EXPECT_NE(err.find("another regression test is running in this folder"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir / "RegressionTest.log"));
    ASSERT_EQ(flock(folder, LOCK_UN), 0);
    close(folder);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0)
        err.append(buffer, static_cast<size_t>(n));
    close(errPipe[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_NE(ReadTextFile(dir / "RegressionTest.log").find("Prob.#1 M0"), std::string::npos);
}

// With --line the analysis follows each key, and Black's best defence, to
// the mate: a solver's line, numbered from the side to move.
TEST(CommandLine, TheLineOptionOfAnAnalysisFollowsItToTheMate)
{
    const struct {
        std::string fen;
        std::string head; // the line's opening
        size_t moves;     // moves of the line
    } cases[] = {
        {"2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8 w", "\tMain line: 1. Qh5-a5 ", 3},
        {"2brrb2/8/p7/Q7/1p1kpPp1/1P1pN1K1/3P4/8 b", "\tMain line: 1. ... Bc8-d7 2. ", 2},
    };
    for (const auto& c : cases) {
        int status = 0;
        const std::string out = RunBinary(" --analyse '" + c.fen + "' --moves 2 --line", status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        const size_t at = out.find(c.head);
        ASSERT_NE(at, std::string::npos) << out;
        const std::string line = out.substr(at, out.find('\n', at) - at);
        EXPECT_EQ(line.back(), '#') << line;
        // "1." "..." and each move are words after "Main line:".
        size_t words = 0;
        for (size_t i = 0; i < line.size(); ++i)
            words += line[i] == ' ' && line[i + 1] != '.' && !std::isdigit(static_cast<unsigned char>(line[i + 1]));
        EXPECT_EQ(words - 1, c.moves) << line;
    }
}

namespace {

// Starts the program in the folder with the arguments, its standard output
// and standard error readable from errFd; the child's pid.
pid_t SpawnInFolder(const std::filesystem::path& dir, const std::vector<std::string>& args, int& errFd)
{
    int errPipe[2];
    if (pipe(errPipe) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errPipe[1], STDERR_FILENO);
        dup2(errPipe[1], STDOUT_FILENO);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        std::vector<std::string> words{"torvale"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(TORVALE_BINARY, argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    errFd = errPipe[0];
    return pid;
}

} // namespace

// In a solve and in a regression run alike, one interrupt stops the solve in
// progress and ends the run: status 1, no further problem started.
TEST(CommandLine, AnInterruptStopsTheSolveAndEndsTheRun)
{
    for (const char* mode : {"--solve", "--regression"}) {
        TTestTempDirectory dir;
        WriteTextFile(dir / "long.cp", "UTF-8\n1 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n"
                                       "2 #2\n{\n FEN: 2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8\n}\n");
        const std::string file = (dir / "long.cp").string();
        std::vector<std::string> args{mode, file};
        if (std::string(mode) == "--solve")
            args.insert(args.end(), {"--threads", "1"});
        int errFd = -1;
        const pid_t pid = SpawnInFolder(dir.Path(), args, errFd);
        ASSERT_GE(pid, 0);
        // The interrupt goes once the run shows its progress line: before
        // that its handler may not be in place yet.  Both waits are for the
        // run's own signs (output, exit), never for a time: a loaded or
        // sanitized build is slow, not wrong, and ctest's limit ends a hang.
        std::string err;
        char buffer[256];
        ssize_t n;
        pollfd progress{errFd, POLLIN, 0};
        if (poll(&progress, 1, -1) > 0 && (n = read(errFd, buffer, sizeof buffer)) > 0)
            err.append(buffer, static_cast<size_t>(n));
        ASSERT_EQ(kill(pid, SIGINT), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid) << mode;
        while ((n = read(errFd, buffer, sizeof buffer)) > 0)
            err.append(buffer, static_cast<size_t>(n));
        close(errFd);
        ASSERT_TRUE(WIFEXITED(status)) << mode << ": " << err;
        EXPECT_EQ(WEXITSTATUS(status), 1) << mode;
        EXPECT_NE(err.find("torvale: interrupted"), std::string::npos) << mode << ": " << err;
    }
}

namespace {

namespace fs = std::filesystem;

// A rook's mate in two and one in six, analysed for seven and six moves.
const char kRookMateInTwo[] = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
const char kRookMateInSix[] = "k7/8/8/8/8/2K5/8/5R2 w - - 0 1";
int MovesAsked(const char* fen)
{
    return fen == kRookMateInTwo ? 7 : 6;
}

// The program's generation of the types in the data folder, stopped by the
// signal once its progress shows the level given; the wait status.
int StopGenerationAtLevel(const std::string& types, const fs::path& data, int level, int signal)
{
    int outPipe[2];
    if (pipe(outPipe) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        close(outPipe[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        execl(TORVALE_BINARY, "torvale", "--precalculate", types.c_str(), "--threads", "2", "--data-dir", data.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(outPipe[1]);
    const std::string mark = " level " + std::to_string(level) + ":";
    std::string out;
    char buffer[256];
    ssize_t n;
    while (out.find(mark) == std::string::npos && (n = read(outPipe[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    kill(pid, signal);
    while (read(outPipe[0], buffer, sizeof buffer) > 0) {
    }
    close(outPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The analysis of a position with the data folder's tables: its standard
// output, its standard error in *pErr, its exit code in status.
std::string Analyse(const fs::path& dir, const char* fen, std::string* pErr, int& status)
{
    const fs::path err = dir / "analysis-err.txt";
    const std::string out = RunCommand(std::string(TORVALE_BINARY) + " --analyse '" + fen + "' --moves " +
                                           std::to_string(MovesAsked(fen)) + " --data-dir " + dir.string() + " 2>" + err.string(),
                                       &status);
    *pErr = ReadTextFile(err);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// A position's analyses by the search alone and with the rook's whole table.
struct TAnswers {
    std::string m_sSearch, m_sWhole;
};

TAnswers AnswersOf(const char* fen)
{
    TTestTempDirectory none, whole;
    int status = 0;
    RunCommand(std::string(TORVALE_BINARY) + " --precalculate R --threads 2 --data-dir " + whole.Path().string(), &status);
    TAnswers answers;
    std::string err;
    answers.m_sSearch = Analyse(none.Path(), fen, &err, status);
    answers.m_sWhole = Analyse(whole.Path(), fen, &err, status);
    return answers;
}

const TAnswers& Answers(const char* fen)
{
    static const TAnswers two = AnswersOf(kRookMateInTwo), six = AnswersOf(kRookMateInSix);
    return fen == kRookMateInTwo ? two : six;
}

// The analysis with what the folder holds is the search's own or the whole
// table's (bWhole: the whole table's), never another.
void ExpectRight(const TTestTempDirectory& dir, const char* fen, bool bWhole, const std::string& when, std::string* pErr = nullptr)
{
    int status = 0;
    std::string err;
    const std::string out = Analyse(dir.Path(), fen, &err, status);
    EXPECT_EQ(status, 0) << when << ": " << out << err;
    const TAnswers& right = Answers(fen);
    ASSERT_NE(right.m_sWhole, "");
    if (bWhole)
        EXPECT_EQ(out, right.m_sWhole) << when;
    else
        EXPECT_TRUE(out == right.m_sSearch || out == right.m_sWhole) << when << ":\n" << out;
    if (pErr)
        *pErr = err;
}

int RunStatus(const std::string& command, std::string* pOut = nullptr)
{
    int status = 0;
    const std::string out = RunCommand(command + " 2>&1", &status);
    if (pOut)
        *pOut = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Binary(const TTestTempDirectory& dir, const std::string& args)
{
    return std::string(TORVALE_BINARY) + " " + args + " --data-dir " + dir.Path().string();
}

// CPU ticks (user and system) the process has used so far; -1 once it is gone.
long ProcessTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    // After the command's closing bracket: the state, fields 4 to 13, then
    // utime and stime.
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    long utime = -1, stime = -1;
    fields >> utime >> stime;
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

} // namespace

// A generation stopped by an interrupt or killed, and the parts a kill
// while the finished table is written leaves (under the final name and the
// temporary one): none of it answers a solve, which stays right; a later run
// ends the table.
TEST(TableFaults, AStoppedOrKilledGenerationIsNeverUsed)
{
    TTestTempDirectory dir;
    for (const int signal : {SIGINT, SIGKILL}) {
        const std::string when = signal == SIGINT ? "interrupted" : "killed";
        fs::remove_all(dir / "Precalc");
        const int status = StopGenerationAtLevel("R", dir.Path(), 3, signal);
        EXPECT_TRUE(signal == SIGINT ? WIFEXITED(status) && WEXITSTATUS(status) == 1 : WIFSIGNALED(status)) << when;
        ExpectRight(dir, kRookMateInTwo, false, when);
        ExpectRight(dir, kRookMateInSix, false, when);

        const fs::path A = dir / "Precalc" / "R.precalc";
        std::vector<char> level;
        {
            std::ifstream in(A.string() + ".level", std::ios::binary);
            level.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_EQ(level.size(), 32u + 40960u) << when;
        level.erase(level.begin(), level.begin() + 32);
        for (const std::string& name : {A.string(), A.string() + ".tmp77777_t", A.string() + ".lz4"})
            std::ofstream(name, std::ios::binary).write(level.data(), name.size() % 2 ? 20000 : 40960);
        std::string err;
        ExpectRight(dir, kRookMateInTwo, false, when + ", parts left", &err);
        EXPECT_NE(err.find(A.string() + " has no check record"), std::string::npos) << err;
        ExpectRight(dir, kRookMateInSix, false, when + ", parts left");

        std::string out;
        // A kill inside a level's save leaves its marker: the type is not
        // generated again before the marker is removed by hand.
        const fs::path marker = A.string() + ".SAVE_PENDING";
        if (fs::exists(marker)) {
            EXPECT_NE(RunStatus(Binary(dir, "--precalculate R --threads 2"), &out), 0) << out;
            fs::remove(marker);
        }
        EXPECT_EQ(RunStatus(Binary(dir, "--precalculate R --threads 2"), &out), 0) << out;
        EXPECT_FALSE(fs::exists(A.string() + ".tmp77777_t"));
        ExpectRight(dir, kRookMateInTwo, true, when + ", finished", &err);
        EXPECT_EQ(err, "");
        ExpectRight(dir, kRookMateInSix, true, when + ", finished");
    }
}

// The queen's table copied in as the rook's, with or without its records,
// and a damaged byte: refused with a message, the solve right all the same;
// --verify-tables finds the fault in the copy the solve reads, and mends it.
TEST(TableFaults, ASwappedOrDamagedTableIsRefusedAndReported)
{
    TTestTempDirectory dir;
    ASSERT_EQ(RunStatus(Binary(dir, "--precalculate Q,R --threads 2")), 0);
    const fs::path precalc = dir / "Precalc";
    fs::copy(precalc, dir / "saved");
    const auto copyQueen = [&](std::vector<std::string> suffixes) {
        for (const std::string& s : suffixes)
            fs::copy_file(precalc / ("Q.precalc" + s), precalc / ("R.precalc" + s), fs::copy_options::overwrite_existing);
    };
    std::string err;
    copyQueen({"", ".lz4"});
    ExpectRight(dir, kRookMateInSix, false, "swapped", &err);
    EXPECT_NE(err.find("R.precalc.lz4 is not of the size its check record gives"), std::string::npos) << err;
    EXPECT_NE(err.find("R.precalc is damaged"), std::string::npos) << err;
    copyQueen({".check", ".lz4.check"});
    ExpectRight(dir, kRookMateInSix, false, "swapped with records", &err);
    EXPECT_NE(err.find("R.precalc.lz4 is marked as a table of another type"), std::string::npos) << err;

    fs::remove_all(precalc);
    fs::copy(dir / "saved", precalc);
    {
        std::fstream f((precalc / "R.precalc.lz4").string(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(300);
        f.put('\x55');
    }
    ExpectRight(dir, kRookMateInSix, false, "damaged", &err);
    EXPECT_NE(err.find("R.precalc.lz4 is damaged"), std::string::npos) << err;
    std::string out;
    EXPECT_EQ(RunStatus(Binary(dir, "--verify-tables R"), &out), 1) << out;
    EXPECT_NE(out.find("R.precalc.lz4 is damaged"), std::string::npos) << out;
    EXPECT_EQ(RunStatus(Binary(dir, "--verify-tables R --fix"), &out), 0) << out;
    EXPECT_EQ(RunStatus(Binary(dir, "--verify-tables R"), &out), 0) << out;
    EXPECT_NE(out.find("R: Complete (0 fault(s) found, 0 fixable, 0 fixed)"), std::string::npos) << out;
    ExpectRight(dir, kRookMateInSix, true, "mended", &err);
    EXPECT_EQ(err, "");
}

// Two generators of one folder at once: one waits for the other; both end
// well and the tables are sound.
TEST(TableFaults, TwoGeneratorsOfOneFolderTakeTurns)
{
    TTestTempDirectory dir;
    const std::string one = Binary(dir, "--precalculate R,Q --threads 2");
    const std::string shell = "(" + one + " > " + (dir / "one.txt").string() + " 2>&1; echo $? > " + (dir / "one.rc").string() +
                              ") & (" + one + " > " + (dir / "two.txt").string() + " 2>&1; echo $? > " +
                              (dir / "two.rc").string() + ") & wait";
    int status = 0;
    RunCommand("sh -c '" + shell + "'", &status);
    EXPECT_EQ(ReadTextFile(dir / "one.rc"), "0\n") << ReadTextFile(dir / "one.txt");
    EXPECT_EQ(ReadTextFile(dir / "two.rc"), "0\n") << ReadTextFile(dir / "two.txt");
    const std::string said = ReadTextFile(dir / "one.txt") + ReadTextFile(dir / "two.txt");
    EXPECT_NE(said.find("waiting for it to end"), std::string::npos) << said;
    std::string out;
    EXPECT_EQ(RunStatus(Binary(dir, "--verify-tables R,Q"), &out), 0) << out;
    ExpectRight(dir, kRookMateInSix, true, "after both");
}

// The thread count of a console run bounds the threads that search: the
// solve neither asks for more threads nor lets its levels add any.  The run
// is watched from /proc while it solves a long mate: over a few seconds it
// uses no more processor time than that many threads can.  The mate takes
// half a minute and more on one thread, so that a faster search still
// leaves the watch its few seconds.
TEST(CommandLine, TheThreadCountBoundsTheBusyThreads)
{
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const int threads : {1, 2}) {
        TTestTempDirectory dir;
        WriteTextFile(dir / "long.cp", "UTF-8\n1 #10\n{\n FEN: rnbq1b1r/p1pp1p1p/4k3/1p1NP1p1/2QP1p2/5N2/PP1B1KPP/n6R\n}\n");
        int errFd = -1;
        const pid_t pid = SpawnInFolder(dir.Path(), {"--solve", "long.cp", "--threads", std::to_string(threads)}, errFd);
        ASSERT_GE(pid, 0);
        // Measuring starts once the solve shows its progress line.
        char buffer[256];
        pollfd progress{errFd, POLLIN, 0};
        if (poll(&progress, 1, -1) > 0)
            (void)read(errFd, buffer, sizeof buffer);
        const long ticksBefore = ProcessTicks(pid);
        const auto start = std::chrono::steady_clock::now();
        long ticksAfter = ticksBefore;
        for (int i = 0; i < 12 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
            usleep(250000);
            const long ticks = ProcessTicks(pid);
            if (ticks < 0)
                break;
            ticksAfter = ticks;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool bStillSolving = waitpid(pid, nullptr, WNOHANG) == 0;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(errFd);
        ASSERT_GE(ticksBefore, 0);
        EXPECT_TRUE(bStillSolving) << threads << ": the mate was solved before the run could be watched";
        const double used = static_cast<double>(ticksAfter - ticksBefore) / ticksPerSecond;
        EXPECT_LE(used, threads * seconds * 1.15 + 0.1) << threads << " thread(s): " << used << " s of processor time in "
                                                        << seconds << " s";
    }
}
