#pragma once
#include <optional>
#include <string>
#include <string_view>

// Square names: a file letter and a rank digit ("e4").  The square index is
// file + 8 * rank, a1 = 0, h8 = 63.  Every reader and writer of a name goes
// through here; each caller keeps its own message for a bad name.

// A file letter in either case, and a rank digit.
constexpr bool IsFileLetter(char c)
{
    return (c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H');
}
constexpr bool IsRankDigit(char c)
{
    return c >= '1' && c <= '8';
}

// The square named by the first two characters of text, the file letter in
// either case; none when they name no square or the text is shorter.
std::optional<int> ParseSquareName(std::string_view text);

// The same for a name that must be right: a bad one throws ChessException
// "Error in String2Square() " followed by the whole text.
int String2Square(std::string_view text);

// The letter of a square's file and the digit of its rank, for squares on
// the board.
constexpr char SquareFileLetter(int square)
{
    return static_cast<char>('a' + (square & 7));
}
constexpr char SquareRankDigit(int square)
{
    return static_cast<char>('1' + (square >> 3));
}

// The name of a square ("e4"); a square off the board keeps the arithmetic of
// the name ("a9" for 64), so that nothing is read out of range.
std::string SquareName(int square);
