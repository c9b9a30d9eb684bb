#include "ui/state/ProblemSearch.h"

#include "ui/state/RedoLists.h"

#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "platform/Ticks.h"
#include "platform/LogFile.h"
#include "problems/ChessProblem.h"
#include "problems/PositionTexts.h"
#include "problems/ProblemCollection.h"
#include "problems/TextUtilities.h"
#include "registers/ChessboardId.h"
#include "registers/SolvedProblemsFiles.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/runtime/HeuristicTexts.h"
#include "settings/Options.h"
#include "solving/ProblemHeuristics.h"
#include "ui/solvinghost/SolvingSessions.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>

namespace ui {
namespace {

const TCountRangeInfo CountRanges[COUNT_KINDS] = {
    {{3, 64}, "Search by num.of pieces on board: from ", "Improper number of pieces on chessboard."},
    {{2, 64}, "Search by num.of figures on board: from ", "Improper number of figures on chessboard."},
    {{2, 63}, "Search by num.of white pieces on board: from ", "Improper number of white pieces on chessboard."},
    {{1, 63}, "Search by num.of black pieces on board: from ", "Improper number of black pieces on chessboard."},
    {{1, 63}, "Search by num.of white figures on board: from ", "Improper number of white figures on chessboard."},
    {{1, 63}, "Search by num.of black figures on board: from ", "Improper number of black figures on chessboard."},
    {{0, 62}, "Search by num.of major figures on board: from ", "Improper number of major figures on chessboard."},
    {{0, 62}, "Search by num.of white major figures on board: from ", "Improper number of white major figures."},
    {{0, 62}, "Search by num.of black major figures on board: from ", "Improper number of black major figures."},
    {{0, 62}, "Search by num.of pawns on board: from ", "Improper number of pawns on chessboard."},
    {{0, 62}, "Search by num.of white pawns on board: from ", "Improper number of white pawns on chessboard."},
    {{0, 62}, "Search by num.of black pawns on board: from ", "Improper number of black pawns on chessboard."},
};

// Upper case over every letter, the Polish and Ukrainian ones as well as
// the ASCII ones: "łódź" finds "Łódź".
std::string Upper(const std::string& text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

bool IsUnrestricted(const TCountRange& r, TCountKind kind)
{
    return r.from == CountRanges[kind].unrestricted.from && r.to == CountRanges[kind].unrestricted.to;
}

// The twelve counts of a position, in the order of TCountKind: the men off
// the squares, the queens and rooks from the board's counters.
std::array<int32_t, COUNT_KINDS> Counts(const TChessboard& board)
{
    const TMaterialCount m = CountPiecesByColorAndKind(board);
    const int32_t f = m.m_nPieces, n = m.m_nPawns, wf = m.m_nWhitePieces, wn = m.m_nWhitePawns;
    const int32_t wm = board.m_nWhiteQueens + board.m_nWhiteRooks;
    const int32_t bm = board.m_nBlackQueens + board.m_nBlackRooks;
    return {f + n, f, wf + wn, (f - wf) + (n - wn), wf, f - wf, wm + bm, wm, bm, n, wn, n - wn};
}

std::vector<std::string> CriteriaLines(const TFindCriteria& c)
{
    std::vector<std::string> lines;
    if (c.bSimilarOnly)
        lines.push_back("Similar positions only");
    if (!c.sText.empty())
        lines.push_back("Search for problems by FEN or with description containing: " + c.sText);
    if (!c.tags.empty()) {
        std::string joined;
        for (const std::string& tag : c.tags)
            joined += (joined.empty() ? "" : ", ") + tag;
        lines.push_back("Search for problems tagged/labelled with: " + joined);
    }
    if (!c.sFen.empty())
        lines.push_back("Search by FEN code: " + c.sFen);
    if (c.mateIn.from != 1 || c.mateIn.to != 300)
        lines.push_back("Search by stipulation (num.of moves) : from #" + std::to_string(c.mateIn.from) + " to #" +
                        std::to_string(c.mateIn.to));
    if (c.bBlackKingOnEdge)
        lines.push_back("Search positions when black king on band only");
    if (c.bUnsolvedOnly)
        lines.push_back("Search for unsolved problems only (solved problems are marked with book(s) sign in the left "
                        "bottom corner)");
    for (int k = 0; k < COUNT_KINDS; ++k)
        if (!IsUnrestricted(c.counts[k], static_cast<TCountKind>(k)))
            lines.push_back(CountRanges[k].sLine + std::to_string(c.counts[k].from) + " to " +
                            std::to_string(c.counts[k].to));
    if (c.nHeuristicsMask != 0) {
        std::string line = "Search by the following heuristics:";
        for (int bit = 0; bit <= 30; ++bit)
            if (c.nHeuristicsMask & (1u << bit))
                line += std::string(" ") + GetSpecialHeuristicName(1u << bit);
        lines.push_back(line);
    }
    if (c.bSafeModeOnly)
        lines.push_back("Search positions with forced SafeMode only");
    return lines;
}

} // namespace

const TCountRangeInfo& CountRangeInfo(TCountKind kind)
{
    return CountRanges[kind];
}

TFindCriteria::TFindCriteria()
{
    for (int k = 0; k < COUNT_KINDS; ++k)
        counts[k] = CountRanges[k].unrestricted;
}

namespace {

// A problem the solver has settled: a mate or a no-mate stored for its start
// position as it stands.  The problem's own register answers when it is
// rooted there and no solve is writing it; otherwise (a problem not yet
// visited since the file was opened, one whose position changed, one being
// solved) the record file of the position does.
bool IsProblemSolved(const TChessProblem& problem)
{
    const TChessboard* pStart = problem.GetStartBoard();
    if (pStart == nullptr)
        return false;
    const uint16_t plies = pStart->m_shPliesLeft;
    const TChessboardRegister* pOwn = problem.m_Register.get();
    if (pOwn != nullptr && !IsProblemSolving(problem.GetNumber()) &&
        (pOwn->m_bTemporary || (std::equal(std::begin(pStart->m_squares), std::end(pStart->m_squares), pOwn->m_rootPosition) &&
                                problem.m_bRegisterRootChanged.load() == 0)))
        return pOwn->IsRootMate(plies) || pOwn->IsRootNoMate(plies);
    TChessboardRegister record;
    record.m_rootId.FromSquares(pStart->m_squares);
    record.m_sIndexFileName = GetSolvedProblemsDBFileName2(record.m_rootId);
    record.ReadIndexFile();
    return record.IsRootMate(plies) || record.IsRootNoMate(plies);
}

// The find text read once: a FEN's placement, a position id's squares, the
// pattern and the upper-case copy.
struct TTextCriterion {
    std::string sPlacement; // a FEN: its placement field
    uint8_t nMen = 0;       // the men of that placement
    bool bId = false;
    std::array<uint8_t, 64> idSquares{};
    std::regex pattern;
    std::string sUpper;

    explicit TTextCriterion(const TFindCriteria& c)
        : pattern(c.bRegex ? c.sText : std::string(".*"),
                  c.bCaseSensitive ? std::regex::ECMAScript : std::regex::ECMAScript | std::regex::icase)
        , sUpper(Upper(c.sText))
    {
        if (IsValidFen(c.sText)) {
            sPlacement = c.sText.substr(c.sText.find_first_not_of(' '));
            sPlacement = sPlacement.substr(0, sPlacement.find(' '));
            nMen = CountLetters(sPlacement);
        } else if (!c.sText.empty()) {
            // Any id that decodes names the squares to look for, those of a
            // diagram no game could reach among them.
            try {
                TChessboardId id;
                bId = id.FromAlphanum6(c.sText);
                if (bId)
                    id.ToSquares(idSquares.data());
            } catch (...) {
                bId = false;
            }
        }
    }

    bool Matches(const TFindCriteria& c, const TChessProblem& problem, const TChessboard& board, uint8_t byAllowance) const
    {
        if (c.sText.empty())
            return true;
        const std::string& description = problem.GetDescription();
        if (!sPlacement.empty()) {
            if (byAllowance == 0)
                return !c.bSimilarOnly && ToFen(board, true) == sPlacement;
            return PlacementDistance(board, sPlacement, true) <= byAllowance &&
                   (!c.bSimilarOnly || ToFen(board, true) != sPlacement);
        }
        if (bId)
            return std::equal(idSquares.begin(), idSquares.end(), board.m_squares);
        if (c.bRegex)
            return std::regex_search(description, pattern);
        if (c.bCaseSensitive)
            return description.find(c.sText) != std::string::npos;
        return Upper(description).find(sUpper) != std::string::npos;
    }
};

bool SatisfiesHeuristics(const TFindCriteria& c, const TProblemHeuristics& h)
{
    if ((c.nHeuristicsMask & h.m_nMask) == 0)
        return false;
    if (c.nHeuristicsMask == SH_FINDFORCEDMATE)
        return h.m_byForcedMateMode == c.byForcedMateMode;
    if (c.nHeuristicsMask == SH_KEEPKINGONTHEEDGE)
        return h.m_byKingMoveMode == c.byKingMoveMode;
    return true;
}

std::string RelaxationLine(const TChessboard& board, bool bTimeDependent)
{
    return "\n\t" + GetHeuristicsDescription(board, false) + (bTimeDependent ? "* (time-dependent relaxation)" : "");
}

// The heuristics test of one problem: whether it matches, and with relaxed
// heuristics the chain of heuristics it went through in text.
bool MatchesHeuristics(const TFindCriteria& c, TChessProblem& problem, bool bFreeMemory, std::string& text)
{
    const TProblemHeuristics h = ComputeProblemHeuristics(problem, bFreeMemory);
    if (c.bSafeModeOnly && !h.m_bSafeModeForced)
        return false;
    TChessboard& start = *problem.GetStartBoard();
    TProblemHeuristics shown = h;
    if (c.bRelaxed) {
        if (start.m_pContext != nullptr && SwitchFindForcedMateToExtEdge(start))
            shown.m_nMask = start.m_specialHeuristics;
        text = "\t" + GetHeuristicsDescription(start, false);
    }
    // A search for forced safe mode alone matches here; any other starts
    // the relaxation's clock now, as for a solve.
    bool bMatch = c.nHeuristicsMask == 0;
    if (!bMatch) {
        const uint64_t now = platform::GetTickCount64();
        problem.m_nSolveStartTick = now;
        problem.m_nPassStartTick.store(now);
        bMatch = SatisfiesHeuristics(c, shown);
    }
    if (!c.bRelaxed)
        return bMatch;
    // With relaxations the whole chain is listed, also after a match.
    for (;;) {
        const TRelaxedHeuristics r = GetRelaxedProblemHeuristics(problem);
        if (r.m_Heuristics.m_nMask == 0)
            break;
        text += RelaxationLine(start, r.m_bTimeDependent);
        bMatch = bMatch || SatisfiesHeuristics(c, r.m_Heuristics);
    }
    return bMatch;
}

void AppendLine(const std::string& file, const std::string& line)
{
    if (file.empty())
        return;
    if (std::FILE* out = platform::OpenLogFile(file, true)) {
        std::fputs(line.c_str(), out);
        std::fclose(out);
    }
}

struct TCloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

void SetSearchLogFiles(TProblemSearchRun& run)
{
    // In the working directory, like the other logs a user asks for (the
    // moves logs, the register load log): a search started from a folder
    // leaves its logs there.
    run.sLogFile = "SearchProblems.log";
    run.sHeuristicsLogFile = "SearchHeuristics.log";
}

TProblemSearchResults SearchProblems(const TProblemCollection& collection, const TFindCriteria& c,
                                     const TProblemSearchRun& run)
{
    // A search for forced safe mode looks past the quick mode's own rule.
    const bool bQuickMode = QuickMode.load();
    if (c.bSafeModeOnly)
        QuickMode.store(true);
    struct TQuickModeBack {
        bool bChanged, bValue;
        ~TQuickModeBack()
        {
            if (bChanged)
                QuickMode.store(bValue);
        }
    } quickModeBack{c.bSafeModeOnly, bQuickMode};

    if (!run.sHeuristicsLogFile.empty())
        if (std::FILE* emptied = platform::OpenLogFile(run.sHeuristicsLogFile, false))
            std::fclose(emptied);
    // The matches log is rewritten before the find text is examined: a
    // pattern that does not compile leaves it empty, never the last search's.
    std::unique_ptr<std::FILE, TCloseFile> log(run.sLogFile.empty() ? nullptr : platform::OpenLogFile(run.sLogFile, false));
    TProblemSearchResults results;
    const TTextCriterion text(c);
    bool bCounts = false;
    for (int k = 0; k < COUNT_KINDS; ++k)
        bCounts = bCounts || !IsUnrestricted(c.counts[k], static_cast<TCountKind>(k));
    const bool bHeuristics = c.nHeuristicsMask != 0 || c.bSafeModeOnly;
    // The criteria are listed once a problem of the exact pass is looked
    // at: an empty collection lists none, a search that starts past that
    // pass only its similar-only line.
    if (c.bSimilarOnly)
        results.criteriaLines = {"Similar positions only"};
    bool bCriteriaListed = false;

    const uint8_t byMaxAllowance = static_cast<uint8_t>(text.nMen / 5 + 1);
    uint64_t nVisits = 0;
    for (uint8_t a = run.byFirstAllowance;;) {
        // A problem kept as text is searched as it reads, without being made
        // whole.
        std::unique_ptr<TChessProblem> scratch;
        for (const auto& [n, entry] : collection.m_Collection) {
            ++nVisits;
            if (run.pRunning != nullptr && !run.pRunning->load())
                break;
            if (a == 0 && !bCriteriaListed) {
                results.criteriaLines = CriteriaLines(c);
                bCriteriaListed = true;
            }
            TChessProblem* problem = entry.Look(scratch);
            TChessboard* board = problem == nullptr ? nullptr : problem->GetStartBoard();
            if (board == nullptr)
                continue;
            if (!text.Matches(c, *problem, *board, a))
                continue;
            if (!std::includes(problem->m_Tags.begin(), problem->m_Tags.end(), c.tags.begin(), c.tags.end()))
                continue;
            if (!c.sFen.empty() && ToFen(*board, true) != c.sFen)
                continue;
            const int32_t moves = (problem->m_wPlies + 1) / 2;
            if (moves < c.mateIn.from || moves > c.mateIn.to)
                continue;
            if (c.bBlackKingOnEdge) {
                const int f = board->m_blackKingFile, r = board->m_blackKingRank;
                if (f < 0 || (f != 0 && f != 7 && r != 0 && r != 7))
                    continue;
            }
            if (c.bUnsolvedOnly && IsProblemSolved(*problem))
                continue;
            if (bCounts) {
                const std::array<int32_t, COUNT_KINDS> counts = Counts(*board);
                bool bIn = true;
                for (int k = 0; k < COUNT_KINDS && bIn; ++k)
                    bIn = counts[k] >= c.counts[k].from && counts[k] <= c.counts[k].to;
                if (!bIn)
                    continue;
            }
            std::string heuristicsText;
            if (bHeuristics) {
                AppendLine(run.sHeuristicsLogFile, std::to_string(n) + "\n");
                if (nVisits % 10 == 1 && run.progress)
                    run.progress(static_cast<double>(nVisits) / static_cast<double>(collection.m_Collection.size()),
                                 static_cast<int>(results.matches.size()));
                if (run.pUndoneMoves != nullptr)
                    run.pUndoneMoves->Clear(static_cast<uint32_t>(n));
                if (!MatchesHeuristics(c, *problem, static_cast<int64_t>(n) != run.nCurrentProblem, heuristicsText))
                    continue;
            }
            if (log) {
                std::fputs((std::to_string(n) + "\n").c_str(), log.get());
                if (!heuristicsText.empty())
                    std::fprintf(log.get(), "%s\n", heuristicsText.c_str());
                std::fflush(log.get());
            }
            results.matches.push_back(static_cast<int32_t>(n));
        }
        if (!results.matches.empty() && a > 0)
            results.bySimilarState = 1;
        // Only a FEN text that matched nothing exactly looks for similar
        // positions, and never a search by heuristics.
        if ((!results.matches.empty() && a == 0) || text.sPlacement.empty() || c.nHeuristicsMask != 0)
            break;
        if (++a > byMaxAllowance)
            break;
        a = byMaxAllowance;
    }
    return results;
}

std::vector<std::pair<std::string, uint32_t>> HeuristicsSearchItems()
{
    std::vector<std::pair<std::string, uint32_t>> items;
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t value = 1u << bit;
        const std::string name = GetSpecialHeuristicName(value);
        if (name.empty() || name[0] == '.')
            continue;
        if (value == SH_KEEPKINGONTHEEDGE) {
            items.emplace_back("SH_DONTLETKINGMOVE", 5);
            items.emplace_back("SH_DONTLETKINGMOVE with exceptions", 6);
            items.emplace_back(name, value);
        } else if (value == SH_FINDFORCEDMATE) {
            items.emplace_back(name + " without other heuristics", 512);
            items.emplace_back(name + " with other heuristics", 513);
            items.emplace_back(name + " partially with other heuristics", 511);
        } else {
            items.emplace_back(name, value);
        }
    }
    return items;
}

void SetHeuristicsCriterion(TFindCriteria& c, uint32_t nValue)
{
    c.byForcedMateMode = 0;
    c.byKingMoveMode = 0;
    switch (nValue) {
    case 513: c.nHeuristicsMask = 512; c.byForcedMateMode = 1; break;
    case 511: c.nHeuristicsMask = 512; c.byForcedMateMode = 255; break;
    case 5: c.nHeuristicsMask = 4; c.byKingMoveMode = 1; break;
    case 6: c.nHeuristicsMask = 4; c.byKingMoveMode = 2; break;
    default: c.nHeuristicsMask = nValue; break;
    }
}

int32_t NextSearchMatch(TProblemSearchResults& r, int32_t nCurrent, bool bFirst, bool bBackward)
{
    const std::vector<int32_t>& m = r.matches;
    if (m.empty())
        return -1;
    const int32_t last = static_cast<int32_t>(m.size()) - 1;
    if (bFirst) {
        r.nIndex = 0;
        return m.front();
    }
    if (bBackward) {
        auto it = std::upper_bound(m.begin(), m.end(), nCurrent);
        if (it == m.begin())
            return -1;
        --it;
        if (*it < nCurrent)
            return *it;
        if (it == m.begin())
            return -1;
        r.nIndex = std::max(0, r.nIndex - 1);
        return *std::prev(it);
    }
    auto it = std::lower_bound(m.begin(), m.end(), nCurrent);
    if (it == m.end())
        return -1;
    if (*it > nCurrent)
        return *it;
    if (std::next(it) == m.end())
        return -1;
    r.nIndex = std::min(last, r.nIndex + 1);
    return *std::next(it);
}

} // namespace ui
