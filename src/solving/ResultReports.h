#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "board/node/Move.h"
#include "search/runtime/MoveVector.h"

class TChessProblem;
class TChessboard;
struct TStoredResultInfo;

// " (s.fff sec.)": three decimals below a second, two below a minute, one
// below ten minutes, none above; trailing zero fractions are left out.
std::string ElapsedTimeSuffix(uint64_t ms);

// A move with its text: a threat after a key move, a candidate defence.
struct TThreatRecord {
    TMove m_move = {};
    std::string m_sText;
};
// Threats by the plies of their mates.
using TThreatMap = std::map<int16_t, std::vector<TThreatRecord>>;
// Appends "threat: m1, m2 (#1)m3 (#2)" to out, after "; " when bSemicolon and
// out was empty.
void ThreatText(std::string& out, const TThreatMap& threats, bool bSemicolon);

// The moves of the board's side to move joined by ", ", each as
// MoveToString writes it there (the piece on its from square, a capture when
// the target is held).
std::string MovesTextOnBoard(const TChessboard& board, const std::vector<TMove>& moves);

// The moves joined by ", ", each as MoveToString writes it on the start
// position (the piece on its from square, a capture when the target is held).
std::string StartPositionMovesText(const TChessProblem& problem, const std::vector<TMove>& moves);

// The part of a result line that tells when the answer was stored: " (2024-03-05,
// 09:07, version: 991)", the version left out when it is this program's.
// Empty for a date of 0 (the answer was searched).
std::string StoredResultText(int32_t nDate, int32_t nTime, uint32_t nVersion);

// The report of a solve that the solved-problems record answered: the keys
// (ungraded, never marked complete) with the date, time and version of the
// record and the threat text, logged unless a stopped solve found nothing,
// and shown as the status text.  Returns the line.
std::string ReportStoredResult(const std::vector<TMove>& solutions, const TStoredResultInfo& stored,
                               const std::string& threat, bool bStopped, TChessboard& startBoard, uint8_t byMode);

// " - not proved: a line was skipped", for a result a skipping jump left unproved.
const char* LineSkippedText();

// The solving mode of a result line in the program log: 3 a hybrid
// brute-force phase, 2 a plain brute-force run, otherwise 1 for all solutions
// and 0 for the first.
uint8_t EngineLogMode(const TChessProblem& problem);
// An engine line of the program log for the board's position: its
// placement, " #n", the mode's text and the format with the text in place of
// its "%s" ("Engine has completed: %s", "Engine stopped: %s").
void LogEngineCompleted(const TChessboard& board, std::string_view format, const std::string& text, uint8_t byMode);

// A solving thread's report for a problem that the window no longer shows;
// the report goes to the program log too.
void ReportThreadSuccess(const TChessProblem& problem, const std::vector<TMove>& solutions);
void ReportThreadError(const TChessProblem& problem, const std::string& message);
// The same for a failure thrown as a wide text.
void ReportThreadErrorW(const TChessProblem& problem, const std::wstring& message);

// What the result line compares: the found keys against the stated answer or
// the main variant's key.
struct TResultLineInput {
    std::string m_sThreadsText;
    uint32_t m_nNumber = 0;
    std::string m_sTag; // " M0", " M1"
    uint64_t m_nMs = 0;
    uint32_t m_nOptions = 0;
    std::string m_sExpectedSortFailure; // from CheckExpectedSortWhiteMoves
    bool m_bHasMainVariant = false;
    bool m_bHasExpectedKey = false;
    TMove m_ExpectedKey = {};
    std::vector<TMove> m_Found;
    std::vector<TMove> m_Answer;
    // The user stopped the solve: what it found stands, what it did not find
    // is no verdict.
    bool m_bStopped = false;
    // A jump skipped lines: nothing found or not found is proved.
    bool m_bLineSkipped = false;
};
// "[threads] Test #n M0 ok (t msec).\n", "... failed: ...", or
// "[threads] Prob.#n M0 keys (t msec).\n" when nothing is expected.  A
// stopped solve says "stopped" where it would have claimed "No solution" or
// "failed"; one that skipped lines says "not proved" in place of any verdict.
// pBoard is the start position for the texts of the "Prob." line.
std::string FormatResultLine(const TResultLineInput& in, const TChessboard& startBoard);
// Whether the found keys meet the expectation (the answer as a set, or the
// main variant's single key); true when nothing is expected.
bool ResultMatches(const TResultLineInput& in);
