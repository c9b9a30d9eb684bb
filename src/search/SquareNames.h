#pragma once
#include <string>
#include <string_view>

// The square index (file + 8 * rank, a1 = 0, h8 = 63) of a name such as "e4"
// or "E4"; only the first two characters are read.  A bad name throws
// ChessException "Error in String2Square() " followed by the whole text.
int String2Square(std::string_view text);
