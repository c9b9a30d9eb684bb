// The board under the mouse: moves made by hand, taken back and made again,
// the position-setting mode with its palette, the stipulation control, and
// undo and redo of problem edits.
#include "ui/MainWindow.h"

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/node/BoardSolveFields.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/node/SquareList.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "endgame/GlobalRegister.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/texts/Fen.h"
#include "board/node/PieceCodes.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseCacheFiles.h"
#include "platform/MessageBox.h"
#include "platform/SafeFile.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/SolutionTexts.h"
#include "problems/StartingPositions.h"
#include "registers/ProblemRegisters.h"
#include "search/short/ShortSolvers.h"
#include "settings/Options.h"
#include "board/node/SolvingControl.h"
#include "solving/RegressionTest.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "solving/TablebaseProbeStart.h"
#include "solving/ThreatSearch.h"
#include "ui/CommandTable.h"
#include "ui/FenFileCheck.h"
#include "ui/FindDialog.h"
#include "ui/GuiDispatcher.h"
#include "ui/ProgressDisplay.h"
#include "ui/UiText.h"
#include "ui/WindowServices.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/BlackImmobility.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace ui {
namespace {

// The point of the window falls on the drawn board (its pixels, not a square).
bool IsOnBoardPicture(QPoint p)
{
    return p.x() >= 0 && p.x() <= 400 && p.y() >= 31 && p.y() <= 430;
}

int BoardSquareAt(QPoint p, bool bFlipped)
{
    int file = std::min(7, p.x() / 50);
    int rank = std::min(7, (430 - p.y()) / 50);
    if (bFlipped) {
        file = 7 - file;
        rank = 7 - rank;
    }
    return file + 8 * rank;
}

bool IsOnPalette(QPoint p)
{
    return p.x() >= 430 && p.x() <= 623 && p.y() >= 30 && p.y() <= 95;
}

uint8_t PaletteColour(QPoint p)
{
    return p.y() <= 57 ? COLOR_WHITE : COLOR_BLACK;
}

// The promotion piece chosen by the quarter of the target square the piece
// was dropped in, measured on the screen: upper left queen, upper right
// rook, lower left bishop, lower right knight.
uint8_t PromotionByQuarter(QPoint p)
{
    const bool bRight = ((p.x() / 25) & 1) != 0;
    const bool bUpper = (((430 - p.y()) / 25) & 1) != 0;
    if (bUpper)
        return bRight ? KIND_ROOK : KIND_QUEEN;
    return bRight ? KIND_KNIGHT : KIND_BISHOP;
}

// The text shown after a White move on the board: stalemate, the threat,
// or the mate with its grade and the variation's end.
std::string TextAfterWhiteMove(TChessboard& child, bool bDirectMate)
{
    std::string text;
    if (bDirectMate) {
        if (IsBlackStalemate(child))
            return Lang("Pat", "Stalemate", "Пат");
        // The threat is White's plain mate after a pass: heuristics the line
        // inherited from the start position would hide threats it has.
        child.m_specialHeuristics = 0;
        child.m_heurParams = child.ComputeHeurParams();
        TThreatMap threats;
        if (FindThreats(child, 7, threats) > 0)
            ThreatText(text, threats, false);
    }
    if (text.empty()) {
        const uint8_t verdict = EvaluateAfterMove(child, true);
        AppendMateQualityLabel(text, verdict);
        if (verdict == VERDICT_NONE)
            text = VariationText(child);
    }
    return text;
}

// What the precalculated table of the position's type says, when one applies:
// the mate length in plies, 0 for no mate; none for a position the table does
// not hold.  Castling rights keep the table out: it knows no castling.
std::optional<uint16_t> PrecalculatedAnswer(const TChessboard& board)
{
    unsigned men = 0;
    for (uint8_t code : board.m_squares)
        men += code != EMPTY ? 1u : 0u;
    // Two kings alone have nothing to look up; beyond seven men only reduced
    // positions are in the tables, which the window does not test for.
    if (men <= 2 || men > 7 || GetCastlingRights(board) != 0)
        return std::nullopt;
    TGlobalRegisterUse table = TGlobalRegister::GetForPositionType(board);
    if (!table)
        return std::nullopt;
    const uint16_t d = table->IsMateByIndex(board);
    if (d >= 0x8000)
        return std::nullopt;
    return d;
}

// Six men or more besides the kings reduce to a table only as a blocked
// position: at the root or after a capture or promotion, Black's men stuck
// once White's queen is set aside, and a capture not on a square the
// single-queen pattern holds without allowing it there.
bool IsReducedForTables(TChessboard& board)
{
    const bool bRoot = board.m_shPliesLeft == board.m_shPliesAtRoot;
    const TMove& move = board.m_lastMove;
    const bool bCapture = !bRoot && board.m_pParent != nullptr && move.m_to != move.m_from && move.m_to < 64 &&
                          board.m_pParent->m_squares[move.m_to] != EMPTY;
    if (!bRoot && !bCapture && move.PromotionKind() == 0)
        return false;
    bool bBlocked = false;
    if (board.m_shPliesLeft > 7 && endgame_material::BlackOfficers(board) > 1 && board.m_nWhiteQueens == 1) {
        int queen = 0;
        while (board.m_squares[queen] != WHITE_QUEEN)
            ++queen;
        // Put back whatever the tests do: the board is the one shown.
        struct TLifted {
            TChessboard& b;
            int square;
            ~TLifted()
            {
                b.m_squares[square] = WHITE_QUEEN;
                ++b.m_nWhiteQueens;
            }
        } lifted{board, queen};
        board.m_squares[queen] = EMPTY;
        --board.m_nWhiteQueens;
        TSquareList scratch;
        bBlocked = AreBlackPiecesImmobile(board, scratch) && AreWhitePiecesBlockedByBlackPawns(board);
    }
    if (!bBlocked && !IsBlackBlockedWithoutQueen(board, 1))
        return false;
    if (!bRoot) {
        if (board.m_nWhiteQueens == 0)
            return false;
        if (bCapture && board.m_pContext != nullptr) {
            const TBoardSolveFields& fields = board.m_pContext->Fields();
            if (fields.m_SingleQueenForbiddenSquares.Holds(move.m_to) &&
                !fields.m_singleQueenMateCaptureSquares.Holds(move.m_to))
                return false;
        }
    }
    return true;
}

// The mate length in plies (0: no mate) the precalculated table of a valid
// position's type gives, when a table applies and holds the position.  The
// board is marked while a table covers it.
std::optional<uint16_t> PositionInfoTableAnswer(TChessboard& board)
{
    const int pieces = endgame_material::AllMen(board);
    TGlobalRegisterUse table;
    if (pieces > 0 && (pieces <= 5 || IsReducedForTables(board)))
        table = TGlobalRegister::GetForPositionType(board);
    if (table)
        board.m_nodeFlags |= NF_PRECALCULATED;
    else
        board.m_nodeFlags = static_cast<uint16_t>(board.m_nodeFlags & ~NF_PRECALCULATED);
    // The tables know the squares only: a castling or en-passant right
    // makes another position of the same squares.
    if (!table || !IsFreeOfCastlingAndEnPassant(board))
        return std::nullopt;
    const uint16_t d = table->IsMateByIndex(board);
    if (d == TABLE_NO_ANSWER)
        return std::nullopt;
    return d;
}

} // namespace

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

namespace {

// The window that shows the answers of background tablebase probes; read
// and written on the GUI thread only.
QPointer<TMainWindow> g_ProbeWindow;

// The placement field of a position key or FEN (up to its first blank or '_').
std::string PlacementOf(const std::string& position)
{
    return position.substr(0, position.find_first_of(" _"));
}

// Called on the probe's thread: the window repaints when a new answer is for
// the position it shows, so that the details and the panel take it.
void OnDisplayProbeDone(const std::string& key, uint8_t code)
{
    if (code != TABLEBASE_PROBE_STORED)
        return;
    PostToGui([placement = PlacementOf(key)] {
        TMainWindow* window = g_ProbeWindow.data();
        // A board being solved belongs to its solving thread, whose panel
        // shows no tablebase details.
        if (window == nullptr || window->DisplayedBoard() == nullptr || window->IsCurrentProblemSolving())
            return;
        if (PlacementOf(ToFen(*window->DisplayedBoard(), false)) == placement)
            window->View().update();
    });
}

} // namespace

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
    const bool bBrowsing = IsPresenting() || m_bProblemComboOpen;
    if (problem != nullptr) {
        problem->m_pCurrentBoard = pBoard;
        const bool bSolving = IsCurrentProblemSolving();
        if (!bSolving)
            problem->ReadSolvedProblemsFilesIfRootChanged();
        const TChessboard* pStart = problem->GetStartBoard();
        const bool bFirstVisit =
            !bBrowsing && pStart != nullptr &&
            (problem != m_pLastSelectedProblem ||
             !std::equal(m_LastSelectedStart.begin(), m_LastSelectedStart.end(), pStart->m_squares));
        if (bFirstVisit) {
            m_pLastSelectedProblem = problem;
            std::copy(std::begin(pStart->m_squares), std::end(pStart->m_squares), m_LastSelectedStart.begin());
            if (!bSolving)
                ReadTablebaseCacheOnFirstVisit(*problem);
        }
    }
    if (m_pHost)
        m_pHost->SetDisplayed(problem, m_pDisplayed);
    RefreshDisplayCache();
    // A pasted or another problem may be of another length.
    LayoutProgressPanel(false);
    // A search probes the positions it needs itself, and its board is its own.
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
            if (m_pDisplayed->m_squares[square] != EMPTY)
                m_nDragSquare = static_cast<int8_t>(m_nMarkedSquare = square);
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
    m_pView->update();
}

void TMainWindow::EndDrag()
{
    m_nDragSquare = -1;
    m_nMarkedSquare = -1;
    m_pView->update();
}

void TMainWindow::OnBoardClick(QPoint pos, bool bMiddle)
{
    if (!m_bReady.load() || m_bAnimatingMove)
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

    const TWindowLayout& l = m_pView->Layout();
    const int x = pos.x(), y = pos.y();
    const bool bOnEngine = x <= 51 && y >= 462 && y <= 501;
    const bool bSolving = IsCurrentProblemSolving();
    TChessProblem* problem = CurrentProblem();

    if (bMiddle) {
        if (bOnEngine)
            OnCommand(bSolving ? ID_STOP : ID_SOLVE);
        return;
    }
    const bool bHeld = m_nDragSquare >= 0;
    const size_t nUndoBefore = m_Edits.undo.size();

    if (l.progressPanel.RectContainsPoint(x, y)) {
        EndDrag();
        LayoutProgressPanel(true);
        return;
    }
    // The thread-peek control: its upper half shows the next thread, its
    // lower half the one before; past either end all threads again.
    if (!l.threadPeek.IsEmpty() && l.threadPeek.RectContainsPoint(x, y) && problem != nullptr) {
        const bool bUp = y < l.threadPeek.top + (l.threadPeek.bottom - l.threadPeek.top) / 2;
        ProgressDisplay().SetPeekThread(
            NextPeekThread(ProgressDisplay().PeekThread(), bUp, HighestPeekThread(problem->m_byThreads, problem->m_byLevels)));
        ShowStatus("");
        UpdateToolbar();
        m_pView->update();
    }
    // A link of the description opens in the browser (web addresses only).
    for (const auto& [rect, address] : l.descriptionLinks)
        if (rect.RectContainsPoint(x, y)) {
            WindowServices().openUrl(address);
            return EndDrag();
        }
    if (l.options.RectContainsPoint(x, y)) {
        OnCommand(ID_OPTIONS);
        return;
    }
    if (!bHeld && l.description.RectContainsPoint(x, y)) {
        EditDescription();
        return;
    }
    if (!bHeld && l.problemNumber.RectContainsPoint(x, y)) {
        ShowProblemCombo(false);
        return;
    }
    if (!bHeld && l.addTag.RectContainsPoint(x, y)) {
        ShowTagCombo(false);
        return;
    }
    // The tabs switch the column between the moves made and the details.
    if (!bHeld && (l.movesTab.RectContainsPoint(x, y) || l.detailsTab.RectContainsPoint(x, y))) {
        m_bPositionDetails = l.detailsTab.RectContainsPoint(x, y);
        UpdateToolbar();
        m_pView->update();
        return;
    }
    // A variant mark plays the next variant that branches off there.
    if (!bHeld && !bSolving)
        for (const auto& [rect, nHalfMove] : l.variantMarks)
            if (rect.RectContainsPoint(x, y)) {
                OnVariantMarkClick(nHalfMove);
                return;
            }
    // The moves column: a click on a half-move shows the position after it.
    if (!bHeld && !bSolving && x >= 440 && x < 600 && y >= 130 && problem != nullptr && m_pDisplayed != nullptr &&
        m_pView->MovesColumnCellAt(x, y) >= 0) {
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
    if (!bSolving && problem != nullptr) {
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
    if (IsPositionSettingMode() && !bSolving) {
        SetUpByClick(pos, nUndoBefore);
        return;
    }
    if (bOnEngine) {
        if (!bSolving && g_bRegressionTestRunning.load())
            g_bRegressionTestRunning.store(false);
        else if (!bSolving)
            OnCommand((WindowServices().keyboardModifiers() & Qt::ShiftModifier) ? ID_SOLVE_ALL : ID_SOLVE);
        else if (problem != nullptr && problem->m_nCommand.load() == CMD_PAUSE && x > 17)
            OnCommand(ID_RESUME);
        else
            OnCommand(ID_STOP);
        return;
    }
    if (bHeld)
        EndDrag();
    if (y <= 30 && (x < 31 || x > 597))
        OnCommand(x < 31 ? ID_PREVIOUS_PROBLEM : ID_NEXT_PROBLEM);
}

// ---- Moves ---------------------------------------------------------------

bool TMainWindow::ReachesRootOnUndo(const TChessboard& board)
{
    // Only the step that reaches the start may look the position up.
    return board.m_pParent == nullptr || board.m_pParent->m_shPliesLeft == board.m_shPliesAtRoot;
}

void TMainWindow::MakeMoveByHand(QPoint pos)
{
    TChessProblem* problem = CurrentProblem();
    const int from = m_nDragSquare;
    if (problem == nullptr || m_pDisplayed == nullptr || !IsOnBoardPicture(pos) || BoardSquareAt(pos, m_bFlipped) == from)
        return EndDrag();
    const int to = BoardSquareAt(pos, m_bFlipped);
    TChessboard& board = *m_pDisplayed;
    uint8_t promotion = 0;
    if (PieceKind(board.m_squares[from]) == KIND_PAWN && (to / 8 == 0 || to / 8 == 7))
        promotion = PromotionByQuarter(pos);

    if (board.m_shPliesLeft == board.m_shPliesAtRoot) {
        // The first move: the start position must be one a solve would take.
        try {
            board.CheckValidity(true);
        } catch (const ChessException& e) {
            ShowStatus(Lang("Niepoprawna pozycja: ", "Invalid position: ", "Неправильна позиція: ") + e.what());
            return EndDrag();
        } catch (...) {
            ShowStatus(Lang("Niepoprawna pozycja", "Invalid position", "Неправильна позиція"));
            return EndDrag();
        }
        if (board.m_blackKingChecker != NO_CHECK) {
            ShowStatus(Lang("Niepoprawna pozycja: Czarny król nie może być szachowany w pozycji wyjściowej.",
                            "Invalid position: Black king cannot be checked in starting position.",
                            "Неправильна позиція: Чорному королю не можна давати шах у початковій позиції."));
            return EndDrag();
        }
        problem->EnsureSearchContext();
    }
    const TMove move = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), promotion);
    const bool bWhite = board.IsWhiteToMove();
    if (!ListLegalMovesFromSquare(board, move))
        return EndDrag();
    TChessboard& child = NextNodeSlot(board);
    child.m_kingFlags = static_cast<uint16_t>(child.m_kingFlags & ~KF_FRESH);
    std::string text;
    if (bWhite) {
        text = TextAfterWhiteMove(child, problem->m_nType == PROBLEM_DIRECT_MATE);
    } else if (const std::optional<uint16_t> d = PrecalculatedAnswer(child)) {
        text = *d == 0 ? Lang("Brak mata w tej pozycji", "No mate in this position", "Немає мату в цій позиції")
                       : std::string("#") + std::to_string(*d / 2 + 1) +
                             Lang(" w bieżącej pozycji", " in current position", " у поточній позиції");
    } else if (child.m_shPliesLeft > 0 && FindMateInOne(child)) {
        text = Lang("#1 w bieżącej pozycji", "#1 in current position", "#1 у поточній позиції");
    }
    m_UndoneMoves.UpdateAfterMove(problem->GetNumber(), child.m_lastMove);
    SelectBoard(&child);
    ShowStatus(text);
    EndDrag();
    UpdateToolbar();
}

bool TMainWindow::UndoMove(bool bClearStatus, bool bNoTablebaseQuery)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || m_pDisplayed == nullptr || m_pDisplayed == problem->GetStartBoard())
        return false;
    const int made = m_pDisplayed->m_shPliesAtRoot - m_pDisplayed->m_shPliesLeft;
    if (made < 1 || m_pDisplayed->m_pParent == nullptr)
        return false;
    auto [move, text] = m_pDisplayed->GetMoveText();
    m_UndoneMoves.Push(problem->GetNumber(), TMadeMoveRecord{move, text});
    if (made == 1) {
        SelectBoard(problem->GetStartBoard(), bNoTablebaseQuery);
        m_bMovesMode = true;
    } else {
        SelectBoard(m_pDisplayed->m_pParent, bNoTablebaseQuery);
    }
    if (bClearStatus)
        ShowStatus({});
    UpdateToolbar();
    m_pView->update();
    return true;
}

bool TMainWindow::RedoMove(bool bNoTablebaseQuery)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || m_pDisplayed == nullptr)
        return false;
    const std::vector<TMadeMoveRecord> list = m_UndoneMoves.List(problem->GetNumber());
    if (list.empty())
        return false;
    const TMove move = list.back().m_move;
    TChessboard& board = *m_pDisplayed;
    if (board.m_shPliesLeft == board.m_shPliesAtRoot)
        problem->EnsureSearchContext();
    const bool bWhite = board.IsWhiteToMove();
    if (!board.RecountPieces(false) || !ListLegalMovesFromSquare(board, move)) {
        Ask(Lang("Niedozwolony ruch", "Illegal move", "Неприпустимий хід"), CaptionInformation(),
            platform::MB_ICONINFORMATION);
        return false;
    }
    TChessboard& child = NextNodeSlot(board);
    const std::string text = bWhite ? TextAfterWhiteMove(child, problem->m_nType == PROBLEM_DIRECT_MATE) : "";
    m_UndoneMoves.UpdateAfterMove(problem->GetNumber(), move);
    SelectBoard(&child, bNoTablebaseQuery);
    ShowStatus(text);
    UpdateToolbar();
    m_pView->update();
    return true;
}

void TMainWindow::PlaySolvingMove(TChessProblem* problem, TChessboard* pFrom, const TMove& move)
{
    // The move is shown first: its from square marked for a moment (shorter
    // while a regression test runs), then the move is made.  (A solve that
    // rebuilt the start node hands its key over before the window shows
    // the new node: the board is checked when the move is made.)
    if (problem == nullptr || problem != CurrentProblem()) {
        g_bShowVariant.store(false);
        return;
    }
    // The animation counts from here until the to square's mark is gone:
    // the board ignores the mouse meanwhile, and a position thread waits
    // before it reads the board.
    ++m_nMoveAnimations;
    g_nMoveAnimations.fetch_add(1);
    m_bAnimatingMove = true;
    m_nMarkedSquare = move.m_from;
    m_pView->update();
    QPointer<TMainWindow> self(this);
    QTimer::singleShot(AnimationStepMs(), this, [self, problem, pFrom, move] {
        if (self)
            self->PlaySolvingMoveNow(problem, pFrom, move);
    });
}

int TMainWindow::AnimationStepMs()
{
    return g_bRegressionTestRunning.load() ? 100 : 800;
}

void TMainWindow::EndMoveAnimation(int nToSquare)
{
    m_bAnimatingMove = false;
    if (nToSquare >= 0 && m_nMarkedSquare == nToSquare) {
        m_nMarkedSquare = -1;
        m_pView->update();
    }
    if (m_nMoveAnimations > 0) {
        --m_nMoveAnimations;
        g_nMoveAnimations.fetch_sub(1);
    }
}

void TMainWindow::PlaySolvingMoveNow(TChessProblem* problem, TChessboard* pFrom, const TMove& move)
{
    m_nMarkedSquare = -1;
    // The user went elsewhere meanwhile: the thread reported the move.
    if (problem == nullptr || problem != CurrentProblem() || pFrom != m_pDisplayed || m_pDisplayed == nullptr) {
        g_bShowVariant.store(false);
        EndMoveAnimation(-1);
        m_pView->update();
        return;
    }
    TChessboard& board = *m_pDisplayed;
    if (!ListLegalMovesFromSquare(board, move)) {
        g_bShowVariant.store(false);
        EndMoveAnimation(-1);
        m_pView->update();
        return;
    }
    TChessboard& child = NextNodeSlot(board);
    child.m_kingFlags = static_cast<uint16_t>(child.m_kingFlags & ~KF_FRESH);
    m_UndoneMoves.UpdateAfterMove(problem->GetNumber(), child.m_lastMove);
    SelectBoard(&child);
    // The to square stays marked a moment after the move; the mouse is
    // the user's again at once.
    m_bAnimatingMove = false;
    m_nMarkedSquare = move.m_to;
    UpdateToolbar();
    m_pView->update();
    QPointer<TMainWindow> self(this);
    const int to = move.m_to;
    QTimer::singleShot(AnimationStepMs(), this, [self, to] {
        if (self)
            self->EndMoveAnimation(to);
    });
    if (!g_bShowVariant.load())
        return;
    if (child.m_shPliesLeft == 0 || EvaluateAfterMove(child, false) != VERDICT_NONE) {
        g_bShowVariant.store(false);
        return;
    }
    PlaySolvingMoveContinue(problem, &child);
}

void TMainWindow::PlaySolvingMoveContinue(TChessProblem* problem, TChessboard* pNode)
{
    // The next analysis starts once the thread that chose the move has ended.
    if (!g_bShowVariant.load() || CurrentProblem() != problem || m_pDisplayed != pNode)
        return;
    if (HasSolvingThread(*problem) || IsProblemSolving(problem->GetNumber())) {
        QPointer<TMainWindow> self(this);
        QTimer::singleShot(20, this, [self, problem, pNode] {
            if (self)
                self->PlaySolvingMoveContinue(problem, pNode);
        });
        return;
    }
    StartSolve(false, TSolveKind::MainVariant);
}

void TMainWindow::GoToStartOfProblem(bool bClearRedoList, bool bClearStatus)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    while (m_pDisplayed != nullptr && m_pDisplayed != problem->GetStartBoard() &&
           m_pDisplayed->m_shPliesLeft != m_pDisplayed->m_shPliesAtRoot)
        if (!UndoMove(bClearStatus, !ReachesRootOnUndo(*m_pDisplayed)))
            break;
    if (bClearRedoList)
        m_UndoneMoves.Clear(problem->GetNumber());
}

void TMainWindow::ShowPositionInfoAfterMove(TChessboard& board)
{
    unsigned white = 0, black = 0;
    for (uint8_t code : board.m_squares) {
        if (code == EMPTY)
            continue;
        (IsWhitePiece(code) ? white : black) += 1;
    }
    std::string text = std::to_string(white) + "+" + std::to_string(black);
    std::optional<uint16_t> d;
    try {
        board.CheckValidity(true);
        if (board.m_blackKingChecker == NO_CHECK) {
            // A table may have to be read from disk first: the user sees why
            // the window waits.
            ShowStatus("Reading precalculated data...");
            m_pView->repaint();
            d = PositionInfoTableAnswer(board);
            ShowStatus({});
        }
    } catch (...) {
        // An invalid position shows its men only.
        d.reset();
    }
    if (d)
        text += "  DB: " + (*d == 0 ? std::string("No checkmate in this position")
                                    : std::string("#").append(std::to_string(*d / 2 + 1)));
    ShowStatus(text);
}

// ---- Position-setting mode -----------------------------------------------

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
        if (m_pDisplayed != nullptr && !IsPresenting() && !m_bProblemComboOpen) {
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
            // chooses its piece; an empty square gets the chosen piece.
            if (m_nDragSquare >= 0 && m_byPalettePiece != 0)
                ; // the tool stays
            else if (board.m_squares[square] != EMPTY && m_byPalettePiece == 0)
                m_byPalettePiece = board.m_squares[square];
            else if (board.m_squares[square] == EMPTY && m_byPalettePiece != 0) {
                PushUndoSnapshot();
                board.m_squares[square] = m_byPalettePiece;
                bChanged = true;
            }
        }
        m_nDragSquare = -1;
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
    m_nMarkedSquare = -1;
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
    LayoutProgressPanel(false);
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
    problem->m_sDescription = s.sDescription;
    if (TagSetsDiffer(s.tags, problem->m_Tags))
        problem->m_Tags = s.tags;
    // Variants given back are offered again as a new problem's are.
    if (!bSolving && bVariantsDiffer)
        ShowMainVariantIfAsked();
    RefreshDisplayCache();
    UpdateToolbar();
    m_pView->update();
}

// ---- Find -----------------------------------------------------------------

void TMainWindow::ShowFindDialog()
{
    const std::set<std::string> tags = GlobalTagSet.Snapshot();
    TFindDialog dialog(this, m_FindCriteria, m_SearchResults, std::vector<std::string>(tags.begin(), tags.end()));
    dialog.SetCurrentProblem(m_nCurrent);
    if (dialog.exec() == QDialog::Accepted)
        GoToSearchMatch(true, false);
}

bool TMainWindow::GoToSearchMatch(bool bFirst, bool bBackward, bool bQuiet)
{
    TProblemSearchResults& r = m_SearchResults;
    if (!r.sError.empty()) {
        Ask(r.sError, CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    if (r.bySimilarState == 1 && !bQuiet) {
        Ask(Lang("Znaleziono tylko podobne pozycje", "Only similar positions found", "Знайдено лише схожі позиції"),
            CaptionInformation(), platform::MB_ICONINFORMATION);
        r.bySimilarState = 2;
    }
    const int32_t target = NextSearchMatch(r, static_cast<int32_t>(m_nCurrent), bFirst, bBackward);
    if (target < 0) {
        std::string text = Lang("Nie znaleziono problemu spełniającego kryteria wyszukiwania",
                                "No problem found that matches search criteria",
                                "Не знайдено задачі, що відповідає критеріям пошуку");
        if (!r.criteriaLines.empty()) {
            text += "\n\n";
            for (const std::string& line : r.criteriaLines)
                text += line + "\n";
        }
        ShowStatus({});
        Ask(text, CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    std::string status;
    const std::string count = std::to_string(r.matches.size());
    if (bFirst) {
        status = (r.bySimilarState != 0
                      ? Lang("Znaleziono podobne problemy: ", "Found similar problems: ", "Знайдено схожі задачі: ")
                      : Lang("Znaleziono problemy spełniające kryteria: ", "Found problems that match criteria: ",
                             "Знайдено задачі, що відповідають критеріям: ")) +
                 count;
        if (r.matches.size() > 1)
            status += " (use F3/Shift+F3 to navigate to next/previous matching problem)";
    } else {
        status = "Problem " + std::to_string(r.nIndex + 1) + Lang(" z ", " of ", " з ") + count +
                 Lang(" spełniających kryteria", " that match criteria", ", що відповідають критеріям");
    }
    GoToProblem(target, true, true);
    if (m_nCurrent != target)
        return false;
    ShowStatus(status);
    return true;
}

void TMainWindow::FindSimilarPositions()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || problem->GetStartBoard() == nullptr)
        return;
    // A search of its own: the find dialog's criteria stay as they are.
    TFindCriteria criteria;
    criteria.sText = ToFen(*problem->GetStartBoard(), true);
    criteria.bSimilarOnly = true;
    std::atomic<bool> bRunning{true};
    TProblemSearchRun run;
    run.pRunning = &bRunning;
    run.nCurrentProblem = m_nCurrent;
    try {
        m_SearchResults = SearchProblems(GetProgramCollection(), criteria, run);
    } catch (...) {
        // A search that fails finds nothing.
        m_SearchResults = {};
    }
    UpdateToolbar();
    GoToSearchMatch(true, false, true);
}

void TMainWindow::CheckFENsOfFile(const std::string& sPath)
{
    std::ifstream in(sPath);
    if (!in) {
        Ask("Error opening file " + sPath, CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    const std::string sOut = sPath + ".FENNotFound.txt";
    if (Ask("All the file will be searched for FEN codes and it will be verified if such positions are present in the "
            "current .cp file opened by the program.\n\nFEN codes of the positions that were not found will be "
            "written to file " +
                sOut,
            CaptionInformation(), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    std::set<std::string> known;
    for (const auto& [placement, problem] : BuildFenIndex())
        known.insert(placement);
    TFenFileCheck check;
    try {
        std::ostringstream text;
        text << in.rdbuf();
        in.close();
        CheckFenLines(
            SplitFenFileText(text.str()), [&known](const std::string& p) { return known.count(p) != 0; }, check);
    } catch (...) {
        // What was found before the fault is still reported.
        Ask("Exception has been caught.", CaptionInformation(), platform::MB_ICONINFORMATION);
    }
    if (check.nFound == 0) {
        Ask("No FEN codes found in this file", CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    if (check.missing.empty()) {
        Ask("All FEN codes found in this file are already present in the current .cp file opened in program window.",
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    std::string text;
    for (const std::string& line : check.missing)
        text += line;
    platform::ESafeFileStep failedStep = platform::ESafeFileStep::None;
    int nError = 0;
    if (!platform::ReplaceFileContents(sOut, text, &failedStep, &nError)) {
        Ask("Error opening file " + sOut, CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    Ask(std::to_string(check.nFound) + " FEN code(s) found.\n\n" + std::to_string(check.missing.size()) +
            " of them were not found in the current .cp file opened in program window.\n\nList of these FEN codes "
            "saved to file " +
            sOut,
        CaptionInformation(), platform::MB_ICONINFORMATION);
}

} // namespace ui
