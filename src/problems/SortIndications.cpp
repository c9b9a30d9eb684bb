#include "problems/SortIndications.h"

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/MoveText.h"
#include "board/texts/SquareNames.h"
#include "problems/MoveNotation.h"
#include "problems/TextUtilities.h"
#include "settings/LangText.h"

namespace {

std::string InvalidDescription()
{
    return GetLangText("Niepoprawny opis SortIndication", "Invalid description of SortIndication",
                       "Invalid description of SortIndication");
}

[[noreturn]] void ThrowInvalidEntry(std::string_view entry)
{
    throw ChessException(InvalidDescription() + ": " + std::string(entry));
}

} // namespace

void TSortIndications::ParseEntry(TSortIndicationEntry& entry, std::string_view input)
{
    const std::string whole = TrimLeadingSpaces(input);
    std::string_view t = whole;
    if (t.empty())
        throw ChessException(InvalidDescription());

    entry.m_byChecks = 0;
    if (t.ends_with("++")) {
        entry.m_byChecks = 2;
        t.remove_suffix(2);
    } else if (t.ends_with('+')) {
        entry.m_byChecks = 1;
        t.remove_suffix(1);
    }
    entry.m_bStar = t.ends_with('*');
    if (entry.m_bStar)
        t.remove_suffix(1);
    entry.m_bNegation = t.starts_with('~');
    if (entry.m_bNegation)
        t.remove_prefix(1);

    entry.m_shMoveNumber = 0;
    const size_t dot = t.find('.');
    if (dot != std::string_view::npos) {
        entry.m_shMoveNumber = static_cast<int16_t>(AtoiText(t.substr(0, dot)));
        t.remove_prefix(dot + 1);
    }
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);

    entry.m_byPiece = 0;
    if (!t.empty() && IsAsciiLetter(t[0]) && (t.size() < 2 || !IsAsciiDigit(t[1]))) {
        entry.m_byPiece = static_cast<uint8_t>(FigureLetterToPiece(t[0]) | COLOR_WHITE);
        t.remove_prefix(1);
    }

    entry.m_byPromotion = 0;
    if (!t.empty() && t[0] == '0') {
        entry.m_byCaptureMark = 0;
        entry.m_byFrom = 4;
        if (t == "0-0-0")
            entry.m_byTo = 2;
        else if (t == "0-0")
            entry.m_byTo = 6;
        else
            ThrowInvalidEntry(whole);
        return;
    }

    entry.m_byFrom = 255;
    if (t.size() >= 2 && IsAsciiLetter(t[0]) && t.find_first_of(":>-") != std::string_view::npos) {
        const std::optional<int> from = ParseSquareName(t);
        if (!from)
            ThrowInvalidEntry(whole);
        entry.m_byFrom = static_cast<uint8_t>(*from);
        t.remove_prefix(2);
    }

    entry.m_byCaptureMark = 255;
    if (t.starts_with(':')) {
        entry.m_byCaptureMark = 1;
        t.remove_prefix(1);
    } else if (t.starts_with('>')) {
        entry.m_byCaptureMark = 0;
        t.remove_prefix(1);
    } else if (t.starts_with('-')) {
        t.remove_prefix(1);
    }

    if (t.size() < 2 || !IsAsciiLetter(t[0]))
        ThrowInvalidEntry(whole);
    const std::optional<int> to = ParseSquareName(t);
    if (!to)
        ThrowInvalidEntry(whole);
    entry.m_byTo = static_cast<uint8_t>(*to);
    t.remove_prefix(2);
    if (!t.empty() && IsAsciiLetter(t[0])) {
        entry.m_byPromotion = FigureLetterToPiece(t[0]);
        t.remove_prefix(1);
    }
    if (!t.empty())
        throw ChessException("Move description too long (note that moves should be separated with a comma or semicolon)");
}

std::string TSortIndications::EntryToText(const TSortIndicationEntry& entry)
{
    std::string text;
    if (entry.m_bNegation)
        text += '~';
    if (entry.m_shMoveNumber != 0)
        text += std::to_string(entry.m_shMoveNumber) + ".";
    if (entry.m_byPiece != 0)
        text += entry.m_byPiece == (COLOR_WHITE | KIND_PAWN) ? 'p' : PieceKindLetter(entry.m_byPiece & KIND_MASK);
    const bool from = entry.m_byFrom != 255;
    if (from)
        text += SquareName(entry.m_byFrom);
    if (entry.m_byCaptureMark == 1)
        text += ':';
    else if (entry.m_byCaptureMark == 0)
        text += '>';
    else if (from)
        text += '-';
    text += SquareName(entry.m_byTo);
    // A pawn letter read as the promotion is written back as one, so that the
    // text reads again ("E" would not).
    if (entry.m_byPromotion != 0)
        text += entry.m_byPromotion == KIND_PAWN ? 'P' : PieceKindLetter(entry.m_byPromotion);
    text.append(entry.m_byChecks, '+');
    return text;
}

std::string TSortIndications::ToText() const
{
    std::string text;
    for (const auto& [number, entries] : m_Entries) {
        for (const TSortIndicationEntry& entry : entries) {
            if (!text.empty())
                text += "; ";
            text += EntryToText(entry);
        }
    }
    return text;
}

void TSortIndications::Parse(std::string_view input)
{
    TSortIndications kept = *this;
    Clear();
    try {
        const std::string text = TrimLeadingSpaces(input);
        if (text.empty())
            return;
        std::vector<std::string> pieces;
        SplitByChar(text, text.find(',') != std::string::npos ? ',' : ';', pieces);
        for (const std::string& piece : pieces) {
            TSortIndicationEntry entry;
            ParseEntry(entry, TrimLeadingSpaces(piece));
            AddEntry(entry);
        }
    } catch (...) {
        *this = std::move(kept);
        throw;
    }
}

void TSortIndications::AddEntry(const TSortIndicationEntry& entry)
{
    if (entry.m_shMoveNumber == 0)
        m_bUnnumbered = 1;
    const uint8_t letters = CountLetters(entry.m_sLabel);
    if (letters > m_byMaxLabelLetters)
        m_byMaxLabelLetters = letters;
    m_Entries[entry.m_shMoveNumber].push_back(entry);
}

void TSortIndications::Clear()
{
    m_Entries.clear();
    m_VariantNames.clear();
    m_bUnnumbered = 0;
    m_byMaxLabelLetters = 0;
}


