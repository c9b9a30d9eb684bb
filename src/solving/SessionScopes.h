#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "solving/ScopedRestore.h"

class TChessProblem;
class TAggregatedTemporaryChessboardRegister;

// The scopes every solving thread keeps, so that no way out of it leaves the
// session marked or the busy indicator counting.

// Ends the session on every way out of the thread (or earlier, by End).
class TSessionEnd {
public:
    explicit TSessionEnd(TChessProblem& problem) : m_problem(problem) {}
    ~TSessionEnd() { End(); }
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;
    // The solve is idle and the problem leaves the session sets; once.
    void End();

private:
    TChessProblem& m_problem;
    bool m_bEnded = false;
};

// A busy period and the elapsed clock for as long as the solve runs.
class TBusyPeriod {
public:
    explicit TBusyPeriod(uint32_t nProblem);
    ~TBusyPeriod();
    TBusyPeriod(const TBusyPeriod&) = delete;
    TBusyPeriod& operator=(const TBusyPeriod&) = delete;

private:
    uint32_t m_nProblem;
};

// The verdict phase of a best-defence run.  The problem's temporary register
// starts empty for it, so that a search from a position on the board neither
// reads nor mixes with the entries of the problem's own solve, and the
// problem is under the defence analysis (its found lists are refutations,
// its nested solves leave the progress alone).  Once the verdict stands the
// entries come back and the flag is as it was, before the reply to show is
// chosen; also on every way out, the phase's own entries dropped.
class TDefenceVerdictPhase {
public:
    explicit TDefenceVerdictPhase(TChessProblem& problem);
    ~TDefenceVerdictPhase();
    // The verdict stands: the phase ends now, before the scope does.
    void End();
    TDefenceVerdictPhase(const TDefenceVerdictPhase&) = delete;
    TDefenceVerdictPhase& operator=(const TDefenceVerdictPhase&) = delete;

private:
    TChessProblem& m_problem;
    std::unique_ptr<TAggregatedTemporaryChessboardRegister> m_pKept;
    std::optional<TRestoreAtomicOnExit<uint8_t>> m_analysis;
};

// The analysis of a position other than the problem's start: for its whole
// run the problem is in precalculation mode (a line may hang above the
// search's root, the root solve keeps the problem's registers) and the search
// plies are the node's; on every way out, a stop or a failure included, the
// mode is off, progress counts again and the search plies are the
// stipulation's again.
class TPositionAnalysisScope {
public:
    TPositionAnalysisScope(TChessProblem& problem, uint16_t wPlies);
    ~TPositionAnalysisScope();
    TPositionAnalysisScope(const TPositionAnalysisScope&) = delete;
    TPositionAnalysisScope& operator=(const TPositionAnalysisScope&) = delete;

private:
    TChessProblem& m_problem;
};

// The words of a failure as it was thrown: a wide text stays wide.
struct TFailureText {
    std::string m_sText;
    std::wstring m_sWide;
    bool m_bWide = false;
    // The words as the narrow texts of the reports carry them.
    std::string Narrow() const;
};

// A solve that failed: the message, and during a regression test a failed
// line in its log naming the problem, so that the run does not pass it over.
// A session given ends before the message waits for the user.
void ReportSolveError(TChessProblem& problem, const TFailureText& failure, TSessionEnd* pSession = nullptr);
inline void ReportSolveError(TChessProblem& problem, const std::string& text, TSessionEnd* pSession = nullptr)
{
    ReportSolveError(problem, TFailureText{text, {}, false}, pSession);
}
// Inside a catch: the words of the failure being handled, whatever its kind
// (the readers and the tables throw plain texts, narrow or wide).  A failure
// of the library's own kinds is said by its what(): it would otherwise end
// the whole program from a solving thread.
TFailureText CurrentFailure();
std::string CurrentFailureText();
