#pragma once
#include <string>

// The description line's shortening before it is cut: authors' first names
// become initials.
namespace ui {

// "Jan Kowalski" -> "J. Kowalski": every word before the surname (the last
// capitalised word of letters, one inner hyphen allowed) that is longer than
// two letters and capitalised becomes its initial; anything else is kept.
// A text without such a surname, or whose surname is its first word, is
// returned as it is.
std::string AbbreviateName(const std::string& text);
// The comma-separated names each abbreviated, up to the first part that
// holds a digit (a source, a prize, a year), which stays as it is with all
// after it.
std::string AbbreviateAuthors(const std::string& text);

} // namespace ui
