#include "board/texts/SquareNames.h"

#include "board/node/ChessException.h"

std::optional<int> ParseSquareName(std::string_view text)
{
    if (text.size() < 2 || !IsFileLetter(text[0]) || !IsRankDigit(text[1]))
        return std::nullopt;
    const char file = text[0];
    return (file >= 'a' ? file - 'a' : file - 'A') + 8 * (text[1] - '1');
}

int String2Square(std::string_view text)
{
    if (const std::optional<int> square = ParseSquareName(text))
        return *square;
    throw ChessException("Error in String2Square() " + std::string(text));
}

std::string SquareName(int square)
{
    std::string name(1, SquareFileLetter(square));
    name += std::to_string(square / 8 + 1);
    return name;
}
