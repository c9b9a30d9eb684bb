// Going from one problem to another: the guard against re-entry, the question
// about a pending search and what the problem left behind.
#include "ui/window/MainWindow.h"

#include <QCheckBox>

#include <algorithm>
#include <exception>
#include <optional>
#include <map>

#include "problems/BoardVerdicts.h"
#include "problems/SolutionTexts.h"
#include "problems/VariantLines.h"
#include "problems/VariantOperations.h"
#include "ui/helpers/AnalysisSettings.h"
#include "board/texts/Fen.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/OnlineTablebase.h"
#include "solving/AnalysisThreads.h"
#include "solving/DisplayAnalysis.h"

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/BlackMobility.h"
#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramDirectory.h"
#include "platform/Scheduling.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "problems/PositionServices.h"
#include "problems/ProblemParser.h"
#include "problems/PredefinedIndications.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/StartingPositions.h"
#include "registers/RegisterHashTable.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/common/MoveCutoffs.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/selection/SingleQueenMateDetection.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/ProgressCallback.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "solving/RegressionTest.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "solving/TablebaseProbeStart.h"
#include "ui/state/CommandTable.h"
#include "ui/dialogs/HeuristicsDialog.h"
#include "ui/services/DisplayTexts.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/state/MenuStates.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/dialogs/LineDialogs.h"
#include "ui/options/OptionsDialog.h"
#include "ui/helpers/ProblemDatabaseLinks.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/helpers/TagsFile.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ui {

// Navigation does not re-enter itself from the events handled while it asks.
class TMainWindow::TNavigationGuard {
public:
    explicit TNavigationGuard(TMainWindow& w)
        : m_w(w)
    {
        std::lock_guard lock(m_w.m_mtxNavigation);
        m_bEntered = !m_w.m_bNavigationBusy;
        m_w.m_bNavigationBusy = true;
    }
    ~TNavigationGuard()
    {
        if (!m_bEntered)
            return;
        std::lock_guard lock(m_w.m_mtxNavigation);
        m_w.m_bNavigationBusy = false;
    }
    bool Entered() const { return m_bEntered; }

private:
    TMainWindow& m_w;
    bool m_bEntered = false;
};

bool TMainWindow::AskAboutPendingSearch(bool& bSearchGoesOn)
{
    bSearchGoesOn = false;
    if (!IsCurrentProblemSolving())
        return true;
    const int answer = Ask(Lang("Trwa szukanie mata. Czy chcesz zatrzymać to zadanie?",
                                "Search for mate pending. Do you want to stop this task?",
                                "Триває пошук мату. Зупинити це завдання?"),
                           Lang("Nawigacja między problemami", "Navigation between problems", "Навігація між задачами"),
                           platform::MB_ICONQUESTION | platform::MB_YESNOCANCEL);
    if (answer == platform::IDCANCEL)
        return false;
    if (answer == platform::IDYES)
        StopSolve();
    else
        bSearchGoesOn = true;
    return true;
}

void TMainWindow::ReleaseLeftProblemMemory()
{
    // What the search of the problem being left learnt can take much of the
    // memory; it is given back before another problem is shown.  A stopped
    // search has ended when the stop returns; its thread, which may still be
    // winding down, stores nothing more, and the register and the counts
    // are emptied under their own locks.
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || IsProblemSolving(problem->GetNumber()))
        return;
    ShowStatus(Lang("Usuwanie danych tymczasowych z pamięci...", "Removing temporary data from memory...",
                    "Видалення тимчасових даних з пам'яті..."));
    m_pView->repaint();
    if (problem->m_TempRegister)
        problem->m_TempRegister->Clear(0, false);
    problem->ClearSubtreeSizes();
    // The precalculated tables serve every problem: only when no search
    // runs are they given back too.
    if (!AnySolvingSession())
        TGlobalRegisterManager::Instance().ReleaseAll(true);
    ShowStatus(std::string());
}

void TMainWindow::EndMoveShownBeforeLeaving()
{
    // The demonstration of the main variant ends first: the move still being
    // shown would otherwise start the next analysis of the problem being left.
    g_bShowVariant.store(false);
    // A presentation belongs to the problem being left; paused, its marked
    // move would hold the board below.
    if (IsPresenting()) {
        StopPresentation();
        UpdateToolbar();
    }
    // The move being shown is made on the board it started from before
    // another board is shown; a navigation asked for meanwhile is ignored.
    while (m_bAnimatingMove) {
        QThread::msleep(1);
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

void TMainWindow::GoToProblem(int64_t nTarget, bool bByNumber, bool bAddToHistory, int nVariantArg)
{
    TNavigationGuard guard(*this);
    if (!guard.Entered())
        return;
    // The column beside the board starts again on the moves made.
    m_bPositionDetails = false;
    bool bSearchGoesOn = false;
    // While the problem list is open the search goes on unasked.
    if (m_bProblemComboOpen && IsCurrentProblemSolving())
        bSearchGoesOn = true;
    else if (!AskAboutPendingSearch(bSearchGoesOn))
        return;
    if (!bSearchGoesOn)
        ReleaseLeftProblemMemory();
    m_bMovesMode = true;
    if (AskSaveChanges(bSearchGoesOn) != 0)
        return;
    EndMoveShownBeforeLeaving();

    TProblemCollection& collection = GetProgramCollection();
    if (collection.m_Collection.empty())
        return;
    TChessProblem* target = nullptr;
    if (bByNumber) {
        target = collection.Find(static_cast<uint32_t>(nTarget));
        if (target == nullptr)
            return;
    } else {
        auto it = collection.m_Collection.find(static_cast<uint32_t>(std::max<int64_t>(m_nCurrent, 0)));
        if (it == collection.m_Collection.end())
            it = collection.m_Collection.begin();
        if (nTarget < 0) {
            // From the first problem the list wraps to the last.
            target = it == collection.m_Collection.begin() ? collection.m_Collection.rbegin()->second.get()
                                                           : std::prev(it)->second.get();
        } else if (std::next(it) != collection.m_Collection.end()) {
            target = std::next(it)->second.get();
        } else {
            if (Ask(Lang("To jest ostatni problem.\nCzy chcesz utworzyć nowy?",
                         "This is the last problem.\nDo you want to create a new one?",
                         "Це остання задача.\nСтворити нову?"),
                    CaptionQuestion(), platform::MB_ICONQUESTION | platform::MB_YESNO) == platform::IDYES) {
                AddTwoKingsProblem(collection.m_Collection.rbegin()->first + 1, true);
                m_MarkChoice = {};
                return;
            }
            // No: the last problem is shown again, as a problem gone to is.
            target = it->second.get();
        }
    }
    if (target->GetNumber() != m_nCurrent) {
        // The first board made by hand is remembered only while its problem
        // stays current.
        if (TChessProblem* left = CurrentProblem())
            left->m_pFirstHandMadeBoard = nullptr;
        target->m_pFirstHandMadeBoard = nullptr;
        if (bAddToHistory)
            m_Viewed.Push(target->GetNumber());
        RememberProblemState(m_Saved, target, false);
    }
    // An invalid start position goes up to the caller's error box.
    SelectProblem(target, true);
    ShowMainVariantIfAsked(nVariantArg != 0);
    // A mark clicked before starts no cycle here: its boards may be gone
    // and their addresses taken by others.
    m_MarkChoice = {};
}

void TMainWindow::NewProblem()
{
    TNavigationGuard guard(*this);
    if (!guard.Entered())
        return;
    bool bSearchGoesOn = false;
    if (!AskAboutPendingSearch(bSearchGoesOn))
        return;
    if (!bSearchGoesOn)
        ReleaseLeftProblemMemory();
    if (AskSaveChanges(bSearchGoesOn) != 0)
        return;
    EndMoveShownBeforeLeaving();
    TProblemCollection& collection = GetProgramCollection();
    AddTwoKingsProblem(collection.m_Collection.empty() ? 1 : collection.m_Collection.rbegin()->first + 1, true);
    m_MarkChoice = {};
}

} // namespace ui
