#include "search/SquareNames.h"

#include "board/ChessException.h"

int String2Square(std::string_view text)
{
    if (text.size() >= 2) {
        char file = text[0];
        if (file >= 'A' && file <= 'H')
            file = static_cast<char>(file - 'A' + 'a');
        const char rank = text[1];
        if (file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8')
            return (file - 'a') + 8 * (rank - '1');
    }
    throw ChessException("Error in String2Square() " + std::string(text));
}
