#pragma once
#include <atomic>
#include <cstdint>
#include <string>

class TChessboard;
class TProblemCollection;
struct TConsoleRunOptions;

// A regression test: every problem of the collection in ascending order is
// solved through the ordinary solving path (a session and its solving
// thread), and "RegressionTest.log" gets its result lines, the problems whose
// required tables are missing, and the time-limit line of a quick test.  With
// bMirror each problem without NOMIRROR and without castling rights is also
// solved mirrored from file a to file h (" M1").  A quick test stops every
// solve after 64 seconds.  Runs on the calling thread until done or until
// g_bRegressionTestRunning is cleared; true when every problem met its
// expectation.
bool RunRegressionTest(TProblemCollection& collection, bool bMirror, bool bQuick);

// The console form: the log lines also on standard output, the old log kept
// as "RegressionTest.log.BAK".
bool RunConsoleRegression(TProblemCollection& collection, const TConsoleRunOptions& options);

// The verification board of a REQUIRES word: white king f8, black king h8,
// the word's men from a2 on.  False for a word that is no set of at most
// five men.
bool BuildVerificationBoard(TChessboard& board, const std::string& word);

// Mirrors the start position and the answers from file a to file h; false
// (nothing changed) when the start position has castling rights.
class TChessProblem;
bool HasCastlingSetup(const TChessboard& board);
void MirrorProblemFiles(TChessProblem& problem);

// Lines of the last test that did not meet their expectation.
extern std::atomic<uint32_t> g_nRegressionFailures;
