// Moves on the board: made by hand, taken back and made again, the solving
// moves played with their animation, and the position's information after a
// move.

#include "ui/boardview/BoardInputSupport.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/BlackImmobility.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "registers/TemporaryRegister.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace ui {

namespace {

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
// Stalemate or the threat after a White move of a direct mate; empty when
// neither.
std::string StalemateOrThreatText(TChessboard& child)
{
    std::string text;
    if (IsBlackStalemate(child))
        return Lang("Pat", "Stalemate", "Пат");
    // The threat is White's plain mate after a pass: heuristics the line
    // inherited from the start position would hide threats it has.
    child.m_specialHeuristics = 0;
    child.m_heurParams = ComputeHeurParams(child);
    TThreatMap threats;
    if (FindThreats(child, 7, threats) > 0)
        ThreatText(text, threats, false);
    return text;
}

std::string TextAfterWhiteMove(TChessboard& child, bool bDirectMate)
{
    std::string text;
    if (bDirectMate) {
        text = StalemateOrThreatText(child);
        if (text == Lang("Pat", "Stalemate", "Пат"))
            return text;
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
// the mate length in plies, 0 for no mate, TABLE_NO_ANSWER for a position
// the table does not hold; none when no table applies.  A castling right, an
// open en-passant capture or one-colour play keeps the table out: it knows
// only the squares.  Beyond seven men only the search's
// switch for larger (reduced) table types lets the tables be asked.
std::optional<uint16_t> PrecalculatedAnswer(const TChessboard& board)
{
    unsigned men = 0;
    for (uint8_t code : board.m_squares)
        men += code != EMPTY ? 1u : 0u;
    // Two kings alone have nothing to look up.
    if (men <= 2 || (men > 7 && !AllowsLargerTableTypes(board)) || !IsFreeOfCastlingAndEnPassant(board))
        return std::nullopt;
    TGlobalRegisterUse table = TGlobalRegister::GetForPositionType(board);
    if (!table)
        return std::nullopt;
    return table->IsMateByIndex(board);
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

// What the problem's temporary register knows of the position after a Black
// move: the shortest mate it holds, or that it holds no mate within the
// stipulation; empty when it knows neither.
std::string TempRegisterTextAfterBlackMove(TChessProblem& problem, TChessboard& child)
{
    TAggregatedTemporaryChessboardRegister* pRegister = problem.m_TempRegister.get();
    if (pRegister == nullptr)
        return {};
    const TChessboard* pStart = problem.GetStartBoard();
    SetTemporaryRegisterHashTableSize(
        pRegister, TemporaryRegisterHashSize(pStart ? pStart->m_shPliesAtRoot : child.m_shPliesAtRoot), true);
    const uint32_t nMask = child.m_specialHeuristics, nParams = child.m_heurParams;
    if (pRegister->LookUp(601, child.m_squares, nMask, nParams) == REGISTER_MATE) {
        int d = pRegister->FindShortestMateDepth(599, child.m_squares, nMask, nParams);
        if (d <= 0)
            d = 601;
        return Lang("Rej.tymcz.: #", "Temp.reg.: #", "Тимч.реєстр: #") + std::to_string(d / 2 + 1) +
               Lang(" (lub mniej) w bieżącej pozycji", " (or less) in the current position",
                    " (або менше) у поточній позиції");
    }
    if (pRegister->LookUp(static_cast<uint16_t>(child.m_shPliesLeft), child.m_squares, nMask, nParams) ==
        REGISTER_NO_MATE)
        return Lang("Rej.tymcz.: brak mata w bieżącej pozycji przy zadanym warunku (#",
                    "Temp.reg.: no mate in the current position with the given stipulaton (#",
                    "Тимч.реєстр: немає мату в поточній позиції за заданої умови (#") +
               std::to_string(child.m_shPliesLeft / 2 + 1) + ")";
    return {};
}

} // namespace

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
        // A black king in check is named even when the position is refused
        // for another reason too.
        bool bRefused = false;
        try {
            board.CheckValidity(true);
        } catch (const ChessException& e) {
            ShowStatus(Lang("Niepoprawna pozycja: ", "Invalid position: ", "Неправильна позиція: ") + e.what());
            bRefused = true;
        } catch (...) {
            ShowStatus(Lang("Niepoprawna pozycja", "Invalid position", "Неправильна позиція"));
            bRefused = true;
        }
        const int8_t kf = board.m_blackKingFile, kr = board.m_blackKingRank;
        if (kf >= 0 && kf < 8 && kr >= 0 && kr < 8 && board.m_squares[kf + 8 * kr] == BLACK_KING &&
            IsSquareAttackedByWhite(board, kf, kr)) {
            ShowStatus(Lang("Niepoprawna pozycja: Czarny król nie może być szachowany w pozycji wyjściowej.",
                            "Invalid position: Black king cannot be checked in starting position.",
                            "Неправильна позиція: Чорному королю не можна давати шах у початковій позиції."));
            bRefused = true;
        }
        if (bRefused)
            return EndDrag();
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
        // The position's table is the word on it: where it holds no
        // answer, no other look-up is tried and the line stays empty.
        if (*d == 0)
            text = Lang("Brak mata w tej pozycji", "No mate in this position", "Немає мату в цій позиції");
        else if (*d < 0x8000)
            text = std::string("#") + std::to_string(*d / 2 + 1) +
                   Lang(" w bieżącej pozycji", " in current position", " у поточній позиції");
    } else if (child.m_shPliesLeft > 0 && FindMateInOne(child)) {
        text = Lang("#1 w bieżącej pozycji", "#1 in current position", "#1 у поточній позиції");
    } else {
        text = TempRegisterTextAfterBlackMove(*problem, child);
    }
    m_UndoneMoves.UpdateAfterMove(problem->GetNumber(), child.m_lastMove);
    SelectBoard(&child);
    if (problem->m_pFirstHandMadeBoard == nullptr)
        problem->m_pFirstHandMadeBoard = m_pDisplayed;
    ShowStatus(text);
    EndDrag();
    UpdateToolbar();
    // In a game the engine answers the move, after a moment in which the
    // move made stands on the board.
    if (problem->m_nType == PROBLEM_NO_STIPULATION) {
        QPointer<TMainWindow> self(this);
        QTimer::singleShot(200, this, [self] {
            if (self)
                self->StartSolve(false, TSolveKind::Normal);
        });
    }
}

bool TMainWindow::MakeDetailsMove(const TMove& move)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || m_pDisplayed == nullptr)
        return false;
    TChessboard& board = *m_pDisplayed;
    if (board.m_shPliesLeft == 0) {
        ShowStatus(Lang("Nie można wykonać więcej ruchów z powodu warunku #",
                        "No more moves can be made because of stipulation #",
                        "Більше ходів не можна зробити через умову #") +
                   std::to_string(board.m_shPliesAtRoot / 2 + 1));
        m_pView->update();
        return false;
    }
    const bool bWhite = board.IsWhiteToMove();
    if (!ListLegalMovesFromSquare(board, move))
        return false;
    TChessboard& child = NextNodeSlot(board);
    child.m_kingFlags = static_cast<uint16_t>(child.m_kingFlags & ~KF_FRESH);
    const std::string text = bWhite && problem->m_nType == PROBLEM_DIRECT_MATE ? StalemateOrThreatText(child) : "";
    m_UndoneMoves.UpdateAfterMove(problem->GetNumber(), child.m_lastMove);
    SelectBoard(&child);
    ShowStatus(text);
    m_pView->update();
    UpdateToolbar();
    return true;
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

void TMainWindow::PlaySolvingMove(TChessProblem* problem, TChessboard* pFrom, const TMove& move, bool bDemonstrationStep)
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
    QTimer::singleShot(AnimationStepMs(), this, [self, problem, pFrom, move, bDemonstrationStep] {
        if (self)
            self->PlaySolvingMoveNow(problem, pFrom, move, bDemonstrationStep);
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

void TMainWindow::PlaySolvingMoveNow(TChessProblem* problem, TChessboard* pFrom, const TMove& move, bool bDemonstrationStep)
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
    // A demonstration switched on while this move's solve ran is not this
    // solve's to go on with.
    if (!g_bShowVariant.load() || !bDemonstrationStep)
        return;
    if (child.m_shPliesLeft == 0) {
        g_bShowVariant.store(false);
        m_pView->update();
        return;
    }
    // The demonstration's next step follows after a short pause.
    QTimer::singleShot(100, this, [self, problem, pNode = &child] {
        if (self)
            self->PlaySolvingMoveContinue(problem, pNode);
    });
}

void TMainWindow::PlaySolvingMoveContinue(TChessProblem* problem, TChessboard* pNode)
{
    // The next analysis starts once the thread that chose the move has ended;
    // a paused demonstration goes on when it is resumed.
    if (!g_bShowVariant.load() || m_bDemonstrationPaused || CurrentProblem() != problem || m_pDisplayed != pNode)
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

} // namespace ui
