#include "problems/SolutionTexts.h"

#include <cstring>
#include <string_view>

#include "board/predicates/figures/BlackMobility.h"
#include "board/texts/Fen.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/MovesFromText.h"
#include "problems/ProblemFile.h"
#include "problems/TextUtilities.h"
#include "problems/VariantLines.h"
#include "settings/LangText.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

constexpr size_t kMaxDescriptionCharacters = 512;

// The text cut after n characters (code points), never inside one.
std::string CutCharacters(const std::string& text, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (count == n)
            return text.substr(0, i);
        ++count;
    }
    return text;
}

// The mark of the move that led to the node: "x" for mate (with the mate's
// label when bMateLabel), "++" double check, "+" check, "=" when a White move
// leaves Black stalemated.
std::string MoveMark(TChessboard& node, bool bWhiteMove, bool bMateLabel)
{
    const uint8_t verdict = EvaluateAfterMove(node, true);
    if (verdict != 0) {
        std::string mark(1, 'x');
        if (bMateLabel)
            AppendMateQualityLabel(mark, verdict);
        return mark;
    }
    const uint8_t check = GetCheckKind(node);
    if (check == 2)
        return "++";
    if (check == 1)
        return "+";
    if (bWhiteMove && IsBlackStalemate(node))
        return "=";
    return {};
}

} // namespace

std::string AppendMateQualityLabel(std::string& out, uint8_t byVerdict)
{
    std::string label;
    if (byVerdict == 3)
        label = GetLangText(" mat idealny", " ideal mate", " ідеальний мат");
    else if (byVerdict >= 2)
        label = GetLangText(" mat wzorowy", " model mate", " зразковий мат");
    out += label;
    return label;
}

std::string FormatSolutionText(const TVariant& variant, bool bComments, uint8_t byNameMode, bool bNumbers,
                               const TVariant* pA, const TVariant* pB, TChessboard* pBoard, bool bRecompute)
{
    std::string out;
    if (!(byNameMode & NAME_NONE)) {
        std::string name = variant.m_sName;
        if (byNameMode != NAME_AS_STORED && (name == MainVariantName(0) || name == MainVariantName(2)))
            name = MainVariantName(1);
        out += "{" + name + "}";
    }
    bool bSkipping = pA != nullptr || pB != nullptr;
    bool bSkipped = false;
    TChessboard* pCurrent = pBoard;
    for (size_t i = 0; i < variant.m_Moves.size(); ++i) {
        const TVariantMove& record = variant.m_Moves[i];
        const bool bWhiteMove = (i & 1) == 0;
        std::string recomputed;
        std::string mark;
        if (pCurrent) {
            pCurrent = MakeMove(*pCurrent, record.m_sText);
            if (pCurrent) {
                if (bRecompute)
                    recomputed = MoveToText2(*pCurrent);
                mark = MoveMark(*pCurrent, bWhiteMove, true);
            }
        }
        bool bFirstAfterSkipped = false;
        if (bSkipping) {
            auto equalAt = [&](const TVariant* pV) {
                return pV && pV->m_Moves.size() > i && pV->m_Moves[i].m_move == record.m_move;
            };
            if (equalAt(pA) || equalAt(pB)) {
                bSkipped = true;
                continue;
            }
            bSkipping = false;
            bFirstAfterSkipped = bSkipped;
        }
        if (!out.empty())
            out += ' ';
        if (bNumbers) {
            const std::string number = std::to_string(i / 2 + 1);
            if (bWhiteMove)
                out += number + ".";
            else if ((i > 0 && !variant.m_Moves[i - 1].m_sComment.empty()) || bFirstAfterSkipped)
                out += number + ". ...";
        }
        out += (bRecompute && !recomputed.empty()) ? recomputed : record.m_sText;
        out += mark;
        if (bComments && !record.m_sComment.empty())
            out += bNumbers ? "(" + record.m_sComment + ")" : "[" + record.m_sComment + "]";
    }
    return out;
}

std::string VariationText(TChessboard& board)
{
    if (board.m_shPliesLeft != 0)
        return std::string();
    std::string text = GetLangText("Ostatni ruch, brak mata. ", "Last move, no mate. ", "Останній хід, без мату. ");
    if (board.m_blackKingChecker == NO_CHECK || board.m_blackKingFile < 0)
        return text;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = board.GenerateBlackMovesOutOfCheck(moves);
    n = FilterLegalBlackMoves(board, moves, n);
    text += n == 1 ? GetLangText("Obrona: ", "Defence: ", "Оборони: ") : GetLangText("Obrony: ", "Defences: ", "Оборону: ");
    for (uint8_t i = 0; i < n; ++i) {
        if (i > 0)
            text += ", ";
        text += MoveToStringOnBoard(board, moves[i]);
    }
    return text;
}

std::string UpdateAfterMovesNote(const TChessboard& board, bool bVariants, uint8_t byNameMode, bool bTags)
{
    const TChessProblem& problem = *ProblemOf(board);
    const bool bAtStart = board.m_shPliesLeft == board.m_shPliesAtRoot;
    std::string description = problem.GetDescription();
    if (!bAtStart) {
        int notePlies = 0;
        std::string rest = description;
        const size_t after = description.find("After ");
        if (after != std::string::npos) {
            const size_t digits = after + 6;
            const size_t moves = description.find(" moves: ");
            const size_t moveS = description.find(" move(s): ");
            size_t separator = std::string::npos, separatorLength = 0;
            const bool bMovesAfter = moves != std::string::npos && moves >= digits;
            const bool bMoveSAfter = moveS != std::string::npos && moveS >= digits;
            if (bMovesAfter && (!bMoveSAfter || moves < moveS)) {
                separator = moves;
                separatorLength = 8;
            } else if (bMoveSAfter) {
                separator = moveS;
                separatorLength = 10;
            }
            if (separator != std::string::npos && separator > digits) {
                const std::string number = description.substr(digits, separator - digits);
                bool bStar = false;
                bool bDigits = true;
                for (size_t k = 0; k < number.size(); ++k) {
                    if (k + 1 == number.size() && number[k] == '*')
                        bStar = true;
                    else if (!IsAsciiDigit(number[k]))
                        bDigits = false;
                }
                const size_t nDigits = number.size() - (bStar ? 1 : 0);
                if (bDigits && nDigits > 0 && nDigits <= 6) {
                    const int n = AtoiText(number);
                    notePlies = bStar ? 2 * n - 1 : 2 * n;
                    rest = description.substr(separator + separatorLength);
                }
            }
        }
        const int plies = board.m_shPliesAtRoot - board.m_shPliesLeft + notePlies;
        std::string note = "After " + std::to_string((plies + 1) / 2);
        if (plies & 1)
            note += '*';
        note += " move(s): ";
        description = note + rest;
    }
    description = CutCharacters(description, kMaxDescriptionCharacters);

    std::string out = "#";
    out.append(std::to_string(board.m_shPliesLeft / 2 + 1)).append("\n");
    if (bTags)
        out += WriteTagsLine(problem);
    if (bVariants && bAtStart) {
        out += WriteVariantsBlock(problem.m_Variants, byNameMode);
        out += WriteSortIndicationsLine(problem.m_SortIndications);
    }
    out += "{";
    out += "  Description: " + description + "\n";
    out += "  FEN: " + ToFen(board, true) + "\n";
    out += "}";
    return out;
}

std::string PeekedPositionProblemText(const TPieceCode squares[64], uint16_t nMade, uint16_t nRemaining,
                                      const std::string& sDescription)
{
    try {
        TChessProblem problem;
        std::string description = "After " + std::to_string((nMade + 1) / 2);
        if ((nRemaining & 1) == 0)
            description += '*';
        description += " move(s): " + sDescription;
        problem.SetDescription(description);
        const uint16_t odd = static_cast<uint16_t>(nRemaining | 1);
        problem.m_wPlies = problem.m_wSearchPlies = odd;
        TChessboard& start = *problem.GetStartBoard();
        start.m_shPliesLeft = start.m_shPliesAtRoot = nRemaining;
        std::memcpy(start.m_squares, squares, 64);
        return UpdateAfterMovesNote(start, true, NAME_AS_STORED, true);
    } catch (...) {
        return std::string();
    }
}

void AddSortIndicationsFromVariant(TSortIndications& indications, const TVariant& variant)
{
    indications.m_VariantNames.insert(variant.m_sName);
    // The White moves, numbered from 1 unless their text already starts with
    // a move number.
    TVariant copy = variant;
    NumberVariantMoves(copy);
    for (size_t k = (copy.m_Moves.size() + 1) / 2; k-- > 0;) {
        TSortIndicationEntry entry;
        entry.m_bFromText = true;
        TSortIndications::ParseEntry(entry, copy.m_Moves[2 * k].m_sText);
        entry.m_bFromText = false;
        entry.m_sVariantName = variant.m_sName;
        indications.AddEntry(entry);
    }
}

std::string SolutionText(const std::vector<TMove>& moves, const std::vector<uint8_t>* pQuality, TChessboard& board,
                         bool bNoSolutionText)
{
    std::string out;
    TChessboard scratch;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (i > 0)
            out += ", ";
        // The text needs the board only: a run with no current problem (no
        // window) names its keys all the same, or its result line and log
        // would lose them.
        out += MoveToStringOnBoard(board, moves[i], TCaptureMark::OccupiedTarget);
        // The move is made the way the search made it, so that the last ply
        // of a problem is judged as the search judged it.  The makers take a
        // move as a generator wrote it: one that does not fit the position
        // is not made and gets no mark.
        TChessboard* pAfter = board.IsMoveValid(moves[i]) ? MakeWhiteMoveOnNextNode(board, scratch, moves[i]) : nullptr;
        if (pAfter && pAfter->m_blackKingFile >= 0) {
            if (pAfter->m_blackKingChecker != NO_CHECK) {
                out += !pAfter->CanBlackEscapeCheck()                  ? "x"
                       : pAfter->m_blackKingChecker == DOUBLE_CHECK ? "++"
                                                                     : "+";
            } else {
                // Black's whole list, the pass of one-colour play included:
                // a side that may pass is never stalemated.
                TMove replies[MOVE_LIST_SIZE];
                if (pAfter->GenerateBlackMoves(replies) == 0)
                    out += "=";
            }
        }
        if (pQuality != nullptr)
            AppendMateQualityLabel(out, pQuality->at(i));
    }
    if (bNoSolutionText && out.empty() && moves.empty())
        out = "no solution";
    return out;
}
