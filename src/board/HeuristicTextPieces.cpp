#include "board/HeuristicTextPieces.h"

std::string SquareToText(uint8_t square, const char* textIfNone)
{
    if (square >= 64)
        return textIfNone ? std::string(textIfNone) : std::string();
    return {static_cast<char>('A' + square % 8), static_cast<char>('1' + square / 8)};
}

void CollectSpecialHeuristicBits(uint32_t mask, std::set<uint32_t>& set)
{
    set.clear();
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            set.insert(1u << i);
}
