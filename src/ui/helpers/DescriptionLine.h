#pragma once
#include <functional>
#include <string>
#include <vector>

#include "problems/DatabaseLinks.h"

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

// The display texts of the tokens joined.  Without bKeepLinkLabels each link
// is shown as its first character and "...".  A plain token before the first
// link shows its authors abbreviated when that is shorter, and keeps its
// full text (m_sThird) so that it can be shown again when there is room.
std::string JoinDescriptionTokens(std::vector<TDescriptionSegment>& tokens, bool bKeepLinkLabels);

// The width of a text as the line draws it.
using TTextWidth = std::function<int(const std::string&)>;
// The description as it fits the width: unchanged when it fits; else cut,
// "..." appended, with the tokens (when given) cut to match; when the cut
// would drop a link, every link label is shortened instead and the authors
// before the links are abbreviated, the first name written out again when
// it still fits.  The tokens' display texts joined are the text returned.
std::string FitDescriptionLine(const std::string& description, const TTextWidth& width, int available,
                               std::vector<TDescriptionSegment>* tokens);

} // namespace ui
