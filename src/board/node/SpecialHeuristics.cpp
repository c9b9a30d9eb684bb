#include "board/node/SpecialHeuristics.h"

namespace {

struct TSpecialHeuristicRow {
    uint32_t m_bit;
    const char* m_name;
};

constexpr TSpecialHeuristicRow kRows[] = {
#define TORVALE_SH_ROW(id, bit, name) {bit, name},
    TORVALE_SPECIAL_HEURISTICS(TORVALE_SH_ROW)
#undef TORVALE_SH_ROW
};

const TSpecialHeuristicRow* FindRow(uint32_t bit)
{
    for (const TSpecialHeuristicRow& row : kRows)
        if (row.m_bit == bit)
            return &row;
    return nullptr;
}

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

const char* GetSpecialHeuristicName(uint32_t bit)
{
    const TSpecialHeuristicRow* row = FindRow(bit);
    return row ? row->m_name : "...";
}

int32_t FindSpecialHeuristicByName(std::string_view word)
{
    // Bit by bit from the lowest, so that every name, "..." among them,
    // finds the first bit that bears it.
    for (int k = 0; k < 32; ++k) {
        const uint32_t bit = 1u << k;
        const std::string_view name(GetSpecialHeuristicName(bit));
        if (name.size() != word.size())
            continue;
        bool equal = true;
        for (size_t i = 0; i < name.size() && equal; ++i)
            equal = LowerAscii(name[i]) == LowerAscii(word[i]);
        if (equal)
            return static_cast<int32_t>(bit);
    }
    return -1;
}
