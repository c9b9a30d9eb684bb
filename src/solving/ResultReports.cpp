#include "solving/ResultReports.h"

#include <algorithm>
#include <cstdio>

#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "platform/ProgramLog.h"
#include "problems/ChessProblem.h"
#include "problems/MoveListText.h"
#include "problems/MoveNotation.h"
#include "problems/SolutionTexts.h"
#include "settings/LangText.h"
#include "problems/TextUtilities.h"
#include "solving/SolveProblem.h"
#include "solving/SolvingHost.h"

std::string ElapsedTimeSuffix(uint64_t ms)
{
    const uint64_t s = ms / 1000, r = ms % 1000;
    const int d = s == 0 ? 3 : s < 60 ? 2 : s < 600 ? 1 : 0;
    uint64_t f = 0;
    if (d == 3)
        f = r;
    else if (d == 2)
        f = r / 10;
    else if (d == 1)
        f = r / 100;
    std::string out = " (" + std::to_string(s);
    if (f != 0)
        out += "." + FormatNumberZeroPadded(static_cast<uint32_t>(f), static_cast<uint16_t>(d));
    return out + " sec.)";
}

void ThreatText(std::string& out, const TThreatMap& threats, bool bSemicolon)
{
    for (const auto& [plies, records] : threats) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (out.empty()) {
                if (bSemicolon)
                    out += "; ";
                out += GetLangText("grozi ", "threat: ", "загроза: ");
            }
            if (i > 0)
                out += ", ";
            out += records[i].m_sText;
        }
        out += " (#" + std::to_string(plies / 2 + 1) + ")";
    }
}

std::string MovesTextOnBoard(const TChessboard& board, const std::vector<TMove>& moves)
{
    std::string out;
    for (const TMove& m : moves) {
        if (!out.empty())
            out += ", ";
        out += MoveToStringOnBoard(board, m);
    }
    return out;
}

std::string StartPositionMovesText(const TChessProblem& problem, const std::vector<TMove>& moves)
{
    const TChessboard& start = *problem.GetStartBoard();
    std::string out;
    for (const TMove& m : moves) {
        if (!out.empty())
            out += ", ";
        out += MoveToStringOnBoard(start, m, TCaptureMark::OccupiedTarget);
    }
    return out;
}

std::string StoredResultText(int32_t nDate, int32_t nTime, uint32_t nVersion)
{
    if (nDate == 0)
        return "";
    const auto two = [](int32_t v) { return PadToTwoDigits(std::to_string(v)); };
    std::string out = " (" + std::to_string(nDate / 10000) + "-" + two(nDate / 100 % 100) + "-" + two(nDate % 100) +
                      ", " + two(nTime / 10000) + ":" + two(nTime / 100 % 100);
    if (nVersion != 993)
        out += std::string(GetLangText(", wersja: ", ", version: ", ", версія: ")) + std::to_string(nVersion);
    return out + ")";
}

std::string ReportStoredResult(const std::vector<TMove>& solutions, const TStoredResultInfo& stored,
                               const std::string& threat, bool bStopped, TChessboard& startBoard, uint8_t byMode)
{
    const std::string line = SolutionText(solutions, nullptr, startBoard, false) +
                             StoredResultText(stored.m_nDate, stored.m_nTime, stored.m_nVersion) + threat;
    if (!(bStopped && solutions.empty()))
        LogEngineCompleted(startBoard, bStopped ? "Engine stopped: %s" : "Engine has completed: %s", line, byMode);
    SolvingHost().SetStatusText(line);
    return line;
}

const char* LineSkippedText()
{
    return GetLangText(" - nie udowodniono: pominięto wariant", " - not proved: a line was skipped",
                       " - не доведено: пропущено варіант");
}

uint8_t EngineLogMode(const TChessProblem& problem)
{
    if (problem.m_bBruteForceRun)
        return problem.m_byHybridPhase != 0 ? 3 : 2;
    return (problem.m_byMode & MODE_ALL_SOLUTIONS) ? 1 : 0;
}

void LogEngineCompleted(const TChessboard& board, std::string_view format, const std::string& text, uint8_t byMode)
{
    platform::LogEngineCompleted(ToFenPlacement(board, true, 0), static_cast<unsigned>(std::max<int16_t>(board.m_shPliesLeft, 0)),
                                 format, text, byMode);
}

void ReportThreadSuccess(const TChessProblem& problem, const std::vector<TMove>& solutions)
{
    const std::string n = std::to_string(problem.GetNumber());
    const std::string caption(GetLangText("Wątek rozwiązujący problem " + n + " zakończył działanie sukcesem.",
                                            "Thread solving problem " + n + " has completed successfully.",
                                            "Потік, який вирішує проблему " + n + " успішно завершено."));
    std::string text;
    if (!solutions.empty())
        text = std::to_string(solutions.size()) + " solution(s) found of the problem " + n + ". " + problem.GetDescription()
               + ": " + StartPositionMovesText(problem, solutions);
    else
        text = std::string(GetLangText("Nie znaleziono rozwiązania problemu ", "No solution found of the problem ",
                           "Не знайдено рішення проблеми "))
               + n + ". " + problem.GetDescription();
    if (problem.m_bLineSkipped.load())
        text += LineSkippedText();
    // A run in the background is logged as one of all solutions unless it
    // was a brute-force one.
    if (const TChessboard* pStart = problem.GetStartBoard())
        LogEngineCompleted(*pStart, "Engine has completed: %s\n", text,
                           problem.m_bBruteForceRun ? EngineLogMode(problem) : 1);
    SolvingHost().ShowMessage(caption, text, TMessageIcon::Information);
}

void ReportThreadError(const TChessProblem& problem, const std::string& message)
{
    const std::string n = std::to_string(problem.GetNumber());
    SolvingHost().ShowMessage("Thread solving problem " + n + " completed with error.",
                              "Thread solving problem " + n + ". \"" + problem.GetDescription()
                                  + "\" completed with error:\n\n" + message,
                              TMessageIcon::Warning);
}

void ReportThreadErrorW(const TChessProblem& problem, const std::wstring& message)
{
    ReportThreadError(problem, WideToAnsi(message));
}

namespace {

bool EqualsAsSet(const std::vector<TMove>& a, const std::vector<TMove>& b)
{
    if (a.size() != b.size())
        return false;
    for (const TMove& m : a) {
        bool bFound = false;
        for (const TMove& n : b)
            bFound = bFound || m == n;
        if (!bFound)
            return false;
    }
    return true;
}

std::string PrintMoveList(const std::vector<TMove>& moves)
{
    TMoveList list;
    for (const TMove& m : moves)
        if (list.m_nMoves < MOVE_LIST_SIZE)
            list.m_moves[list.m_nMoves++] = m;
    std::string out;
    ::PrintMoveList(list, &out, true);
    return out;
}

} // namespace

bool ResultMatches(const TResultLineInput& in)
{
    if (in.m_nOptions & OPT_ANSWER)
        return EqualsAsSet(in.m_Found, in.m_Answer);
    return !in.m_bHasExpectedKey || (in.m_Found.size() == 1 && in.m_Found[0] == in.m_ExpectedKey);
}

std::string FormatResultLine(const TResultLineInput& in, const TChessboard& startBoard)
{
    const std::string head = "[" + in.m_sThreadsText + "] ";
    const std::string id = std::to_string(in.m_nNumber) + in.m_sTag;
    const std::string ms = std::to_string(in.m_nMs);
    if ((in.m_nOptions & OPT_EXPECTEDSORTWHITEMOVES) && !in.m_sExpectedSortFailure.empty())
        return head + "Test #" + id + " failed: " + in.m_sExpectedSortFailure + "\n";
    if (in.m_nOptions & OPT_EXPECTEDSORTWHITEMOVESONLY)
        return head + "Test #" + id + " ok (" + ms + " msec) - ExpectedSortWhiteMovesOnly.\n";
    if ((in.m_nOptions & OPT_ANSWER) || in.m_bHasMainVariant) {
        if (in.m_bLineSkipped)
            return head + "Test #" + id + " not proved, a line was skipped (" + ms + " msec).\n";
        if (ResultMatches(in))
            return head + "Test #" + id + " ok (" + ms + " msec).\n";
        if (in.m_bStopped)
            return head + "Test #" + id + " stopped (" + ms + " msec).\n";
        return head + "Test #" + id + " failed:\n\tfound:\n" + PrintMoveList(in.m_Found) + "\tshould be:\n"
               + PrintMoveList(in.m_Answer);
    }
    const std::string keys = MovesTextOnBoard(startBoard, in.m_Found);
    std::string verdict = in.m_bStopped ? (keys.empty() ? "Stopped" : keys + ", stopped")
                                        : (keys.empty() ? "No solution" : keys);
    if (in.m_bLineSkipped)
        verdict = (keys.empty() ? "Not proved" : keys + ", not proved") + std::string(", a line was skipped");
    return head + "Prob.#" + id + " " + verdict + " (" + ms + " msec).\n";
}
