#include "board/SquareNames.h"

#include "board/ChessException.h"

std::optional<int> ParseSquareName(std::string_view text)
{
    if (text.size() < 2)
        return std::nullopt;
    char file = text[0];
    if (file >= 'A' && file <= 'H')
        file = static_cast<char>(file - 'A' + 'a');
    const char rank = text[1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return std::nullopt;
    return (file - 'a') + 8 * (rank - '1');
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
