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
#include <QStyle>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ui {
namespace {

// Long register work (a clear of a big register) asks for a repaint from
// whichever thread runs it; the host hands it to the window's thread.
void RepaintAfterRegisterWork()
{
    SolvingHost().Refresh();
}

std::string NewProblemText(uint32_t nNumber)
{
    return "UTF-8\n" + std::to_string(nNumber) + " #2\n{\n\tWhite: Ke1\n\tBlack: Ke8\n}\n";
}

// A problem with the white king on e1 and the black king on e8.
std::unique_ptr<TChessProblem> MakeTwoKingsProblem(uint32_t nNumber)
{
    TProblemCollection scratch;
    LoadProblemText(NewProblemText(nNumber), "", scratch);
    std::unique_ptr<TChessProblem> problem(scratch.m_Collection.begin()->second.release());
    scratch.m_Collection.clear();
    return problem;
}

} // namespace

TMainWindow::TMainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    g_bProgramClosing.store(false);
    setWindowTitle(MainWindowTitle);
    m_pView = new TBoardView(this);
    setCentralWidget(m_pView);
    m_pView->stateProvider = [this] { return PaintState(); };
    m_pView->onScalingDetected = [this] { ShowScalingWarning(); };
    m_pView->onLayoutRecorded = [this] {
        // Where the palette stood instead of the tabs, the next tabs open on
        // the moves made.
        if (m_pView->Layout().detailsTab.IsEmpty())
            m_bPositionDetails = false;
    };
    m_pView->onPainted = [this] {
        if (!m_bDeferredSolve || !m_bReady.load())
            return;
        m_bDeferredSolve = false;
        // Not inside the paint: the solve's start repaints the window.
        QTimer::singleShot(0, this, [this] { StartSolve(false, TSolveKind::Normal); });
    };
    m_pView->onPress = [this](QPoint pos) { OnBoardMouseDown(pos); };
    m_pView->onRightPress = [this](QPoint pos) { OnRightClick(pos); };
    m_pView->onMove = [this](QPoint pos) { OnBoardMouseMove(pos); };
    m_pView->onRelease = [this](QPoint pos, bool bMiddle) { OnBoardClick(pos, bMiddle); };
    // While a search runs, the lines of the progress panel may be numbered
    // by the moves still to go instead of from the start.
    m_pRemainingMoves = new QCheckBox(m_pView);
    m_pRemainingMoves->setObjectName("502");
    // Below the spool of the thread-peek control, within the window's edge.
    m_pRemainingMoves->setGeometry(610, 494, 9, 10);
    m_pRemainingMoves->setStyleSheet("QCheckBox { spacing: 0px; } QCheckBox::indicator { width: 7px; height: 7px; }");
    m_pRemainingMoves->hide();
    connect(m_pRemainingMoves, &QCheckBox::toggled, this, [this](bool bChecked) {
        m_bShowRemainingPlies = bChecked;
        m_pView->update();
    });
    BuildMenus();
    // The client area is fixed: the board and every control sit at fixed pixels.
    setFixedSize(TBoardView::ClientWidth, TBoardView::ClientHeight + menuBar()->sizeHint().height());

    connect(&m_Watcher, &QFileSystemWatcher::fileChanged, this, [this] { OnWatchedFileChanged(); });
    // Editors replace a file by renaming: the folder tells of that.
    connect(&m_Watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (TProblemFileWatch::HasChanged(GetProgramCollection()))
            OnWatchedFileChanged();
    });
    m_SolvingWatch.setInterval(250);
    connect(&m_SolvingWatch, &QTimer::timeout, this, [this] { SyncSolvingState(); });
    m_SolvingWatch.start();
    m_ChangeRecheck.setSingleShot(true);
    m_ChangeRecheck.setInterval(1000);
    connect(&m_ChangeRecheck, &QTimer::timeout, this, [this] {
        if (m_bChangeCheckPending)
            OnWatchedFileChanged();
    });
    m_Clocks.onTick = [this](int32_t nProblem) {
        if (nProblem == m_nCurrent)
            m_pView->update(QRect(430, 95, 64, 30));
    };

    QPointer<TBoardView> view(m_pView);
    ProgressDisplay().repaint = [view](bool) {
        PostToGui([view] {
            if (view)
                view->update();
        });
    };
    SetDialogOwner(this);
    QPointer<TMainWindow> self(this);
    m_pHost = std::make_unique<TWindowSolvingHost>(
        m_Clocks,
        [self] {
            PostToGui([self] {
                if (self)
                    self->SyncSolvingState();
            });
        },
        [self](TChessProblem* problem, TChessboard* pFrom, TMove move, bool bDemonstrationStep) {
            if (self)
                self->PlaySolvingMove(problem, pFrom, move, bDemonstrationStep);
        },
        [self](TChessProblem* problem, TChessboard* pStart) {
            if (self)
                self->ShowPreparedStart(problem, pStart);
        });
    m_pBusyIcon = std::make_unique<TBusyIcon>(*this, [self] { return self ? self->m_pTray : nullptr; });
    m_pHost->SetBusyIcon([self](uint8_t byState) {
        if (self)
            self->m_pBusyIcon->Set(byState);
    });
    m_pHost->SetCommands({[self](TChessProblem* problem) {
                              if (self)
                                  self->ShowProblemAtStart(problem);
                          },
                          [self](TChessProblem* problem, bool bAllSolutions) {
                              if (self && problem == self->CurrentProblem())
                                  self->StartSolve(bAllSolutions, TSolveKind::Normal);
                          },
                          [self](TChessProblem* problem, TMove key) {
                              // The user went elsewhere: the problem waits
                              // after its key for the user's return.
                              if (self && problem != self->CurrentProblem() && problem->m_pKeyMoveNode != nullptr) {
                                  problem->m_pCurrentBoard = problem->m_pKeyMoveNode;
                                  self->RedoLists().UpdateAfterMove(problem->GetNumber(), key);
                              }
                          },
                          [self](TChessProblem* problem, TChessboard* pFrom, TMove move) {
                              // The same after an analysis' move, played on
                              // a copy of the board it was chosen for in
                              // the next node slot, a node the progress
                              // lines are read from: it changes under their
                              // lock.
                              if (!self || problem == self->CurrentProblem() || pFrom == nullptr)
                                  return;
                              TChessboard* pChild = nullptr;
                              ProgressDisplay().RunUnderStatusLock([&] {
                                  if (!ListLegalMovesFromSquare(*pFrom, move))
                                      return;
                                  pChild = &NextNodeSlot(*pFrom);
                                  pChild->m_kingFlags = static_cast<uint16_t>(pChild->m_kingFlags & ~KF_FRESH);
                              });
                              if (!pChild)
                                  return;
                              problem->m_pCurrentBoard = pChild;
                              self->RedoLists().UpdateAfterMove(problem->GetNumber(), pChild->m_lastMove);
                          }});
    InstallSolvingHost(m_pHost.get());
    SetRegisterRepaintHook(&RepaintAfterRegisterWork);
}

TMainWindow::~TMainWindow()
{
    // No solving thread may still call the host or the display; an
    // animation that will not end now no longer holds them back.
    g_nMoveAnimations.fetch_sub(m_nMoveAnimations);
    m_nMoveAnimations = 0;
    StopAllSessionsForFileOperation();
    SetRegisterRepaintHook(nullptr);
    InstallSolvingHost(nullptr);
    ProgressDisplay().repaint = nullptr;
    SetProgressCallback(nullptr);
    // The board's background tablebase look-ups end within their request
    // limits; none may outlive the program's objects.
    for (int waited = 0; LichessPendingProbes.load() > 0 && waited < 10000; waited += 5)
        platform::SleepMs(5);
    g_bProgramClosing.store(true);
}

namespace {

// What the tall layout adds to the progress panel for a problem of the
// given plies: longer lines get more rows.
int TallPanelExtra(int nPlies)
{
    return nPlies < 61 ? 82 : nPlies < 129 ? 152 : 402;
}

} // namespace

bool TMainWindow::LayoutProgressPanel(bool bToggle)
{
    if (bToggle)
        m_bPanelEnlarged = !m_bPanelEnlarged;
    else if (!m_bPanelEnlarged)
        return false;
    // The shown board's plies at its root, read from the display copy: a
    // problem being solved keeps the copy taken before its solve began.
    RefreshDisplayCache();
    const int extra = !m_bPanelEnlarged ? 0 : TallPanelExtra(m_Cache.bBoard ? m_Cache.wPliesAtRoot : 0);
    m_pView->setFixedSize(TBoardView::ClientWidth, TBoardView::ClientHeight + extra);
    setFixedSize(TBoardView::ClientWidth + m_nWindowWidthExtra,
                 TBoardView::ClientHeight + extra + menuBar()->sizeHint().height() + m_nWindowHeightExtra);
    if (bToggle)
        UpdateToolbar();
    m_pView->update();
    return true;
}

void TMainWindow::RefreshProgressPanelLayout()
{
    if (m_bPanelEnlarged)
        LayoutProgressPanel(false);
}

bool TMainWindow::EnlargeTooSmallStartWindow(const QSize& windowSize)
{
    if (windowSize.width() >= TBoardView::ClientWidth && windowSize.height() >= TBoardView::ClientHeight)
        return false;
    m_nWindowWidthExtra = 10;
    m_nWindowHeightExtra = 20;
    LayoutProgressPanel(true);
    return true;
}

void TMainWindow::StartRegression(bool bQuick)
{
    if (AnySolvingSession() || g_bRegressionTestRunning.load() || g_bRegressionThreadAlive.load()) {
        Ask(Lang("Rozwiązywanie w toku.", "Solving is pending.", "Очікується вирішення."), CaptionInformation(),
            platform::MB_ICONINFORMATION);
        return;
    }
    const int answer = Ask(
        Lang("Testy regresyjne to zwykle operacja czasochłonna (ponadto zwykle wymaga ona znacznej ilości danych "
             "prekalkulowanych na dysku)\n\nWyniki testu zostaną zapisane do pliku RegressionTest.log\n\nCzy chcesz "
             "również rozwiązywać wszystkie lustrzane odbicia (z wyjątkiem pozycji z możliwościami roszady) ?",
             "Regression tests are usually a time-consuming operation (moreover it usually requires quite many "
             "precalculated/Nalimov data on disk)\n\nTest results will be written to file RegressionTest.log\n\nDo "
             "you want also to solve all mirror positions (except for positions with castling possibilities) ?",
             "Регресійні тести — це трудомістка операція (більше того, вона зазвичай потребує досить великої "
             "кількості попередньо обчислених/налімовських даних на диску)\n\nРезультати тесту будуть записані у "
             "файл RegressionTest.log\n\nВи також бажаєте вирішити всі положення дзеркал?"),
        CaptionQuestion(), platform::MB_ICONQUESTION | platform::MB_YESNOCANCEL);
    if (answer == platform::IDCANCEL)
        return;
    m_bRegressionTest = StartRegressionTest(GetProgramCollection(), answer == platform::IDYES, bQuick);
}

void TMainWindow::SetLanguage(int32_t nLanguage)
{
    if (g_bRegressionTestRunning.load()) {
        Ask(Lang("Nie można zmienić języka podczas trwania testu regresyjnego.",
                 "Language cannot be changed during regression test.", "Мова не може бути змінена під час тесту регресії"),
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    // Choosing the language in force leaves options.ini alone.
    if (LanguageId.load() != nLanguage) {
        LanguageId.store(nLanguage);
        platform::WritePrivateProfileString(OptionsSection, "LanguageId", std::to_string(nLanguage),
                                            GetOptionsFilePath());
        // Main variants and known tags follow the language: a main variant
        // stored under another language's name is found under this one's.
        const uint8_t byLanguage = nLanguage == 0 ? 0 : nLanguage == 2 ? 2 : 1;
        // A problem still kept as text takes the language when it is made.
        SwitchCollectionLanguage(GetProgramCollection(), byLanguage, [&](uint32_t n, TChessProblem& problem) {
            // The saved state follows too, so that the change is no edit.
            const bool bCurrent = static_cast<int64_t>(n) == m_nCurrent;
            TranslateMainVariantName(problem.m_Variants, byLanguage);
            TranslateProblemTags(problem, byLanguage, bCurrent ? &m_Saved.m_Tags : nullptr);
            if (bCurrent)
                TranslateMainVariantName(m_Saved.m_Variants, byLanguage);
        });
        RebuildGlobalTagSet();
    }
    ApplyMenuTexts();
    m_pView->update();
}

void TMainWindow::SetAnalysisOrderMenuTexts()
{
    // The progress panel's context menu reads the option when it opens; the
    // main menu's item follows the state table.
    UpdateToolbar();
}

void TMainWindow::ApplyMenuTexts()
{
    const std::vector<TMenu>& menus = MainMenus();
    const QList<QAction*> bar = menuBar()->actions();
    const auto setItemTexts = [this](const std::vector<TMenuItem>& items) {
        for (const TMenuItem& item : items)
            if (QAction* action = Action(item.id))
                action->setText(QString::fromStdString(Lang(item.polish, item.english, item.ukrainian)));
    };
    for (size_t i = 0; i < menus.size() && i < static_cast<size_t>(bar.size()); ++i) {
        QAction* top = bar[static_cast<qsizetype>(i)];
        top->setText(QString::fromStdString(Lang(menus[i].polish, menus[i].english, menus[i].ukrainian)));
        // The submenus are the first entries of their menu.
        const QList<QAction*> entries = top->menu() != nullptr ? top->menu()->actions() : QList<QAction*>();
        for (size_t j = 0; j < menus[i].submenus.size(); ++j) {
            const TMenu& sub = menus[i].submenus[j];
            if (j < static_cast<size_t>(entries.size()))
                entries[static_cast<qsizetype>(j)]->setText(
                    QString::fromStdString(Lang(sub.polish, sub.english, sub.ukrainian)));
            setItemTexts(sub.items);
        }
        setItemTexts(menus[i].items);
    }
    if (m_pAffinityMenu != nullptr)
        m_pAffinityMenu->setTitle(QString::fromStdString(
            Lang("&Koligacja procesorów", "Processor &affinity", "&Прив'язка до процесорів")));
    const int32_t language = LanguageId.load();
    const int32_t shown = language == 0 || language == 2 ? language : 1;
    for (int id : {ID_LANGUAGE_POLISH, ID_LANGUAGE_ENGLISH, ID_LANGUAGE_UKRAINIAN})
        if (QAction* action = Action(id))
            action->setChecked(id - ID_LANGUAGE_POLISH == shown);
}

void TMainWindow::BuildMenus()
{
    for (const TMenu& menu : MainMenus()) {
        QMenu* pMenu = menuBar()->addMenu(QString::fromStdString(Lang(menu.polish, menu.english, menu.ukrainian)));
        const auto addItems = [this](QMenu* target, const std::vector<TMenuItem>& items) {
            for (const TMenuItem& item : items) {
                if (item.id == 0) {
                    target->addSeparator();
                    continue;
                }
                QAction* action =
                    target->addAction(QString::fromStdString(Lang(item.polish, item.english, item.ukrainian)));
                action->setData(item.id);
                action->setCheckable(item.bCheckable);
                const int id = item.id;
                connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
                m_Actions[id] = action;
            }
        };
        for (const TMenu& sub : menu.submenus)
            addItems(pMenu->addMenu(QString::fromStdString(Lang(sub.polish, sub.english, sub.ukrainian))), sub.items);
        addItems(pMenu, menu.items);
        if (menu.items.front().id == ID_PRIORITY_HIGH)
            BuildAffinityMenu(pMenu);
    }
    SetMenuItemImages();
    for (const TAccelerator& key : AcceleratorTable()) {
        auto* action = new QAction(this);
        action->setShortcut(key.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = key.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        addAction(action);
    }
}

void TMainWindow::SetMenuItemImages()
{
    // The commands the board's controls also give carry a picture of their
    // kind; commands of one kind share one picture, checked or not.
    struct TImage {
        QStyle::StandardPixmap pixmap;
        std::vector<int> ids;
    };
    static const TImage images[] = {
        {QStyle::SP_MediaPlay, {ID_SOLVE, ID_SOLVE_ALL, ID_KEY_SOLVE_PROMPT, ID_KEY_SOLVE_ALL_PROMPT}},
        {QStyle::SP_MediaStop, {ID_STOP, ID_PAUSE, ID_PAUSE_ONE}},
        {QStyle::SP_MediaSkipForward, {ID_DEFENCE, ID_DEFENCE_ALL}},
        {QStyle::SP_BrowserReload, {ID_FLIP}},
        {QStyle::SP_FileDialogDetailedView, {ID_POSITION_SETTING}},
        {QStyle::SP_DialogSaveButton, {ID_SAVE_TWIN, ID_SAVE}},
        {QStyle::SP_ArrowRight, {ID_NEXT_PROBLEM}},
        {QStyle::SP_ArrowLeft, {ID_PREVIOUS_PROBLEM}},
        {QStyle::SP_ComputerIcon, {ID_THREADS_HELP}},
        {QStyle::SP_FileDialogListView, {ID_OPTIONS}},
        {QStyle::SP_DialogYesButton, {ID_SAVE_MAIN_VARIANT}},
        {QStyle::SP_MediaSeekForward, {ID_RESUME}},
        {QStyle::SP_ArrowBack, {ID_MOVE_BACK}},
        {QStyle::SP_ArrowForward, {ID_MOVE_REDO}},
        {QStyle::SP_FileIcon, {ID_ADD_TAG}},
    };
    for (const TImage& image : images) {
        const QIcon icon = style()->standardIcon(image.pixmap, nullptr, this);
        for (const int id : image.ids)
            if (QAction* action = Action(id))
                action->setIcon(icon);
    }
}

void TMainWindow::AddHiddenHelpCommands()
{
    // The customised version offers one more command when Ctrl and Shift
    // are held down as the window starts (Polish only).
    const Qt::KeyboardModifiers mods = WindowServices().keyboardModifiers();
    const QList<QAction*> menus = menuBar()->actions();
    if (!CustomizedVersion.load() || !(mods & Qt::ControlModifier) || !(mods & Qt::ShiftModifier) || menus.size() < 8 ||
        menus[7]->menu() == nullptr || m_Actions.count(ID_NEW_PLAY_PROBLEM) != 0)
        return;
    QAction* action = menus[7]->menu()->addAction(QString::fromUtf8("&Bonus dla trzecioklasistów :)"));
    action->setData(ID_NEW_PLAY_PROBLEM);
    connect(action, &QAction::triggered, this, [this] { OnCommand(ID_NEW_PLAY_PROBLEM); });
    m_Actions[ID_NEW_PLAY_PROBLEM] = action;
}

void TMainWindow::NewPlayProblem()
{
    if (AskSaveChanges(false) != 0)
        return;
    TProblemCollection& collection = GetProgramCollection();
    const uint32_t n = collection.m_Collection.empty() ? 1 : collection.m_Collection.rbegin()->first + 1;
    // A game from its initial position: no stipulation, as many plies as a
    // played line may hold.
    auto problem = std::make_unique<TChessProblem>();
    problem->m_nNumber = n;
    problem->m_nType = PROBLEM_NO_STIPULATION;
    problem->m_wPlies = problem->m_wSearchPlies = MAX_PLAYED_PLIES;
    TChessboard& start = *problem->GetStartBoard();
    SetInitialPosition(start);
    start.m_shPliesLeft = start.m_shPliesAtRoot = MAX_PLAYED_PLIES;
    start.CheckValidity(true);
    {
        std::lock_guard lock(GetCollectionLock());
        collection.Insert(problem.release());
    }
    SelectProblem(collection.Find(n));
    m_Viewed.Push(n);
    RememberProblemState(m_Saved, nullptr, true);
    m_bMovesMode = false; // it opens in position-setting mode
    UpdateToolbar();
    m_pView->update();
}

void TMainWindow::ShowScalingWarning()
{
    if (m_bScalingWarningShown || ScalingWarningDismissed.load())
        return;
    m_bScalingWarningShown = true;
    const int answer = Ask(
        "It looks like non-standard display scaling is on (it is a non-standard enlargement of displayed elements on "
        "relatively small monitors with high resolution to make them more visible).\n\nNon-standard scaling can "
        "occasionally cause display problems in this program. If you experience such problems, it is recommended to "
        "switch to standard scaling or set scaling off (reduce to 100%) in display settings.\n\nSelect 'No' to "
        "prevent displaying this message again.",
        "Information", platform::MB_YESNO | platform::MB_ICONINFORMATION);
    if (answer == platform::IDNO) {
        ScalingWarningDismissed.store(true);
        platform::WritePrivateProfileString(OptionsSection, "ScalingWarningDismissed", "1", GetOptionsFilePath());
    }
}

void TMainWindow::BuildAffinityMenu(QMenu* pPriority)
{
    m_pAffinityMenu = pPriority->addMenu(QString());
    uint64_t processMask = 0, systemMask = 0;
    const bool bMasks = platform::GetProcessAffinityMask(processMask, systemMask);
    const bool bSeveral = bMasks && GetProcessorCoreCount(true, true) != 1;
    for (int i = 0; i < 64; ++i) {
        if (i > 0 && !(bSeveral && ((systemMask >> i) & 1)))
            continue;
        QAction* action = m_pAffinityMenu->addAction(QString("Procesor %1").arg(i));
        action->setCheckable(true);
        const int id = ID_PROCESSOR_FIRST + i;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_Actions[id] = action;
    }
    // One processor, or masks the system does not give: nothing to choose.
    if (!bSeveral) {
        m_Actions[ID_PROCESSOR_FIRST]->setChecked(true);
        m_Actions[ID_PROCESSOR_FIRST]->setEnabled(false);
    }
}

void TMainWindow::ToggleProcessorAffinity(unsigned nIndex)
{
    uint64_t processMask = 0, systemMask = 0;
    if (!platform::GetProcessAffinityMask(processMask, systemMask))
        return;
    // The menu's marks as they stood before the click (the click has turned
    // the chosen one over already). The menu holds an item for every online
    // processor, which is more than the program may use when it was started
    // bound to some of them, so every item counts.
    uint64_t menuMask = 0;
    for (uint32_t k = 0; k < 64; ++k) {
        const QAction* action = Action(ID_PROCESSOR_FIRST + static_cast<int>(k));
        const bool bChecked = action != nullptr && action->isChecked() != (k == nIndex);
        if (bChecked)
            menuMask |= uint64_t{1} << k;
    }
    if (menuMask == processMask) {
        platform::SetProcessAffinityMask(processMask ^ (uint64_t{1} << nIndex));
    } else {
        Ask(Lang("Ustawienia zostały zmienione poza programem.\nPonów próbę zmiany ustawień.",
                 "Settings were changed outside the program.\nRetry the attempt to change settings.",
                 "Налаштування змінено поза програмою.\nПовторіть спробу змінити налаштування."),
            CaptionInformation(), platform::MB_ICONINFORMATION);
    }
    UpdateToolbar();
}

QAction* TMainWindow::Action(int id) const
{
    auto it = m_Actions.find(id);
    return it == m_Actions.end() ? nullptr : it->second;
}

int TMainWindow::Ask(const std::string& text, const std::string& caption, unsigned flags)
{
    return WindowServices().messageBox(text, caption, flags);
}

TChessProblem* TMainWindow::CurrentProblem() const
{
    if (m_nCurrent < 0)
        return nullptr;
    return GetProgramCollection().Find(static_cast<uint32_t>(m_nCurrent));
}

bool TMainWindow::IsCurrentProblemSolving() const
{
    return m_nCurrent >= 0 && IsProblemSolving(static_cast<uint32_t>(m_nCurrent));
}

bool TMainWindow::IsCurrentProblemModified() const
{
    return IsProblemModified(m_Saved, CurrentProblem());
}

void TMainWindow::ShowStatus(const std::string& text)
{
    ProgressDisplay().SetStatusText(text);
    m_pView->update();
}

void TMainWindow::SetTitle(const std::string& sPath)
{
    setWindowTitle(sPath.empty() ? QString(MainWindowTitle)
                                 : QString(MainWindowTitle) + " - " + QString::fromStdString(sPath));
}

void TMainWindow::WatchFile(const std::string& sPath)
{
    if (!m_Watcher.files().isEmpty())
        m_Watcher.removePaths(m_Watcher.files());
    if (!m_Watcher.directories().isEmpty())
        m_Watcher.removePaths(m_Watcher.directories());
    WatchProblemFile(sPath);
    if (!sPath.empty() && std::filesystem::exists(sPath)) {
        m_Watcher.addPath(QString::fromStdString(sPath));
        const auto folder = std::filesystem::absolute(sPath).parent_path();
        m_Watcher.addPath(QString::fromStdString(folder.string()));
    }
}

void TMainWindow::SelectProblem(TChessProblem* problem, bool bReportStartError, bool bOpened)
{
    std::exception_ptr startError;
    // Edits are undone only on the problem they were made on.
    if (problem == nullptr || static_cast<int64_t>(problem->GetNumber()) != m_nCurrent)
        m_Edits.Clear();
    m_nDragSquare = -1;
    m_nHoverSquare = -1;
    if (problem == nullptr) {
        m_nCurrent = -1;
        m_pDisplayed = nullptr;
    } else {
        m_nCurrent = problem->GetNumber();
        m_pDisplayed = problem->GetCurrentBoard() != nullptr ? problem->GetCurrentBoard() : problem->GetStartBoard();
        // A problem being solved belongs to its solving thread.  A game has
        // no mate task whose start could be refused: only its position is
        // checked.
        if (bOpened && problem->m_nType == PROBLEM_NO_STIPULATION) {
            if (m_pDisplayed != nullptr && !IsProblemSolving(problem->GetNumber())) {
                try {
                    m_pDisplayed->CheckValidity(true);
                } catch (const ChessException&) {
                    // Shown when the user acts on it.
                }
            }
        } else if (bReportStartError) {
            // A problem gone to shows its working board as it stands; only
            // one without a working board, shown at its start, has its start
            // position checked (never a game).
            if (problem->GetCurrentBoard() == nullptr && problem->m_nType != PROBLEM_NO_STIPULATION &&
                m_pDisplayed != nullptr && !IsProblemSolving(problem->GetNumber())) {
                try {
                    CheckStartingPosition(*m_pDisplayed, m_pDisplayed->m_shPliesAtRoot, true, nullptr);
                } catch (const ChessException&) {
                    startError = std::current_exception();
                }
            }
        } else if (m_pDisplayed == problem->GetStartBoard() && m_pDisplayed != nullptr &&
                   !IsProblemSolving(problem->GetNumber())) {
            try {
                CheckStartingPosition(*m_pDisplayed, m_pDisplayed->m_shPliesAtRoot, true, nullptr);
            } catch (const ChessException&) {
                // Shown when the user acts on it.
            }
        }
    }
    m_nMarkedSquare = -1;
    ProgressDisplay().SetCurrentProblem(static_cast<int32_t>(m_nCurrent));
    SetProgressCallback(&ProgressCallback);
    if (m_pDisplayed != nullptr) {
        SelectBoard(m_pDisplayed);
    } else {
        if (m_pHost)
            m_pHost->SetDisplayed(problem, m_pDisplayed);
        RefreshDisplayCache();
    }
    if (startError)
        std::rethrow_exception(startError);
}

void TMainWindow::ReplaceCollection(TProblemCollection& loaded)
{
    // Nothing the window paints or asks may point into the problems about to
    // be freed: a message box shown next runs paints of its own.
    SelectProblem(nullptr);
    m_pLastSelectedProblem = nullptr;
    std::lock_guard lock(GetCollectionLock());
    TProblemCollection::Replace(loaded);
}

void TMainWindow::CreateFirstProblem()
{
    TProblemCollection& collection = GetProgramCollection();
    {
        // No other thread may see the collection empty in between.
        std::lock_guard lock(GetCollectionLock());
        collection.Clear();
        collection.Insert(MakeTwoKingsProblem(1).release());
    }
    WatchFile({});
    SelectProblem(collection.Find(1));
    m_Viewed.Push(1);
    RememberProblemState(m_Saved, CurrentProblem(), false);
    m_bMovesMode = false; // a new problem opens in position-setting mode
}

void TMainWindow::AddTwoKingsProblem(uint32_t nNumber, bool bNew)
{
    {
        std::lock_guard lock(GetCollectionLock());
        GetProgramCollection().Insert(MakeTwoKingsProblem(nNumber).release());
    }
    SelectProblem(GetProgramCollection().Find(nNumber));
    m_Viewed.Push(nNumber);
    RememberProblemState(m_Saved, bNew ? nullptr : CurrentProblem(), bNew);
    m_bMovesMode = false; // a new problem opens in position-setting mode
}

void TMainWindow::WatchStartupLoading(const TProblemCollection* pLoading)
{
    m_pLoadingCollection = pLoading;
    if (m_pStartupTimer == nullptr) {
        m_pStartupTimer = new QTimer(this);
        connect(m_pStartupTimer, &QTimer::timeout, this, [this] {
            // The first tick repaints the whole window, the others the count line.
            if (!m_bStartupTimerRepainted) {
                m_bStartupTimerRepainted = true;
                m_pView->update();
            } else {
                m_pView->update(QRect(5, 5, 635, 25));
            }
        });
    }
    m_pStartupTimer->start(250);
}

bool TMainWindow::IsStartupTimerActive() const
{
    return m_pStartupTimer != nullptr && m_pStartupTimer->isActive();
}

void TMainWindow::InstallStartupCollection(TStartupResult result)
{
    // The loaded collection becomes the program's: the count is read there now.
    m_pLoadingCollection = nullptr;
    if (m_pStartupTimer)
        m_pStartupTimer->stop();
    const std::string& sError = result.sError;
    const std::string& sPath = result.sPath;
    if (!sError.empty())
        Ask(sError, "An error occurred", platform::MB_ICONWARNING);
    {
        std::lock_guard lock(GetCollectionLock());
        TProblemCollection::Replace(*result.pLoaded);
    }
    TProblemCollection& collection = GetProgramCollection();
    if (sError.empty()) {
        WatchFile(sPath);
        if (result.bFromCommandLine)
            SetTitle(sPath);
    }
    if (!result.sRegisterReport.empty())
        Ask(result.sRegisterReport, CaptionInformation(),
            result.bRegisterReportWarning ? platform::MB_ICONWARNING : platform::MB_ICONINFORMATION);
    if (!collection.m_Collection.empty()) {
        TChessProblem* first = collection.m_Collection.begin()->second.get();
        m_Viewed.Push(first->GetNumber());
        RememberProblemState(m_Saved, first, false);
        SelectProblem(first);
        std::string status;
        if (result.bSecondInstanceWarning)
            status = "WARNING: This is not the first instance of the program running.\n";
        status += Lang("Liczba problemów szachowych w tym pliku: ", "Number of chess problems in this file: ",
                       "Кількість шахових задач у цьому файлі: ") +
                  std::to_string(collection.m_Collection.size());
        ShowStatus(AppendOpenFileHint(status, collection.m_Collection.size()));
    } else {
        CreateFirstProblem();
    }
    AddHiddenHelpCommands();
    m_bReady.store(true);
    // The resumed analysis starts once the window has shown its problem.
    m_bDeferredSolve = result.bResumeSolve && !collection.m_Collection.empty();
    // The first problem's main variant waits in the redo list when the
    // options ask for it; the status keeps the first text (the number of
    // problems, the warning of a second instance).
    if (ShowMainVariant.load())
        PlayMainVariant(false, true, false);
    if (isVisible())
        EnlargeTooSmallStartWindow(frameGeometry().size());
    // The program starts with the tall layout, the panel's lines having room.
    if (!m_bPanelEnlarged)
        LayoutProgressPanel(true);
    // The program starts ready to set up a position, whatever the file held.
    m_bMovesMode = false;
    UpdateToolbar();
    m_pView->update();
}

void TMainWindow::SyncSolvingState()
{
    m_bRegressionTest = g_bRegressionTestRunning.load();
    // A solve may have replaced the problem's start node: show the one in force.
    if (TChessProblem* problem = CurrentProblem(); problem != nullptr && !IsProblemSolving(problem->GetNumber()) &&
                                                   !g_bRegressionThreadAlive.load() && m_Cache.nProblem == m_nCurrent &&
                                                   m_Cache.bAtStart) {
        m_pDisplayed = problem->GetStartBoard();
        if (m_pHost)
            m_pHost->SetDisplayed(problem, m_pDisplayed);
    }
    UpdateToolbar();
    m_pView->update();
}

void TMainWindow::ShowPreparedStart(TChessProblem* problem, TChessboard* pStart)
{
    // The old start node may be gone with every node under it, the
    // problem's current board among them.
    if (problem == CurrentProblem()) {
        SelectBoard(pStart);
        UpdateToolbar();
        m_pView->update();
    } else {
        problem->m_pCurrentBoard = pStart;
    }
}

void TMainWindow::ShowProblemAtStart(TChessProblem* problem)
{
    if (problem == nullptr)
        return;
    // The test goes to its next problem as the user does, asking nothing (a
    // regression test drops the changes of the problem left); an invalid
    // start is the solve's to report.
    if (problem != CurrentProblem()) {
        try {
            GoToProblem(problem->GetNumber(), true, true, 1);
        } catch (const ChessException&) {
        }
    }
    m_bMovesMode = true;
    // A navigation of the user's own, still asking, has the window: the
    // test's problem is made current all the same.
    if (problem != CurrentProblem()) {
        m_Viewed.Push(problem->GetNumber());
        RememberProblemState(m_Saved, problem, false);
        SelectProblem(problem);
    }
    GoToStartOfProblem(true, true);
    UpdateToolbar();
    m_pView->update();
}

void TMainWindow::SetProblemType(int id)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || id == ID_TYPE_HELP || problem->GetStartBoard() == nullptr)
        return;
    // The stipulation and the register of a problem being solved stay as they are.
    if (IsCurrentProblemSolving()) {
        Ask(Lang("Trwa rozwiązywanie.", "Solving is pending.", "Триває розв'язування."), CaptionInformation(),
            platform::MB_ICONINFORMATION);
        return;
    }
    // The change starts from the problem's start position; the moves taken
    // back stay in the redo list, so the line can be played again.
    GoToStartOfProblem(false, true);
    if (m_pDisplayed == nullptr)
        return;
    const uint8_t target = id == ID_TYPE_DIRECT ? PROBLEM_DIRECT_MATE : PROBLEM_SELFMATE;
    const bool bMateOrSelfmate = problem->m_nType == PROBLEM_DIRECT_MATE || problem->m_nType == PROBLEM_SELFMATE;
    if (problem->m_nType != target && bMateOrSelfmate) {
        // Mate in n and selfmate in n keep n; what the registers learnt of the
        // other stipulation no longer holds.
        if (target == PROBLEM_DIRECT_MATE)
            problem->SetStipulationMoves(std::max(1, problem->m_wPlies / 2));
        else
            problem->SetSelfmateMoves((problem->m_wPlies + 1) / 2);
        if (problem->m_TempRegister)
            problem->m_TempRegister->Clear(0, false);
        TGlobalRegisterManager::Instance().ReleaseAll(false);
    }
    // Any other kind (a play) takes the new stipulation with its ply count.
    problem->m_nType = target;
    const uint16_t plies = target == PROBLEM_DIRECT_MATE ? static_cast<uint16_t>((problem->m_wPlies + 1) / 2 * 2 - 1)
                                                 : static_cast<uint16_t>(problem->m_wPlies | 1);
    m_pDisplayed->m_shPliesLeft = m_pDisplayed->m_shPliesAtRoot = plies;
}

bool TMainWindow::ConfirmQuit()
{
    const uint64_t n = GetRunningSessionsCount();
    if (n == 0 && !m_bRegressionTest && !g_bRegressionThreadAlive.load())
        return true;
    return Ask(Lang("Trwa szukanie rozwiązania dla ", "Search for solution is pending for ", "Триває пошук розв'язку для ") +
                   std::to_string(n) +
                   Lang(" problemu(ów).\nCzy na pewno chcesz zakończyć?", " problem(s).\nAre you sure you want to quit?",
                        " задач(і).\nВи справді бажаєте вийти?"),
               CaptionQuestion(), platform::MB_ICONQUESTION | platform::MB_YESNO) == platform::IDYES;
}

bool TMainWindow::CanCloseMainWindow()
{
    return AskSaveChanges(false) != 1 && ConfirmQuit();
}

void TMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The minimize has happened already: hiding follows it.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && m_pTray == nullptr &&
        MinimizesToTray(MinimizeToTray.load(), (WindowServices().keyboardModifiers() & Qt::ControlModifier) != 0))
        QTimer::singleShot(0, this, [this] { HideToTray(); });
}

bool TMainWindow::HideToTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Ask("Unable to Set Tray Icon", "", platform::MB_OK);
        return false;
    }
    m_pTray = new QSystemTrayIcon(windowIcon(), this);
    m_pTray->setToolTip(MainWindowTitle);
    connect(m_pTray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { OnTrayIconMessage(reason); });
    m_pTray->setContextMenu(TrayMenu());
    m_pTray->show();
    hide();
    return true;
}

QMenu* TMainWindow::TrayMenu()
{
    if (m_pTrayMenu == nullptr) {
        // Restore the window, or end the program.
        m_pTrayMenu = new QMenu(this);
        m_pTrayMenu->addAction(QString(), this, [this] { RestoreFromTray(); });
        m_pTrayMenu->addAction(QString(), this, [this] {
            RestoreFromTray();
            close();
        });
    }
    // In the language in force when it opens.
    const QList<QAction*> actions = m_pTrayMenu->actions();
    actions[0]->setText(QString::fromStdString(Lang("Pokaż program", "Show program", "Показати програму")));
    actions[1]->setText(QString::fromStdString(Lang("Zamknij program", "Close program", "Закрити програму")));
    return m_pTrayMenu;
}

void TMainWindow::OnTrayIconMessage(QSystemTrayIcon::ActivationReason reason)
{
    // The right button's menu is the icon's context menu, which the system
    // opens itself; the left button opens the same one.
    if (reason == QSystemTrayIcon::Trigger)
        TrayMenu()->popup(QCursor::pos());
}

void TMainWindow::RestoreFromTray()
{
    if (m_pTray != nullptr) {
        m_pTray->hide();
        m_pTray->deleteLater();
        m_pTray = nullptr;
    }
    showNormal();
    activateWindow();
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_bClosing && m_bReady.load() && !CanCloseMainWindow()) {
        event->ignore();
        return;
    }
    m_bClosing = true;
    // Said before the searches are stopped, so that the threads winding
    // down skip what a closing program no longer needs.
    g_bProgramClosing.store(true);
    // The problems, boards and registers go with the window: no thread may
    // still be using them.
    StopAllSessionsForFileOperation();
    m_SolvingWatch.stop();
    event->accept();
}

} // namespace ui
