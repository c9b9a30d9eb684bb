// The main window's file commands: the tags file, the question about unsaved
// changes, opening, saving, and reloading a file changed outside.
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

void TMainWindow::ReadTagsFile()
{
    const std::string sPath = WindowServices().openFileName("cp");
    if (sPath.empty())
        return;
    std::ifstream in(sPath, std::ios::binary);
    if (!in) {
        Ask(Lang("Błąd odczytu pliku.", "Error reading file.", "Помилка читання файлу."), CaptionInformation(),
            platform::MB_ICONINFORMATION);
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& tag : ReadTagBlocks(text.str()))
        GlobalTagSet.Insert(tag);
}

int TMainWindow::AskSaveChanges(bool bOkCancel)
{
    if (!IsCurrentProblemModified())
        return 0;
    bool bSave = false;
    if (m_bProblemComboOpen) {
        // Passing through the problem list asks nothing at every entry:
        // the changes are kept in the file.
        bSave = true;
    } else if (m_bRegressionTest) {
        bSave = false;
    } else {
        const int answer = Ask(Lang("W bieżącym problemie są zmiany.\nCzy chcesz je zapisać?",
                                    "There are changes in the current problem.\nDo you want to save them?",
                                    "У поточній задачі є зміни.\nЗберегти їх?"),
                               CaptionQuestion(),
                               platform::MB_ICONQUESTION | (bOkCancel ? platform::MB_OKCANCEL : platform::MB_YESNOCANCEL));
        if (answer == platform::IDCANCEL)
            return 1;
        if (answer == platform::IDYES || answer == platform::IDOK)
            bSave = true;
        else if (answer != platform::IDNO)
            return 0;
    }
    if (bSave) {
        const TSaveResult result = OnFileSave();
        if (result == TSaveResult::Failed) {
            Ask(Lang("Błąd zapisu do pliku", "Error saving to file", "Помилка збереження у файл"), CaptionError(),
                platform::MB_ICONWARNING);
            return 1;
        }
        // Declined because of a duplicate position: nothing was written, so
        // the problem is not left, or its changes would be lost unasked.
        return result == TSaveResult::Saved ? 0 : 1;
    }
    if (m_nCurrent >= 0)
        m_UndoneMoves.Clear(static_cast<uint32_t>(m_nCurrent));
    const bool bRemoved = RemoveCurrentIfNew();
    m_pView->update();
    return bRemoved ? -1 : 0;
}

bool TMainWindow::RemoveCurrentIfNew()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return false;
    if (!m_Saved.m_bNewProblem) {
        RestoreProblemState(m_Saved, *problem);
        // The saved state is that of the start position: the moves made on
        // the discarded edits go with them.
        if (TChessboard* start = problem->GetStartBoard(); start != nullptr && start != problem->GetCurrentBoard())
            SelectBoard(start);
        else
            SelectProblem(problem);
        return false;
    }
    const uint32_t n = problem->GetNumber();
    m_Viewed.Remove(n);
    TProblemCollection& collection = GetProgramCollection();
    {
        std::lock_guard lock(GetCollectionLock());
        ForgetVisitOf(problem);
        collection.m_Collection.erase(n); // the entry deletes the problem
    }
    if (collection.m_Collection.empty()) {
        SelectProblem(nullptr);
        return true;
    }
    TChessProblem* last = collection.m_Collection.rbegin()->second.get();
    SelectProblem(last);
    RememberProblemState(m_Saved, last, false);
    m_Viewed.Push(last->GetNumber());
    // An enlarged progress panel takes the height of the problem now shown.
    RefreshProgressPanelLayout();
    return true;
}

void TMainWindow::StopAllSessionsForFileOperation()
{
    // A regression test ends after its current solve; its thread may still
    // ask the window, so the window goes on answering while it waits.
    g_bRegressionTestRunning.store(false);
    m_bRegressionTest = false;
    while (g_bRegressionThreadAlive.load()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    WaitForRegressionTest();
    // Every session is stopped; then the threads, which may still read their
    // problems, are waited for until every one has ended.
    // Only a problem made whole can be solving.
    for (const auto& [n, entry] : GetProgramCollection().m_Collection)
        if (TChessProblem* problem = entry.IfMade(); problem != nullptr && IsProblemSolving(n))
            SolvingEntryPoints().stop(*problem);
    while (SolvingEntryPoints().liveThreads() > 0) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    SyncSolvingState();
}

void TMainWindow::OnFileOpen(const std::string& sGivenPath, bool bNewFile)
{
    // A stopped regression test's thread may still walk the collection.
    if (AnySolvingSession() || SolvingEntryPoints().liveThreads() > 0 || m_bRegressionTest ||
        g_bRegressionThreadAlive.load()) {
        if (Ask(Lang("Wszystkie trwające wątki szukania mata zostaną zatrzymane.\nCzy chcesz kontynuować?",
                     "All pending threads of mate search will be stopped.\nDo you want to continue?",
                     "Усі потоки пошуку мату буде зупинено.\nПродовжити?"),
                CaptionQuestion(), platform::MB_ICONQUESTION | platform::MB_YESNO) != platform::IDYES)
            return;
        StopAllSessionsForFileOperation();
    }
    if (AskSaveChanges(false) != 0)
        return;
    std::string sPath = sGivenPath;
    if (sPath.empty())
        sPath = bNewFile ? WindowServices().saveFileName("cp") : WindowServices().openFileName("cp");
    if (sPath.empty())
        return;
    m_UndoneMoves.ClearAll();
    m_Viewed.Clear();
    if (bNewFile)
        CreateNewProblemFile(sPath, true, 1);
    SetTitle({});
    ShowStatus(Lang("Otwieranie pliku...", "Opening file...", "Відкриття файлу..."));
    // A long file takes a while: the note shows before it is read.
    m_pView->repaint();

    // The history, the moves taken back and the find results belong to the
    // file as it was read: they go before the new reading, whatever it gives.
    m_Viewed.Clear();
    m_UndoneMoves.ClearAll();
    m_SearchResults = {};
    TProblemCollection loaded;
    std::string sError;
    try {
        LoadProblemFile(sPath, loaded, false);
    } catch (const ChessException& e) {
        sError = e.what();
    }
    if (!sError.empty())
        loaded.Clear();
    // The find results name problems of the old file.
    m_SearchResults = {};
    ReplaceCollection(loaded);
    GlobalTagSet.Clear();
    RebuildGlobalTagSet();
    TProblemCollection& collection = GetProgramCollection();
    if (!sError.empty()) {
        Ask(sError, CaptionErrorOccurred(), platform::MB_ICONWARNING);
        ShowStatus(Lang("Błąd otwarcia pliku", "Error opening file", "Помилка відкриття файлу"));
        CreateFirstProblem();
        return;
    }
    WatchFile(sPath);
    if (!collection.m_Collection.empty()) {
        TChessProblem* first = collection.m_Collection.begin()->second.get();
        RememberProblemState(m_Saved, first, false);
        // The board's mode stays as it was before the file was opened.
        SelectProblem(first, false, true);
        ShowMainVariantIfAsked(true);
    }
    // What the file holds is said after the main variant is offered, whose
    // playback may leave a note of its own.
    SetTitle(sPath);
    ShowStatus(FormatOpenedFileStatus(collection.m_Collection.size()));
    if (collection.m_Collection.empty()) {
        // A file without problems: one new problem that belongs to no file
        // yet, so that saving it asks where to put it.  The title still
        // names the file that was opened.
        CreateFirstProblem();
    }
    m_pView->update();
}

void TMainWindow::ShowMainVariantIfAsked(bool bClearStatus)
{
    // The option offers a problem's main variant in the redo list whenever
    // the problem is shown anew; a position that cannot be played has none.
    // The boards of a problem being solved belong to its solving thread.
    TChessProblem* problem = CurrentProblem();
    if (!ShowMainVariant.load() || problem == nullptr || m_pDisplayed == nullptr ||
        IsProblemSolving(problem->GetNumber()) || !m_pDisplayed->RecountPieces(false))
        return;
    PlayMainVariant(false, true, bClearStatus);
}

TSaveResult TMainWindow::OnFileSave()
{
    TProblemCollection& collection = GetProgramCollection();
    if (m_nCurrent >= 0) {
        const std::string duplicate = FindDuplicatePosition(static_cast<uint32_t>(m_nCurrent));
        if (!duplicate.empty() &&
            Ask(Lang("Ta sama pozycja już istnieje w tym pliku jako problem:\n",
                     "The same position already exists in this file as the following problem:\n",
                     "Така сама позиція вже є у цьому файлі як задача:\n") +
                    duplicate +
                    Lang("\n\nCzy mimo to zapisać zmiany?", "\n\nDo you want to save changes anyway?",
                         "\n\nВсе одно зберегти зміни?"),
                CaptionQuestion(), platform::MB_ICONQUESTION | platform::MB_YESNO) != platform::IDYES)
            return TSaveResult::Declined;
    }
    if (collection.m_sPath.empty())
        return SaveAs();
    try {
        // The watch must not take our own write for a change of another program.
        m_Watcher.blockSignals(true);
        SaveProblemFile(collection.m_sPath, collection);
        TProblemFileWatch::Open(collection);
        m_Watcher.blockSignals(false);
    } catch (const std::exception&) {
        // Whatever stopped the write, the file is not saved.
        m_Watcher.blockSignals(false);
        Ask(Lang("Błąd zapisu do pliku", "Error writing to file", "Помилка запису у файл"), CaptionError(),
            platform::MB_ICONWARNING);
        return TSaveResult::Failed;
    }
    RememberProblemState(m_Saved, CurrentProblem(), false);
    m_pView->update();
    return TSaveResult::Saved;
}

bool TMainWindow::OnFileSaveAs()
{
    return SaveAs() == TSaveResult::Saved;
}

TSaveResult TMainWindow::SaveAs()
{
    const std::string sName = WindowServices().saveFileName("cp");
    if (sName.empty())
        return TSaveResult::Failed;
    const std::string sOld = GetProgramCollection().m_sPath;
    WatchFile(sName);
    // The save under the new name asks about a duplicate position again.
    const TSaveResult result = OnFileSave();
    if (result != TSaveResult::Saved) {
        WatchFile(sOld);
        return result;
    }
    WatchFile(sName);
    SetTitle(sName);
    return TSaveResult::Saved;
}

void TMainWindow::OnWatchedFileChanged()
{
    TProblemCollection& collection = GetProgramCollection();
    // Another program replaced the file: watch the new one.
    if (!collection.m_sPath.empty() && !m_Watcher.files().contains(QString::fromStdString(collection.m_sPath)) &&
        std::filesystem::exists(collection.m_sPath))
        m_Watcher.addPath(QString::fromStdString(collection.m_sPath));
    // Not while a solve, an animation or a regression test runs: checked again later.
    if (AnySolvingSession() || SolvingEntryPoints().liveThreads() > 0 || g_nMoveAnimations.load() > 0 ||
        m_bRegressionTest || g_bRegressionThreadAlive.load()) {
        m_bChangeCheckPending = true;
        m_ChangeRecheck.start();
        return;
    }
    m_bChangeCheckPending = false;
    if (collection.m_sPath.empty() || !TProblemFileWatch::HasChanged(collection))
        return;
    TProblemFileWatch::Open(collection);
    const std::string head = Lang("Otwarty plik został zmieniony przez inny program.\n\nZalecane jest ponowne otwarcie "
                                  "go (zamknij i otwórz go ponownie)\n\n",
                                  "The opened file has been changed by an external application.\n\nIt is strongly "
                                  "recommended to reopen it (close and open it again)\n\n",
                                  "Відкритий файл змінено іншою програмою.\n\nНаполегливо рекомендуємо відкрити його "
                                  "знову (закрити й відкрити)\n\n");
    if (IsCurrentProblemModified()) {
        Ask(head + Lang("Wszystkie niezapisane zmiany zostaną utracone.\nAby je zachować, zapisz je do innego pliku "
                        "(Plik... Zapisz jako).",
                        "Any unsaved changes will be lost.\nIf you want to save them, it is recommended to save to "
                        "another file (File... Save As).",
                        "Усі незбережені зміни буде втрачено.\nЩоб зберегти їх, збережіть в інший файл (Файл... "
                        "Зберегти як)."),
            CaptionInformation(), platform::MB_ICONWARNING);
        return;
    }
    if (Ask(head + Lang("Czy chcesz ponownie wczytać plik?", "Do you want to reload the file?",
                        "Перезавантажити файл?"),
            CaptionQuestion(), platform::MB_ICONQUESTION | platform::MB_YESNO) == platform::IDYES)
        ReloadProblemFile();
}

void TMainWindow::ReloadProblemFile()
{
    ShowStatus(Lang("Otwieranie pliku...", "Opening file...", "Відкриття файлу..."));
    TProblemCollection& collection = GetProgramCollection();
    const std::string sPath = collection.m_sPath;
    // The history, the moves taken back and the find results belong to the
    // file as it was read: they go before the new reading, whatever it gives.
    m_Viewed.Clear();
    m_UndoneMoves.ClearAll();
    m_SearchResults = {};
    TProblemCollection loaded;
    std::string sError;
    try {
        LoadProblemFile(sPath, loaded, false);
        if (loaded.m_Collection.empty())
            sError = Lang("Plik nie może być pusty.", "File cannot be empty.", "Файл не може бути порожнім.");
    } catch (const ChessException& e) {
        sError = e.what();
    }
    if (!sError.empty()) {
        // The loaded collection stays, with its watch.
        Ask(sError, CaptionErrorOccurred(), platform::MB_ICONWARNING);
        ShowStatus({});
        return;
    }
    ReplaceCollection(loaded);
    WatchFile(sPath);
    TChessProblem* first = collection.m_Collection.begin()->second.get();
    SelectProblem(first);
    m_Viewed.Push(first->GetNumber());
    RememberProblemState(m_Saved, first, false);
    ShowStatus(FormatOpenedFileStatus(collection.m_Collection.size()));
}

} // namespace ui
