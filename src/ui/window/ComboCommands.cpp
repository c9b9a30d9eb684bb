// Choosing a problem by number or from the list with descriptions, adding
// or removing a tag of the current problem, and editing its description.
#include "ui/window/MainWindow.h"

#include <cstdlib>
#include <memory>

#include "board/node/ChessException.h"
#include "platform/MessageBox.h"
#include "platform/CodePoints.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "ui/dialogs/LineDialogs.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

namespace ui {
namespace {

// The number at the start of an entry ("12", "12. #3 Smith"), as the list
// and a typed text give it; 0 when there is none.
int64_t LeadingNumber(const std::string& text)
{
    return std::atoll(text.c_str());
}

} // namespace

void TMainWindow::ShowProblemCombo(bool bWithDescriptions)
{
    // The window's keys work while the list is open: its own key opens no
    // second list.
    if (m_bProblemComboOpen || AskSaveChanges(false) != 0)
        return;
    std::vector<std::string> items;
    int nSelected = -1;
    // The list reads the problems kept as text without making them whole.
    std::unique_ptr<TChessProblem> scratch;
    for (const auto& [number, entry] : GetProgramCollection().m_Collection) {
        if (entry == nullptr)
            continue;
        if (static_cast<int64_t>(number) == m_nCurrent)
            nSelected = static_cast<int>(items.size());
        std::string item = std::to_string(number);
        if (bWithDescriptions) {
            const TChessProblem* pProblem = entry.Look(scratch);
            // The cut counts characters, and never splits one.
            item += ". #" + std::to_string(pProblem->GetStipulationMoveCount()) + " " +
                    std::string(platform::CutToCodePoints(pProblem->GetDescription(), 1000));
        }
        items.push_back(std::move(item));
    }
    const auto exists = [](int64_t n) {
        return n >= 0 && GetProgramCollection().m_Collection.count(static_cast<uint32_t>(n)) != 0;
    };
    // The box is the caller here: the error of a start position the list
    // passes through is shown by it, as a command's would be.
    const auto go = [this](int64_t n) {
        try {
            GoToProblem(n, true, true, 1);
        } catch (const ChessException& e) {
            Ask(e.what(), CaptionError(), platform::MB_ICONWARNING);
        }
    };
    // The board follows the entry the list passes through; a number no
    // problem has keeps the box open.
    TComboDialog dialog(
        this, Lang("Problem", "Problem", "Задача"), items, nSelected, "",
        [&](const std::string& text) {
            const int64_t n = LeadingNumber(text);
            if (!exists(n))
                return false;
            go(n);
            return true;
        },
        [&](const std::string& text) {
            const int64_t n = LeadingNumber(text);
            if (exists(n) && n != m_nCurrent)
                go(n);
        });
    // The window's keys reach their commands while the list is open (a
    // solve can be started on the problem shown, for one).
    dialog.addActions(actions());
    // The problems the box passes through get no tablebase work; the one
    // chosen gets it when the box closes.
    m_bProblemComboOpen = true;
    WindowServices().runDialog(dialog);
    m_bProblemComboOpen = false;
    if (m_pDisplayed != nullptr)
        SelectBoard(m_pDisplayed);
}

bool TMainWindow::TagCommand(const std::string& tag, bool bRemove)
{
    TChessProblem* problem = CurrentProblem();
    // The text is taken as it stands, an empty one too: adding it is asked
    // as a new tag, removing it is refused as no tag of the list.
    if (problem == nullptr)
        return false;
    const bool bKnown = GlobalTagSet.Contains(tag);
    if (bRemove && !bKnown) {
        Ask("Select the tag to delete from the list", CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    // A tag another problem already uses is added without a question.
    if (bRemove || !bKnown) {
        const std::string question = bRemove ? "Are you sure you want to delete the following tag from this problem?\n" + tag
                                             : "Are you sure you want to create a new tag:\n" + tag;
        if (Ask(question, CaptionQuestion(), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
            return false;
    }
    PushUndoSnapshot();
    if (bRemove) {
        problem->EditTags([&tag](std::set<std::string>& tags) { tags.erase(tag); });
        bool bUsed = false;
        std::unique_ptr<TChessProblem> scratch;
        for (const auto& [number, entry] : GetProgramCollection().m_Collection) {
            if (bUsed)
                break;
            const TChessProblem* pOther = entry.MayHaveTags() ? entry.Look(scratch) : nullptr;
            bUsed = pOther != nullptr && pOther->m_Tags.count(tag) != 0;
        }
        if (!bUsed)
            GlobalTagSet.Erase(tag);
    } else {
        problem->EditTags([&tag](std::set<std::string>& tags) { tags.insert(tag); });
        GlobalTagSet.Insert(tag);
    }
    UpdateToolbar();
    m_pView->update();
    return true;
}

void TMainWindow::ShowTagCombo(bool bRemove)
{
    const TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    std::vector<std::string> items;
    for (const std::string& tag : GlobalTagSet.Snapshot())
        if ((problem->m_Tags.count(tag) != 0) == bRemove)
            items.push_back(tag);
    if (bRemove && items.empty()) {
        Ask("No tags are assigned to this problem", CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    TComboDialog dialog(this, Lang("Tag", "Tag", "Тег"), items, -1,
                        bRemove ? "Select tag/label to remove" : "Select or enter tag/label",
                        [&](const std::string& text) { return TagCommand(text, bRemove); });
    WindowServices().runDialog(dialog);
}

void TMainWindow::EditDescription()
{
    // The description may change while the problem is solved: the solving
    // threads take their own copy of it for each report.
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    // The problem carries the text as it is typed; Cancel gives the saved
    // text back, OK keeps the typed one as one undo step.
    const std::string saved = problem->GetDescription();
    TLineDialog dialog(this, Lang("Opis", "Description", "Опис"), saved, {}, [](const std::string&) {},
                       [this, problem](const std::string& text) {
                           if (CurrentProblem() != problem)
                               return;
                           problem->SetDescription(text);
                           UpdateToolbar();
                           m_pView->update();
                       });
    const bool bCommit = WindowServices().runDialog(dialog) == QDialog::Accepted;
    // The problems may have been replaced while the box was open.
    if (CurrentProblem() != problem)
        return;
    const std::string typed = problem->GetDescription();
    problem->SetDescription(saved);
    if (bCommit && typed != saved) {
        PushUndoSnapshot();
        problem->SetDescription(typed);
    }
    UpdateToolbar();
    m_pView->update();
}

} // namespace ui
