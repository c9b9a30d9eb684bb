#pragma once
#include <cstddef>
#include <string_view>

// Texts are UTF-8 throughout; limits on their length count characters (code
// points), not bytes, and a cut never splits a character.
namespace platform {

// The number of code points of the text: every byte that does not continue
// a multi-byte sequence starts one.
size_t CountCodePoints(std::string_view s);

// The text cut after nMax code points.
std::string_view CutToCodePoints(std::string_view s, size_t nMax);

} // namespace platform
