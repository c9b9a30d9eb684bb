// Copying positions and moves to the clipboard, and pasting moves, a FEN, a
// problem text or a database entry into the current problem.
#include "ui/window/MainWindow.h"

#include "problems/IndependentReading.h"
#include "problems/MoveNotation.h"
#include "problems/PastedProblem.h"
#include "problems/PositionServices.h"
#include "problems/PositionTexts.h"
#include "problems/VariantOperations.h"

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "board/node/PieceCodes.h"
#include "platform/Clipboard.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "problems/MovesFromText.h"
#include "problems/PastedSourceText.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/SolutionTexts.h"
#include "problems/TextUtilities.h"
#include "settings/Options.h"
#include "solving/SolvingCommands.h"
#include "ui/boardview/DiagramRecognition.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <utility>

namespace ui {

namespace {

// The window whose moves from text are being made, while they are.
std::atomic<TMainWindow*> g_pWindowMakingMoves{nullptr};

// Names the window whose redo lists the moves made from text keep in step,
// for as long as it makes them (the window's own thread only).
class TMovesFromTextWindow {
public:
    explicit TMovesFromTextWindow(TMainWindow& window) : m_pBefore(g_pWindowMakingMoves.exchange(&window)) {}
    ~TMovesFromTextWindow() { g_pWindowMakingMoves.store(m_pBefore); }
    TMovesFromTextWindow(const TMovesFromTextWindow&) = delete;
    TMovesFromTextWindow& operator=(const TMovesFromTextWindow&) = delete;

private:
    TMainWindow* m_pBefore;
};

} // namespace

void UpdateRedoListAfterMove(uint32_t nMove, int32_t nProblem)
{
    TMainWindow* pWindow = g_pWindowMakingMoves.load();
    if (pWindow == nullptr)
        return;
    uint32_t nNumber = static_cast<uint32_t>(nProblem);
    if (nProblem == -1) {
        const TChessProblem* problem = pWindow->CurrentProblem();
        if (problem == nullptr)
            return;
        nNumber = problem->GetNumber();
    }
    pWindow->RedoLists().UpdateAfterMove(nNumber, TMove::FromWord(nMove));
}

void SetClipboardText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void InstallClipboardWriter()
{
    platform::SetClipboardWriter([](const std::string& text) { PostToGui([text] { SetClipboardText(text); }); });
}

std::string ReadClipboardText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) {
        WindowServices().messageBox(Lang("Brak danych tekstowych w schowku", "No text data in clipboard",
                                         "Немає текстових даних у буфері обміну"),
                                    CaptionInformation(), platform::MB_ICONINFORMATION);
        return {};
    }
    return data->text().toStdString();
}

namespace {

// A problem text pasted with its number in front ("12 #3 ...") is read from
// its stipulation on; any other text is left as it is.
std::string CutLeadingProblemNumber(const std::string& text)
{
    if (text.size() <= 1)
        return text;
    const size_t hash = text.find(" #");
    if (hash == std::string::npos || hash == 0)
        return text;
    for (size_t i = 0; i < hash; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return text;
    return text.substr(hash + 1);
}

// Files a and h exchanged on the start board and in the problem's variants.
// Messages tell where castling no longer fits.
void MirrorStartPosition(TChessProblem& problem, const std::function<void(const std::string&)>& tell,
                         const char* castlingNote)
{
    TChessboard& start = *problem.GetStartBoard();
    bool bCastling = false;
    try {
        bCastling = !MirrorFiles(start);
    } catch (const ChessException&) {
        // Shown as mirrored; the paste is one undo step.
    }
    if (bCastling)
        tell(castlingNote);
    // A castling cannot be mirrored: such a variant ends before it.
    const bool bCastlingMove = !MirrorVariants(problem.m_Variants);
    if (bCastlingMove)
        tell("Some variants that position contains were not rotated properly (castling)");
}

} // namespace

void TMainWindow::CopyFEN(bool bPlacementOnly)
{
    if (m_pDisplayed == nullptr)
        return;
    // Over a move of the progress panel's line: its position has squares
    // only, no history, so only the placement can be given.
    if (const TVariationItem* pItem = m_pView->HoveredVariationItem()) {
        if (!bPlacementOnly) {
            Ask("FEN code is unavailable", CaptionInformation(), platform::MB_ICONINFORMATION);
            return;
        }
        SetClipboardText(ToFen(HoveredLineBoard(*pItem, static_cast<size_t>(m_pView->HoveredItem())), true));
        return;
    }
    SetClipboardText(ToFen(*m_pDisplayed, bPlacementOnly));
}

void TMainWindow::CopyHoveredPosition(const TVariationItem& item, size_t nIndex)
{
    const TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    SetClipboardText(HoveredPositionProblemText(item, nIndex));
}

std::string TMainWindow::HoveredPositionProblemText(const TVariationItem& item, size_t nIndex) const
{
    // The position after the hovered move as a problem of its own, its
    // description noting how many moves were played to reach it.
    const TChessProblem* problem = CurrentProblem();
    const int nRemaining = std::max<int>(0, problem->GetStartBoard()->m_shPliesAtRoot - static_cast<int>(nIndex) - 1);
    return PeekedPositionProblemText(item.squares.data(), static_cast<uint16_t>(nIndex + 1),
                                     static_cast<uint16_t>(nRemaining), problem->GetDescription());
}

void TMainWindow::CopyPosition(bool bWithVariants, bool bWithTags)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || m_pDisplayed == nullptr)
        return;
    // Over a move of the progress panel's line the position after it is
    // copied, as its own menu does.
    if (const TVariationItem* pItem = m_pView->HoveredVariationItem()) {
        CopyHoveredPosition(*pItem, static_cast<size_t>(m_pView->HoveredItem()));
        return;
    }
    const unsigned question = platform::MB_OKCANCEL | platform::MB_ICONQUESTION;
    if (m_pDisplayed != problem->GetStartBoard() &&
        Ask("Current position is not a starting position of the problem.\nDo you want to continue?", CaptionQuestion(),
            question) != platform::IDOK)
        return;
    if (IndependentReadingDiffers(*m_pDisplayed) &&
        Ask("Current position treated independently can be interpreted in another way than the original/starting "
            "position (castling and/or en-passant issues)\nDo you want to continue?",
            CaptionQuestion(), question) != platform::IDOK)
        return;
    m_pDisplayed->m_pProblem = problem;
    SetClipboardText(std::to_string(problem->GetNumber()) + " " +
                     UpdateAfterMovesNote(*m_pDisplayed, bWithVariants, 0, bWithTags));
}

void TMainWindow::CopyMovesMade(bool bShort)
{
    if (IsCurrentProblemSolving())
        return;
    RefreshDisplayCache();
    const std::vector<std::string>& moves = m_Cache.movesMade;
    // No move made copies the empty line.
    if (m_pDisplayed == nullptr)
        return;
    // The boards of the line, oldest first; each stands for its last move.
    std::vector<const TChessboard*> line(moves.size(), nullptr);
    size_t k = moves.size();
    for (const TChessboard* b = m_pDisplayed; b != nullptr && k > 0; b = b->m_pParent)
        line[--k] = b;
    // Numbered from the first half-move played, whichever side made it.
    std::string text;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (i % 2 == 0)
            text += std::to_string(i / 2 + 1) + ". ";
        text += bShort && line[i] != nullptr ? MoveToText2(*line[i]) : moves[i];
        // Every half-move carries its check, the newest its mate.
        if (i < m_Cache.movesMadeMarks.size() && m_Cache.movesMadeMarks[i] != "=")
            text += m_Cache.movesMadeMarks[i];
        text += " ";
    }
    SetClipboardText(text);
}

namespace {

// Leading moves two variants share, the comments too.
size_t SharedLeadingMoves(const TVariant& a, const TVariant& b)
{
    size_t n = 0;
    while (n < a.m_Moves.size() && n < b.m_Moves.size() && SameVariantMove(a.m_Moves[n].m_move, b.m_Moves[n].m_move) &&
           a.m_Moves[n].m_sComment == b.m_Moves[n].m_sComment)
        ++n;
    return n;
}

} // namespace

void TMainWindow::CopyVariants(bool bShort)
{
    TChessProblem* problem = CurrentProblem();
    // A problem without variants copies the empty text.
    if (problem == nullptr)
        return;
    bool bComments = false;
    for (const auto& [name, v] : problem->m_Variants)
        for (const TVariantMove& m : v.m_Moves)
            bComments = bComments || !m.m_sComment.empty();
    if (bComments) {
        const int answer = Ask("Do you want to include comments?", CaptionQuestion(),
                               platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        if (answer == platform::IDCANCEL)
            return;
        bComments = answer == platform::IDYES;
    }
    // The texts make their moves on the start board's slots, which the line
    // shown uses too: the line goes back to the start (its moves stay for
    // redo); while a search owns the boards no board is used.
    TChessboard* pBoard = nullptr;
    if (!IsProblemSolving(problem->GetNumber())) {
        GoToStartOfProblem(false, true);
        pBoard = problem->GetStartBoard();
    }
    const TVariant* pMain = FindMainVariant(*problem);
    // The main variant first, then the others by how far they follow it
    // (furthest first), by name within a length.
    std::vector<const TVariant*> order;
    if (pMain != nullptr)
        order.push_back(pMain);
    std::vector<std::pair<size_t, const TVariant*>> others;
    for (const auto& [name, v] : problem->m_Variants)
        if (&v != pMain)
            others.emplace_back(pMain != nullptr ? SharedLeadingMoves(v, *pMain) : 0, &v);
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [shared, pVariant] : others)
        order.push_back(pVariant);
    std::string text;
    const TVariant* pPrevious = nullptr;
    for (const TVariant* pVariant : order) {
        text += FormatSolutionText(*pVariant, bComments, 255, true, pVariant == pMain ? nullptr : pMain, pPrevious, pBoard,
                                   bShort) +
                "\n";
        pPrevious = pVariant;
    }
    SetClipboardText(text);
}

void TMainWindow::ShowMirroredMainVariant(TChessProblem& problem)
{
    // The mirrored variants replace the ones shown: the main variant is
    // offered again from the start.
    if (problem.m_Variants.empty() || !ShowMainVariant.load())
        return;
    if (m_pDisplayed != problem.GetStartBoard())
        SelectBoard(problem.GetStartBoard());
    PlayMainVariant(false, true, true);
}

void TMainWindow::PastePicture(const QImage& picture, bool bMirror)
{
    TChessProblem* problem = CurrentProblem();
    TChessboard* start = problem->GetStartBoard();
    m_UndoneMoves.Clear(problem->GetNumber());
    if (RecognizePositionFromBitmap(picture, problem)) {
        try {
            start->CheckValidity(true);
        } catch (const ChessException&) {
            // Shown as read: the user corrects it in position-setting mode.
        }
        if (bMirror) {
            MirrorStartPosition(*problem, [this](const std::string& t) { Ask(t, CaptionInformation(), platform::MB_ICONINFORMATION); },
                                "Note: in mirror position possiblities of castling are changed");
        }
        RootRegisterAtStart(*problem);
        if (bMirror)
            ShowMirroredMainVariant(*problem);
    }
    m_bMovesMode = true;
    SelectBoard(start);
    ShowPositionInfoAfterMove(*start);
    UpdateToolbar();
    m_pView->update();
}

void TMainWindow::PasteFromClipboard(bool bMirror)
{
    // What the readers refuse they report themselves; anything else that
    // goes wrong on the way is said here, and the window goes on.
    try {
        PasteFromClipboardText(bMirror);
    } catch (...) {
        Ask("Error pasting data from clipboard", "Error", platform::MB_ICONINFORMATION);
    }
}

void TMainWindow::PasteFromClipboardText(bool bMirror)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || problem->GetStartBoard() == nullptr)
        return;
    // Nothing changes the problem while the engine, a presentation or the
    // playing of the main variant uses it.
    if (IsCurrentProblemSolving() || IsPresenting() || g_bShowVariant.load()) {
        Ask(Lang("Trwa analiza - nie można zmienić pozycji", "Analysis pending - position cannot be modified",
                 "Триває аналіз - позицію не можна змінити"),
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    if (IsPositionSettingMode())
        TogglePositionSettingMode();
    const uint32_t n = problem->GetNumber();
    PushUndoSnapshot();
    const std::vector<TMadeMoveRecord> redoBefore = m_UndoneMoves.List(n);
    // A failure anywhere in the paste (a refused text, no memory for the
    // problem's search nodes, a move list or mirror step that throws) gives
    // the made moves back and drops the paste's undo step.
    const auto failed = [&](const std::string& message) {
        m_UndoneMoves.Clear(n);
        for (const TMadeMoveRecord& r : redoBefore)
            m_UndoneMoves.Push(n, r);
        m_Edits.undo.pop_back();
        UpdateToolbar();
        Ask(Lang("Operacja nie powiodła się:\n", "Operation failed:\n", "Операція не вдалася:\n") + message,
            CaptionInformation(), platform::MB_ICONWARNING);
    };
    const auto paste = [&] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data != nullptr && !data->hasText() && data->hasImage()) {
            PastePicture(qvariant_cast<QImage>(data->imageData()), bMirror);
            return;
        }
        if (data == nullptr || !data->hasText()) {
            m_Edits.undo.pop_back();
            UpdateToolbar();
            Ask(Lang("Operacja nie powiodła się", "Operation failed", "Операція не вдалася"), CaptionInformation(),
                platform::MB_ICONINFORMATION);
            return;
        }
        const std::string text = TrimLeadingSpaces(data->text().toStdString());
        TChessboard* start = problem->GetStartBoard();

        // A list of moves continues the line shown.
        if (m_pDisplayed != nullptr) {
            // Each move made keeps the redo list in step; a list that fails
            // on its way leaves it to the rest of the paste, which empties
            // it for a position or gives the moves back on a failure.
            const std::string moves = StripMoveNumbers(text);
            TChessboard* reached = nullptr;
            if (!moves.empty()) {
                const TMovesFromTextWindow making(*this);
                reached = ApplyMoveList(*m_pDisplayed, moves, &UpdateRedoListAfterMove);
            }
            if (reached != nullptr && reached != m_pDisplayed) {
                m_bMovesMode = true;
                SelectBoard(reached);
                ShowPositionInfoAfterMove(*reached);
                UpdateToolbar();
                m_pView->update();
                return;
            }
        }

        m_UndoneMoves.Clear(n);
        if (m_pDisplayed != start)
            SelectBoard(start);
        bool bCastlingRestricted = false, bEnPassantGiven = false;
        bool bProblemText = false; // a problem text or database entry with its description
        std::string sFenError;
        {
            if (!SetFromFen(*start, text, bCastlingRestricted, bEnPassantGiven, &sFenError) &&
                !SetFromPositionIdText(*start, text)) {
                try {
                    // A text without a description keeps the one the problem has.
                    std::string sDescription = ParsePastedProblem(*start, CutLeadingProblemNumber(text));
                    bProblemText = !sDescription.empty();
                    if (bProblemText)
                        problem->SetDescription(std::move(sDescription));
                } catch (const ChessException&) {
                    // A problem entry copied from a database's page.
                    const TImportedSource source = ParsePastedSourceText(text);
                    if (!source.m_bRecognised || source.m_Fields.m_sFen.empty()) {
                        ShowStatus("");
                        throw;
                    }
                    ApplyImportedSource(*start, source.m_Fields);
                }
            }
        }
        if (bMirror) {
            MirrorStartPosition(*problem, [this](const std::string& t) { Ask(t, CaptionInformation(), platform::MB_ICONINFORMATION); },
                                "Note: in the mirror position possibilities of castling are changed");
            ShowMirroredMainVariant(*problem);
            static const std::string mirror = "Mirror: ";
            const std::string d = problem->GetDescription();
            if (bProblemText)
                problem->SetDescription(d.rfind(mirror, 0) == 0 ? d.substr(mirror.size()) : mirror + d);
        }
        // What is solved or analysed from here on is filed under the new position.
        RootRegisterAtStart(*problem);
        m_bMovesMode = true;
        SelectBoard(start);
        ShowPositionInfoAfterMove(*start);
        UpdateToolbar();
        m_pView->update();
        if (bCastlingRestricted || bEnPassantGiven)
            Ask("Note: Program does not consider additional information about castling or en passant (problems are "
                "solved in a standard way: all available castlings are treated as possible; en passant is not possible "
                "in the first move)",
                CaptionInformation(), platform::MB_ICONINFORMATION);
    };
    // Whatever the kind of the failure, the paste's undo step goes and the
    // made moves come back; a failure without a text of its own is named.
    try {
        paste();
    } catch (const std::exception& e) {
        failed(e.what());
    } catch (const std::string& message) {
        failed(message);
    } catch (const char* message) {
        failed(message != nullptr ? message : "");
    } catch (...) {
        failed("Error pasting data from clipboard");
    }
}

} // namespace ui
