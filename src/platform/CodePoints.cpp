#include "platform/CodePoints.h"

#include <algorithm>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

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

char32_t CodePointBefore(std::string_view s, size_t pos)
{
    if (pos == 0 || pos > s.size())
        return 0;
    size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && !StartsCodePoint(s[start]))
        --start;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(start);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length != pos - start)
        return byte(pos - 1);
    if (length == 1)
        return lead;
    char32_t c = lead & (0x7F >> length);
    for (size_t i = start + 1; i < pos; ++i)
        c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

bool IsLetterOrDigit(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    // The classes of every script, whatever locale the program runs in.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const auto wide = static_cast<wint_t>(c);
    return utf8 != static_cast<locale_t>(nullptr) ? iswalnum_l(wide, utf8) != 0 : std::iswalnum(wide) != 0;
}

} // namespace platform
