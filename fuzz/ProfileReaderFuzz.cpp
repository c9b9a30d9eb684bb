// libFuzzer target: the settings-file reader and the key writer on arbitrary
// text.  The input is a section, a key and a value, one a line, then the
// file's text.  Nothing may crash; a key that the writer stores must read back
// as the value, as the reader gives values (blanks and one pair of quotes
// around it dropped).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/CodePoints.h"
#include "platform/PrivateProfile.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The next line of the input, without its '\n'.
std::string_view TakeLine(std::string_view& input)
{
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return line;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view AsRead(std::string_view value)
{
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view section = TakeLine(input);
    const std::string_view key = TakeLine(input);
    const std::string_view value = TakeLine(input);
    const std::string text(input);

    const platform::TPrivateProfile profile = platform::TPrivateProfile::FromText(text);
    bool bNotNumber = false;
    (void)profile.GetInt(section, key, -7, &bNotNumber);
    (void)platform::CutToCodePoints(profile.GetValue(section, key).value_or(""), 5);

    const std::optional<std::string> updated = platform::SetProfileValue(text, section, key, value);
    if (updated) {
        const std::optional<std::string> back = platform::TPrivateProfile::FromText(*updated).GetValue(section, key);
        Check(back && *back == AsRead(value));
    }
    return 0;
}
