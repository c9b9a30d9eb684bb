#pragma once
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/solvinghost/BusyIcon.h"
#include "ui/boardview/BoardView.h"
#include "ui/solvinghost/ElapsedClocks.h"
#include "ui/state/ProblemSearch.h"
#include "ui/state/ProblemState.h"
#include "ui/state/RedoLists.h"
#include "problems/Variant.h"
#include "ui/solvinghost/SolvingSessions.h"
#include "ui/state/UndoHistory.h"
#include "ui/solvinghost/WindowSolvingHost.h"

class QAction;
class TChessProblem;
struct TTablebaseAnswer;
struct TPrecalcProgress;
class TChessboard;
class TProblemCollection;

class QCheckBox;
class QImage;
class QMenu;

class QTimer;

namespace ui {

// The PlayVariant calls in progress: a board shown while a variant is played
// through gets no first-visit work and no tablebase probe of its own.
extern std::atomic<int> VariantPlaybackCount;

struct TVariationItem;

// What the start-up thread hands the window.
struct TStartupResult {
    std::unique_ptr<TProblemCollection> pLoaded;
    std::string sPath;
    std::string sError;            // the file could not be opened (or resumed)
    bool bFromCommandLine = false;
    bool bSecondInstanceWarning = false;
    bool bResumeSolve = false;     // an interrupted analysis is resumed
    std::string sRegisterReport;   // the resumed register's load report, when it is shown
    bool bRegisterReportWarning = false;
};

// What saving the collection came to.
enum class TSaveResult { Saved, Declined, Failed };

// The main window: one problem file (the program's collection) at a time,
// one current problem, the board shown, the commands by id.  Everything here
// runs on the GUI thread.
// The moves of a table position with their outcomes as the details list
// shows them (values, colours, order).
std::vector<TBoardPaintState::TDetailCell> PositionDetails(TChessboard& board);
// The same from the online tablebase's cached answer for the board, when no
// table knows it.
std::vector<TBoardPaintState::TDetailCell> OnlinePositionDetails(const TChessboard& board,
                                                                 const TTablebaseAnswer& answer);

// The user's own collection and the sample collection, both in the program
// directory (opening a missing sample collection fails with its message).
std::string GetDefaultProblemFilePath();
std::string GetSampleProblemFilePath();

// A move made on the displayed board from text (packed in 32 bits) for the
// problem of that number, -1 the one shown: the redo list of the window
// making the moves keeps in step with it (TRedoLists::UpdateAfterMove).
void UpdateRedoListAfterMove(uint32_t nMove, int32_t nProblem);

class TMainWindow : public QMainWindow {
public:
    static constexpr const char* MainWindowTitle = "Torvale";

    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    // Every command of menus, keys and controls; an unknown id does nothing.
    void OnCommand(int id);
    // Told of every command before it runs (tests and traces).
    std::function<void(int id)> commandObserver;
    QAction* Action(int id) const;
    TBoardView& View() { return *m_pView; }

    // A window that came out narrower or lower than the board's frame at
    // start-up (a frame thicker than the sizes allow for) is given 10 more
    // pixels of width and 20 of height from then on, and the tall layout.
    // True when it was too small.
    bool EnlargeTooSmallStartWindow(const QSize& windowSize);
    // The start-up thread's result: the loaded collection (or the error) is
    // installed and the window becomes ready; a resumed analysis starts
    // solving after the next paint.
    void InstallStartupCollection(TStartupResult result);
    // The collection the start-up thread fills (under the collection lock)
    // before it hands it over: the initialisation screen counts its problems.
    // Its strip is repainted every 250 ms until the hand-over.
    void WatchStartupLoading(const TProblemCollection* pLoading);
    bool IsStartupTimerActive() const;
    bool IsReady() const { return m_bReady.load(); }
    // A solving move is being shown: the board ignores the mouse.
    bool IsAnimatingMove() const { return m_bAnimatingMove; }

    // Current problem and board.
    TChessProblem* CurrentProblem() const;
    int64_t CurrentNumber() const { return m_nCurrent; }
    TChessboard* DisplayedBoard() const { return m_pDisplayed; }
    bool IsBoardFlipped() const { return m_bFlipped; }
    bool IsMovesMode() const { return m_bMovesMode; }
    bool IsCurrentProblemSolving() const;
    bool IsCurrentProblemModified() const;
    const TViewedProblems& ViewedProblems() const { return m_Viewed; }
    TElapsedClocks& Clocks() { return m_Clocks; }
    TRedoLists& RedoLists() { return m_UndoneMoves; }

    // File commands.
    int AskSaveChanges(bool bOkCancel); // 0 go on, 1 stop, -1 a new problem was dropped
    void OnFileOpen(const std::string& sPath, bool bNewFile);
    TSaveResult OnFileSave();
    bool OnFileSaveAs();
    // Adds the tags of a file's "//#TAGS" blocks to the known tags.
    void ReadTagsFile();
    // Reopens the open file after another program changed it; on failure
    // the loaded collection stays.
    void ReloadProblemFile();
    // The watch of the open file found a change (or was told of one).
    void OnWatchedFileChanged();

    // Navigation.
    // nVariantArg: whether the replay of the main variant clears the status
    // text (a match of the problem search keeps its own).
    void GoToProblem(int64_t nTarget, bool bByNumber, bool bAddToHistory, int nVariantArg);
    void NewProblem();
    // A problem of the play kind from the initial position of a game, the
    // collection's next number, shown in position-setting mode.
    void NewPlayProblem();
    // The customised version's hidden Help command, when Ctrl and Shift are
    // held down at the start.
    void AddHiddenHelpCommands();
    bool ConfirmQuit();
    bool CanCloseMainWindow();

    // Asks every solving thread to end and waits, handling events, until
    // none is left: nothing a thread may use is deleted before.
    void StopAllSessionsForFileOperation();

    // Brings menus and toolbar in line with the state.
    void UpdateToolbar();
    // The texts and states of the manual engine-control commands, after the
    // option that allows them changed.
    void SetAnalysisOrderMenuTexts();
    // Warns once a run about non-standard display scaling unless the user
    // has asked not to be told again (No, kept in options.ini).
    void ShowScalingWarning();

    TBoardPaintState PaintState() const;
    // The variants that follow the shown line through the variant mark of
    // the half-move (by name; empty when no such mark stands).
    std::vector<std::string> VariantsThroughMark(size_t nHalfMove) const;

    // Whether a minimize goes to the notification area: MinimizeToTray 1
    // always, any other non-zero value while Ctrl is held.
    static bool MinimizesToTray(uint8_t byOption, bool bCtrl) { return byOption == 1 || (byOption != 0 && bCtrl); }
    // Hides the window in the notification area; where there is none the
    // user is told and the window stays.  True when it was hidden.
    bool HideToTray();
    // Back from the notification area (the icon menu's show command).
    void RestoreFromTray();
    bool IsInTray() const { return m_pTray != nullptr; }
    const TBusyIcon& BusyIcon() const { return *m_pBusyIcon; }
    // The notification-area icon was clicked: the left button, like the
    // right one, opens the icon's menu (show program, close program) at the
    // pointer; other clicks do nothing.
    void OnTrayIconMessage(QSystemTrayIcon::ActivationReason reason);
    QMenu* TrayMenu();

    // ---- Board input, moves and edits (BoardInput.cpp, BoardHandMoves.cpp,
    // BoardPositionSetting.cpp) -------------------------------------------
    // The left button pressed at a client point: picks a piece up on the
    // board or a piece kind in the palette.
    void OnBoardMouseDown(QPoint pos);
    // A left or middle button released: drops the piece held, or acts on the
    // control under the point.
    void OnBoardClick(QPoint pos, bool bMiddle);
    bool OnBoardControlClick(int x, int y, bool bHeld, bool bSolving, TChessProblem* problem);
    // Takes back the displayed board's last half-move; false when none.
    // bNoTablebaseQuery: the board reached is not looked up in the online
    // tablebase (a walk of several steps asks only where it ends).
    bool UndoMove(bool bClearStatus, bool bNoTablebaseQuery);
    // Plays the next move of the problem's redo list; false when none or
    // when it cannot be played here ("Illegal move").
    bool RedoMove(bool bNoTablebaseQuery);
    // A move an analysis chose for the board pFrom of the problem: made as
    // the user's when the window still shows that board; in the main-variant
    // demonstration the next analysis starts from the new position once the
    // last one has ended.
    void PlaySolvingMove(TChessProblem* problem, TChessboard* pFrom, const TMove& move, bool bDemonstrationStep = true);
    // A problem's start node was prepared for its solve (GUI thread).
    void ShowPreparedStart(TChessProblem* problem, TChessboard* pStart);
    void PlaySolvingMoveNow(TChessProblem* problem, TChessboard* pFrom, const TMove& move, bool bDemonstrationStep);
    // The end of a move's animation: the to square's mark goes (unless the
    // board marks another square by now), the count of animations drops.
    void EndMoveAnimation(int nToSquare);
    // The pause of each animation step: shorter while a regression test runs.
    static int AnimationStepMs();
    void PlaySolvingMoveContinue(TChessProblem* problem, TChessboard* pNode);

    // The temporary register of the current problem (RegisterCommands.cpp):
    // never cleared or loaded while a search of the problem runs, saved only
    // while it is paused or idle.
    void ClearTemporaryRegister();
    void SaveTemporaryRegister(bool bChooseFile);
    void LoadTemporaryRegister(bool bChooseFile);
    void ShowRegisterStatus();
    // The id of the displayed position (copied and shown).
    void ShowPositionId();
    // The commands on the precalculated tables (TableCommands.cpp): false
    // for any other id.  Generating and checking run on this thread.
    bool RunTableCommand(int id);
    // The commands of the window by group; each answers whether the id was one of its own.
    bool RunFileCommand(int id);
    bool RunSolvingCommand(int id);
    bool RunNavigationCommand(int id);
    bool RunProblemCommand(int id);
    bool RunClipboardCommand(int id);
    bool RunRegisterCommand(int id);
    bool RunViewCommand(int id);
    void BrowseTablePositions(int id);
    // The board's stored table value on the status line; a message (Black
    // to move, no table) in an information box.
    void ShowPositionValue(const TChessboard& board);
    void RunTableTool(int id);
    void RunOffTheWindowThread(const std::function<void()>& work, TChessProblem& problem);
    // The start position has at most one pawn on its promotion square and,
    // with one, a type the tables can hold; otherwise the user is told.
    bool IsPrecalculableSetup(const TChessboard& start);
    // The status line of a table's generation, at most once a second.
    void PrecalcProgressCallback(const TChessProblem& problem, const TPrecalcProgress& progress);
    // The position after a move of the progress panel's line (its index
    // nIndex) as a problem file in tmp/, opened by a new instance of the
    // program; the path written, empty when none was.
    std::string ShowPositionInNewInstance(const TVariationItem& item, size_t nIndex);
    // The progress panel's menu on a move of its line: the position after
    // it copied or shown in a new instance, and the search that holds the
    // move redirected at its ply.
    void ShowProgressLineMenu(const TVariationItem& item, size_t nIndex, QPoint pos);
    // The current problem's start node with the position after the line's
    // move nIndex, nIndex + 1 plies on.
    TChessboard HoveredLineBoard(const TVariationItem& item, size_t nIndex) const;

    // Another problem file compared position by position (MergeCommands.cpp):
    // its new positions appended, or the positions it holds removed; the user
    // keeps the result (saved) or rejects it.
    void AppendProblemsFromOtherFile();
    void RemoveProblemsFoundInOtherFile();

    // Variants (VariantCommands.cpp).  The moves made from the start as a
    // variant of that name, their comments taken from the variants they
    // follow.
    TVariant BuildVariantFromMovesMade(const std::string& name) const;
    // Stores it (one undo step); a variant of the name that differs is
    // replaced only when the user says so, an identical one is left.
    bool StoreVariant(const TVariant& variant);
    void SaveMovesAsMainVariant();
    // Plays the variant from the start position; with bRestore back at the
    // start with its moves in the redo list.  False at a move that does not
    // fit (the user is told).  Every caller says whether the status text
    // goes first (the main variant offered at start-up keeps the first
    // status text).
    bool PlayVariant(const TVariant& variant, bool bRestore, bool bClearStatus);
    void PlayMainVariant(bool bForce, bool bRestore, bool bClearStatus);
    void ShowMainVariantIfAsked(bool bClearStatus);
    void ReleaseLeftProblemMemory();
    void EndMoveShownBeforeLeaving();
    // Replays the variant one move a tick until its end, a stop or another
    // problem.
    void PresentVariant(const TVariant& variant);
    void StopPresentation();
    // One step of a presentation: mark the next move's from square, or make
    // the marked move; the end of the redo list ends the presentation.
    void PresentationStep(TChessProblem* problem);
    bool IsPresenting() const { return m_pPresentation != nullptr; }
    bool IsPresentationPaused() const { return m_pPresentation != nullptr && m_bPresentationPaused; }
    bool IsDemonstrationPaused() const { return m_bDemonstrationPaused; }
    // Commands 271, 276, 277, 279 and 280 with the variant name typed; for
    // 279 the new name of the variant SetVariantToRename chose.  False when
    // the name box is to stay open for another name (a save not stored).
    bool VariantCommand(int id, const std::string& typed);
    void SetVariantToRename(const std::string& name) { m_VariantToRename = name; }
    // Edits the comment of half-move i of the line in the variant it
    // follows: the main variant where the line agrees with it that far, else
    // the best-matching one.  A move of no variant is refused with a message.
    void EditMoveComment(size_t nHalfMove);
    void GoToStartOfProblem(bool bClearRedoList, bool bClearStatus);
    // Taking back the board's last move shows the start of its line.
    static bool ReachesRootOnUndo(const TChessboard& board);
    // "W+B" men on the board, and the precalculated table's answer when one
    // applies.
    void ShowPositionInfoAfterMove(TChessboard& board);
    // Position-setting mode: the problem's start board shown for editing.
    bool IsPositionSettingMode() const;
    // Enters or leaves the mode; leaving checks the start position (false
    // when it failed; the mode is left all the same).
    bool TogglePositionSettingMode();
    // Changes the stipulation by delta moves within #1 ... #300.
    bool ChangeStipulation(int delta);
    // Undo and redo of problem edits.
    void UndoPositionChange();
    void RedoPositionChange();
    const TEditHistory& EditHistory() const { return m_Edits; }
    uint8_t PalettePiece() const { return m_byPalettePiece; }
    // Palette column (0 king ... 5 pawn, 6 pawn) to piece kind; throws
    // ChessException for any other column.
    static uint8_t ColumnToPiece(int column);
    // The palette column of a piece code's kind, 255 for none; throws for
    // an unknown kind.
    static uint8_t PieceToColumn(uint8_t code);
    // How the threads control is used.
    void ShowThreadsHelp();
    // The heuristics in force for the displayed board and whether the search
    // would take it as doubtful.
    void ShowMateDoubtfulness();
    // The readme and the quick-start picture beside the program, opened in
    // the desktop's programs for them; false when they could not be (no
    // message, as for a missing file).  The FAQ page opens in the browser
    // when its address is set.
    bool OpenReadme();
    bool OpenHelpImage();
    void OpenFaqPage();

    // ---- Clipboard (ClipboardCommands.cpp) -----------------------------
    // The FEN of the displayed board, whole or its placement only; over a
    // move of the progress panel's line, the placement after that move.
    void CopyFEN(bool bPlacementOnly);
    // "N " and the problem text of the displayed position, its variants and
    // tags as asked; off the start, or where the position read alone allows
    // another castling or en-passant capture, the user confirms first.  Over
    // a move of the progress panel's line, the position after that move.
    void CopyPosition(bool bWithVariants, bool bWithTags);
    void CopyHoveredPosition(const TVariationItem& item, size_t nIndex);
    // The problem text of the position after the hovered move of the line.
    std::string HoveredPositionProblemText(const TVariationItem& item, size_t nIndex) const;
    // "1. e2-e4 e7-e5 2. Ng1-f3 ": the line from the start, in short
    // notation when bShort; nothing while the problem is being solved.
    void CopyMovesMade(bool bShort);
    // The problem's variants as text: the main variant first, the others by
    // how far they follow it; in short notation when bShort.
    void CopyVariants(bool bShort);
    // Moves continuing the line, a FEN, a problem text or a database entry
    // become the current problem, as one undo step; a text none of them
    // reads changes nothing and is reported.
    // bMirror: the pasted position (not a move list) mirrored a to h.
    void PasteFromClipboard(bool bMirror = false);
    // A picture of a diagram read into the start position.
    void PastePicture(const QImage& picture, bool bMirror);
    // The paste itself; its failures outside the readers are PasteFromClipboard's.
    void PasteFromClipboardText(bool bMirror);
    // After a mirrored paste: the main variant of the mirrored variants shown
    // again, when the option asks for it.
    void ShowMirroredMainVariant(TChessProblem& problem);

    // Shifts (delta -1, +1, +8, -8), turns (kind 'R') or swaps colours
    // (kind 'S') of the start position, as one undo step.
    void TransformStartPosition(char kind, int delta);

    // ---- Find (BoardFindCommands.cpp) ------------------------------------
    // The find dialog; OK searches and goes to the first match.
    void ShowFindDialog();
    // Goes to the first, next or previous match of the last search and says
    // so in the status line; a search without a further match is reported.
    // bQuiet leaves out the note that only similar positions were found.
    bool GoToSearchMatch(bool bFirst, bool bBackward, bool bQuiet = false);
    // The problems whose start positions are like the current one's (never
    // the same), as a search of their own.
    void FindSimilarPositions();
    TFindCriteria& FindCriteria() { return m_FindCriteria; }
    // Looks every FEN placement of a text file up among the start positions
    // and writes the lines of those not found to "<file>.FENNotFound.txt".
    void CheckFENsOfFile(const std::string& sPath);
    TProblemSearchResults& SearchResults() { return m_SearchResults; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    // The processors of the system, one checkable item each, under Priority.
    void BuildAffinityMenu(QMenu* pPriority);
    void SetMenuItemImages();
    void ToggleProcessorAffinity(unsigned nIndex);
    // The menu texts and the language marks in the language in force.
    void ApplyMenuTexts();
    void StartRegression(bool bQuick);
    void SetLanguage(int32_t nLanguage);
    // Save and Save As; the question about a duplicate position is asked once.
    TSaveResult SaveAs();
    // bReportStartError: the problem is gone to; a start position checked
    // then (only for a problem without a working board) throws its error.
    // bOpened: the problem is the first of a file just opened, whose shown
    // board is checked as a position of its kind (a game only for validity).
    void SelectProblem(TChessProblem* problem, bool bReportStartError = false, bool bOpened = false);
    void ShowStatus(const std::string& text);
    void SetTitle(const std::string& sPath);
    void StartSolve(bool bAllSolutions, TSolveKind kind);
    // A regression test's step: the problem shown at its start, as the
    // user would go there, but without a question.
    void ShowProblemAtStart(TChessProblem* problem);
    void PauseSolve(bool bOneThread);
    void ResumeSolve();
    void StopSolve();
    void JumpToNextFirstMove();
    void SetProblemType(int id);
    void SyncSolvingState();
    void WatchFile(const std::string& sPath);
    void CreateFirstProblem();
    // Installs a loaded collection in place of the program's, the window
    // first let go of every problem of the old one.
    void ReplaceCollection(TProblemCollection& loaded);
    // Adds the two-kings problem numbered nNumber and shows it in position-setting
    // mode; its state is remembered as a new problem (bNew) or as it stands.
    void AddTwoKingsProblem(uint32_t nNumber, bool bNew);
    bool RemoveCurrentIfNew();
    int Ask(const std::string& text, const std::string& caption, unsigned flags);
    class TNavigationGuard;
    // Asks whether a search of the current problem is to stop; false when
    // the user cancelled.
    bool AskAboutPendingSearch(bool& bSearchGoesOn);

    // The tall layout: the progress panel, and the window with it, grow by
    // the displayed problem's length.  bToggle switches it; without, the
    // height follows the problem when the tall layout is on (false when off).
    bool LayoutProgressPanel(bool bToggle);
    // After the shown problem or its stipulation changed: the tall layout
    // takes the new length.
    void RefreshProgressPanelLayout();
    // Makes the board the displayed board of the current problem.  The first
    // time a problem's board is shown, the tablebase answers kept for its
    // position are read; every board shown of at most seven men is looked up
    // in the online tablebase in the background, unless bNoProbe.  Neither
    // happens while a variant is presented or the problem box is open.
    void SelectBoard(TChessboard* pBoard, bool bNoProbe = false);
    void ReadTablebaseCacheOnFirstVisit(const TChessProblem& problem);
    // The state before an edit of the current problem goes on the undo history.
    void PushUndoSnapshot();
    // The problem's register of solved positions (and with it the files its
    // records go to) follows the start position as it now stands.
    void RootRegisterAtStart(TChessProblem& problem);
    void AskForVariantName(int id);
    void RenameVariant(const std::string& newName);
    // The variant and index whose move a comment of the half-move goes to;
    // empty name when the move belongs to no variant.
    std::pair<std::string, size_t> CommentTarget(size_t nHalfMove) const;
    // The variant command 279 renames, none when none is chosen (a variant
    // may be named with the empty text).
    std::optional<std::string> m_VariantToRename;
    bool ReadOtherProblemFile(TProblemCollection& other);
    void MakeCurrentAgain(int64_t nCurrent);
    std::vector<TMove> RedoMoves() const;
    void ApplySnapshot(bool bUndo);
    void MakeMoveByHand(QPoint pos);
    // The pointer moved: the link cursor, and the square under a dragged piece.
    void OnBoardMouseMove(QPoint pos);
    // A move of the position details' list made on the board.
    bool MakeDetailsMove(const TMove& move);
    void OnEngineButton(int x, bool bMiddle);
    bool m_bEngineButtonStopping = false;
    // A pause from the engine button's right click is under way.
    bool m_bPauseClickBusy = false;
    void SetUpByClick(QPoint pos, size_t nUndoBefore);
    void EndDrag();
    int8_t m_nDragSquare = -1;
    uint8_t m_byPalettePiece = 0;
    uint8_t m_byClickNesting = 0;
    TEditHistory m_Edits;
    TFindCriteria m_FindCriteria;
    TProblemSearchResults m_SearchResults;

    TBoardView* m_pView = nullptr;
    std::map<int, QAction*> m_Actions;
    QFileSystemWatcher m_Watcher;
    QTimer m_SolvingWatch;
    QTimer m_ChangeRecheck;
    TElapsedClocks m_Clocks;
    std::atomic<bool> m_bReady{false};
    const TProblemCollection* m_pLoadingCollection = nullptr;
    QTimer* m_pStartupTimer = nullptr;
    bool m_bStartupTimerRepainted = false;
    bool m_bDeferredSolve = false; // solving starts after the next paint

    int64_t m_nCurrent = -1;
    TChessboard* m_pDisplayed = nullptr;
    bool m_bFlipped = false;
    bool m_bMovesMode = true;
    int32_t m_nMarkedSquare = -1;
    // The square under the dragged piece and what a drop there would do.
    int32_t m_nHoverSquare = -1;
    bool m_bHoverMoveIllegal = false;
    bool m_bHoverPromotion = false;
    bool m_bLinkCursorShown = false;
    // The mouse-move handler is running: a move delivered while it runs (a
    // cursor change sends its event at once) is not handled inside it.
    bool m_bMouseMoveBusy = false;
    // A solving move is being shown (the board ignores the mouse), and the
    // animations this window counts in g_nMoveAnimations.
    bool m_bAnimatingMove = false;
    int m_nMoveAnimations = 0;
    TSavedProblemState m_Saved;
    TViewedProblems m_Viewed;
    TRedoLists m_UndoneMoves;
    QTimer* m_pPresentation = nullptr;
    bool m_bPresentationPaused = false;
    // The presentation's animation: a move's from square is marked (the
    // move not made yet), and an animation is counted until its mark ends.
    bool m_bPresentationMoveShown = false;
    bool m_bPresentationAnimating = false;
    // The demonstration (the key and main variant played by the engine)
    // waits before its next step (GUI thread only).
    bool m_bDemonstrationPaused = false;
    // The problem whose first visit was done last; forgotten when it is
    // deleted (a problem made later at the same address is another visit).
    const TChessProblem* m_pLastSelectedProblem = nullptr;
    void ForgetVisitOf(const TChessProblem* problem)
    {
        if (problem != nullptr && problem == m_pLastSelectedProblem)
            m_pLastSelectedProblem = nullptr;
    }
    bool m_bProblemComboOpen = false;
    bool m_bPanelEnlarged = false;
    // Added to the window's sizes for a frame that took some of them.
    int16_t m_nWindowWidthExtra = 0;
    int16_t m_nWindowHeightExtra = 0;
    // Check box 502, shown while a search runs.
    QCheckBox* m_pRemainingMoves = nullptr;
    bool m_bShowRemainingPlies = false;
    bool m_bPositionDetails = false;
    std::mutex m_mtxNavigation;
    bool m_bNavigationBusy = false;
    bool m_bRegressionTest = false;
    bool m_bChangeCheckPending = false;
    bool m_bClosing = false;
    std::unique_ptr<TWindowSolvingHost> m_pHost;
    std::unique_ptr<TBusyIcon> m_pBusyIcon;
    QSystemTrayIcon* m_pTray = nullptr;
    QMenu* m_pTrayMenu = nullptr;
    QMenu* m_pAffinityMenu = nullptr;
    bool m_bScalingWarningShown = false;

    // What the window shows of the current problem.  While a solving thread
    // works on the problem it owns the problem's fields and boards (its start
    // node may even be replaced), so the paint and the menus read this copy,
    // taken while the problem was idle.
    struct TDisplayCache {
        int64_t nProblem = -1;
        std::string sStipulation;
        bool bStipulationRefused = false; // a problem kind with no stipulation text
        std::string sDescription;
        bool bKnownComposition = false; // the start position has known settings
        bool bModified = false;
        uint32_t nThreads = 1;
        bool bBoard = false;
        std::array<uint8_t, 64> squares = {};
        uint16_t wPliesLeft = 0;
        uint16_t wPliesAtRoot = 0;
        bool bAtStart = true;
        bool bVariants = false;
        bool bMainVariant = false; // a variant of the language's main-variant name
        uint8_t byType = 1;
        std::vector<std::string> tags;
        std::vector<std::string> movesMade;
        std::vector<std::string> movesMadeMarks;
        std::vector<std::string> movesMadeComments;
        uint16_t wMainAgreement = 0, wBestAgreement = 0;
        TBoardPaintState::TMainVariantMark mainMark = TBoardPaintState::TMainVariantMark::AtStart;
        // A variant mark of the line: the variants that branch off at the
        // half-move (by name) and those that go on through it; at the end
        // of the line every variant that goes on from there.
        struct TVariantMark {
            size_t nHalfMove = 0;
            const TChessboard* pBefore = nullptr; // null at the end of the line
            std::vector<std::string> branching, continuing;
        };
        std::vector<TVariantMark> variantMarks;
    };
    void RefreshDisplayCache();
    // The marks of the moves made and how the line agrees with the variants.
    void MarkMovesMade(TDisplayCache& c, const TChessProblem& problem) const;
    // A click on the variant mark of the half-move: the next variant that
    // branches off there is played, in name order, and then the first again.
    void OnVariantMarkClick(size_t nHalfMove);
    // The problem box, by number or with descriptions, and the tag box
    // (ComboCommands.cpp).  TagCommand adds or removes the tag typed or
    // chosen; false keeps the box open.
    void ShowProblemCombo(bool bWithDescriptions);
    void ShowTagCombo(bool bRemove);
    // The current problem's description, edited as one undo step; not while
    // the problem is being solved.
    void EditDescription();
    bool TagCommand(const std::string& tag, bool bRemove);
    // The right button (RightButton.cpp).
    void OnRightClick(QPoint pos);
    // The variants menu of the main-variant mark, its items enabled as they
    // apply; the rename item renames the variant the line follows best.
    void ShowVariantsMenu(QPoint pos);
    // The menu of a link of the description: open it, copy its address, or
    // edit the description.
    // The address is a copy: the menu's event loop may lay the view out anew.
    void ShowDescriptionLinkMenu(std::string address, QPoint pos);
    // The variants through a variant mark: each played whole, or up to the
    // move it plays at the mark.
    void ShowVariantsThroughMark(size_t nHalfMove, QPoint pos);
    void PlayVariantUpTo(const std::string& name, std::optional<size_t> upTo);
    struct TMarkChoice {
        bool bAny = false;
        size_t nHalfMove = 0;
        const TChessboard* pBefore = nullptr;
        size_t nContinuing = 0;
        std::set<std::string> played;
    } m_MarkChoice;
    TDisplayCache m_Cache;
};

} // namespace ui
