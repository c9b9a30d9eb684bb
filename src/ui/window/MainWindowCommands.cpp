// The main window's commands: one entry that hands each command to the
// group that runs it (files, solving, navigation, the problem, the clipboard,
// the registers, the view).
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

// Brute-force questions (English only).
constexpr const char* BruteForceQuestion =
    "Brute force run is a run without any heuristics and with many settings overridden for optimized search to "
    "exclude existence of any solutions.\n\nDo you want to continue?";
constexpr const char* HybridBruteForceQuestion =
    "Hybrid brute force run consists of two phases:\n* a standard run with heuristics to find one solution\n* a brute "
    "force run to make sure that no other solutions exist.\n\nNote that in the second phase (brute force run) many "
    "settings are overridden (number of threads, scheduler, MTL, safe mode, LFQM depth).\n\n* Select 'Yes' to proceed "
    "with standard heuristics for the first stage\n* Select 'No' to display heuristics selection window (for the first "
    "stage of hybrid brute force)";

void TMainWindow::OnCommand(int id)
{
    if (commandObserver)
        commandObserver(id);
    if (!m_bReady.load())
        return;
    try {
        if (id >= ID_PROCESSOR_FIRST && id <= ID_PROCESSOR_LAST) {
            ToggleProcessorAffinity(static_cast<unsigned>(id - ID_PROCESSOR_FIRST));
            return;
        }
        if (RunTableCommand(id))
            return;
        const bool bHandled = RunFileCommand(id) || RunSolvingCommand(id) || RunNavigationCommand(id) ||
                              RunProblemCommand(id) || RunClipboardCommand(id) || RunRegisterCommand(id) ||
                              RunViewCommand(id);
        if (!bHandled)
            return; // not a command of this window
    } catch (const ChessException& e) {
        Ask(e.what(), CaptionError(), platform::MB_ICONWARNING);
    }
    UpdateToolbar();
    m_pView->update();
}

// The file commands: open, save, merge, the FEN-file check and the tags file.
bool TMainWindow::RunFileCommand(int id)
{
    switch (id) {
    case ID_OPEN_DEFAULT_FILE:
        OnFileOpen(GetDefaultProblemFilePath(), false);
        return true;
    case ID_OPEN_SAMPLE_FILE:
        OnFileOpen(GetSampleProblemFilePath(), false);
        return true;
    case ID_OPEN_FILE:
    case ID_KEY_OPEN: OnFileOpen({}, false); return true;
    case ID_SAVE:
    case ID_SAVE_TWIN:
    case ID_KEY_SAVE: OnFileSave(); return true;
    case ID_SAVE_AS: OnFileSaveAs(); return true;
    case ID_NEW_FILE: OnFileOpen({}, true); return true;
    case ID_EXIT: close(); return true;
    case ID_APPEND_FROM_FILE: AppendProblemsFromOtherFile(); return true;
    case ID_REMOVE_FOUND_IN_FILE: RemoveProblemsFoundInOtherFile(); return true;
    case ID_CHECK_FEN_FILE:
        if (const std::string sPath = WindowServices().openFileName("*"); !sPath.empty())
            CheckFENsOfFile(sPath);
        return true;
    case ID_READ_TAGS_FILE: ReadTagsFile(); return true;
    default: return false;
    }
}

// Starting, stopping and steering a solve; the regression runs; the problem type.
bool TMainWindow::RunSolvingCommand(int id)
{
    switch (id) {
    case ID_SOLVE:
    case ID_DEFENCE:
    case ID_KEY_SOLVE:
    case ID_KEY_SOLVE_PROMPT:
    case ID_SOLVE_ALL:
    case ID_DEFENCE_ALL:
    case ID_KEY_SOLVE_ALL:
    case ID_KEY_SOLVE_ALL_PROMPT: {
        // The heuristics dialog before the solve: its own commands only (the
        // toolbar's button reads Ctrl itself; a menu item or F5 does not).
        if (id == ID_KEY_SOLVE_PROMPT || id == ID_KEY_SOLVE_ALL_PROMPT)
            PromptHeuristicsOnce.store(true);
        const bool bAll = id == ID_SOLVE_ALL || id == ID_DEFENCE_ALL || id == ID_KEY_SOLVE_ALL || id == ID_KEY_SOLVE_ALL_PROMPT;
        StartSolve(bAll, TSolveKind::Normal);
        return true;
    }
    case ID_ANALYSIS_SETTINGS:
        if (TChessProblem* problem = CurrentProblem(); problem != nullptr && IsCurrentProblemSolving())
            Ask(AnalysisSettingsText(*problem), "Main settings of current analysis", platform::MB_ICONINFORMATION);
        return true;
    case ID_SOLVE_MAIN_VARIANT:
    case ID_KEY_MAIN_VARIANT:
        if (IsCurrentProblemSolving())
            return true;
        StartSolve((WindowServices().keyboardModifiers() & Qt::ShiftModifier) != 0, TSolveKind::MainVariant);
        return true;
    case ID_HYBRID_BRUTE_FORCE: {
        const int answer = Ask(HybridBruteForceQuestion, "Question", platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        if (answer == platform::IDCANCEL)
            return true;
        if (answer == platform::IDNO)
            PromptHeuristicsOnce.store(true);
        StartSolve(false, TSolveKind::HybridBruteForce);
        return true;
    }
    case ID_BRUTE_FORCE:
        if (Ask(BruteForceQuestion, "Question", platform::MB_OKCANCEL | platform::MB_ICONQUESTION) == platform::IDOK)
            StartSolve(true, TSolveKind::BruteForce);
        return true;
    case ID_STOP:
        g_bRegressionTestRunning.store(false);
        m_bRegressionTest = false;
        // The stop also ends a main-variant demonstration and a presentation.
        StopSolve();
        return true;
    case ID_PAUSE: PauseSolve(false); return true;
    case ID_PAUSE_ONE: PauseSolve(true); return true;
    case ID_RESUME: ResumeSolve(); return true;
    case ID_SKIP_MOVE: JumpToNextFirstMove(); return true;
    case ID_REGRESSION_TEST:
    case ID_QUICK_REGRESSION_TEST: StartRegression(id == ID_QUICK_REGRESSION_TEST); return true;
    case ID_TYPE_DIRECT:
    case ID_TYPE_SELF:
    case ID_TYPE_HELP: SetProblemType(id); return true;
    default: return false;
    }
}

// Going to another problem: neighbours, first and last, history, choice, search.
bool TMainWindow::RunNavigationCommand(int id)
{
    switch (id) {
    case ID_SELECT_PROBLEM_NUMBER:
    case ID_KEY_SELECT_PROBLEM_NUMBER: ShowProblemCombo(false); return true;
    case ID_SELECT_PROBLEM_FROM_LIST:
    case ID_KEY_SELECT_PROBLEM_FROM_LIST: ShowProblemCombo(true); return true;
    case ID_NEXT_PROBLEM:
    case ID_KEY_NEXT: GoToProblem(1, false, true, 1); return true;
    case ID_PREVIOUS_PROBLEM:
    case ID_KEY_PREVIOUS: GoToProblem(-1, false, true, 1); return true;
    case ID_NEW_PROBLEM:
    case ID_KEY_NEW_PROBLEM: NewProblem(); return true;
    case ID_NEW_PLAY_PROBLEM: NewPlayProblem(); return true;
    case ID_FIRST_PROBLEM:
    case ID_KEY_FIRST:
        if (!GetProgramCollection().m_Collection.empty())
            GoToProblem(GetProgramCollection().m_Collection.begin()->first, true, true, 1);
        return true;
    case ID_LAST_PROBLEM:
    case ID_KEY_LAST:
        if (!GetProgramCollection().m_Collection.empty())
            GoToProblem(GetProgramCollection().m_Collection.rbegin()->first, true, true, 1);
        return true;
    case ID_HISTORY_BACK:
        if (m_Viewed.m_nIndex > 0) {
            --m_Viewed.m_nIndex;
            GoToProblem(m_Viewed.m_Numbers[static_cast<size_t>(m_Viewed.m_nIndex)], true, false, 1);
        }
        return true;
    case ID_HISTORY_FORWARD:
        if (m_Viewed.m_nIndex + 1 < static_cast<int32_t>(m_Viewed.m_Numbers.size())) {
            ++m_Viewed.m_nIndex;
            GoToProblem(m_Viewed.m_Numbers[static_cast<size_t>(m_Viewed.m_nIndex)], true, false, 1);
        }
        return true;
    case ID_FIND:
    case ID_KEY_FIND: ShowFindDialog(); return true;
    case ID_FIND_SIMILAR: FindSimilarPositions(); return true;
    case ID_FIND_NEXT:
    case ID_KEY_FIND_NEXT: GoToSearchMatch(false, false); return true;
    case ID_FIND_PREVIOUS:
    case ID_KEY_FIND_PREVIOUS: GoToSearchMatch(false, true); return true;
    default: return false;
    }
}

// Edits of the shown problem: moves, variants, tags, description, stipulation, transforms.
bool TMainWindow::RunProblemCommand(int id)
{
    switch (id) {
    case ID_SAVE_MAIN_VARIANT: SaveMovesAsMainVariant(); return true;
    case ID_ADD_TAG: ShowTagCombo(false); return true;
    case ID_EDIT_DESCRIPTION: EditDescription(); return true;
    case ID_REMOVE_TAG: ShowTagCombo(true); return true;
    case ID_COMMENT_LAST_MOVE:
        if (m_pDisplayed != nullptr && m_pDisplayed->m_shPliesLeft < m_pDisplayed->m_shPliesAtRoot)
            EditMoveComment(static_cast<size_t>(m_pDisplayed->m_shPliesAtRoot - m_pDisplayed->m_shPliesLeft - 1));
        return true;
    case ID_SAVE_VARIANT:
    case ID_SHOW_VARIANT:
    case ID_PRESENT_VARIANT:
    case ID_RENAME_VARIANT:
    case ID_DELETE_VARIANT: AskForVariantName(id); return true;
    case ID_SHOW_MAIN_VARIANT: PlayMainVariant(true, true, true); return true;
    case ID_PRESENT_MAIN_VARIANT:
        if (TChessProblem* problem = CurrentProblem())
            if (const TVariant* pMain = FindMainVariant(*problem))
                PresentVariant(*pMain);
        return true;
    case ID_STOP_PRESENTATION: StopPresentation(); return true;
    case ID_POSITION_SETTING: TogglePositionSettingMode(); return true;
    case ID_MOVE_BACK: UndoMove(true, false); return true;
    case ID_MOVE_REDO: RedoMove(false); return true;
    case ID_UNDO_CHANGE: UndoPositionChange(); return true;
    case ID_REDO_CHANGE: RedoPositionChange(); return true;
    case ID_STIPULATION_UP: ChangeStipulation(1); return true;
    case ID_STIPULATION_DOWN: ChangeStipulation(-1); return true;
    case ID_STIPULATION_UP_10: ChangeStipulation(10); return true;
    case ID_STIPULATION_DOWN_10: ChangeStipulation(-10); return true;
    case ID_SORT_INDICATIONS:
        if (TChessProblem* problem = CurrentProblem(); problem != nullptr && !IsCurrentProblemSolving())
            EditSortIndications(this, problem->m_SortIndications);
        return true;
    case ID_SHIFT_LEFT: TransformStartPosition('H', -1); return true;
    case ID_SHIFT_RIGHT: TransformStartPosition('H', 1); return true;
    case ID_SHIFT_UP: TransformStartPosition('H', 8); return true;
    case ID_SHIFT_DOWN: TransformStartPosition('H', -8); return true;
    case ID_ROTATE: TransformStartPosition('R', 0); return true;
    case ID_SWAP_COLOURS: TransformStartPosition('S', 0); return true;
    default: return false;
    }
}

// Copy and paste.
bool TMainWindow::RunClipboardCommand(int id)
{
    switch (id) {
    case ID_COPY_FEN: CopyFEN(false); return true;
    case ID_KEY_COPY_FEN: CopyFEN(true); return true;
    case ID_COPY_POSITION:
    case ID_KEY_COPY_POSITION: CopyPosition(true, true); return true;
    case ID_COPY_POSITION_NO_VARIANTS: CopyPosition(false, true); return true;
    case ID_COPY_POSITION_NO_VARIANTS_TAGS: CopyPosition(false, false); return true;
    case ID_COPY_MOVES: CopyMovesMade(false); return true;
    case ID_COPY_MOVES_SHORT: CopyMovesMade(true); return true;
    case ID_COPY_VARIANTS: CopyVariants(false); return true;
    case ID_COPY_VARIANTS_SHORT: CopyVariants(true); return true;
    case ID_PASTE:
    case ID_KEY_PASTE: PasteFromClipboard(false); return true;
    case ID_PASTE_MIRRORED: PasteFromClipboard(true); return true;
    default: return false;
    }
}

// The temporary register's commands and the position's id.
bool TMainWindow::RunRegisterCommand(int id)
{
    switch (id) {
    case ID_CLEAR_TEMP_REGISTER: ClearTemporaryRegister(); return true;
    case ID_SAVE_TEMP_REGISTER:
    case ID_SAVE_TEMP_REGISTER_AS: SaveTemporaryRegister(id == ID_SAVE_TEMP_REGISTER_AS); return true;
    case ID_LOAD_TEMP_REGISTER:
    case ID_LOAD_TEMP_REGISTER_FROM: LoadTemporaryRegister(id == ID_LOAD_TEMP_REGISTER_FROM); return true;
    case ID_TEMP_REGISTER_STATUS: ShowRegisterStatus(); return true;
    case ID_POSITION_ID: ShowPositionId(); return true;
    default: return false;
    }
}

// The view, language and priority, the options and the help.
void TMainWindow::ShowMateDoubtfulness()
{
    TChessProblem* problem = CurrentProblem();
    // The boards of a problem being solved belong to its solving threads.
    if (problem == nullptr || m_pDisplayed == nullptr || IsCurrentProblemSolving())
        return;
    if (m_pDisplayed->m_pContext == nullptr)
        return;
    const std::string sHeuristics = GetHeuristicsDescription(*m_pDisplayed, true);
    // The tests run on copies: they may change the switches of the node they judge.
    bool bDoubtful = false;
    if (m_pDisplayed->m_shPliesLeft & 1) {
        TChessboard node = *m_pDisplayed;
        bDoubtful = TestPositionByHeuristics<false>(node, nullptr) != 0;
    } else if (const TChessboard* parent = m_pDisplayed->m_pParent;
               parent != nullptr && parent->m_pContext != nullptr &&
               (m_pDisplayed->m_specialHeuristics & kHeuristicCutSwitches)) {
        // Black to move: the cut-off the search applies to the White move
        // that led here before it asks Black's step.
        TChessboard node = *parent, child = *m_pDisplayed;
        bDoubtful = FindGatedHeuristicCut(node, child, m_pDisplayed->m_lastMove) != 0;
    }
    Ask(sHeuristics + " " + (bDoubtful ? "Doubtful" : "No"), "IsMateDoubtful", platform::MB_ICONINFORMATION);
}

bool TMainWindow::RunViewCommand(int id)
{
    switch (id) {
    case ID_PRIORITY_HIGH:
    case ID_PRIORITY_ABOVE_NORMAL:
    case ID_PRIORITY_NORMAL:
    case ID_PRIORITY_BELOW_NORMAL:
    case ID_PRIORITY_LOW: {
        static constexpr uint32_t classes[] = {platform::HIGH_PRIORITY_CLASS, platform::ABOVE_NORMAL_PRIORITY_CLASS,
                                               platform::NORMAL_PRIORITY_CLASS, platform::BELOW_NORMAL_PRIORITY_CLASS,
                                               platform::IDLE_PRIORITY_CLASS};
        platform::SetProcessPriorityClass(classes[id - ID_PRIORITY_HIGH]);
        UpdateToolbar();
        return true;
    }
    case ID_KEY_MATE_DOUBTFUL: ShowMateDoubtfulness(); return true;
    case ID_FLIP:
        m_bFlipped = !m_bFlipped;
        m_pView->update();
        return true;
    case ID_TALL_LAYOUT:
    case ID_KEY_TALL_LAYOUT: LayoutProgressPanel(true); return true;
    case ID_POSITION_DETAILS:
        m_bPositionDetails = !m_bPositionDetails;
        UpdateToolbar();
        m_pView->update();
        return true;
    case ID_THREADS_HELP: ShowThreadsHelp(); return true;
    case ID_ABOUT: (new TAboutWindow(this))->show(); return true;
    case ID_OPEN_README: OpenReadme(); return true;
    case ID_OPEN_HELP_IMAGE: OpenHelpImage(); return true;
    case ID_OPEN_FAQ: OpenFaqPage(); return true;
    case ID_OPEN_IN_PDB:
    case ID_OPEN_IN_YACPDB:
        if (m_pDisplayed != nullptr)
            WindowServices().openUrl(ProblemDatabaseUrl(*m_pDisplayed, id == ID_OPEN_IN_YACPDB ? 'Y' : 'P'));
        return true;
    case ID_OPTIONS: {
        TOptionsDialog dialog(this);
        // The board, the panel and the lines all follow the new settings.
        if (WindowServices().runDialog(dialog) == QDialog::Accepted) {
            update();
            m_pView->update();
        }
        return true;
    }
    case ID_LANGUAGE_POLISH: SetLanguage(0); return true;
    case ID_LANGUAGE_ENGLISH: SetLanguage(1); return true;
    case ID_LANGUAGE_UKRAINIAN: SetLanguage(2); return true;
    default: return false;
    }
}

} // namespace ui
