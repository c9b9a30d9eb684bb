#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "registers/SolvedProblemsFiles.h"

class TChessboard;

// Text inside the program is UTF-8: every narrow string that holds text for
// the user or a file name is UTF-8.  Wide strings hold one code point per
// element and serve character-level work (classification, regular
// expressions).  Bytes that are not valid UTF-8 become U+FFFD.
std::wstring AnsiToWide(std::string_view text);
std::wstring AnsiCStringToWide(const char* text); // null gives an empty text
std::wstring AnsiCStringToWideCopy(const char* text);
std::string WideToAnsi(std::wstring_view text);
std::string WideCStringToAnsi(const wchar_t* text); // null gives an empty text

// The text for a terminal: UTF-8 kept, but control characters (C0, DEL and
// the C1 range U+0080 to U+009F) and bytes that are no UTF-8 become '?',
// line ends blanks.
std::string TerminalSafeText(std::string_view text);
// Windows-1250 bytes (the free text of a .cp file without the "UTF-8" head) as
// UTF-8; a byte that has no character in that code page becomes U+FFFD.
std::string DecodeWindows1250(std::string_view bytes);
// Free text of a problem file: unchanged when the file is UTF-8, else decoded
// from Windows-1250.
std::string DecodeFreeText(std::string_view bytes, bool bUtf8);

// Characters, trimming, splitting, numbers.

// ASCII classes, whatever the locale.
inline bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Without leading and trailing spaces (only the space character is a blank).
std::string TrimLeadingSpaces(std::string_view text);
// Without leading and trailing occurrences of c.  The text is the program's
// own (UTF-8) and c an ASCII character, which no multi-byte character holds.
std::string TrimLeadingCharW(std::string_view text, char c);
// Appends every piece between occurrences of c (empty pieces too) and the
// piece after the last one (the whole text when c does not occur).
void SplitByChar(std::string_view text, char c, std::vector<std::string>& out);
// Removes every occurrence of the ASCII character c from the text.
void RemoveCharW(std::string& text, char c);
// ASCII letters in the text.
uint8_t CountLetters(std::string_view text);
std::string ToUpperAscii(std::string_view text);
// atoi: blanks, a sign and the leading digits; 0 when there are none.  Values
// beyond the 32-bit range saturate instead of being undefined.
int32_t AtoiText(std::string_view text);

// "%d" of the number, left-padded with "0" to the width (width 0: no padding).
std::string FormatNumberZeroPadded(uint32_t number, uint16_t width);
std::wstring FormatNumberW(uint32_t number);
// Left-padded with "0" to two characters.
std::string PadToTwoDigits(std::string_view text);
// "%d" of the number.
std::string IntToString(uint32_t number);

// Blank-separated tokens: start with cursor = std::string::npos and read until
// the token comes back empty.
std::string NextBlankSeparatedToken(std::string_view text, size_t& cursor);


// The fields of the text, the vector emptied first: every character of
// delimiters ends a field (an empty one too: at the start, or two delimiters
// in a row); the rest after the last delimiter is a field when it is not
// empty, so a delimiter at the end adds none and an empty text gives none.
void SplitString(std::string_view text, std::vector<std::string>& fields, std::string_view delimiters);
// Pieces between spaces; two spaces in a row give an empty piece, an empty
// piece after the last space is dropped; an empty text gives none.  The
// vector is emptied first.
void SplitAtSpaces(std::string_view text, std::vector<std::string>& out);

// The file name of the comment-compatibility pair: with bAdd an "x" is
// appended unless the name ends with one; without, a final "x" is removed.
void SetCompatibilitySuffix(std::string& name, bool bAdd);
void SetCompatibilitySuffix(std::filesystem::path& name, bool bAdd);

// Progress display.

// Boards from the shown board up its parent chain, the board included; 0 for none.
uint16_t DisplayedChainLength(const TChessboard* pShown);
// The special-heuristics mask to show for a board: its own, unless its search
// is a quicker-mate sub-search, whose boards show the mask of the first
// grandparent (same side to move) outside such a search.
uint32_t GetDisplayedHeuristicsMask(const TChessboard& board);
// "%xh" of the mask: lower-case hexadecimal digits and "h".
std::string FormatDisplayedHeuristicsMask(uint32_t mask);
