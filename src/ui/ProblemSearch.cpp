#include "ui/ProblemSearch.h"

#include "board/Chessboard.h"
#include "board/Fen.h"
#include "board/PieceCodes.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"

#include <algorithm>
#include <cctype>
#include <fstream>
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

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsUnrestricted(const TCountRange& r, TCountKind kind)
{
    return r.from == CountRanges[kind].unrestricted.from && r.to == CountRanges[kind].unrestricted.to;
}

// The twelve counts of a position, in the order of TCountKind.
std::array<int32_t, COUNT_KINDS> Counts(const TChessboard& board)
{
    int32_t wf = 0, bf = 0, wp = 0, bp = 0, wm = 0, bm = 0;
    for (uint8_t code : board.m_squares) {
        if (code == EMPTY || !IsValidPieceCode(code))
            continue;
        const bool bWhite = IsWhitePiece(code);
        const int kind = PieceKind(code);
        if (kind == KIND_PAWN)
            (bWhite ? wp : bp) += 1;
        else
            (bWhite ? wf : bf) += 1;
        if (kind == KIND_QUEEN || kind == KIND_ROOK)
            (bWhite ? wm : bm) += 1;
    }
    return {wf + bf + wp + bp, wf + bf, wf + wp, bf + bp, wf, bf, wm + bm, wm, bm, wp + bp, wp, bp};
}

std::vector<std::string> CriteriaLines(const TFindCriteria& c)
{
    std::vector<std::string> lines;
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
    for (int k = 0; k < COUNT_KINDS; ++k)
        if (!IsUnrestricted(c.counts[k], static_cast<TCountKind>(k)))
            lines.push_back(CountRanges[k].sLine + std::to_string(c.counts[k].from) + " to " +
                            std::to_string(c.counts[k].to));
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

TProblemSearchResults SearchProblems(const TProblemCollection& collection, const TFindCriteria& c,
                                     const std::atomic<bool>& bRunning, const std::string& logFile)
{
    TProblemSearchResults results;
    // The find text may be a FEN: only its placement counts.
    std::string placement;
    if (IsValidFen(c.sText)) {
        placement = c.sText.substr(c.sText.find_first_not_of(' '));
        placement = placement.substr(0, placement.find(' '));
    }
    const std::regex pattern(c.bRegex ? c.sText : std::string(".*"),
                             c.bCaseSensitive ? std::regex::ECMAScript : std::regex::ECMAScript | std::regex::icase);
    const std::string upper = Upper(c.sText);
    bool bCounts = false;
    for (int k = 0; k < COUNT_KINDS; ++k)
        bCounts = bCounts || !IsUnrestricted(c.counts[k], static_cast<TCountKind>(k));
    results.criteriaLines = CriteriaLines(c);

    std::ofstream log(logFile);
    for (const auto& [n, problem] : collection.m_Collection) {
        if (!bRunning.load())
            break;
        const TChessboard* board = problem == nullptr ? nullptr : problem->GetStartBoard();
        if (board == nullptr)
            continue;
        const std::string& description = problem->GetDescription();
        if (!c.sText.empty()) {
            bool bText;
            if (!placement.empty())
                bText = ToFen(*board, true) == placement;
            else if (c.bRegex)
                bText = std::regex_search(description, pattern);
            else if (c.bCaseSensitive)
                bText = description.find(c.sText) != std::string::npos;
            else
                bText = Upper(description).find(upper) != std::string::npos;
            if (!bText)
                continue;
        }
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
        if (bCounts) {
            const std::array<int32_t, COUNT_KINDS> counts = Counts(*board);
            bool bIn = true;
            for (int k = 0; k < COUNT_KINDS && bIn; ++k)
                bIn = counts[k] >= c.counts[k].from && counts[k] <= c.counts[k].to;
            if (!bIn)
                continue;
        }
        if (log)
            log << n << "\n" << std::flush;
        results.matches.push_back(static_cast<int32_t>(n));
    }
    return results;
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
