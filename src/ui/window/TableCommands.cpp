// The window's commands on the precalculated tables: generating and checking
// the table of the current position's type, the tables held in memory, the
// stored value of the displayed position and the walks over the positions of
// its type, and the check of the tables on disk.

#include "ui/window/MainWindow.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

#include "board/node/ChessException.h"

#include "endgame/CustomType.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/Precalculate.h"
#include "endgame/TableStatus.h"
#include "endgame/TableType.h"
#include "endgame/TableVerification.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLog.h"
#include "platform/SystemInfo.h"
#include "platform/Thread.h"
#include "problems/ChessProblem.h"
#include "problems/PositionServices.h"
#include "problems/StartingPositions.h"
#include "problems/TextUtilities.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/ProgressCallback.h"
#include "ui/dialogs/HeuristicsDialog.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "solving/RunningSessions.h"
#include "ui/state/CommandTable.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

namespace ui {

namespace {

// The current problem counts as being solved while a table of its type is
// made or checked, so that no solve starts on it meanwhile.
class TTableRunMark {
public:
    explicit TTableRunMark(TChessProblem& problem) : m_nNumber(static_cast<int32_t>(problem.GetNumber()))
    {
        MarkProblemSolvingByNumber(true, m_nNumber);
        problem.ResetToRun();
    }
    ~TTableRunMark() { MarkProblemSolvingByNumber(false, m_nNumber); }
    TTableRunMark(const TTableRunMark&) = delete;
    TTableRunMark& operator=(const TTableRunMark&) = delete;

private:
    int32_t m_nNumber;
};

// The problem's temporary register while a tool on tables runs: a small
// hash table (its entries kept) and at most 3 % of memory, so that the
// tables get the memory; the limits are given back at the end.
class TToolTempRegister {
public:
    explicit TToolTempRegister(TChessProblem& problem)
        : m_pRegister(problem.m_TempRegister.get()), m_nRatio(MaxMemRatioForTempReg.load()),
          m_nLimitMB(TempRegMemoryLimitMB.load())
    {
        const uint8_t ratio = std::min<uint8_t>(m_nRatio, 3);
        MaxMemRatioForTempReg.store(ratio);
        TempRegMemoryLimitMB.store(ComputeTempRegMemoryLimitMB(platform::GetTotalPhysicalMemory(), ratio));
        if (m_pRegister != nullptr) {
            m_pRegister->SetHashTableSize(0x4000, true);
            m_pRegister->SetMemoryLimits();
        }
    }
    ~TToolTempRegister()
    {
        MaxMemRatioForTempReg.store(m_nRatio);
        TempRegMemoryLimitMB.store(m_nLimitMB);
        if (m_pRegister != nullptr)
            m_pRegister->SetMemoryLimits();
    }
    TToolTempRegister(const TToolTempRegister&) = delete;
    TToolTempRegister& operator=(const TToolTempRegister&) = delete;

private:
    TAggregatedTemporaryChessboardRegister* m_pRegister;
    uint8_t m_nRatio;
    uint32_t m_nLimitMB;
};

} // namespace

bool TMainWindow::RunTableCommand(int id)
{
    switch (id) {
    case ID_TABLES_STATUS: Ask(GlobalRegisterStatusText(), CaptionInformation(), platform::MB_ICONINFORMATION); return true;
    case ID_POSITION_INFO:
        if (m_pDisplayed != nullptr)
            ShowPositionValue(*m_pDisplayed);
        return true;
    case ID_NEXT_POSITION_OF_TYPE:
    case ID_PREVIOUS_POSITION_OF_TYPE:
    case ID_PASTE_POSITION_BY_INDEX:
    case ID_MAX_MATE_NEXT:
    case ID_MAX_MATE_PREVIOUS: BrowseTablePositions(id); return true;
    case ID_PRECALCULATE_TYPE:
    case ID_VERIFY_TABLE:
    case ID_VERIFY_PARTIAL_TABLE: RunTableTool(id); return true;
    case ID_VERIFY_TABLE_FILES:
    case ID_VERIFY_TABLE_FILES_FROM_TYPE: {
        // The walk's checks run as solves of the current problem: not while
        // one runs, nor a second walk inside the first.
        if (IsCurrentProblemSolving()) {
            Ask("Analysis is pending.", CaptionInformation(), platform::MB_ICONINFORMATION);
            return true;
        }
        TFilesWalk walk;
        if (id == ID_VERIFY_TABLE_FILES) {
            walk.m_bVerify = Ask("Should correctness of data be verified?\n\n(it would slow down significantly - in case of "
                                 "error detection, error logs will be created)",
                                 CaptionQuestion(), platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
        } else {
            walk.m_bVerify = true;
            if (m_pDisplayed != nullptr)
                walk.m_sStartType = GetPositionTypeString(*m_pDisplayed);
        }
        // The list of a class is information: OK after the last class, else
        // Yes to look on among more pieces.
        walk.m_continueAfterMissing = [this](const std::string& missing, bool bLastClass) {
            if (bLastClass) {
                Ask(missing, CaptionInformation(), platform::MB_OK);
                return false;
            }
            return Ask(missing, CaptionInformation(), platform::MB_YESNO) == platform::IDYES;
        };
        walk.m_log = [](const std::string& line) { platform::WriteProgramLog(line); };
        // Each table's check runs off the window's thread as a solve of the
        // current problem: the window answers meanwhile and Stop ends it,
        // and the walk with it.
        TChessProblem* problem = CurrentProblem();
        if (problem != nullptr)
            walk.m_runVerification = [this, problem](TVerifyRun& run) {
                TTableRunMark mark(*problem);
                UpdateToolbar();
                run.m_pCommand = &problem->m_nCommand;
                run.m_progress = [this](const std::string& line) { PostToGui([this, line] { ShowStatus(line); }); };
                TVerifyResult result;
                RunOffTheWindowThread([&] { result = VerifyPrecalculatedData(run); }, *problem);
                return result;
            };
        VerifyPrecalculatedFiles(walk);
        UpdateToolbar();
        return true;
    }
    default: return false;
    }
}

void TMainWindow::BrowseTablePositions(int id)
{
    if (m_pDisplayed == nullptr)
        return;
    TChessboard& board = *m_pDisplayed;
    const bool bMaxMate = id == ID_MAX_MATE_NEXT || id == ID_MAX_MATE_PREVIOUS;
    if (bMaxMate && board.m_shPliesLeft != board.m_shPliesAtRoot) {
        Ask("This functionality is available only at the starting position of a problem.", CaptionInformation(),
            platform::MB_ICONINFORMATION);
        return;
    }
    std::string message, status;
    bool bStepped = false;
    if (id == ID_PASTE_POSITION_BY_INDEX) {
        const std::string text = ReadClipboardText();
        if (text.empty())
            return;
        message = PastePositionByIndex(board, TrimLeadingSpaces(text));
    } else if (bMaxMate) {
        bool bMoved = false;
        message = FindMaxMateForType(
            board, id == ID_MAX_MATE_PREVIOUS,
            [this] {
                return Ask("No more such positions. Restart search from beginning?", CaptionQuestion(),
                           platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
            },
            &bMoved);
        if (bMoved) {
            // The moves taken back before belong to the position that was
            // shown, not to this one.
            GoToStartOfProblem(true, false);
            if (m_pDisplayed != nullptr)
                m_pDisplayed->RecountPieces(true);
            status.swap(message);
        }
    } else {
        message = StepPositionOfType(board, id == ID_NEXT_POSITION_OF_TYPE ? 1 : -1);
        bStepped = message.empty();
    }
    RefreshDisplayCache();
    UpdateToolbar();
    m_pView->update();
    if (!status.empty())
        ShowStatus(status);
    if (bStepped && m_pDisplayed != nullptr)
        ShowPositionValue(*m_pDisplayed);
    if (!message.empty())
        Ask(message, CaptionInformation(), platform::MB_ICONINFORMATION);
}

void TMainWindow::ShowPositionValue(const TChessboard& board)
{
    bool bValue = false;
    const std::string text = PositionInfoText(board, &bValue);
    if (!bValue) {
        Ask(text, CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    ShowStatus(text);
}

void TMainWindow::PrecalcProgressCallback(const TChessProblem& problem, const TPrecalcProgress& progress)
{
    const uint32_t nTemp = problem.m_TempRegister ? problem.m_TempRegister->GetElementsCount() : 0;
    ShowStatus(PrecalcProgressText(progress, nTemp, TGlobalRegisterManager::Instance().GetRegistersMemoryUsage()));
    m_pView->update();
    // A generation on one thread may hold the window's thread: the window
    // answers between its reports.
    if (NumberOfThreads.load() == 1)
        QCoreApplication::processEvents();
}

// The set-up the table generation accepts: at most one pawn on its promotion
// square, and with one, a type of three to six men.  Otherwise the user is
// told why.
bool TMainWindow::IsPrecalculableSetup(const TChessboard& start)
{
    // The square of the one pawn on its promotion rank, 64 for more, 255 for none.
    const uint8_t pawn = FindPawnOnLastRank(start.m_squares);
    if (pawn == 64) {
        Ask("Only positions with maximum one pawn on promotion square are supported", CaptionInformation(),
            platform::MB_ICONINFORMATION);
        return false;
    }
    TChessboard board = start;
    uint64_t number = 0;
    try {
        TCustomTypeLists lists;
        number = pawn == 255 ? GetPositionTypeNumber(board, lists) : CheckSetupPosition(board);
    } catch (const ChessException&) {
        number = 0;
    }
    if (number == 0) {
        Ask("Only positions with from 3 up to 6 pieces are handled (and positions consistent with SH_SINGLEQUEENMATE)",
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    return true;
}

// A long tool on tables runs on a thread of its own (and its loops on
// more); this thread keeps the window answering, the tool's questions, its
// progress and Stop included, until the tool ends.  Running the tool here
// would leave the window dead while a loop runs, and a loop thread's
// question would wait for this thread while it waits for the question's
// lock.  Without a thread the tool runs here.
void TMainWindow::RunOffTheWindowThread(const std::function<void()>& work, TChessProblem& problem)
{
    platform::TThread thread;
    if (!thread.Start(work)) {
        work();
        return;
    }
    while (!thread.Join(1)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (m_bClosing)
            problem.Cancel();
    }
}

void TMainWindow::RunTableTool(int id)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || problem->GetStartBoard() == nullptr)
        return;
    if (IsCurrentProblemSolving()) {
        Ask("Analysis is pending.", CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    // The tool's progress comes from its threads: the window shows it on its own.
    const auto progress = [this](const std::string& line) { PostToGui([this, line] { ShowStatus(line); }); };
    if (id == ID_PRECALCULATE_TYPE && !IsPrecalculableSetup(*problem->GetStartBoard()))
        return;
    TTableRunMark mark(*problem);
    const TToolTempRegister tempRegister(*problem);
    // The run asks the heuristics through the window and reports its own
    // progress, not a search's; it turns the busy indicator and the
    // problem's clock for its time.
    problem->m_pfnBusy.store(&PromptForHeuristics);
    SetProgressCallback(nullptr);
    const int32_t nNumber = static_cast<int32_t>(problem->GetNumber());
    SetBusyIndicator(1);
    m_Clocks.ClearElapsedTimeEntry(nNumber);
    m_Clocks.SetElapsedTimer(nNumber, true);
    struct TRunEnd {
        TMainWindow& window;
        int32_t nNumber;
        ~TRunEnd()
        {
            SetBusyIndicator(0);
            window.m_Clocks.SetElapsedTimer(nNumber, false);
        }
    } runEnd{*this, nNumber};
    UpdateToolbar();
    if (id == ID_PRECALCULATE_TYPE && FindPawnOnLastRank(problem->GetStartBoard()->m_squares) < 64) {
        // A pawn on its promotion square marks the single-queen form of a
        // type: such positions are not generated; the tables are let go.
        ReleaseAllGlobalRegistersCommand(*problem->GetStartBoard());
        ShowStatus("Failure");
    } else if (id == ID_PRECALCULATE_TYPE) {
        const TChessboard start = *problem->GetStartBoard();
        const std::string letters = GetSimplePositionTypeString(start);
        TPrecalculateRun run;
        // As many generator threads as the solving settings keep busy.
        run.m_nThreads = static_cast<unsigned>(EffectiveThreadCount(NumberOfThreads.load(), MultithreadingLevels.load()));
        run.m_pCommand = &problem->m_nCommand;
        run.m_progress = progress;
        run.m_tick = [this, problem](const TPrecalcProgress& p) {
            // Run here when the generation had no thread of its own.
            if (IsGuiThread())
                PrecalcProgressCallback(*problem, p);
            else
                PostToGui([this, problem, p] { PrecalcProgressCallback(*problem, p); });
        };
        // A custom type's filling gives the problem the length of the level
        // it searches; the problem's own length comes back at the end, and
        // a level handed over late is not applied after that.
        const uint16_t plies = problem->m_wPlies, searchPlies = problem->m_wSearchPlies;
        const auto bFilling = std::make_shared<bool>(true);
        run.m_levelPlies = [problem, bFilling](uint16_t levelPlies) {
            auto show = [problem, bFilling, levelPlies] {
                if (*bFilling)
                    problem->m_wPlies = problem->m_wSearchPlies = levelPlies;
            };
            if (IsGuiThread())
                show();
            else
                PostToGui(std::move(show));
        };
        run.m_answers.m_bAsk = true;
        std::string error;
        int8_t result = 0;
        RunOffTheWindowThread(
            [&] {
                if (letters.empty() || letters.size() > MAX_TYPE_LETTERS) {
                    result = PrecalculateCustomType(start, run, error);
                } else {
                    run.m_types = {letters};
                    error = RunPrecalculation(run);
                    result = error.empty() ? 1 : error == "Cancelled" ? -1 : 0;
                }
            },
            *problem);
        *bFilling = false;
        problem->m_wPlies = plies;
        problem->m_wSearchPlies = searchPlies;
        if (result == 1) {
            Ask("Success", CaptionInformation(), platform::MB_ICONINFORMATION);
            ShowStatus("");
        } else if (result == 0) {
            if (!error.empty())
                Ask(error, CaptionInformation(), platform::MB_ICONWARNING);
            ShowStatus("Failure");
        } else {
            ShowStatus("Cancelled");
        }
    } else if (m_pDisplayed != nullptr) {
        TVerifyRun run;
        run.m_sType = GetSimplePositionTypeString(*m_pDisplayed);
        run.m_bPartial = id == ID_VERIFY_PARTIAL_TABLE;
        run.m_fix = TFixMode::Ask;
        run.m_secondPass = TSecondPass::Ask;
        run.m_bAsk = true;
        run.m_pCommand = &problem->m_nCommand;
        run.m_progress = progress;
        TVerifyResult result;
        RunOffTheWindowThread([&] { result = VerifyPrecalculatedData(run); }, *problem);
        if (!result.m_sError.empty())
            Ask(result.m_sError, result.m_bCancelled ? CaptionError() : CaptionInformation(), platform::MB_ICONINFORMATION);
        if (!result.m_vFileFaults.empty()) {
            std::string text;
            for (const std::string& fault : result.m_vFileFaults)
                text += fault + "\n";
            Ask(text, CaptionInformation(), platform::MB_ICONWARNING);
        }
        ShowStatus(result.m_sStatus);
    }
    UpdateToolbar();
    m_pView->update();
}

} // namespace ui
