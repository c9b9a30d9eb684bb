// The position-setting mode with its palette, the stipulation control, the
// start position's transforms, and undo and redo of problem edits.

#include "ui/boardview/BoardInputSupport.h"

namespace ui {

bool TMainWindow::TogglePositionSettingMode()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return false;
    if (IsCurrentProblemSolving()) {
        Ask(Lang("Narzędzie jest niedostępne, gdy silnik analizuje pozycję",
                 "The tool is unavailable when engine is analysing a position",
                 "Інструмент недоступний, коли рушій аналізує позицію"),
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return !IsPositionSettingMode();
    }
    if (IsPositionSettingMode()) {
        bool bValid = true;
        try {
            CheckStartingPosition(*m_pDisplayed, static_cast<uint16_t>((problem->m_wPlies - 1) | 1), true, nullptr);
        } catch (const ChessException& e) {
            Ask(e.what(), CaptionError(), platform::MB_ICONWARNING);
            bValid = false;
        }
        m_bMovesMode = true;
        RootRegisterAtStart(*problem);
        ShowStatus({});
        m_pView->update();
        // The position just set up is looked up in the online tablebase in
        // the background, as a board shown anew is; not while a variant is
        // played or the problem list only passes over the problem.
        if (m_pDisplayed != nullptr && !IsPresenting() && VariantPlaybackCount.load() == 0 && !m_bProblemComboOpen) {
            g_ProbeWindow = this;
            StartDetachedThread(*m_pDisplayed, &OnDisplayProbeDone);
        }
        return bValid;
    }
    m_UndoneMoves.Clear(problem->GetNumber());
    if (problem->m_nType == PROBLEM_NO_STIPULATION && m_pDisplayed != nullptr && m_pDisplayed != problem->GetStartBoard()) {
        if (Ask("Do you really want to start editting current position?\n(all the moves made so far will be lost in "
                "such case)",
                CaptionQuestion(), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
            return false;
        std::memcpy(problem->GetStartBoard()->m_squares, m_pDisplayed->m_squares, 64);
        problem->GetStartBoard()->RecountPieces(true);
    }
    m_bMovesMode = false;
    SelectBoard(problem->GetStartBoard());
    if (m_pDisplayed != nullptr)
        ShowPositionInfoAfterMove(*m_pDisplayed);
    m_pView->update();
    return false;
}

void TMainWindow::SetUpByClick(QPoint pos, size_t nUndoBefore)
{
    TChessboard& board = *m_pDisplayed;
    bool bChanged = false;
    if (IsOnBoardPicture(pos)) {
        const int square = BoardSquareAt(pos, m_bFlipped);
        if (m_nDragSquare >= 0 && m_nDragSquare != square) {
            // A piece dropped on another square moves there, whatever stood there.
            PushUndoSnapshot();
            board.m_squares[square] = board.m_squares[m_nDragSquare];
            board.m_squares[m_nDragSquare] = EMPTY;
            bChanged = true;
        } else {
            // A click on a square: an occupied square without a tool chosen
            // chooses its piece, an undo step of its own; an empty square
            // gets the chosen piece.
            if (m_nDragSquare >= 0 && m_byPalettePiece != 0)
                ; // the tool stays
            else if (board.m_squares[square] != EMPTY && m_byPalettePiece == 0) {
                PushUndoSnapshot();
                m_byPalettePiece = board.m_squares[square];
            } else if (board.m_squares[square] == EMPTY && m_byPalettePiece != 0) {
                PushUndoSnapshot();
                board.m_squares[square] = m_byPalettePiece;
                bChanged = true;
            }
        }
        m_nDragSquare = -1;
        m_nHoverSquare = -1;
    } else if (IsOnPalette(pos)) {
        m_byPalettePiece = static_cast<uint8_t>(ColumnToPiece((pos.x() - 430) / 32) | PaletteColour(pos));
    }
    if (m_nDragSquare >= 0) {
        // Dragged off the board: the piece is taken off.
        if (m_Edits.undo.size() == nUndoBefore)
            PushUndoSnapshot();
        board.m_squares[m_nDragSquare] = EMPTY;
        bChanged = true;
    }
    m_nDragSquare = -1;
    m_nHoverSquare = -1;
    m_nMarkedSquare = -1;
    if (!m_bLinkCursorShown)
        m_pView->unsetCursor();
    if (bChanged) {
        board.RecountPieces(true);
        ShowPositionInfoAfterMove(board);
        RefreshDisplayCache();
        UpdateToolbar();
    }
    m_pView->update();
}

void TMainWindow::ShowThreadsHelp()
{
    Ask("Click the button with the thread icon at its bottom to decrease number of engine threads or at its top in "
        "order to increase number of engine threads.\n\nOpen Options dialog box to be able to change also number of "
        "levels of multithreading (by default only various possibilities of the first move are analyzed in parallel, "
        "unless your processor has at least 6 cores - in such case two levels of multithreading are selected by "
        "default)",
        CaptionInformation(), platform::MB_ICONINFORMATION);
}

bool TMainWindow::ChangeStipulation(int delta)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || IsCurrentProblemSolving() || !IsPositionSettingMode()) {
        Ask("Tool to change stipulation (length of analysis) is currently unavailable.\n\nSwitch to position setting "
            "mode (tool 'hand' in right bottom of chessboard - it is available when position analysis is not pending)",
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    PushUndoSnapshot();
    problem->AddStipulationMoves(delta);
    RefreshDisplayCache();
    RefreshProgressPanelLayout();
    UpdateToolbar();
    m_pView->update();
    return true;
}

void TMainWindow::TransformStartPosition(char kind, int delta)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || problem->GetStartBoard() == nullptr)
        return;
    // The start position stays as it is while the engine, a presentation or
    // the playing of the main variant uses it.
    if (IsCurrentProblemSolving() || IsPresenting() || g_bShowVariant.load()) {
        Ask(Lang("Trwa analiza - zmiana pozycji nie jest możliwa", "Analysis pending - position modification is not possible",
                 "Триває аналіз - змінити позицію неможливо"),
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    TChessboard* start = problem->GetStartBoard();
    if (m_pDisplayed != start) {
        if (Ask(Lang("Operacja zostanie wykonana na pozycji początkowej problemu. Czy chcesz kontynuować?",
                     "Operation will be performed on a starting position of the problem. Do you want to continue?",
                     "Операцію буде виконано на початковій позиції задачі. Продовжити?"),
                CaptionQuestion(), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
            return;
        GoToStartOfProblem(false, true);
        SelectBoard(start);
    }
    m_UndoneMoves.Clear(problem->GetNumber());
    PushUndoSnapshot();
    if (kind == 'R')
        problem->Rotate();
    else if (kind == 'S')
        problem->SwapColors();
    else
        problem->ShiftPieces(delta);
    RefreshDisplayCache();
    UpdateToolbar();
    m_pView->update();
}

// ---- Undo and redo of edits ----------------------------------------------

void TMainWindow::PushUndoSnapshot()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || problem->GetStartBoard() == nullptr)
        return;
    m_Edits.PushBeforeEdit(MakeUndoSnapshot(*problem, *problem->GetStartBoard()));
    UpdateToolbar();
}

void TMainWindow::RootRegisterAtStart(TChessProblem& problem)
{
    if (problem.GetStartBoard() != nullptr)
        SetRegisterRootPosition(problem.m_Register.get(), *problem.GetStartBoard(), nullptr);
}

void TMainWindow::UndoPositionChange()
{
    ApplySnapshot(true);
}

void TMainWindow::RedoPositionChange()
{
    ApplySnapshot(false);
}

void TMainWindow::ApplySnapshot(bool bUndo)
{
    TChessProblem* problem = CurrentProblem();
    std::deque<TUndoSnapshot>& from = bUndo ? m_Edits.undo : m_Edits.redo;
    std::deque<TUndoSnapshot>& other = bUndo ? m_Edits.redo : m_Edits.undo;
    if (problem == nullptr || problem->GetStartBoard() == nullptr || from.empty())
        return;
    const bool bSolving = IsCurrentProblemSolving();
    // While the problem is solved only what the search does not read may change.
    if (bSolving && !IsOnlyTextChange(from.back(), *problem))
        return;
    TChessboard* start = problem->GetStartBoard();
    other.push_back(MakeUndoSnapshot(*problem, *start));
    const TUndoSnapshot s = from.back();
    from.pop_back();
    const bool bVariantsDiffer = VariantsDiffer(s.variants, problem->m_Variants);
    if (!bSolving) {
        GoToStartOfProblem(true, true);
        SelectBoard(start);
        start->m_shPliesAtRoot = start->m_shPliesLeft = s.wPlies;
        problem->m_wPlies = static_cast<uint16_t>(s.wPlies | 1);
        problem->SaveSearchPlies();
        std::memcpy(start->m_squares, s.squares.data(), 64);
        start->RecountPieces(true);
        problem->m_Variants = s.variants;
    }
    problem->SetDescription(s.sDescription);
    if (TagSetsDiffer(s.tags, problem->m_Tags))
        problem->EditTags([&s](std::set<std::string>& tags) { tags = s.tags; });
    // Variants given back are offered again as a new problem's are.
    if (!bSolving && bVariantsDiffer)
        ShowMainVariantIfAsked(true);
    RefreshDisplayCache();
    UpdateToolbar();
    m_pView->update();
}

// ---- Find -----------------------------------------------------------------

} // namespace ui
