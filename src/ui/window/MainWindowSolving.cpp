// The window's solving commands: start, pause, resume, stop and the jump to
// the next first move, for a solve, the demonstration and a presentation.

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

void TMainWindow::StartSolve(bool bAllSolutions, TSolveKind kind)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || m_pDisplayed == nullptr)
        return;
    // A problem whose stop is still ending starts nothing, and says nothing:
    // the user has just asked for the stop.
    if (IsStopRequested(static_cast<int32_t>(problem->GetNumber())))
        return;
    // A paused presentation, or a paused demonstration, is set running.
    if (IsPresentationPaused() && !m_bDemonstrationPaused) {
        m_bPresentationPaused = false;
        m_pPresentation->start();
        UpdateToolbar();
        m_pView->update();
        return;
    }
    if (m_bDemonstrationPaused) {
        m_bDemonstrationPaused = false;
        if (m_pDisplayed->m_shPliesLeft == 0) {
            g_bShowVariant.store(false);
            if (IsPresentationPaused()) {
                m_bPresentationPaused = false;
                m_pPresentation->start();
            }
            UpdateToolbar();
            m_pView->update();
            return;
        }
        m_pView->update();
    }
    if (IsCurrentProblemSolving()) {
        Ask(SolvePendingText(), CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    // A position being set up is checked first; a position that fails the
    // check is not solved.
    if (IsPositionSettingMode() && !TogglePositionSettingMode())
        return;
    const int32_t n = static_cast<int32_t>(problem->GetNumber());
    problem->m_pfnFoundMove = &FoundMovesCallback;
    problem->m_pfnBusy.store(&PromptForHeuristics);
    problem->m_pfnOnSolveStart.store(&TWindowSolvingHost::OnSolveStart);
    SetProgressCallback(&ProgressCallback);
    const bool bAtStart = m_pDisplayed == problem->GetStartBoard();
    // The main solve's thread empties the panel and the clock itself, once
    // its start node is shown; a start from another position does it here.
    if (!bAtStart || problem->m_nType == PROBLEM_NO_STIPULATION) {
        ProgressDisplay().FoundMove(0, nullptr, n, false);
        ProgressDisplay().ResetThreads(n);
        m_Clocks.ClearElapsedTimeEntry(n);
    }
    const bool bStarted = SolvingEntryPoints().start(*problem, m_pDisplayed, bAllSolutions, kind);
    // A main solve may have rebuilt the start node for its threads (perhaps
    // at the same address), which leaves the problem without a current board.
    if (bAtStart) {
        m_pDisplayed = problem->GetStartBoard();
        problem->m_pCurrentBoard = m_pDisplayed;
        if (m_pHost)
            m_pHost->SetDisplayed(problem, m_pDisplayed);
        UpdateToolbar();
    }
    // The window goes on once the main solve's thread has shown its start
    // node, and answers that thread (and the user) meanwhile.
    while (bStarted && bAtStart && g_bMainSolveStarting.load(std::memory_order_acquire) && HasSolvingThread(*problem)) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

void TMainWindow::PauseSolve(bool bOneThread)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    // The demonstration waits before its next step, and its search, when
    // one runs, is paused as a whole; a presentation waits before its next
    // move.
    if (g_bShowVariant.load()) {
        m_bDemonstrationPaused = true;
        bOneThread = false;
        UpdateToolbar();
    } else if (IsPresenting()) {
        // A move being shown is finished first; the presentation then
        // waits before its next move (see PresentationStep).
        if (!m_bPresentationAnimating)
            m_pPresentation->stop();
        m_bPresentationPaused = true;
        UpdateToolbar();
        m_pView->update();
        return;
    }
    if (!IsCurrentProblemSolving())
        return;
    // One thread is the one the panel shows; with the panel on all threads
    // every thread is paused.
    const int16_t peeked = bOneThread ? ProgressDisplay().PeekedWorkerId() : ALL_WORKERS;
    PauseSolving(*problem, peeked >= 0 ? peeked : ALL_WORKERS);
    UpdateToolbar();
}

void TMainWindow::ResumeSolve()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    const bool bSession = IsCurrentProblemSolving();
    if (g_bShowVariant.load() || IsPresenting()) {
        if (g_bShowVariant.load() && m_bDemonstrationPaused) {
            m_bDemonstrationPaused = false;
            // Between two steps the next one starts; with no plies left the
            // demonstration is over.
            if (!bSession && m_pDisplayed != nullptr && m_pDisplayed->m_shPliesLeft > 0) {
                m_pView->update();
                PlaySolvingMoveContinue(problem, m_pDisplayed);
                return;
            }
            if (!bSession)
                g_bShowVariant.store(false);
        }
        if (IsPresentationPaused()) {
            m_bPresentationPaused = false;
            m_pPresentation->start();
        }
        // A search the pause held goes on, a demonstration's step too:
        // otherwise its pause could never be lifted while it is shown.
        if (bSession)
            ResumeSolving(*problem);
        UpdateToolbar();
        m_pView->update();
        return;
    }
    // Only a pause is lifted: a problem told to stop is never set running again.
    if (bSession)
        ResumeSolving(*problem);
}

void TMainWindow::StopSolve()
{
    // The demonstration and a presentation end with the stop.
    if (g_bShowVariant.load() || IsPresenting()) {
        g_bShowVariant.store(false);
        m_bDemonstrationPaused = false;
        StopPresentation();
        ProgressDisplay().SetStatusText("");
        UpdateToolbar();
        m_pView->update();
    }
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || !IsCurrentProblemSolving())
        return;
    SolvingEntryPoints().stop(*problem);
}

void TMainWindow::JumpToNextFirstMove()
{
    if (TChessProblem* problem = CurrentProblem(); problem != nullptr && IsCurrentProblemSolving())
        JumpToFirstMoveAnalysis(*problem, 599, ALL_WORKERS, 0, 1);
}

} // namespace ui
