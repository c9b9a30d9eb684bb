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

uint32_t FindSpecialHeuristicBit(std::string_view word)
{
    for (const TSpecialHeuristicRow& row : kRows) {
        const std::string_view name(row.m_name);
        if (name.size() != word.size())
            continue;
        bool equal = true;
        for (size_t k = 0; k < name.size() && equal; ++k)
            equal = LowerAscii(name[k]) == LowerAscii(word[k]);
        if (equal)
            return row.m_bit;
    }
    return 0;
}
