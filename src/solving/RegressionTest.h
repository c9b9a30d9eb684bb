#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TChessboard;
class TProblemCollection;
struct TConsoleRunOptions;

// A regression test: every problem of the collection in ascending order is
// solved through the ordinary solving path (a session and its solving
// thread), and "RegressionTest.log" gets its result lines, the problems whose
// required tables are missing, and the time-limit line of a quick test.  With
// bMirror each problem without NOMIRROR and without castling rights is also
// solved mirrored from file a to file h (" M1").  A quick test stops every
// solve after 64 seconds.  The caller sets g_bRegressionTestRunning; the
// test runs on the calling thread until done or until the flag is cleared,
// and clears it at the end.  True when every problem met its expectation.
bool RunRegressionTest(TProblemCollection& collection, bool bMirror, bool bQuick);

// The window's start of a test (its commands "Run regression test" and the
// quick one): refused with "Solving is pending." while a solve or a test
// runs; the old log becomes "RegressionTest.log.BAK" and the test runs on a
// thread of its own.  Refused too while a test of another process writes
// the log of the current folder.  False when it did not start (the running
// flag is then clear again).  Clearing g_bRegressionTestRunning stops it after the
// current solve; WaitForRegressionTest joins it.
bool StartRegressionTest(TProblemCollection& collection, bool bMirror, bool bQuick);
void WaitForRegressionTest();
// True while a test thread runs.
extern std::atomic<bool> g_bRegressionThreadAlive;

// The console form: the log lines also on standard output, the old log kept
// as "RegressionTest.log.BAK".  While another test writes the log of the
// current folder it waits (saying so on standard error) for that one to end;
// an interrupt ends the wait, and the run fails.
bool RunConsoleRegression(TProblemCollection& collection, const TConsoleRunOptions& options);

// The verification board of a REQUIRES word: white king f8, black king h8,
// the word's men from a2 on.  False for a word that is no set of at most
// five men.
bool BuildVerificationBoard(TChessboard& board, const std::string& word);

// Mirrors the start position (with the problem's register root and sort
// indications) and the answers from file a to file h; false when the start
// position had a castling setup, so that the mirror is no faithful twin.
class TChessProblem;
bool MirrorProblemFiles(TChessProblem& problem);

// The tables and tablebase answers a problem requires (REQUIRES,
// ALLSOLUTIONSREQUIRES, RequiresSyzygy, AllSolutionsRequiresSyzygy):
// m_sSkip, when not empty, is why the problem is not to be solved; an
// all-solutions requirement not met turns the problem's all-solutions option
// off and says so in a note.  beforeTablebase runs before the tablebase test.
struct TRequirementCheck {
    std::string m_sSkip;
    std::string m_sMissing; // the REQUIRES word, or "tablebase", that m_sSkip is about
    std::vector<std::string> m_Notes;
};
TRequirementCheck CheckProblemRequirements(TChessProblem& problem, const std::function<void()>& beforeTablebase);

// Lines of the last test that did not meet their expectation.
extern std::atomic<uint32_t> g_nRegressionFailures;
