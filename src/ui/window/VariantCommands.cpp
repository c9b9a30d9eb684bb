// The variants of the current problem: saving the moves made, showing and
// presenting a variant, renaming and deleting one.  Everything runs on the window's
// thread; a presentation is a timer that plays one move per tick.
#include "ui/window/MainWindow.h"

#include <QTimer>

#include "board/node/ChessException.h"
#include "platform/MessageBox.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/MovesFromText.h"
#include "problems/VariantLines.h"
#include "solving/ScopedRestore.h"
#include "problems/TextUtilities.h"
#include "problems/VariantOperations.h"
#include "solving/SolvingCommands.h"
#include "ui/state/CommandTable.h"
#include "ui/dialogs/LineDialogs.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

namespace ui {

std::atomic<int> VariantPlaybackCount{0};

namespace {

// Counts one PlayVariant call for as long as it runs, whatever way it ends.
class TPlaybackCounted {
public:
    TPlaybackCounted() { VariantPlaybackCount.fetch_add(1); }
    ~TPlaybackCounted() { VariantPlaybackCount.fetch_sub(1); }
    TPlaybackCounted(const TPlaybackCounted&) = delete;
    TPlaybackCounted& operator=(const TPlaybackCounted&) = delete;
};

std::string TrimBlanks(const std::string& text)
{
    const size_t a = text.find_first_not_of(" \t");
    const size_t b = text.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// The file format reserves braces; blanks at both ends go too.
std::string CleanVariantName(const std::string& name)
{
    std::string out = name;
    RemoveCharW(out, '}');
    RemoveCharW(out, '{');
    return TrimBlanks(out);
}

bool SameVariantRecords(const TVariant& a, const TVariant& b)
{
    return VariantsEqual(a, b) && VariantTextsEqual(a, b, true);
}

} // namespace

std::vector<TMove> TMainWindow::RedoMoves() const
{
    std::vector<TMove> out;
    if (const TChessProblem* problem = CurrentProblem())
        for (const TMadeMoveRecord& r : m_UndoneMoves.List(problem->GetNumber()))
            out.push_back(r.m_move);
    return out;
}

TVariant TMainWindow::BuildVariantFromMovesMade(const std::string& name) const
{
    TVariant out;
    out.m_sName = name;
    const TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || m_pDisplayed == nullptr)
        return out;
    std::vector<const TChessboard*> line;
    for (const TChessboard* b = m_pDisplayed; b && b->m_pParent && b != problem->GetStartBoard(); b = b->m_pParent)
        line.insert(line.begin(), b);
    // Comments come from the main variant where it follows the moves, else
    // from the variant that follows them furthest.
    const std::vector<TMove> redo = RedoMoves();
    const TVariant* pMain = FindMainVariant(*problem);
    const uint16_t mainShared = pMain ? CountMatchingVariantMoves(*m_pDisplayed, redo, *pMain) : 0;
    std::string bestName;
    const uint16_t bestShared = FindBestMatchingVariant(*problem, *m_pDisplayed, redo, &bestName);
    const TVariant* pBest = bestShared > 0 ? &problem->m_Variants.at(bestName) : nullptr;
    for (size_t k = 0; k < line.size(); ++k) {
        TVariantMove m;
        m.m_move = line[k]->m_lastMove;
        m.m_sText = MoveToStringOnBoard(*line[k]->m_pParent, m.m_move);
        if (pMain && k < mainShared)
            m.m_sComment = VariantComment(*pMain, static_cast<int32_t>(k), 0);
        if (m.m_sComment.empty() && pBest && k < bestShared)
            m.m_sComment = VariantComment(*pBest, static_cast<int32_t>(k), 0);
        out.m_Moves.push_back(std::move(m));
    }
    return out;
}

bool TMainWindow::StoreVariant(const TVariant& variant)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return false;
    const auto it = problem->m_Variants.find(variant.m_sName);
    if (it != problem->m_Variants.end()) {
        if (SameVariantRecords(it->second, variant))
            return false;
        const std::string question = "Variant \"" + variant.m_sName + "\" already exists. Do you want to overwrite it?\n";
        if (Ask(question, CaptionQuestion(), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return false;
    }
    PushUndoSnapshot();
    problem->m_Variants[variant.m_sName] = variant;
    UpdateToolbar();
    m_pView->update();
    return true;
}

void TMainWindow::SaveMovesAsMainVariant()
{
    const TVariant v = BuildVariantFromMovesMade(CurrentMainVariantName());
    if (!v.m_Moves.empty())
        StoreVariant(v);
}

bool TMainWindow::PlayVariant(const TVariant& variant, bool bRestore, bool bClearStatus)
{
    const TPlaybackCounted counted;
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || problem->GetStartBoard() == nullptr)
        return false;
    if (bClearStatus)
        ShowStatus({});
    GoToStartOfProblem(true, true);
    TChessboard* pBoard = problem->GetStartBoard();
    // The played positions carry none of the start's heuristics; the start
    // gets its own back when the playback ends.
    TRestoreOnExit<uint32_t> mask(pBoard->m_specialHeuristics, 0);
    TRestoreOnExit<uint32_t> params(pBoard->m_heurParams, 0);
    for (size_t i = 0; i < variant.m_Moves.size(); ++i) {
        const TVariantMove& m = variant.m_Moves[i];
        if (pBoard->m_shPliesLeft == 0) {
            ShowStatus("The stored variant is too long: " + std::to_string((variant.m_Moves.size() + 1) / 2) + " moves");
            break;
        }
        // The stored move must fit the position, its text naming the piece
        // that stands on its square, and be legal there.
        if (!pBoard->RecountPieces(false) || !CanPlayVariantMove(*pBoard, m) ||
            !ListLegalMovesFromSquare(*pBoard, m.m_move, MOVE_RULES_DISPLAY)) {
            Ask("Move " + m.m_sText + " in the stored variant is invalid", CaptionInformation(), platform::MB_ICONINFORMATION);
            return false;
        }
        pBoard = &NextNodeSlot(*pBoard);
    }
    // A board reached by a playback is not probed (the count is held).
    SelectBoard(pBoard);
    if (bRestore)
        while (m_pDisplayed != problem->GetStartBoard() && UndoMove(false, !ReachesRootOnUndo(*m_pDisplayed))) {
        }
    UpdateToolbar();
    m_pView->update();
    return true;
}

void TMainWindow::PlayMainVariant(bool bForce, bool bRestore, bool bClearStatus)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    if (!bForce && (m_pDisplayed != problem->GetStartBoard() || !m_UndoneMoves.IsEmpty(problem->GetNumber())))
        return;
    if (const TVariant* pMain = FindMainVariant(*problem))
        PlayVariant(*pMain, bRestore, bClearStatus);
}

void TMainWindow::PresentVariant(const TVariant& variant)
{
    // The variant goes to the redo list first (which checks every move);
    // the timer then animates it move by move: the from square marked for
    // one step, then the move made with its to square marked for another.
    if (!PlayVariant(variant, true, true))
        return;
    StopPresentation();
    m_pPresentation = new QTimer(this);
    TChessProblem* problem = CurrentProblem();
    connect(m_pPresentation, &QTimer::timeout, this, [this, problem] { PresentationStep(problem); });
    PresentationStep(problem);
    if (m_pPresentation)
        m_pPresentation->start(AnimationStepMs());
    UpdateToolbar();
}

void TMainWindow::PresentationStep(TChessProblem* problem)
{
    if (CurrentProblem() != problem || m_pDisplayed == nullptr) {
        StopPresentation();
        UpdateToolbar();
        return;
    }
    if (m_bPresentationMoveShown) {
        // The marked move is made; its to square stays marked a step.
        m_bPresentationMoveShown = false;
        if (!RedoMove(false)) {
            StopPresentation();
            UpdateToolbar();
            m_pView->update();
            return;
        }
        m_bAnimatingMove = false;
        m_nMarkedSquare = m_pDisplayed->m_lastMove.m_to;
        m_pView->update();
        return;
    }
    if (m_bPresentationAnimating) {
        m_bPresentationAnimating = false;
        EndMoveAnimation(m_nMarkedSquare);
    }
    // Paused: the presentation waits here, with no animation counted.
    if (m_bPresentationPaused) {
        m_pPresentation->stop();
        return;
    }
    const std::vector<TMadeMoveRecord> list = m_UndoneMoves.List(problem->GetNumber());
    if (list.empty() || m_pDisplayed->m_shPliesLeft == 0) {
        StopPresentation();
        UpdateToolbar();
        m_pView->update();
        return;
    }
    // The next move's from square is shown before the move is made; the
    // board ignores the mouse meanwhile.
    ++m_nMoveAnimations;
    g_nMoveAnimations.fetch_add(1);
    m_bPresentationAnimating = m_bPresentationMoveShown = true;
    m_bAnimatingMove = true;
    m_nMarkedSquare = list.back().m_move.m_from;
    m_pView->update();
}

void TMainWindow::StopPresentation()
{
    m_bPresentationPaused = false;
    m_bPresentationMoveShown = false;
    if (m_bPresentationAnimating) {
        m_bPresentationAnimating = false;
        EndMoveAnimation(m_nMarkedSquare);
    }
    if (m_pPresentation) {
        m_pPresentation->stop();
        m_pPresentation->deleteLater();
        m_pPresentation = nullptr;
    }
}

bool TMainWindow::VariantCommand(int id, const std::string& typed)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return true;
    std::string name = CleanVariantName(typed);
    // A save that stores nothing (an overwrite refused, the same variant
    // stored already) keeps the box open for another name.
    if (id == ID_SAVE_VARIANT)
        return StoreVariant(BuildVariantFromMovesMade(name));
    if (id == ID_RENAME_VARIANT) {
        RenameVariant(name);
        return true;
    }
    auto it = problem->m_Variants.find(name);
    // A variant stored with braces in its name (a file written elsewhere)
    // can still be deleted by that name.
    if (it == problem->m_Variants.end() && id == ID_DELETE_VARIANT) {
        name = TrimBlanks(typed);
        it = problem->m_Variants.find(name);
    }
    if (it == problem->m_Variants.end()) {
        if (id == ID_DELETE_VARIANT)
            Ask("An error occurred", CaptionInformation(), platform::MB_ICONINFORMATION);
        return true;
    }
    const TVariant variant = it->second;
    if (id == ID_SHOW_VARIANT) {
        PlayVariant(variant, true, true);
    } else if (id == ID_PRESENT_VARIANT) {
        PresentVariant(variant);
    } else if (id == ID_DELETE_VARIANT) {
        if (Ask("Do you really want to delete variant \"" + name + "\"?", CaptionQuestion(),
                platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
            PushUndoSnapshot();
            problem->m_Variants.erase(name);
            UpdateToolbar();
            m_pView->update();
        }
    }
    return true;
}

void TMainWindow::RenameVariant(const std::string& newName)
{
    TChessProblem* problem = CurrentProblem();
    // The new name may be empty once its braces and blanks are gone: the
    // file keeps a variant of the empty name as "{}", as a save stores it.
    if (problem == nullptr || !m_VariantToRename || newName == *m_VariantToRename)
        return;
    const std::string oldName = *m_VariantToRename;
    const auto it = problem->m_Variants.find(oldName);
    if (it == problem->m_Variants.end())
        return;
    if (problem->m_Variants.count(newName) != 0) {
        Ask("Cannot rename variant \"" + oldName + "\" to \"" + newName + "\" (such variant already exists)",
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    PushUndoSnapshot();
    TVariant variant = it->second;
    variant.m_sName = newName;
    problem->m_Variants.erase(oldName);
    problem->m_Variants.emplace(newName, std::move(variant));
    m_VariantToRename.reset();
    UpdateToolbar();
    m_pView->update();
}

std::pair<std::string, size_t> TMainWindow::CommentTarget(size_t nHalfMove) const
{
    const TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || m_pDisplayed == nullptr)
        return {};
    const std::vector<TMove> redo = RedoMoves();
    if (nHalfMove < MatchMainVariant(*problem, *m_pDisplayed, redo))
        return {FindMainVariant(*problem)->m_sName, nHalfMove};
    std::string best;
    if (nHalfMove < FindBestMatchingVariant(*problem, *m_pDisplayed, redo, &best))
        return {best, nHalfMove};
    return {};
}

void TMainWindow::EditMoveComment(size_t nHalfMove)
{
    TChessProblem* problem = CurrentProblem();
    const auto [name, index] = CommentTarget(nHalfMove);
    if (problem == nullptr || name.empty()) {
        Ask("You can add comments only to moves that belong to a variant", CaptionInformation(),
            platform::MB_ICONINFORMATION);
        return;
    }
    // The move carries the comment as it is typed (the file keeps a comment
    // in square brackets: a ']' cannot be in it); Cancel gives the saved
    // comment back, OK keeps the typed one as one undo step.
    const std::string saved = problem->m_Variants[name].m_Moves[index].m_sComment;
    const auto target = [problem, name = name, index = index]() -> std::string* {
        const auto it = problem->m_Variants.find(name);
        return it != problem->m_Variants.end() && index < it->second.m_Moves.size()
                   ? &it->second.m_Moves[index].m_sComment
                   : nullptr;
    };
    bool bBracketRemoved = false;
    TLineDialog dialog(this, Lang("Komentarz", "Comment", "Коментар"), saved, {}, [](const std::string&) {},
                       [&, problem](const std::string& text) {
                           bBracketRemoved = false;
                           std::string* pComment = CurrentProblem() == problem ? target() : nullptr;
                           if (pComment == nullptr)
                               return;
                           std::string comment = text;
                           RemoveCharW(comment, ']');
                           bBracketRemoved = comment.size() != text.size();
                           *pComment = comment;
                           UpdateToolbar();
                           m_pView->update();
                       });
    const bool bCommit = WindowServices().runDialog(dialog) == QDialog::Accepted;
    // The problems may have been replaced while the box was open.
    std::string* pComment = CurrentProblem() == problem ? target() : nullptr;
    if (pComment != nullptr) {
        const std::string typed = *pComment;
        *pComment = saved;
        if (bCommit && typed != saved) {
            PushUndoSnapshot();
            *pComment = typed;
        }
        UpdateToolbar();
        m_pView->update();
    }
    if (bBracketRemoved)
        Ask("Komentarze nie mogą zawierać znaku ']'", CaptionInformation(), platform::MB_ICONINFORMATION);
}

void TMainWindow::AskForVariantName(int id)
{
    // Saving offers the main variant's name first, then the others; the
    // other commands list the problem's variants as they stand.
    std::vector<std::string> names;
    const std::string main = CurrentMainVariantName();
    if (id == ID_SAVE_VARIANT)
        names.push_back(main);
    if (const TChessProblem* problem = CurrentProblem())
        for (const auto& [name, v] : problem->m_Variants)
            if (id != ID_SAVE_VARIANT || name != main)
                names.push_back(name);
    const auto ask = [this, &names](const std::string& title, const std::string& text, std::string& chosen) {
        TLineDialog dialog(this, title, text, names, [&chosen](const std::string& typed) { chosen = typed; });
        return WindowServices().runDialog(dialog) == QDialog::Accepted;
    };
    const std::string first = Lang("Wybierz/wpisz nazwę", "Select/enter name", "Виберіть/введіть назву");
    std::string chosen;
    if (id == ID_RENAME_VARIANT) {
        // Without a variant chosen from the variants list, the command asks
        // which one first.
        if (!m_VariantToRename) {
            std::string which;
            if (names.empty() || !ask(Lang("Wariant", "Variant", "Варіант"), first, which))
                return;
            m_VariantToRename = TrimBlanks(which);
        }
        if (ask(Lang("Nowa nazwa wariantu", "New variant name", "Нова назва варіанта"), *m_VariantToRename, chosen))
            VariantCommand(id, chosen);
        // The choice holds for this command only.
        m_VariantToRename.reset();
        return;
    }
    if (id == ID_SAVE_VARIANT) {
        // The box stays open until the variant is stored under the name
        // typed, or the user gives up.
        TLineDialog dialog(this, Lang("Nazwa wariantu", "Variant name", "Назва варіанта"), first, names,
                           TKeepOpenUnless{[this, id](const std::string& typed) { return VariantCommand(id, typed); }});
        WindowServices().runDialog(dialog);
        return;
    }
    if (ask(Lang("Wariant", "Variant", "Варіант"), first, chosen))
        VariantCommand(id, chosen);
}

} // namespace ui
