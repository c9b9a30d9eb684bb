#include "problems/PastedSourceText.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/PlacementShift.h"
#include "problems/TextUtilities.h"

namespace {

// The white space of the ECMAScript "\s" class.
bool IsEcmaSpace(wchar_t c)
{
    switch (c) {
    case L'\t': case L'\n': case L'\v': case L'\f': case L'\r': case L' ':
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool IsWideDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// _wtoi of the text from position i.
int32_t WideAtoi(std::wstring_view text, size_t i)
{
    return i < text.size() ? AtoiText(WideToAnsi(text.substr(i, 16))) : 0;
}

bool StartsWithAny(std::string_view line, std::initializer_list<std::string_view> prefixes)
{
    for (std::string_view p : prefixes)
        if (line.starts_with(p))
            return true;
    return false;
}

bool ContainsAny(std::string_view line, std::initializer_list<std::string_view> parts)
{
    for (std::string_view p : parts)
        if (line.find(p) != std::string_view::npos)
            return true;
    return false;
}

int16_t AwardPlace(std::string_view line)
{
    if (StartsWithAny(line, {"1st Prize", "1st Place", "1st-2nd Place", "1st-2nd Prize", "1st-3rd Prize"}) ||
        ContainsAny(line, {"1. Preis", "1. Platz"}) || line.starts_with("1.-2. Preis"))
        return 1;
    if (StartsWithAny(line, {"2nd Prize", "2nd Place", "2nd-3rd Place", "2nd-3rd Prize", "2nd-4th Prize"}) ||
        ContainsAny(line, {"2. Preis", "2. Platz"}) || line.starts_with("2.-3. Preis"))
        return 2;
    if (StartsWithAny(line, {"3rd Prize", "3rd Place", "3rd-4th Place", "3rd-4th Prize", "3rd-5th Prize"}) ||
        ContainsAny(line, {"3. Preis", "3. Platz"}) || line.starts_with("3.-4. Preis"))
        return 3;
    return 0;
}

std::string TrimLine(std::string_view line)
{
    std::string t = TrimLeadingCharW(line, '\r');
    t = TrimLeadingCharW(t, ' ');
    t = TrimLeadingCharW(t, '\t');
    return TrimLeadingCharW(t, '>');
}

void AppendJoined(std::string& text, std::string_view part)
{
    if (!text.empty())
        text += ", ";
    text += part;
}

// The year step: true when the line decided the year.
bool ReadYear(const std::wstring& line, TImportedSourceFields& fields)
{
    const auto next = [&](int from) {
        const int match = FindYearPosition(line, from);
        return match < 0 ? -1 : match + 1;
    };
    int c, s;
    if (line.size() == 4 && (line[0] == L'1' || line[0] == L'2')) {
        c = 0;
        s = -1;
    } else {
        c = next(0);
        s = c < 0 ? -1 : next(c);
    }
    while (c >= 0) {
        const int32_t y = WideAtoi(line, static_cast<size_t>(c));
        if (fields.m_nYear == 0 && y >= 1000 && y <= 2999) {
            int32_t year = y;
            const int32_t y2 = s >= 0 ? WideAtoi(line, static_cast<size_t>(s)) : 0;
            if (y2 >= 1000 && y2 <= 2999) {
                int k = c - 1;
                while (k >= 0 && (line[k] == L' ' || line[k] == L'\t'))
                    --k;
                if (k >= 0 && (line[k] == L'.' || line[k] == L'-'))
                    year = y2;
            }
            fields.m_nYear = year;
            return true;
        }
        c = next(c + 1);
        s = c < 0 ? -1 : next(c);
    }
    return false;
}

void ReadSourceText(const std::string& line, bool bPdbKey, TImportedSource& result)
{
    TImportedSourceFields& fields = result.m_Fields;
    if (bPdbKey) {
        if (!line.empty() && line.find(' ') != std::string::npos && line.find_first_of("0123456789") == std::string::npos) {
            AppendJoined(fields.m_sSource, line);
            result.m_bRecognised = 1;
        }
        return;
    }
    if (line.find(", ") == std::string::npos)
        return;
    std::vector<std::string> pieces;
    SplitByChar(line, ',', pieces);
    if (pieces.size() != 2)
        return;
    for (std::string& piece : pieces)
        piece = TrimLeadingSpaces(piece);
    const auto beginsWithDigit = [](const std::string& p) { return !p.empty() && p[0] >= '0' && p[0] <= '9'; };
    if (beginsWithDigit(pieces[0]) || beginsWithDigit(pieces[1]) || pieces[0].find(": ") != std::string::npos)
        return;
    AppendJoined(fields.m_sSource, pieces[1] + " " + pieces[0]);
    result.m_bRecognised = 1;
}

} // namespace

int FindYearPosition(std::wstring_view text, int start)
{
    if (start < 0)
        start = 0;
    for (size_t i = static_cast<size_t>(start); i + 5 <= text.size(); ++i) {
        const wchar_t sep = text[i];
        if (!(IsEcmaSpace(sep) || sep == L'|' || sep == L'(' || sep == L'/'))
            continue;
        const wchar_t first = text[i + 1];
        if (!(first == L'1' || first == L'|' || first == L'2'))
            continue;
        if (IsWideDigit(text[i + 2]) && IsWideDigit(text[i + 3]) && IsWideDigit(text[i + 4]))
            return static_cast<int>(i);
    }
    return -1;
}

bool IsFenPlacement(std::string_view text)
{
    int slashes = 0, whiteKings = 0, blackKings = 0, squares = 0;
    for (char c : text) {
        if (c == '/') {
            ++slashes;
        } else if (c >= 'A' && c <= 'Z') {
            ++squares;
            whiteKings += c == 'K';
        } else if (c >= 'a' && c <= 'z') {
            ++squares;
            blackKings += c == 'k';
        } else if (c >= '1' && c <= '9') {
            squares += c - '0';
        } else {
            break;
        }
    }
    return slashes == 7 && whiteKings == 1 && blackKings == 1 && squares == 64;
}

bool ExtractSourceId(std::string_view line, std::string& id)
{
    id.clear();
    if (line.starts_with("Albrecht: "))
        id.append("A").append(line.substr(10));
    else if (line.starts_with("PDB: "))
        id.append(line.substr(5));
    else if (line.starts_with("Meson: "))
        id.append("M").append(line.substr(7));
    return !id.empty();
}

TImportedSource ParsePastedSourceText(std::string_view text)
{
    TImportedSource result;
    TImportedSourceFields& fields = result.m_Fields;
    bool bPdbKey = false;

    std::vector<std::string> lines;
    SplitByChar(text, '\n', lines);
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = TrimLine(lines[i]);

        if (const int16_t place = AwardPlace(line)) {
            fields.m_shPlace = place;
            result.m_bRecognised = 1;
        }
        if (i == 0) {
            const std::string key = ExtractProblemDatabaseKey(line);
            if (!key.empty()) {
                fields.m_sKeys = key;
                bPdbKey = key[0] == 'P';
                result.m_bRecognised = 1;
                continue;
            }
        }
        if (line.starts_with('#')) {
            const int32_t n = AtoiText(std::string_view(line).substr(1));
            if (n != 0) {
                fields.m_nMateMoves = n;
                result.m_bRecognised = 1;
                continue;
            }
        }
        std::string id;
        if (!fields.m_sKeys.empty() && ExtractSourceId(line, id))
            fields.m_sKeys += ", " + id;
        if (IsFenPlacement(line)) {
            fields.m_sFen = line;
            result.m_bRecognised = 1;
            continue;
        }
        if (ReadYear(AnsiToWide(line), fields)) {
            result.m_bRecognised = 1;
            continue;
        }
        ReadSourceText(line, bPdbKey, result);
    }
    return result;
}

void ApplyImportedSource(TChessboard& board, const TImportedSourceFields& fields)
{
    TChessProblem* pProblem = ProblemOf(board);
    TChessboard scratch = board;

    uint16_t plies = 0;
    if (fields.m_nMateMoves != 0) {
        plies = StipulationPlies(fields.m_nMateMoves, false);
        scratch.m_shPliesLeft = scratch.m_shPliesAtRoot = plies;
    }
    if (!fields.m_sFen.empty()) {
        bool bRestricted = false, bEnPassant = false;
        if (!SetFromFen(scratch, fields.m_sFen, bRestricted, bEnPassant))
            throw ChessException(IMPROPER_FEN_CODE);
    }

    std::string description;
    const bool bDescription = !fields.m_sSource.empty() || !fields.m_sKeys.empty() || fields.m_nYear != 0;
    if (bDescription) {
        description = fields.m_sSource;
        if (fields.m_nYear != 0)
            AppendJoined(description, std::to_string(fields.m_nYear));
        if (!fields.m_sKeys.empty())
            AppendJoined(description, fields.m_sKeys);
    }
    static constexpr const char* kPlaceTags[] = {"1st prize", "2nd prize", "3rd prize"};
    const char* pTag = fields.m_shPlace >= 1 && fields.m_shPlace <= 3 ? kPlaceTags[fields.m_shPlace - 1] : nullptr;

    // Everything is known to fit: now the problem and the board change.
    if (pProblem) {
        if (pTag)
            pProblem->EditTags([&pTag](std::set<std::string>& tags) { tags.insert(pTag); });
        if (bDescription)
            pProblem->SetDescription(std::move(description));
        if (plies != 0)
            pProblem->m_wPlies = pProblem->m_wSearchPlies = plies;
    }
    board = scratch;
}
