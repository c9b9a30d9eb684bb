#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "search/runtime/FoundMovesBuffer.h"
#include "search/runtime/MoveVector.h"

class TChessProblem;

// When an answer came from the solved-problems record: its date (yyyymmdd;
// 0 when the answer was searched), time (hhmmss), program version and
// solving time.
struct TStoredResultInfo {
    int32_t m_nDate = 0;
    int32_t m_nTime = 0;
    uint32_t m_nVersion = 0;
    uint32_t m_nMs = 0;
};

// How a solve is run and where its outputs go.
struct TSolveProblemArgs {
    bool m_bWithWindow = false;          // false: a console run, the result line on standard output
    uint64_t* m_pElapsedMs = nullptr;    // out: solving time
    bool m_bUseSolvedProblemsDB = false; // an answer may come from the solved-problems record
    TStoredResultInfo* m_pStoredResult = nullptr;
    std::atomic<uint64_t>* m_pNotCountedMs = nullptr; // in/out: dialog time that does not count
    uint32_t m_nRequiredHeuristics = 0;
    bool m_bRegressionRunning = false;   // the line goes to the regression log instead
    std::function<bool(uint32_t)> m_fnResultReady; // during a regression test: whether to write the line
    std::atomic<bool>* m_pbTimedOut = nullptr;      // out: the time limit stopped the search
    std::string* m_pResultLine = nullptr;           // out: the result line, when one was made
    bool* m_pbAsExpected = nullptr; // out: keys found and, where the problem states them, the right ones
};

// Solves the problem from its start position: prepares the problem, may answer
// from its solved-problems record, runs the root solve (or the multithreaded
// driver) under a watchdog, takes a proposed thread count, records the result
// and, in a console run or a regression test, makes the result line that
// compares the keys with the problem's answer.  Returns the keys found.
// Throws ChessException for a start position that cannot be solved; the
// problem's state flags are restored first.
TMoveVector SolveProblem(TChessProblem& problem, const TSolveProblemArgs& args);

// Why a problem marked MirrorOnly is not solved as it stands.
inline constexpr const char* MIRROR_ONLY_TEXT =
    "The problem is marked MirrorOnly: only its position mirrored from file a to file h is solved.";

// Set by the window's start-up when it resumes an autosaved analysis.  The
// first is read by the next solve only: it keeps the autosave it resumes
// from at its start (every other solve retires its own process's autosave
// then, and again when it ends normally).  The second takes the engine's
// next thread-count proposal without asking and is cleared when a proposal
// is accepted.
extern std::atomic<bool> g_bResumingAutoSave;
extern std::atomic<bool> g_bAcceptThreadProposal;

// The four slots in which solves running at the same time publish their
// keys, with the count of slots in use.
struct TProblemSlotPool {
    static constexpr int kSlots = 4;
    TFoundMovesBuffer m_Slots[kSlots];
    std::atomic<uint64_t> m_nInUse{0};
};
extern TProblemSlotPool g_ProblemSlotPool;
// Every slot free and empty; run once at start-up.
void ResetProblemSlotPool();

// A slot of the pool for one all-solutions solve, given back at scope end.
class TFoundMovesBufferLease {
public:
    // Takes a free buffer for the problem, or none when all four are taken.
    explicit TFoundMovesBufferLease(TChessProblem& problem);
    ~TFoundMovesBufferLease();
    TFoundMovesBufferLease(const TFoundMovesBufferLease&) = delete;
    TFoundMovesBufferLease& operator=(const TFoundMovesBufferLease&) = delete;
    bool Taken() const { return m_nIndex >= 0; }

private:
    TChessProblem& m_problem;
    int m_nIndex = -1;
};

// Appends a line to "RegressionTest.log" (and writes it on standard output
// when the regression run is a console one).  Nothing when the log cannot be
// opened.
void AppendRegressionTestLog(const std::string& line);
// The first failure to write the log since the last call ("" for none),
// taken: a run whose log is incomplete must not pass.
std::string TakeRegressionLogFailure();
// Whether regression log lines are echoed on standard output.
extern std::atomic<bool> g_bEchoRegressionLog;
