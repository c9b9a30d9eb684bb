#include "ui/helpers/FenFileCheck.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ui {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The placement starting at j, or empty when none starts there.
std::string ScanPlacement(const std::string& line, size_t j)
{
    int squares = 0, rank = 1, whiteKings = 0, blackKings = 0;
    size_t i = j;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == 'K' || c == 'k') {
            if (++(c == 'K' ? whiteKings : blackKings) > 1)
                return {};
            ++squares;
        } else if (c != '\0' && std::strchr("BNPQRbnpqr", c) != nullptr) {
            ++squares;
        } else if (c >= '1' && c <= '8') {
            squares += c - '0';
        } else if (c == '/') {
            if (squares != 8 || ++rank > 8)
                return {};
            squares = 0;
            continue;
        } else {
            if (!IsBlank(c))
                return {};
            break;
        }
        if (squares > 8)
            return {};
    }
    if (rank != 8 || squares != 8 || whiteKings != 1 || blackKings != 1)
        return {};
    return line.substr(j, i - j);
}

} // namespace

std::vector<std::string> FindFenPlacements(const std::string& line)
{
    std::vector<std::string> found;
    size_t j = 0;
    while (true) {
        while (j < line.size() && IsBlank(line[j]))
            ++j;
        if (j >= line.size())
            return found;
        std::string placement = ScanPlacement(line, j);
        if (!placement.empty())
            found.push_back(std::move(placement));
        // Past the candidate's first character and the letters, digits and
        // slashes after it.
        ++j;
        while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '/'))
            ++j;
    }
}

std::vector<std::string> SplitFenFileText(const std::string& text)
{
    constexpr size_t kPiece = 2046;
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t brk = text.find('\n', start);
        const size_t end = std::min(brk == std::string::npos ? text.size() : brk + 1, start + kPiece);
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

void CheckFenLines(const std::vector<std::string>& lines, const std::function<bool(const std::string&)>& isKnown,
                   TFenFileCheck& check)
{
    for (const std::string& line : lines)
        for (const std::string& placement : FindFenPlacements(line)) {
            ++check.nFound;
            if (!isKnown(placement))
                check.missing.push_back(line);
        }
}

} // namespace ui
