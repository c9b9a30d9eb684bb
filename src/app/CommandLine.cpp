#include "app/CommandLine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/WindowMode.h"
#include "endgame/EngineWiring.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/Precalculate.h"
#include "endgame/TableVerification.h"
#include "endgame/TableType.h"
#include "platform/ProgramDirectory.h"
#include "problems/FileUtilities.h"
#include "registers/SolvedProblemsFiles.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/short/GlobalRegisterMateLength.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "solving/SolveProblem.h"

namespace {

// A whole decimal number within [lo, hi].
bool ReadNumber(const std::string& text, long long lo, long long hi, long long& value)
{
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    value = std::atoll(text.c_str());
    return value >= lo && value <= hi;
}

// The first interrupt stops the run cleanly; a second one ends the program
// at once, as the system would.
extern "C" void OnInterrupt(int nSignal)
{
    g_bConsoleRunInterrupted.store(true);
    std::signal(nSignal, SIG_DFL);
}

std::atomic<uint8_t> g_nTablesCommand{0};

extern "C" void OnTablesInterrupt(int nSignal)
{
    g_nTablesCommand.store(3);
    std::signal(nSignal, SIG_DFL);
}

// Generates or checks the tables asked for, a line per step on standard
// output.
int RunPrecalculateCommand(const TCommandLine& cl)
{
    std::signal(SIGINT, OnTablesInterrupt);
    std::signal(SIGTERM, OnTablesInterrupt);
    const auto print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    std::string error;
    // A table left with wrong values, or a check cut short, is not a pass.
    bool bTablesSound = true;
    if (cl.m_mode == TCommandLine::TMode::Verify) {
        for (const std::string& type : SplitTypeList(cl.m_sTypes)) {
            TVerifyRun run;
            run.m_sType = type;
            run.m_fix = cl.m_bFix ? TFixMode::On : TFixMode::Off;
            run.m_nThreads = cl.m_run.m_nThreads;
            run.m_pCommand = &g_nTablesCommand;
            const TVerifyResult result = VerifyPrecalculatedData(run);
            if (!result.m_sError.empty() && !result.m_bCancelled) {
                error = type + ": " + result.m_sError;
                break;
            }
            print(type + ": " + result.m_sStatus);
            for (const std::string& fault : result.m_vFileFaults)
                std::fprintf(stderr, "torvale: %s: %s\n", type.c_str(), fault.c_str());
            // A fix run that mended every fixable value passes: the faults
            // that follow from a wrong value go with it.
            const bool bMended = cl.m_bFix && result.m_nFixable > 0 && result.m_nFixed == result.m_nFixable;
            if (result.m_bCancelled) {
                std::fprintf(stderr, "torvale: %s: the check was stopped before its end\n%s\n", type.c_str(),
                             result.m_sError.c_str());
                bTablesSound = false;
            } else if (result.m_nFaults > 0 && !bMended) {
                std::fprintf(stderr, "torvale: %s: %zu fault(s) found and left in the table\n", type.c_str(), result.m_nFaults);
                bTablesSound = false;
            }
        }
    } else {
        TPrecalculateRun run;
        run.m_types = SplitTypeList(cl.m_sTypes);
        run.m_nThreads = cl.m_run.m_nThreads;
        run.m_pCommand = &g_nTablesCommand;
        run.m_progress = print;
        error = RunPrecalculation(run);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "torvale: %s\n", error.c_str());
        return EXIT_NOT_SOLVED;
    }
    return bTablesSound ? EXIT_ALL_SOLVED : EXIT_NOT_SOLVED;
}

} // namespace

const char* UsageText()
{
    return "usage: torvale [FILE.cp]\n"
           "       torvale --solve FILE.cp [--problem N] [--threads N] [--line]\n"
           "       torvale --regression FILE.cp\n"
           "       torvale --analyse FEN --moves N [--line]\n"
           "       torvale --precalculate TYPES [--threads N]   (TYPES: Q,R,Qr ...)\n"
           "       torvale --verify-tables TYPES [--fix] [--threads N]\n"
           "  --data-dir DIR  the data folder; the tables are read from and\n"
           "                  written to its Precalc folder\n"
           "  --tablebase URL the online tablebase's address (none: not asked); https://,\n"
           "                  or http:// to this machine only\n";
}

std::string ParseCommandLine(const std::vector<std::string>& args, TCommandLine& out)
{
    out = TCommandLine();
    bool bProblem = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size())
                return false;
            v = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        const bool bMode = a == "--solve" || a == "--regression" || a == "--precalculate" || a == "--verify-tables" ||
                           a == "--analyse";
        if (bMode && out.m_mode != TCommandLine::TMode::Window)
            return "only one of --solve, --regression, --analyse, --precalculate and --verify-tables may be given";
        if (a == "--solve" || a == "--regression") {
            if (!value(v) || v.empty())
                return a + " needs a file";
            out.m_mode = a == "--solve" ? TCommandLine::TMode::Solve : TCommandLine::TMode::Regression;
            out.m_run.m_sFile = v;
            out.m_run.m_bRegression = a == "--regression";
        } else if (a == "--precalculate" || a == "--verify-tables") {
            if (!value(v) || v.empty())
                return a + " needs position types, such as Q,R,Qr";
            out.m_mode = a == "--precalculate" ? TCommandLine::TMode::Precalculate : TCommandLine::TMode::Verify;
            out.m_sTypes = v;
            for (const std::string& type : SplitTypeList(v)) {
                std::string letters, error;
                if (!NormalizeTypeText(type, letters, error))
                    return a + ": '" + type + "': " + error;
            }
        } else if (a == "--fix") {
            out.m_bFix = true;
        } else if (a == "--tablebase") {
            if (!value(v) || v.empty())
                return "--tablebase needs an address";
            if (ClassifyTablebaseAddress(v) == TTablebaseAddress::Refused)
                return "--tablebase '" + v + "': " + kTablebaseAddressRule;
            out.m_sTablebase = v;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty())
                return "--data-dir needs a folder";
            out.m_sDataDir = v;
        } else if (a == "--problem") {
            if (!value(v) || !ReadNumber(v, 0, 0xFFFFFFFFLL, n))
                return "--problem needs a problem number";
            out.m_run.m_nProblem = n;
            bProblem = true;
        } else if (a == "--threads") {
            if (!value(v) || !ReadNumber(v, 1, 255, n))
                return "--threads needs a number from 1 to 255";
            out.m_run.m_nThreads = static_cast<uint32_t>(n);
        } else if (a == "--analyse") {
            if (!value(v) || v.empty())
                return "--analyse needs a FEN";
            out.m_mode = TCommandLine::TMode::Analyse;
            out.m_run.m_sAnalyseFen = v;
        } else if (a == "--moves") {
            if (!value(v) || !ReadNumber(v, 1, 299, n))
                return "--moves needs a number from 1 to 299";
            out.m_run.m_nAnalyseMoves = static_cast<uint32_t>(n);
        } else if (a == "--line") {
            out.m_run.m_bMainLine = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option '" + a + "'";
        } else if (out.m_sWindowFile.empty() && out.m_mode == TCommandLine::TMode::Window) {
            out.m_sWindowFile = a;
        } else {
            return "unexpected argument '" + a + "'";
        }
    }
    if (out.m_mode == TCommandLine::TMode::Window && (bProblem || out.m_run.m_nThreads != 0))
        return "--problem and --threads go with --solve";
    if (out.m_mode != TCommandLine::TMode::Window && !out.m_sWindowFile.empty())
        return "unexpected argument '" + out.m_sWindowFile + "'";
    if ((out.m_mode == TCommandLine::TMode::Regression || out.m_mode == TCommandLine::TMode::Precalculate ||
         out.m_mode == TCommandLine::TMode::Verify) &&
        bProblem)
        return "--problem goes with --solve";
    if (out.m_bFix && out.m_mode != TCommandLine::TMode::Verify)
        return "--fix goes with --verify-tables";
    if (out.m_mode != TCommandLine::TMode::Solve && out.m_mode != TCommandLine::TMode::Analyse && out.m_run.m_bMainLine)
        return "--line goes with --solve or --analyse";
    if ((out.m_mode == TCommandLine::TMode::Analyse) != (out.m_run.m_nAnalyseMoves != 0))
        return "--analyse and --moves go together";
    if (out.m_mode == TCommandLine::TMode::Analyse && (bProblem || out.m_run.m_nThreads != 0))
        return "--problem and --threads go with --solve";
    return "";
}

namespace {

// A console run given several threads spreads its searches as a program
// start on this machine does: White's moves one move below the first moves
// are shared out too (the start-up's multithreading levels), and the run's
// thread count bounds them all.  A run without a thread count, which has no
// bound, and a one-thread run keep one level.
void ChooseConsoleLevels(const TConsoleRunOptions& run)
{
    if (run.m_nThreads <= 1)
        return;
    uint64_t nThreads = NumberOfThreads.load();
    uint8_t nLevels = MultithreadingLevels.load();
    if (ChooseThreadLevels(ProcessorCoreCount.load(), LogicalProcessorCount.load(), nThreads, nLevels))
        MultithreadingLevels.store(nLevels);
}

} // namespace

int RunProgram(int argc, char** argv)
{
    WireEngine();
    WireTableMateLength();
    ResetProblemSlotPool();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    TCommandLine cl;
    const std::string error = ParseCommandLine(args, cl);
    if (!error.empty()) {
        std::fprintf(stderr, "torvale: %s\n%s", error.c_str(), UsageText());
        return EXIT_BAD_INPUT;
    }
    if (!cl.m_sDataDir.empty()) {
        platform::SetProgramDirectory(cl.m_sDataDir);
        SetSolvedProblemsFolder(std::filesystem::path(cl.m_sDataDir) / "SolvedProblemsDB");
    }
    // What a save that was cut short (a kill, a power loss) left behind goes
    // before anything is saved again.
    RemoveInterruptedSaves(platform::GetProgramDirectory());
    // A console run ends the scheduler's parked pool threads as the window
    // program does at its exit, so that none is cut off by the process end
    // and a caller that goes on in the same process starts from an empty pool.
    const auto endRun = [](int status) {
        TFirstMoveScheduler::ShutdownPool();
        return status;
    };
    if (cl.m_mode == TCommandLine::TMode::Precalculate || cl.m_mode == TCommandLine::TMode::Verify)
        return endRun(RunPrecalculateCommand(cl));
    SetTablebaseAddress(cl.m_sTablebase);
    if (cl.m_mode == TCommandLine::TMode::Window)
        return RunWindowMode(argc, argv, cl.m_sWindowFile);
    // The program's settings in the data folder hold for a console run as
    // for the window (the moves log among them).  They are read without the
    // file too, as the window reads them: the reader gives every missing
    // key its default and derives the memory limits from the machine's
    // memory; left at nothing, the temporary register's would keep no result
    // found under heuristics.
    ReadOptions();
    // An interrupt stops the solve in progress through its solving control;
    // the run then ends as usual.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    ChooseConsoleLevels(cl.m_run);
    return endRun(cl.m_mode == TCommandLine::TMode::Analyse ? RunConsoleAnalysis(cl.m_run) : RunConsoleSolve(cl.m_run));
}
