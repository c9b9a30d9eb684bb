// The right button on the main window: the problem list with descriptions
// on the problem number, a tag's removal on the tag icon, a few steps at
// once on the undo and redo arrows, solving for all solutions or pausing on the engine button,
// removing a man in position-setting mode, ten moves more or less on the
// stipulation control, the menu of a description link, and the variants
// menus of the main-variant mark and of a variant mark; on a move of the progress panel's line, its position
// copied or shown in a new instance and the analysis of the first moves
// redirected there.
#include "ui/window/MainWindow.h"

#include <QMenu>

#include <algorithm>
#include <map>
#include <optional>

#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "problems/SolutionTexts.h"
#include "settings/Options.h"
#include "solving/SolvingCommands.h"
#include "ui/boardview/BoardInputSupport.h"
#include "ui/dialogs/LineDialogs.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "problems/VariantLines.h"
#include "problems/VariantOperations.h"
#include "ui/boardview/BoardView.h"
#include "ui/state/CommandTable.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

namespace ui {
namespace {

// How many steps a right click on an arrow takes at most.
constexpr int kArrowSteps = 10;

// The items of the variants menu of the main-variant mark.
const TMenuItem kVariantsMenuTexts[] = {
    {ID_SAVE_MAIN_VARIANT, "Zapisz jako wariant główny", "Save as main variant", "Зберегти як основний варіант"},
    {ID_SAVE_VARIANT, "Zapisz wariant jako...", "Save variant as...", "Зберегти варіант як..."},
    {ID_SHOW_MAIN_VARIANT, "Pokaż wariant główny", "Show main variant", "Показати основний варіант"},
    {ID_SHOW_VARIANT, "Pokaż wariant...", "Show variant...", "Показати варіант..."},
    {ID_PRESENT_MAIN_VARIANT, "Animuj wariant główny (ruch po ruchu)", "Animate main variant (move by move)",
     "Анімувати основний варіант (хід за ходом)"},
    {ID_PRESENT_VARIANT, "Animuj wariant...", "Animate variant...", "Анімувати варіант..."},
    {ID_STOP_PRESENTATION, "Zatrzymaj animację wariantu", "Stop animating variant", "Зупинити анімацію варіанту"},
    {ID_DELETE_VARIANT, "Usuń wariant...", "Remove variant...", "Видалити варіант..."},
    {ID_RENAME_VARIANT, "Zmień nazwę tego wariantu...", "Rename this variant...", "Перейменувати цей варіант..."},
};

const TMenuItem* FindVariantsMenuText(int id)
{
    for (const TMenuItem& t : kVariantsMenuTexts)
        if (t.id == id)
            return &t;
    return nullptr;
}

// "12. Qd4" for White's move at half-move n, "12...Kf3" for Black's.
std::string NumberedMove(size_t n, const std::string& text)
{
    return std::to_string(n / 2 + 1) + (n % 2 == 0 ? ". " : "...") + text;
}

} // namespace

void TMainWindow::OnRightClick(QPoint pos)
{
    if (!m_bReady.load() || m_bAnimatingMove)
        return;
    const TWindowLayout& l = m_pView->Layout();
    const int x = pos.x(), y = pos.y();
    const bool bSolving = IsCurrentProblemSolving();
    TChessProblem* problem = CurrentProblem();

    if (m_pView->HitTestProgressPanel(x, y) && m_pView->HoveredVariationItem() != nullptr) {
        ShowProgressLineMenu(*m_pView->HoveredVariationItem(), static_cast<size_t>(m_pView->HoveredItem()), pos);
        return;
    }

    // The engine button's top-left corner starts a solve that keeps the
    // temporary register; a click anywhere else forgets that.
    g_bKeepRegisterOnStart.store(x <= 51 && y >= 462 && y <= 501 && x < 15 && y < 477);
    if (x <= 51 && y >= 462 && y <= 501) {
        // Idle, an all-solutions solve; a search, a presentation or the
        // demonstration of the main variant (running or paused) is paused.
        if (!bSolving && !IsPresenting() && !g_bShowVariant.load()) {
            // With Ctrl the heuristics dialog comes first, as on a left click.
            if (WindowServices().keyboardModifiers() & Qt::ControlModifier)
                PromptHeuristicsOnce.store(true);
            OnCommand(ID_SOLVE_ALL);
        } else if (!m_bPauseClickBusy) {
            // A pause may pump messages (a box, a stop ending): a second
            // click meanwhile pauses nothing again.
            m_bPauseClickBusy = true;
            OnCommand((WindowServices().keyboardModifiers() & Qt::ControlModifier) && ProgressDisplay().PeekThread() != -1
                          ? ID_PAUSE_ONE
                          : ID_PAUSE);
            m_bPauseClickBusy = false;
        }
        return;
    }
    if (problem == nullptr || m_pDisplayed == nullptr)
        return;
    if (l.problemNumber.RectContainsPoint(x, y)) {
        ShowProblemCombo(true);
        return;
    }
    if (l.addTag.RectContainsPoint(x, y)) {
        ShowTagCombo(true);
        return;
    }
    if (!bSolving && IsPositionSettingMode()) {
        // The square under the pointer as a left click finds it.
        const int square = IsOnBoardPicture(pos) ? BoardSquareAt(pos, m_bFlipped) : -1;
        if (square >= 0 && m_pDisplayed->m_squares[square] != EMPTY) {
            // Taken off without an undo step of its own: an undo brings the
            // board back to the snapshot of the edit before.
            m_pDisplayed->m_squares[square] = EMPTY;
            m_pDisplayed->RecountPieces(true);
            ShowPositionInfoAfterMove(*m_pDisplayed);
            UpdateToolbar();
            m_pView->update();
            return;
        }
    }
    if (l.undoArrow.RectContainsPoint(x, y)) {
        // The tablebase is asked only for the position the steps end on.
        for (int i = 0; !bSolving && i < kArrowSteps && m_pDisplayed != problem->GetStartBoard(); ++i)
            UndoMove(true, i + 1 < kArrowSteps && !ReachesRootOnUndo(*m_pDisplayed));
        return;
    }
    if (l.redoArrow.RectContainsPoint(x, y)) {
        for (int i = 0; !bSolving && i < kArrowSteps && !m_UndoneMoves.IsEmpty(problem->GetNumber()); ++i)
            if (!RedoMove(i + 1 < kArrowSteps && m_UndoneMoves.List(problem->GetNumber()).size() > 1))
                break;
        return;
    }
    if (!bSolving && IsPositionSettingMode() && l.stipulation.RectContainsPoint(x, y)) {
        ChangeStipulation(y > (l.stipulation.top + l.stipulation.bottom) / 2 ? -10 : 10);
        return;
    }
    for (const auto& [rect, address] : l.descriptionLinks)
        if (rect.RectContainsPoint(x, y)) {
            ShowDescriptionLinkMenu(address, pos);
            return;
        }
    for (const auto& [rect, nHalfMove] : l.variantMarks)
        if (rect.RectContainsPoint(x, y)) {
            ShowVariantsThroughMark(nHalfMove, pos);
            return;
        }
    // A move of the line: its comment, when the move belongs to a variant.
    const int cell = m_pView->MovesColumnCellAt(x, y);
    if (cell >= 0 && !bSolving) {
        if (CommentTarget(static_cast<size_t>(cell)).first.empty()) {
            Ask("You can add comments only to moves that belong to a variant", CaptionInformation(),
                platform::MB_ICONINFORMATION);
            return;
        }
        QMenu menu(this);
        menu.addAction(QString::fromStdString(Lang("Dodaj/edytuj komentarz do tego ruchu", "Add/edit comment to to this move",
                                                   "Додати/змінити коментар до цього ходу")))
            ->setData(ID_COMMENT_MOVE);
        if (WindowServices().popupMenu(menu, m_pView->mapToGlobal(pos)) != nullptr)
            EditMoveComment(static_cast<size_t>(cell));
        return;
    }
    if (l.mainVariantMark.RectContainsPoint(x, y))
        ShowVariantsMenu(pos);
}

TChessboard TMainWindow::HoveredLineBoard(const TVariationItem& item, size_t nIndex) const
{
    // The start node with the position after the hovered move, as many
    // plies on as the line has moves up to it.
    const TChessProblem* problem = CurrentProblem();
    TChessboard board = *problem->GetStartBoard();
    std::copy(item.squares.begin(), item.squares.end(), board.m_squares);
    board.m_shPliesLeft = static_cast<int16_t>(std::max<int>(0, board.m_shPliesAtRoot - static_cast<int>(nIndex) - 1));
    board.m_pParent = nullptr;
    board.RecountPieces(true);
    return board;
}

void TMainWindow::ShowProgressLineMenu(const TVariationItem& item, size_t nIndex, QPoint pos)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    const bool bManual = EnableManualEngineControl.load();
    // A move of the first ply, or of the levels the scheduler orders itself,
    // cannot be moved within its list.
    const uint8_t levels = problem->m_bySchedulerLevels;
    const bool bReorder = bManual && item.shDepth != 1 && !(levels != 0 && (item.shDepth & 1) && item.shDepth <= 2 * levels + 1);
    QMenu menu(this);
    auto add = [&](int id, const char* polish, const char* english, const char* ukrainian, bool bEnabled) {
        QAction* action = menu.addAction(QString::fromStdString(Lang(polish, english, ukrainian)));
        action->setData(id);
        action->setEnabled(bEnabled);
    };
    add(ID_COPY_HOVERED_POSITION, "Kopiuj pozycję do schowka", "Copy position to clipboard", "Копіювати позицію в буфер", true);
    add(ID_COPY_HOVERED_FEN, "Kopiuj FEN pozycji do schowka", "Copy FEN of the position to clipboard",
        "Копіювати FEN позиції в буфер", true);
    add(ID_SHOW_IN_NEW_INSTANCE, "Pokaż pozycję w nowym oknie programu", "Display position in new instance of program",
        "Показати позицію в новому вікні програми", true);
    menu.addSeparator();
    add(ID_JUMP_TO_END, "Przesuń analizę bieżącego ruchu na koniec", "Shift current move to be analyzed as the last one",
        "Перемістити аналіз поточного ходу в кінець", bReorder);
    add(ID_JUMP_SWAP_WITH_NEXT, "Zamień kolejność analizy z następnym ruchem", "Swap order of analysis with the next move",
        "Поміняти порядок аналізу з наступним ходом", bReorder);
    add(ID_JUMP_NEXT_MOVE, "Przejdź do analizy następnego ruchu", "Skip to analysis of next move",
        "Перейти до аналізу наступного ходу", bManual);
    add(ID_JUMP_FIVE_MOVES, "Pomiń 5 ruchów analizy", "Skip 5 moves of analysis", "Пропустити 5 ходів аналізу", bManual);
    add(ID_JUMP_TO_MOVE, "Przejdź do...", "Skip to...", "Перейти до...", bManual);
    const QAction* chosen = WindowServices().popupMenu(menu, m_pView->mapToGlobal(pos));
    if (chosen == nullptr || !chosen->isEnabled())
        return;
    const int id = chosen->data().toInt();
    const TChessboard board = HoveredLineBoard(item, nIndex);
    switch (id) {
    case ID_COPY_HOVERED_POSITION: CopyHoveredPosition(item, nIndex); return;
    case ID_COPY_HOVERED_FEN: SetClipboardText(ToFen(board, true)); return;
    case ID_SHOW_IN_NEW_INSTANCE: ShowPositionInNewInstance(item, nIndex); return;
    default: break;
    }
    // The redirections act on the search that holds the move, at its ply.
    if (!IsCurrentProblemSolving())
        return;
    uint8_t byManner = 0;
    int8_t count = 1;
    TMove target{};
    switch (id) {
    case ID_JUMP_SWAP_WITH_NEXT: byManner = 1; break;
    case ID_JUMP_TO_END: byManner = 2; break;
    case ID_JUMP_FIVE_MOVES: count = 5; break;
    case ID_JUMP_TO_MOVE:
        target = AskForMove(this);
        if (target.m_from == target.m_to)
            return;
        count = 0;
        break;
    default: break;
    }
    JumpToFirstMoveAnalysis(*problem, item.shPly, item.shThread, byManner, count, target);
}

void TMainWindow::ShowVariantsMenu(QPoint pos)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    const bool bIdle = !IsPresenting();
    const bool bMoves = problem->GetCurrentBoard() != problem->GetStartBoard();
    const bool bMain = FindMainVariant(*problem) != nullptr;
    const bool bAny = !problem->m_Variants.empty();
    // The variant the line follows further than the main variant is the one
    // the rename item offers.
    std::string best;
    const std::vector<TMove> redo = RedoMoves();
    const bool bRename = bAny && bIdle && m_pDisplayed != nullptr &&
                         FindBestMatchingVariant(*problem, *m_pDisplayed, redo, &best) >
                             MatchMainVariant(*problem, *m_pDisplayed, redo);
    QMenu menu(this);
    // The menu words its items for the moves at hand, not as the main menu.
    const auto add = [&](int id, bool bEnabled) {
        const TMenuItem* text = FindVariantsMenuText(id);
        QAction* a = menu.addAction(QString::fromStdString(Lang(text->polish, text->english, text->ukrainian)));
        a->setData(id);
        a->setEnabled(bEnabled);
    };
    add(ID_SAVE_MAIN_VARIANT, bMoves && bIdle);
    add(ID_SAVE_VARIANT, bMoves && bIdle);
    menu.addSeparator();
    add(ID_SHOW_MAIN_VARIANT, bMain && bIdle);
    add(ID_PRESENT_MAIN_VARIANT, bMain && bIdle);
    add(ID_SHOW_VARIANT, bAny && bIdle);
    add(ID_PRESENT_VARIANT, bAny && bIdle);
    add(ID_STOP_PRESENTATION, !bIdle);
    menu.addSeparator();
    add(ID_RENAME_VARIANT, bRename);
    add(ID_DELETE_VARIANT, bAny && bIdle);
    const QAction* chosen = WindowServices().popupMenu(menu, m_pView->mapToGlobal(pos));
    if (chosen == nullptr || !chosen->isEnabled())
        return;
    const int id = chosen->data().toInt();
    if (id == ID_RENAME_VARIANT)
        m_VariantToRename = best;
    OnCommand(id);
}

void TMainWindow::ShowDescriptionLinkMenu(std::string address, QPoint pos)
{
    QMenu menu(this);
    const TMenuItem items[] = {
        {ID_OPEN_LINK, "Otwórz stronę w domyślnej przeglądarce", "Open page in default browser",
         "Відкрити сторінку у браузері за замовчуванням"},
        {ID_COPY_LINK, "Kopiuj adres do schowka", "Copy address to clipboard", "Копіювати адресу в буфер"},
        {ID_EDIT_DESCRIPTION, "Edytuj opis problemu...", "Edit problem description...", "Редагувати опис задачі..."},
    };
    for (const TMenuItem& t : items)
        menu.addAction(QString::fromStdString(Lang(t.polish, t.english, t.ukrainian)))->setData(t.id);
    const QAction* chosen = WindowServices().popupMenu(menu, m_pView->mapToGlobal(pos));
    if (chosen == nullptr)
        return;
    switch (chosen->data().toInt()) {
    case ID_OPEN_LINK: WindowServices().openUrl(address); return;
    case ID_COPY_LINK: SetClipboardText(address); return;
    default: OnCommand(ID_EDIT_DESCRIPTION); return;
    }
}

void TMainWindow::ShowVariantsThroughMark(size_t nHalfMove, QPoint pos)
{
    TChessProblem* problem = CurrentProblem();
    const auto it = std::find_if(m_Cache.variantMarks.begin(), m_Cache.variantMarks.end(),
                                 [&](const TDisplayCache::TVariantMark& m) { return m.nHalfMove == nHalfMove; });
    if (problem == nullptr || it == m_Cache.variantMarks.end())
        return;
    const std::vector<std::string>& names = it->pBefore != nullptr ? it->continuing : it->branching;
    // Each variant whole, then the moves they play here, each move once per
    // variant that plays it; ids stay below the processor-affinity ones.
    struct TItem {
        std::string sVariant, sUpTo;
    };
    std::vector<TItem> items;
    QMenu menu(this);
    const auto add = [&](const std::string& text, TItem item) {
        QAction* a = menu.addAction(QString::fromStdString(text));
        a->setData(static_cast<int>(items.size()));
        items.push_back(std::move(item));
    };
    std::map<std::string, std::vector<std::string>> byMove;
    std::vector<std::string> moveOrder;
    for (const std::string& name : names) {
        const auto v = problem->m_Variants.find(name);
        if (v == problem->m_Variants.end() || v->second.m_Moves.size() <= nHalfMove || items.size() >= 100)
            continue;
        const std::string move = NumberedMove(nHalfMove, v->second.m_Moves[nHalfMove].m_sText);
        add(Lang("Wariant ", "Variant ", "Варіант ") + name + " (" + move + Lang(" itd.", " etc.", " і т.д.") + ")",
            {name, ""});
        if (byMove[move].empty())
            moveOrder.push_back(move);
        byMove[move].push_back(name);
    }
    if (!byMove.empty() && 2 * items.size() < 100) {
        menu.addSeparator();
        for (const std::string& move : moveOrder)
            for (const std::string& name : byMove[move])
                add(move + " (" + name + ")", {name, move});
    }
    const QAction* chosen = WindowServices().popupMenu(menu, m_pView->mapToGlobal(pos));
    if (chosen == nullptr)
        return;
    const TItem item = items.at(static_cast<size_t>(chosen->data().toInt()));
    // A failure while replaying leaves the board as far as it got; the menu
    // is no place for an error box.
    try {
        PlayVariantUpTo(item.sVariant, item.sUpTo.empty() ? std::nullopt : std::optional<size_t>(nHalfMove));
    } catch (const std::exception&) {
    }
}

void TMainWindow::PlayVariantUpTo(const std::string& name, std::optional<size_t> upTo)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    // A variant gone while its menu was open is played as an empty one.
    auto [v, bCreated] = problem->m_Variants.try_emplace(name);
    if (bCreated)
        v->second.m_sName = name;
    const TVariant variant = v->second;
    // A play that stops at a move that does not fit leaves the board where
    // it got; the status still names the variant chosen.
    PlayVariant(variant, false, true);
    if (upTo) {
        // Back to the position just after the chosen half-move.
        const size_t nHalfMove = *upTo;
        while (m_pDisplayed != problem->GetStartBoard() &&
               static_cast<size_t>(m_pDisplayed->m_shPliesAtRoot - m_pDisplayed->m_shPliesLeft) > nHalfMove + 1)
            if (!UndoMove(false, false))
                break;
    }
    ShowStatus(variant.m_sName);
}

} // namespace ui
