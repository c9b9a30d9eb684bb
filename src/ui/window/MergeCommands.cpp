// Comparing the open collection with another problem file position by
// position: appending the other file's new positions, or removing the
// positions the other file holds.  The user keeps the result (saved at
// once) or rejects it (the collection is as it was).
#include "ui/window/MainWindow.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "board/node/ChessException.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "ui/services/DisplayTexts.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

namespace ui {
namespace {

using TSquares = std::array<TPieceCode, 64>;

// A problem's start squares and moves, read without making it whole.
struct TPositionOf {
    bool bHasBoard = false;
    TSquares squares{};
    uint16_t moves = 0;
};

TPositionOf PositionOf(const TCollectedProblem& entry)
{
    TPositionOf out;
    std::unique_ptr<TChessProblem> scratch;
    const TChessProblem* p = entry.Look(scratch);
    if (p == nullptr)
        return out;
    out.moves = static_cast<uint16_t>((p->m_wPlies + 1) / 2);
    if (const TChessboard* board = p->GetStartBoard()) {
        out.bHasBoard = true;
        std::memcpy(out.squares.data(), board->m_squares, 64);
    }
    return out;
}

const char* const kSaveQuestion = "\n\nDo you want to save changes? (select 'No' to reject them)";

} // namespace

bool TMainWindow::ReadOtherProblemFile(TProblemCollection& other)
{
    if (AnySolvingSession()) {
        if (Ask("All pending threads of mate search will be stopped.\nDo you want to continue?", CaptionQuestion(),
                platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return false;
        StopAllSessionsForFileOperation();
    }
    if (AskSaveChanges(false) != 0)
        return false;
    const std::string path = WindowServices().openFileName("cp");
    if (path.empty())
        return false;
    m_UndoneMoves.ClearAll();
    m_Viewed.Clear();
    try {
        LoadProblemFile(path, other, false);
    } catch (const ChessException& e) {
        Ask(e.Message(), "An error occurred", platform::MB_ICONWARNING);
        return false;
    } catch (const std::exception& e) {
        Ask(e.what(), "An error occurred", platform::MB_ICONWARNING);
        return false;
    }
    return true;
}

// The problem current before the merge is shown again as it was: a merge
// leaves it in the collection, and what its search learnt stays with it.
void TMainWindow::MakeCurrentAgain(int64_t nCurrent)
{
    if (nCurrent < 0)
        return;
    if (TChessProblem* problem = GetProgramCollection().Find(static_cast<uint32_t>(nCurrent)))
        SelectProblem(problem, false, false);
    m_pView->update();
}

void TMainWindow::AppendProblemsFromOtherFile()
{
    TProblemCollection other;
    if (!ReadOtherProblemFile(other))
        return;
    TProblemCollection& mine = GetProgramCollection();
    const int64_t current = m_nCurrent;
    // Each problem of the other file is compared with the first problem of
    // the open collection that has its position, in number order, the
    // problems appended before it included.  The positions are read in one
    // pass over each collection, making none of their problems whole.
    std::map<uint32_t, TPositionOf> others;
    std::set<TSquares> wanted;
    for (const auto& [number, entry] : other.m_Collection)
        if (entry != nullptr) {
            const TPositionOf position = PositionOf(entry);
            others[number] = position;
            if (position.bHasBoard)
                wanted.insert(position.squares);
        }
    std::map<TSquares, std::pair<uint32_t, uint16_t>> firstOf; // number and moves
    for (const auto& [n, entry] : mine.m_Collection) {
        if (entry == nullptr)
            continue;
        const TPositionOf position = PositionOf(entry);
        if (position.bHasBoard && wanted.count(position.squares) != 0)
            firstOf.try_emplace(position.squares, n, position.moves);
    }
    std::set<uint32_t> appended;
    std::map<uint32_t, std::pair<uint16_t, uint16_t>> otherLengths; // mine's moves, the other's
    for (auto& [number, entry] : other.m_Collection) {
        if (entry == nullptr)
            continue;
        const TPositionOf& position = others[number];
        const auto found = position.bHasBoard ? firstOf.find(position.squares) : firstOf.end();
        if (found == firstOf.end()) {
            const uint32_t next = static_cast<uint32_t>(GetLastProblemNumber(mine) + 1);
            entry.Renumber(next);
            {
                TCriticalSectionGuard guard(&GetCollectionLock());
                mine.m_Collection[next] = std::move(entry); // the open collection owns it now
            }
            appended.insert(next);
            if (position.bHasBoard)
                firstOf.emplace(position.squares, std::make_pair(next, position.moves));
        } else if (found->second.second != position.moves) {
            otherLengths[found->second.first] = {found->second.second, position.moves};
        }
    }
    std::string report = "Appended problems: " + std::to_string(appended.size());
    if (!otherLengths.empty()) {
        report += "\nMoreover some problems differ only by stipulation (#n): \n";
        bool bFirst = true;
        for (const auto& [n, moves] : otherLengths) {
            report += (bFirst ? "" : ", ") + std::to_string(n) + " #" + std::to_string(moves.first) + " vs. #" +
                      std::to_string(moves.second);
            bFirst = false;
        }
    }
    if (appended.empty()) {
        Ask(report, CaptionInformation(), platform::MB_ICONINFORMATION);
    } else if (Ask(report + kSaveQuestion, CaptionQuestion(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
               platform::IDYES) {
        OnFileSave();
    } else {
        TCriticalSectionGuard guard(&GetCollectionLock());
        for (uint32_t n : appended) {
            if (const auto it = mine.m_Collection.find(n); it != mine.m_Collection.end())
                ForgetVisitOf(it->second.IfMade());
            mine.m_Collection.erase(n);
        }
    }
    MakeCurrentAgain(current);
}

void TMainWindow::RemoveProblemsFoundInOtherFile()
{
    TProblemCollection other;
    if (!ReadOtherProblemFile(other))
        return;
    TProblemCollection& mine = GetProgramCollection();
    const int64_t current = m_nCurrent;
    // Each problem of the other file removes the first problem of the open
    // collection, in number order, that has its position and was not
    // removed yet; one that finds the current problem leaves it (and so
    // does every later one of that position).  The positions are read in
    // one pass over each collection, making none of their problems whole.
    std::map<TSquares, int> pending; // problems of the other file by position
    for (const auto& [number, entry] : other.m_Collection)
        if (entry != nullptr)
            if (const TPositionOf position = PositionOf(entry); position.bHasBoard)
                ++pending[position.squares];
    std::vector<uint32_t> toRemove;
    bool bCurrentKept = false;
    for (const auto& [n, entry] : mine.m_Collection) {
        if (entry == nullptr)
            continue;
        const TPositionOf position = PositionOf(entry);
        const auto it = position.bHasBoard ? pending.find(position.squares) : pending.end();
        if (it == pending.end() || it->second == 0)
            continue;
        if (static_cast<int64_t>(n) == current) {
            bCurrentKept = true;
            it->second = 0;
        } else {
            toRemove.push_back(n);
            --it->second;
        }
    }
    std::map<uint32_t, TCollectedProblem> removed;
    {
        TCriticalSectionGuard guard(&GetCollectionLock());
        for (const uint32_t n : toRemove) {
            auto it = mine.m_Collection.find(n);
            ForgetVisitOf(it->second.IfMade());
            removed[n] = std::move(it->second);
            mine.m_Collection.erase(it);
        }
    }
    std::string report = "Removed problems: " + std::to_string(removed.size());
    if (bCurrentKept)
        report += "\nWarning: the current problem cannot be removed.";
    if (removed.empty()) {
        Ask(report, CaptionInformation(), platform::MB_ICONINFORMATION);
    } else if (Ask(report + kSaveQuestion, CaptionQuestion(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
               platform::IDYES) {
        OnFileSave();
    } else {
        TCriticalSectionGuard guard(&GetCollectionLock());
        for (auto& [n, entry] : removed)
            mine.m_Collection[n] = std::move(entry);
    }
    MakeCurrentAgain(current);
}

} // namespace ui
