#include "problems/TextUtilities.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; advances i past it (one byte for a
// bad sequence) and returns the code point or U+FFFD.
char32_t DecodeUtf8(std::string_view text, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int length;
    char32_t cp;
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
        minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
        minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::wstring AnsiToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(DecodeUtf8(text, i));
    return out;
}

std::wstring AnsiCStringToWide(const char* text)
{
    return text ? AnsiToWide(text) : std::wstring();
}

std::wstring AnsiCStringToWideCopy(const char* text)
{
    return AnsiCStringToWide(text);
}

std::string WideToAnsi(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::string WideCStringToAnsi(const wchar_t* text)
{
    return text ? WideToAnsi(text) : std::string();
}

std::string DecodeWindows1250(std::string_view bytes)
{
    std::string out;
    if (bytes.empty())
        return out;
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without the converter keep ASCII and mark every other byte.
        for (char c : bytes)
            AppendUtf8(out, static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : kReplacement);
        return out;
    }
    std::string input(bytes);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // A byte the code page leaves undefined.
            AppendUtf8(out, kReplacement);
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

std::string DecodeFreeText(std::string_view bytes, bool bUtf8)
{
    return bUtf8 ? std::string(bytes) : DecodeWindows1250(bytes);
}

std::string TrimLeadingCharW(std::string_view text, char c)
{
    const size_t first = text.find_first_not_of(c);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(c);
    return std::string(text.substr(first, last - first + 1));
}

std::string TrimLeadingSpaces(std::string_view text)
{
    return TrimLeadingCharW(text, ' ');
}

void SplitByChar(std::string_view text, char c, std::vector<std::string>& out)
{
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(c, start);
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

void RemoveCharW(std::string& text, char c)
{
    std::erase(text, c);
}

uint8_t CountLetters(std::string_view text)
{
    uint8_t n = 0;
    for (char c : text)
        if (IsAsciiLetter(c))
            ++n;
    return n;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int32_t AtoiText(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

std::string FormatNumberZeroPadded(uint32_t number, uint16_t width)
{
    std::string text = IntToString(number);
    if (width != 0 && text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

std::wstring FormatNumberW(uint32_t number)
{
    return AnsiToWide(IntToString(number));
}

std::string PadToTwoDigits(std::string_view text)
{
    std::string out(text);
    if (out.size() < 2)
        out.insert(0, 2 - out.size(), '0');
    return out;
}

std::string IntToString(uint32_t number)
{
    // "%d" of the value, as the file formats have always written it.
    return std::to_string(static_cast<int32_t>(number));
}

std::string NextBlankSeparatedToken(std::string_view text, size_t& cursor)
{
    if (cursor == std::string::npos) {
        if (text.empty() || text[0] != ' ') {
            const size_t end = std::min(text.find(' '), text.size());
            cursor = end;
            return std::string(text.substr(0, end));
        }
        cursor = 0;
    }
    if (cursor >= text.size())
        return std::string();
    // Onto the last blank of the run at the cursor.
    while (cursor + 1 < text.size() && text[cursor + 1] == ' ')
        ++cursor;
    if (cursor + 1 >= text.size()) {
        cursor = text.size();
        return std::string();
    }
    const size_t start = cursor + 1;
    const size_t end = std::min(text.find(' ', start), text.size());
    cursor = end;
    return std::string(text.substr(start, end - start));
}

void SplitString(std::string_view text, std::vector<std::string>& fields, std::string_view delimiters)
{
    fields.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (delimiters.find(text[i]) != std::string_view::npos) {
            fields.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (start < text.size())
        fields.emplace_back(text.substr(start));
}

void SplitAtSpaces(std::string_view text, std::vector<std::string>& out)
{
    SplitString(text, out, " ");
}

void SetCompatibilitySuffix(std::string& name, bool bAdd)
{
    const bool endsWithX = !name.empty() && name.back() == 'x';
    if (bAdd) {
        if (!endsWithX)
            name += 'x';
    } else if (endsWithX) {
        name.pop_back();
    }
}

void SetCompatibilitySuffix(std::filesystem::path& name, bool bAdd)
{
    std::string text = name.string();
    SetCompatibilitySuffix(text, bAdd);
    name = text;
}

uint16_t DisplayedChainLength(const TChessboard* pShown)
{
    uint16_t n = 0;
    for (const TChessboard* p = pShown; p && n < UINT16_MAX; p = p->m_pParent)
        ++n;
    return n;
}

namespace {

bool IsShownSearch(const TChessboard& board)
{
    return board.m_pContext == nullptr || SolveStateOf(board).m_bQuickerMateMode == 0;
}

} // namespace

uint32_t GetDisplayedHeuristicsMask(const TChessboard& board)
{
    const TChessboard* p = &board;
    if (IsShownSearch(*p))
        return p->m_specialHeuristics;
    while (p->m_pParent && p->m_pParent->m_pParent) {
        p = p->m_pParent->m_pParent;
        if (IsShownSearch(*p))
            break;
    }
    return p->m_specialHeuristics;
}

std::string FormatDisplayedHeuristicsMask(uint32_t mask)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kHex[mask & 0xF]);
        mask >>= 4;
    } while (mask != 0);
    return digits + "h";
}

std::string TerminalSafeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t code = DecodeUtf8(text, i);
        const bool bBad = code == kReplacement && i - start != 3;
        if (code == '\n')
            out += ' ';
        else if (bBad || code < 0x20 || (code >= 0x7F && code <= 0x9F))
            out += '?';
        else
            out.append(text.substr(start, i - start));
    }
    return out;
}
