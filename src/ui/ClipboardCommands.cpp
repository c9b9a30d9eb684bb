// Copying positions and moves to the clipboard, and pasting moves, a FEN, a
// problem text or a database entry into the current problem.
#include "ui/MainWindow.h"

#include "board/ChessException.h"
#include "board/Chessboard.h"
#include "board/Fen.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "problems/MovesFromText.h"
#include "problems/PastedSourceText.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/SolutionTexts.h"
#include "problems/TextUtilities.h"
#include "ui/UiText.h"
#include "ui/WindowServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cctype>
#include <cstring>

namespace ui {
namespace {

void SetClipboardText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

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

// Reads a problem text (the problem file's syntax for one problem, its
// number left out) into the problem's start board and fields.  Throws
// ChessException for a text that is no problem; the problem is then unchanged.
void ReadPastedProblem(TChessProblem& problem, const std::string& text)
{
    TProblemCollection scratch;
    LoadProblemText("UTF-8\n" + std::to_string(problem.GetNumber()) + " " + text + "\n", "", scratch);
    if (scratch.m_Collection.size() != 1)
        throw ChessException("Invalid chessboard definition");
    const TChessProblem& read = *scratch.m_Collection.begin()->second;
    const TChessboard* from = read.GetStartBoard();
    TChessboard* to = problem.GetStartBoard();
    if (from == nullptr || to == nullptr)
        throw ChessException("Invalid chessboard definition");
    std::memcpy(to->m_squares, from->m_squares, 64);
    to->m_shPliesAtRoot = to->m_shPliesLeft = from->m_shPliesAtRoot;
    to->RecountPieces(true);
    problem.m_nType = read.m_nType;
    problem.m_wPlies = read.m_wPlies;
    problem.SaveSearchPlies();
    problem.m_sDescription = read.GetDescription();
    problem.m_Tags = read.m_Tags;
    problem.m_Variants = read.m_Variants;
    problem.m_SortIndications = read.m_SortIndications;
}

} // namespace

void TMainWindow::CopyFEN(bool bPlacementOnly)
{
    if (m_pDisplayed != nullptr)
        SetClipboardText(ToFen(*m_pDisplayed, bPlacementOnly));
}

void TMainWindow::CopyPosition()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || m_pDisplayed == nullptr)
        return;
    m_pDisplayed->m_pProblem = problem;
    SetClipboardText(std::to_string(problem->GetNumber()) + " " + UpdateAfterMovesNote(*m_pDisplayed, true, 0, true));
}

void TMainWindow::CopyMovesMade()
{
    RefreshDisplayCache();
    const std::vector<std::string>& moves = m_Cache.movesMade;
    if (moves.empty())
        return;
    std::string text;
    size_t index = m_Cache.bWhiteStarts ? 0 : 1;
    for (size_t i = 0; i < moves.size(); ++i, ++index) {
        if (index % 2 == 0)
            text += std::to_string(index / 2 + 1) + ". ";
        else if (i == 0)
            text += std::to_string(index / 2 + 1) + "... ";
        text += moves[i] + " ";
    }
    SetClipboardText(text);
}

void TMainWindow::PasteFromClipboard()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || problem->GetStartBoard() == nullptr)
        return;
    if (IsCurrentProblemSolving()) {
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
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) {
        // Diagram pictures are not read yet: only text can be pasted.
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
        if (m_pDisplayed == start)
            problem->EnsureSearchContext();
        const std::string moves = StripMoveNumbers(text);
        TChessboard* reached = moves.empty() ? nullptr : ApplyMoveList(*m_pDisplayed, moves);
        if (reached != nullptr && reached != m_pDisplayed) {
            std::vector<const TChessboard*> line;
            for (const TChessboard* b = reached; b != nullptr && b != m_pDisplayed; b = b->m_pParent)
                line.push_back(b);
            for (auto it = line.rbegin(); it != line.rend(); ++it)
                m_UndoneMoves.UpdateAfterMove(n, (*it)->m_lastMove);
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
    std::string sFenError;
    try {
        if (!SetFromFen(*start, text, bCastlingRestricted, bEnPassantGiven, &sFenError)) {
            try {
                ReadPastedProblem(*problem, CutLeadingProblemNumber(text));
            } catch (const ChessException&) {
                // A problem entry copied from a database's page.
                const TImportedSource source = ParsePastedSourceText(text);
                if (!source.m_bRecognised || source.m_Fields.m_sFen.empty())
                    throw;
                ApplyImportedSource(*start, source.m_Fields);
            }
        }
    } catch (const ChessException& e) {
        // Each reader leaves the board as it was: only the undo step and the
        // redo list need restoring.
        for (const TMadeMoveRecord& r : redoBefore)
            m_UndoneMoves.Push(n, r);
        m_Edits.undo.pop_back();
        UpdateToolbar();
        Ask(Lang("Operacja nie powiodła się:\n", "Operation failed:\n", "Операція не вдалася:\n") + e.what(),
            CaptionInformation(), platform::MB_ICONWARNING);
        return;
    }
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
}

} // namespace ui
