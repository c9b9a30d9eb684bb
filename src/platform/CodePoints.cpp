#include "platform/CodePoints.h"

#include <algorithm>

namespace platform {

namespace {

bool StartsCodePoint(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

} // namespace

size_t CountCodePoints(std::string_view s)
{
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), StartsCodePoint));
}

std::string_view CutToCodePoints(std::string_view s, size_t nMax)
{
    size_t nCount = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (StartsCodePoint(s[i])) {
            if (nCount == nMax)
                return s.substr(0, i);
            ++nCount;
        }
    }
    return s;
}

} // namespace platform
