#include "problems/PlacementShift.h"

#include <algorithm>
#include <vector>

#include "board/texts/Fen.h"
#include "problems/TextUtilities.h"

namespace {

uint8_t CountPieces(std::string_view rank)
{
    uint8_t n = 0;
    for (char c : rank)
        if (!IsAsciiDigit(c))
            ++n;
    return n;
}

// Applies a per-rank shift to every rank; "/" is copied.
template <class TShiftRank>
std::string ShiftRanks(std::string_view placement, uint8_t& lost, TShiftRank shiftRank)
{
    lost = 0;
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(placement.find('/', start), placement.size());
        out += shiftRank(placement.substr(start, end - start), lost);
        if (end >= placement.size())
            return out;
        out += '/';
        start = end + 1;
    }
}

std::string ShiftRankRight(std::string_view rank, uint8_t& lost)
{
    std::string out;
    for (size_t i = 0; i < rank.size(); ++i) {
        const char c = rank[i];
        const bool first = i == 0, last = i + 1 == rank.size() && i != 0;
        if (first) {
            if (IsAsciiDigit(c))
                out += c == '8' ? c : static_cast<char>(c + 1);
            else
                out += std::string("1") + c;
        } else if (last) {
            if (IsAsciiDigit(c)) {
                if (c != '1')
                    out += static_cast<char>(c - 1);
            } else {
                ++lost;
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string ShiftRankLeft(std::string_view rank, uint8_t& lost)
{
    std::string out;
    for (size_t i = 0; i < rank.size(); ++i) {
        const char c = rank[i];
        const bool first = i == 0, last = i + 1 == rank.size() && i != 0;
        if (first) {
            if (IsAsciiDigit(c)) {
                if (rank.size() == 1)
                    out += c; // "8": the empty rank stays
                else if (c != '1')
                    out += static_cast<char>(c - 1);
            } else {
                ++lost;
            }
        } else if (last) {
            if (IsAsciiDigit(c))
                out += static_cast<char>(c + 1);
            else
                out += std::string(1, c) + "1";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string ShiftPlacementUp(std::string_view placement, uint8_t& lost)
{
    lost = 0;
    const size_t slash = placement.find('/');
    if (slash == std::string_view::npos)
        return std::string();
    lost = CountPieces(placement.substr(0, slash));
    return std::string(placement.substr(slash + 1)) + "/8";
}

std::string ShiftPlacementDown(std::string_view placement, uint8_t& lost)
{
    lost = 0;
    const size_t slash = placement.rfind('/');
    if (slash == std::string_view::npos)
        return std::string();
    lost = CountPieces(placement.substr(slash + 1));
    return std::string("8/").append(placement.substr(0, slash));
}

std::string ShiftPlacementRight(std::string_view placement, uint8_t& lost)
{
    return ShiftRanks(placement, lost, ShiftRankRight);
}

std::string ShiftPlacementLeft(std::string_view placement, uint8_t& lost)
{
    return ShiftRanks(placement, lost, ShiftRankLeft);
}

std::string ExtractWordAfterColon(std::string_view text)
{
    const size_t colon = text.find(':');
    size_t i = colon == std::string_view::npos ? 0 : colon + 1;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const size_t end = std::min(text.find(' ', i), text.size());
    return std::string(text.substr(i, end - i));
}

std::string ExtractProblemDatabaseKey(std::string_view text)
{
    std::vector<std::string> words;
    SplitAtSpaces(text, words);
    if (words.empty())
        return std::string();
    const std::string& w = words.back();
    const bool bPdb = !w.empty() && w[0] == 'P';
    const std::string_view digits = bPdb ? std::string_view(w).substr(1) : std::string_view(w);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
        return bPdb ? w : std::string("Y").append(w);

    const size_t open = text.find('(');
    if (open != std::string_view::npos && text.find(')', open + 1) != std::string_view::npos &&
        IsValidFen(text.substr(open + 1)))
        return std::string("M").append(ExtractWordAfterColon(text));
    return std::string();
}
