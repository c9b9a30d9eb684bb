#include "problems/PastedProblem.h"

#include <cstring>

#include "board/node/ChessException.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemParser.h"
#include "problems/TextUtilities.h"
#include "registers/TemporaryRegister.h"
#include "settings/LangText.h"

std::string ParsePastedProblem(TChessboard& board, const std::string& text)
{
    // The clipboard may hold CR LF line ends.
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n')
            lines += text[i];
    // Read into a scratch problem first: nothing of the board or its problem
    // changes unless the text is a problem whose position can be solved.  A
    // board of no problem has no tags, variants or sort indications to take.
    TChessProblem* const problem = ProblemOf(board);
    TChessProblem read;
    ParsePastedProblemText(read, lines.c_str(), problem != nullptr);
    const TChessboard* from = read.GetStartBoard();
    if (from == nullptr)
        throw ChessException(
            GetLangText("Niepoprawny opis szachownicy", "Invalid chessboard definition", "Недійсне визначення шахової дошки"));
    TChessboard checked = *from;
    checked.CheckValidity(true);

    std::memcpy(board.m_squares, from->m_squares, 64);
    board.m_shPliesAtRoot = board.m_shPliesLeft = from->m_shPliesAtRoot;
    board.RecountPieces(true);
    if (problem == nullptr)
        return read.GetDescription();
    // "#n" is a direct mate: a selfmate keeping its kind would take the
    // plies as another stipulation.
    problem->m_nType = read.m_nType;
    problem->m_wPlies = read.m_wPlies;
    problem->SaveSearchPlies();
    problem->EditTags([&read](std::set<std::string>& tags) { tags = read.m_Tags; });
    problem->m_Variants = read.m_Variants;
    problem->m_SortIndications = read.m_SortIndications;
    if (problem->m_Register)
        problem->m_Register->SetRootPosition(board.m_squares, nullptr);
    return read.GetDescription();
}
