// Comparing the open collection with another problem file position by
// position: appending the other file's new positions, or removing the
// positions the other file holds.  The user keeps the result (saved at
// once) or rejects it (the collection is as it was).
#include "ui/MainWindow.h"

#include <cstring>
#include <map>
#include <set>

#include "board/node/ChessException.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "ui/DisplayTexts.h"
#include "ui/UiText.h"
#include "ui/WindowServices.h"

namespace ui {
namespace {

bool SamePosition(const TChessProblem& a, const TChessProblem& b)
{
    const TChessboard* x = a.GetStartBoard();
    const TChessboard* y = b.GetStartBoard();
    return x && y && std::memcmp(x->m_squares, y->m_squares, 64) == 0;
}

uint16_t Moves(const TChessProblem& p)
{
    return static_cast<uint16_t>((p.m_wPlies + 1) / 2);
}

const char* const kSaveQuestion = "\n\nDo you want to save changes? (select 'No' to reject them)";

} // namespace

bool TMainWindow::ReadOtherProblemFile(TProblemCollection& other)
{
    if (AnySolvingSession()) {
        if (Ask("All pending threads of mate search will be stopped.\nDo you want to continue?", CaptionQuestion(),
                platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return false;
        StopAllSessionsAndWait();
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

void TMainWindow::AppendProblemsFromOtherFile()
{
    TProblemCollection other;
    if (!ReadOtherProblemFile(other))
        return;
    TProblemCollection& mine = GetProgramCollection();
    const int64_t current = m_nCurrent;
    std::set<uint32_t> appended;
    std::map<uint32_t, uint16_t> otherLengths;
    for (auto& [number, pOther] : other.m_Collection) {
        if (pOther == nullptr)
            continue;
        const TChessProblem* pFound = nullptr;
        for (const auto& [n, p] : mine.m_Collection)
            if (p != nullptr && SamePosition(*p, *pOther)) {
                pFound = p;
                break;
            }
        if (pFound == nullptr) {
            const uint32_t next = static_cast<uint32_t>(GetLastProblemNumber(mine) + 1);
            pOther->m_nNumber = next;
            {
                TCriticalSectionGuard guard(&GetCollectionLock());
                mine.m_Collection[next] = pOther;
            }
            pOther = nullptr; // the open collection owns it now
            appended.insert(next);
        } else if (Moves(*pFound) != Moves(*pOther)) {
            otherLengths[pFound->GetNumber()] = Moves(*pOther);
        }
    }
    std::string report = "Appended problems: " + std::to_string(appended.size());
    if (!otherLengths.empty()) {
        report += "\nMoreover some problems differ only by stipulation (#n): \n";
        bool bFirst = true;
        for (const auto& [n, moves] : otherLengths) {
            report += (bFirst ? "" : ", ") + std::to_string(n) + " #" + std::to_string(Moves(*mine.Find(n))) + " vs. #" +
                      std::to_string(moves);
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
            delete mine.m_Collection[n];
            mine.m_Collection.erase(n);
        }
    }
    if (current >= 0)
        GoToProblem(current, true, false);
}

void TMainWindow::RemoveProblemsFoundInOtherFile()
{
    TProblemCollection other;
    if (!ReadOtherProblemFile(other))
        return;
    TProblemCollection& mine = GetProgramCollection();
    const int64_t current = m_nCurrent;
    std::map<uint32_t, TChessProblem*> removed;
    bool bCurrentKept = false;
    for (const auto& [number, pOther] : other.m_Collection) {
        if (pOther == nullptr)
            continue;
        for (auto it = mine.m_Collection.begin(); it != mine.m_Collection.end(); ++it) {
            if (it->second == nullptr || !SamePosition(*it->second, *pOther))
                continue;
            if (static_cast<int64_t>(it->first) == current) {
                bCurrentKept = true;
            } else {
                TCriticalSectionGuard guard(&GetCollectionLock());
                removed[it->first] = it->second;
                mine.m_Collection.erase(it);
            }
            break;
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
        for (auto& [n, p] : removed)
            delete p;
    } else {
        TCriticalSectionGuard guard(&GetCollectionLock());
        for (auto& [n, p] : removed)
            mine.m_Collection[n] = p;
    }
    if (current >= 0)
        GoToProblem(current, true, false);
}

} // namespace ui
