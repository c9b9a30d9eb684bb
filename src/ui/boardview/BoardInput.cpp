// The board under the mouse: the presses, drags and clicks on the board and
// the palette, the palette's piece columns, and the board the window shows.

#include "ui/boardview/BoardInputSupport.h"
#include "settings/ProcessorCounts.h"
#include "solving/ScopedRestore.h"

namespace ui {

uint8_t TMainWindow::ColumnToPiece(int column)
{
    static constexpr uint8_t kinds[7] = {KIND_KING, KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT, KIND_PAWN, KIND_PAWN};
    if (column < 0 || column > 6)
        throw ChessException("Cannot convert column to piece.");
    return kinds[column];
}

uint8_t TMainWindow::PieceToColumn(uint8_t code)
{
    if (code == 0)
        return 255;
    const int column = PieceColumn(code & KIND_MASK);
    if (column < 0)
        throw ChessException("Unknown figure code passed to PieceToColumn.");
    return static_cast<uint8_t>(column);
}

bool TMainWindow::IsPositionSettingMode() const
{
    const TChessProblem* problem = CurrentProblem();
    return !m_bMovesMode && problem != nullptr && m_pDisplayed != nullptr && m_pDisplayed == problem->GetStartBoard();
}

void TMainWindow::ReadTablebaseCacheOnFirstVisit(const TChessProblem& problem)
{
    const TChessboard* pStart = problem.GetStartBoard();
    if (pStart == nullptr)
        return;
    // The answers of another problem's position stay while any search may
    // still ask for them.
    if (GetRunningSessionsCount() == 0)
        ClearTablebaseCache();
    if (LichessLevels.load() >= 0 && CountMen(*pStart) <= 7)
        ReadLichessCacheFile(pStart->m_squares, true);
}

void TMainWindow::SelectBoard(TChessboard* pBoard, bool bNoProbe)
{
    TChessProblem* problem = CurrentProblem();
    m_pDisplayed = pBoard;
    const bool bBrowsing = IsPresenting() || VariantPlaybackCount.load() > 0 || m_bProblemComboOpen;
    if (problem != nullptr) {
        problem->m_pCurrentBoard = pBoard;
        const bool bSolving = IsCurrentProblemSolving();
        if (!bSolving)
            problem->ReadSolvedProblemsFilesIfRootChanged();
        const TChessboard* pStart = problem->GetStartBoard();
        // Another problem than the last one visited: boards of the same
        // problem, whatever its start position became, keep its cache.
        const bool bFirstVisit = !bBrowsing && problem != m_pLastSelectedProblem;
        if (bFirstVisit) {
            m_pLastSelectedProblem = problem;
            if (!bSolving && pStart != nullptr)
                ReadTablebaseCacheOnFirstVisit(*problem);
        }
    }
    if (m_pHost)
        m_pHost->SetDisplayed(problem, m_pDisplayed);
    RefreshDisplayCache();
    // A pasted or another problem may be of another length.
    RefreshProgressPanelLayout();
    UpdateToolbar();
    // A search probes the positions it needs itself, and its board is its
    // own: reading it here, while the solve may rebuild it, would race.
    if (!bNoProbe && !bBrowsing && pBoard != nullptr && !IsCurrentProblemSolving()) {
        g_ProbeWindow = this;
        StartDetachedThread(*pBoard, &OnDisplayProbeDone);
    }
}

// ---- Press and release ---------------------------------------------------

void TMainWindow::OnBoardMouseDown(QPoint pos)
{
    if (!m_bReady.load() || m_bAnimatingMove || m_pDisplayed == nullptr || IsCurrentProblemSolving())
        return;
    if (IsPositionSettingMode()) {
        if (IsOnBoardPicture(pos)) {
            const int square = BoardSquareAt(pos, m_bFlipped);
            if (m_pDisplayed->m_squares[square] != EMPTY) {
                m_nDragSquare = static_cast<int8_t>(m_nMarkedSquare = square);
                m_pView->setCursor(Qt::ClosedHandCursor);
            }
        } else if (IsOnPalette(pos)) {
            m_byPalettePiece = static_cast<uint8_t>(ColumnToPiece((pos.x() - 430) / 32) | PaletteColour(pos));
        }
        m_pView->update();
        return;
    }
    if (!IsOnBoardPicture(pos) || m_pDisplayed->m_shPliesLeft == 0)
        return;
    const int square = BoardSquareAt(pos, m_bFlipped);
    const uint8_t piece = m_pDisplayed->m_squares[square];
    const uint8_t colour = m_pDisplayed->IsWhiteToMove() ? COLOR_WHITE : COLOR_BLACK;
    if (piece == EMPTY || (piece & colour) == 0)
        return;
    m_nDragSquare = static_cast<int8_t>(m_nMarkedSquare = square);
    m_pView->setCursor(Qt::ClosedHandCursor);
    m_pView->update();
}

void TMainWindow::OnBoardMouseMove(QPoint pos)
{
    if (!m_bReady.load() || m_bMouseMoveBusy)
        return;
    const TRestoreOnExit<bool> busy(m_bMouseMoveBusy, true);
    const int x = pos.x(), y = pos.y();
    bool bOverLink = false;
    for (const auto& [rect, address] : m_pView->Layout().descriptionLinks)
        bOverLink = bOverLink || rect.RectContainsPoint(x, y);
    if (bOverLink != m_bLinkCursorShown) {
        m_bLinkCursorShown = bOverLink;
        if (bOverLink)
            m_pView->setCursor(Qt::PointingHandCursor);
        else
            m_pView->unsetCursor();
    }
    if (m_nDragSquare < 0) {
        // A drag ended over a link left its hand there: the link's comes back.
        if (m_bLinkCursorShown && m_pView->cursor().shape() != Qt::PointingHandCursor)
            m_pView->setCursor(Qt::PointingHandCursor);
        return;
    }
    if (m_nMarkedSquare < 0) {
        // A drag whose mark is gone (the board changed under it).
        m_nDragSquare = -1;
        m_nHoverSquare = -1;
        m_pView->update();
        return;
    }
    m_pView->setCursor(Qt::ClosedHandCursor);
    if (!IsOnBoardPicture(pos) || m_pDisplayed == nullptr) {
        if (m_nHoverSquare >= 0) {
            m_nHoverSquare = -1;
            m_bHoverPromotion = false;
            m_pView->update();
        }
        return;
    }
    const int square = BoardSquareAt(pos, m_bFlipped);
    if (square == m_nHoverSquare)
        return;
    m_bHoverPromotion = false;
    m_nHoverSquare = square;
    m_bHoverMoveIllegal = false;
    if (!IsPositionSettingMode() && square != m_nMarkedSquare) {
        TChessboard& board = *m_pDisplayed;
        const bool bPromotion =
            PieceKind(board.m_squares[m_nMarkedSquare]) == KIND_PAWN && (square / 8 == 7 || square / 8 == 0);
        // The test plays the move on the board's scratch child slot only; a
        // board without a search context has no slot and shows no test.
        const bool bLegal = board.m_pContext != nullptr && ListLegalMovesFromSquare(
            board, PackMove(static_cast<uint8_t>(m_nMarkedSquare), static_cast<uint8_t>(square), bPromotion ? KIND_QUEEN : 0));
        m_bHoverMoveIllegal = !bLegal;
        m_bHoverPromotion = bLegal && bPromotion;
    }
    m_pView->update();
}

void TMainWindow::EndDrag()
{
    m_nDragSquare = -1;
    m_nMarkedSquare = -1;
    m_nHoverSquare = -1;
    m_bHoverMoveIllegal = false;
    m_bHoverPromotion = false;
    if (!m_bLinkCursorShown)
        m_pView->unsetCursor();
    m_pView->update();
}

// The threads control's next count of threads per level: one more when every
// level's product of threads and their sum stay within the engine's limit,
// one less below the middle; always 1 to 32.
uint64_t NextThreadsPerLevel(uint64_t nThreads, uint32_t nLevels, bool bUp)
{
    uint64_t t = nThreads;
    if (!bUp) {
        t = t > 0 ? t - 1 : 0;
    } else {
        const uint64_t next = t + 1;
        uint64_t power = 1, total = 0;
        bool bFits = true;
        for (uint32_t level = 0; level < std::max<uint32_t>(1, nLevels) && bFits; ++level) {
            power *= next;
            total += power;
            bFits = power <= 32767 && total <= 32767;
        }
        if (bFits && total < 32767)
            t = next;
    }
    return std::clamp<uint64_t>(t, 1, 32);
}

// The controls around the board (the progress panel, the thread peek, the
// description and its links, the options, the problem number and tags, the
// main-variant mark, the threads control, the tabs, the details cells and
// the variant marks): true when the click was theirs.
bool TMainWindow::OnBoardControlClick(int x, int y, bool bHeld, bool bSolving, TChessProblem* problem)
{
    const TWindowLayout& l = m_pView->Layout();
    if (l.progressPanel.RectContainsPoint(x, y)) {
        EndDrag();
        LayoutProgressPanel(true);
        return true;
    }
    // The thread-peek control: its upper half shows the next thread, its
    // lower half the one before; past either end all threads again.
    if (!l.threadPeek.IsEmpty() && l.threadPeek.RectContainsPoint(x, y) && problem != nullptr) {
        const bool bUp = y < l.threadPeek.top + (l.threadPeek.bottom - l.threadPeek.top) / 2;
        // An accepted proposal rebuilds the first level for its count but
        // leaves the problem's.
        const uint32_t nOverride = problem->m_byBoardThreads != problem->m_byThreads ? problem->m_byBoardThreads : 0;
        const int16_t highest = HighestPeekThread(problem->m_byThreads, problem->m_byLevels, problem->m_bBruteForce != 0,
                                                  nOverride, problem->HighestThreadSlot());
        ProgressDisplay().SetPeekThread(NextPeekThread(ProgressDisplay().PeekThread(), bUp, highest));
        ShowStatus("");
        UpdateToolbar();
        m_pView->update();
    }
    // A link of the description opens in the browser (web addresses only).
    for (const auto& [rect, address] : l.descriptionLinks)
        if (rect.RectContainsPoint(x, y)) {
            WindowServices().openUrl(address);
            EndDrag();
            return true;
        }
    // These controls act whether or not a piece is held: the release ends
    // the drag first (a drag never outlives its release, and a box they open
    // must not find a piece still in the hand).
    if (l.options.RectContainsPoint(x, y)) {
        EndDrag();
        OnCommand(ID_OPTIONS);
        return true;
    }
    if (l.description.RectContainsPoint(x, y)) {
        EndDrag();
        EditDescription();
        return true;
    }
    if (l.problemNumber.RectContainsPoint(x, y)) {
        EndDrag();
        ShowProblemCombo(false);
        return true;
    }
    if (l.addTag.RectContainsPoint(x, y)) {
        EndDrag();
        ShowTagCombo(false);
        return true;
    }
    if (l.mainVariantMark.RectContainsPoint(x, y)) {
        EndDrag();
        SaveMovesAsMainVariant();
        return true;
    }
    // The threads control: the upper half one thread more per level, the
    // lower half one less; only at the start with White to move.
    if (!bSolving && l.threadsControl.RectContainsPoint(x, y)) {
        EndDrag();
        if (problem != nullptr && m_pDisplayed != nullptr && m_pDisplayed == problem->GetStartBoard() &&
            m_pDisplayed->IsWhiteToMove()) {
            const bool bUp = y < l.threadsControl.top + (l.threadsControl.bottom - l.threadsControl.top) / 2;
            NumberOfThreads.store(NextThreadsPerLevel(NumberOfThreads.load(), MultithreadingLevels.load(), bUp));
            m_pView->update();
        }
        return true;
    }
    // The tabs switch the column between the moves made and the details;
    // the click goes on to the other controls.
    if (!bHeld && (l.movesTab.RectContainsPoint(x, y) || l.detailsTab.RectContainsPoint(x, y))) {
        m_bPositionDetails = l.detailsTab.RectContainsPoint(x, y);
        UpdateToolbar();
        m_pView->update();
    }
    // A move of the position details is made on the board; one that cannot
    // be made leaves the click to the other controls.
    if (!bHeld && !bSolving && !IsPresenting() && m_bPositionDetails)
        for (const auto& [rect, move] : l.detailCells)
            if (rect.RectContainsPoint(x, y))
                return MakeDetailsMove(PackMove(move[0], move[1], move[2]));
    // A variant mark plays the next variant that branches off there (a piece
    // held is let go first): never while the problem is solved, whose search
    // owns the board's child slots that a played line fills.
    if (!bSolving && !m_bPositionDetails)
        for (const auto& [rect, nHalfMove] : l.variantMarks)
            if (rect.RectContainsPoint(x, y)) {
                EndDrag();
                OnVariantMarkClick(nHalfMove);
                return true;
            }
    return false;
}

void TMainWindow::OnBoardClick(QPoint pos, bool bMiddle)
{
    if (!m_bReady.load())
        return;
    // Actions that handle events while they run (a stop waits for threads)
    // must not see this release again as a new click.
    if (m_byClickNesting != 0)
        return;
    struct TNesting {
        uint8_t& n;
        explicit TNesting(uint8_t& c) : n(c) { ++n; }
        ~TNesting() { --n; }
    } nesting(m_byClickNesting);
    m_bHoverMoveIllegal = false;

    const TWindowLayout& l = m_pView->Layout();
    const int x = pos.x(), y = pos.y();
    const bool bOnEngine = x <= 51 && y >= 462 && y <= 501;
    // The engine button's top-left corner starts a solve that keeps the
    // temporary register; a click anywhere else forgets that.
    g_bKeepRegisterOnStart.store(bOnEngine && x < 15 && y < 477);
    const bool bSolving = IsCurrentProblemSolving();
    TChessProblem* problem = CurrentProblem();

    // While a move is animated only the engine button acts, and only to
    // pause or stop a main-variant demonstration or a presentation.
    if (m_bAnimatingMove && !(bOnEngine && (g_bShowVariant.load() || IsPresenting())))
        return;
    if (bMiddle) {
        if (bOnEngine)
            OnEngineButton(x, true);
        return;
    }
    const bool bHeld = m_nDragSquare >= 0;
    const size_t nUndoBefore = m_Edits.undo.size();

    if (OnBoardControlClick(x, y, bHeld, bSolving, problem))
        return;
    // While a presentation or the main-variant demonstration plays, the line
    // is theirs: the moves column and the arrows do nothing.
    const bool bPlaying = IsPresenting() || g_bShowVariant.load();
    // The moves column: a click on a half-move shows the position after it.
    if (!bHeld && !bSolving && !bPlaying && !m_bPositionDetails && x >= 440 && x < 600 && y >= 130 &&
        problem != nullptr && m_pDisplayed != nullptr && m_pView->MovesColumnCellAt(x, y) >= 0) {
        const int target = m_pView->MovesColumnCellAt(x, y) + 1;
        const int made = m_pDisplayed->m_shPliesAtRoot - m_pDisplayed->m_shPliesLeft;
        // Only the position the click asks for is looked up in the tablebase.
        for (int d = made; d > target; --d)
            UndoMove(true, d - 1 > target);
        for (int d = made; d < target; ++d)
            if (!RedoMove(d + 1 < target))
                break;
        return;
    }
    if (bHeld && !IsPositionSettingMode()) {
        MakeMoveByHand(pos);
        return;
    }
    if (l.positionSetting.RectContainsPoint(x, y)) {
        TogglePositionSettingMode();
        UpdateToolbar();
        return;
    }
    if (!bSolving && !bPlaying && problem != nullptr) {
        if (l.redoArrow.RectContainsPoint(x, y) && !m_UndoneMoves.IsEmpty(problem->GetNumber())) {
            RedoMove(false);
            return;
        }
        if (l.undoArrow.RectContainsPoint(x, y) && m_pDisplayed != problem->GetStartBoard()) {
            UndoMove(true, false);
            return;
        }
    }
    if (l.saveControl.RectContainsPoint(x, y) && IsCurrentProblemModified()) {
        if (OnFileSave() == TSaveResult::Failed)
            Ask(Lang("Błąd zapisu do pliku", "Error saving to file", "Помилка збереження у файл"), CaptionError(),
                platform::MB_ICONWARNING);
        return;
    }
    if (l.stipulation.RectContainsPoint(x, y) &&
        ChangeStipulation(y <= (l.stipulation.bottom - l.stipulation.top) / 2 ? 1 : -1))
        return;
    // The position is set up by the click (a piece held is dropped), and
    // the engine button and the problem strip still answer it.
    if (IsPositionSettingMode() && !bSolving)
        SetUpByClick(pos, nUndoBefore);
    if (bOnEngine) {
        OnEngineButton(x, false);
        return;
    }
    if (m_nDragSquare >= 0)
        EndDrag();
    if (y <= 30 && (x < 31 || x > 597))
        OnCommand(x < 31 ? ID_PREVIOUS_PROBLEM : ID_NEXT_PROBLEM);
}

// The engine button: idle, a solve (all solutions with Shift, the heuristics
// asked first with Ctrl; the middle button also shows the main variant);
// paused, its left part stops and the rest resumes; else a stop.  The
// demonstration of the main variant and a presentation keep it from being
// idle, and either one paused is resumed by its right part.
void TMainWindow::OnEngineButton(int x, bool bMiddle)
{
    if (m_bEngineButtonStopping)
        return;
    TChessProblem* problem = CurrentProblem();
    const Qt::KeyboardModifiers keys = WindowServices().keyboardModifiers();
    const bool bDemonstrating = g_bShowVariant.load();
    if (!IsCurrentProblemSolving() && !bDemonstrating && !IsPresenting()) {
        if (g_bRegressionTestRunning.load()) {
            g_bRegressionTestRunning.store(false);
            return;
        }
        if (keys & Qt::ControlModifier)
            PromptHeuristicsOnce.store(true);
        StartSolve((keys & Qt::ShiftModifier) != 0, bMiddle ? TSolveKind::MainVariant : TSolveKind::Normal);
        return;
    }
    if (IsCurrentProblemSolving() && problem != nullptr && problem->m_nCommand.load() == CMD_PAUSE) {
        if (x <= 17)
            OnCommand(ID_STOP);
        else
            OnCommand(ID_RESUME);
        return;
    }
    g_bRegressionTestRunning.store(false);
    if ((IsPresentationPaused() || (bDemonstrating && IsDemonstrationPaused())) && x > 17) {
        ResumeSolve();
        return;
    }
    const bool bWasStopping = std::exchange(m_bEngineButtonStopping, true);
    if (IsPresenting())
        StopPresentation();
    OnCommand(ID_STOP);
    m_bEngineButtonStopping = bWasStopping;
}

} // namespace ui
