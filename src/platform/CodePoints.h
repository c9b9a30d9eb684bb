#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Texts are UTF-8 throughout; limits on their length count characters (code
// points), not bytes, and a cut never splits a character.
namespace platform {

// The number of code points of the text: every byte that does not continue
// a multi-byte sequence starts one.
size_t CountCodePoints(std::string_view s);

// The text cut after nMax code points.
std::string_view CutToCodePoints(std::string_view s, size_t nMax);

// The code point that ends just before byte `pos` of the text; 0 at its
// start.  A broken sequence gives its last byte as it stands.
char32_t CodePointBefore(std::string_view s, size_t pos);

// Whether the code point is a letter or a digit, in any script.
bool IsLetterOrDigit(char32_t c);

} // namespace platform
