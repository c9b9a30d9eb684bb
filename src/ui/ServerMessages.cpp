#include "ui/ServerMessages.h"

#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "settings/Options.h"
#include "ui/WindowServices.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace ui {
namespace {

constexpr std::array<int, 3> ProgramVersion = {7, 7, 20};

std::string Trim(const std::string& text)
{
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Fields split at ";"; a ";" at the very end adds no field.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t semicolon = line.find(';', start);
        if (semicolon == std::string::npos) {
            if (start < line.size() || fields.empty())
                fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

// The options file's single keys are read and written one access at a time.
std::mutex& OptionsMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

bool ServerFilterAdmits(const std::string& filter)
{
    const std::string f = Upper(Trim(filter));
    if (f == "*" || f == "ANY" || f == "ALL")
        return true;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot; (dot = f.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(f.substr(start, dot - start));
    parts.push_back(f.substr(start));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    std::array<int, 3> v = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        v[i] = std::atoi(parts[i].c_str());
    return !(ProgramVersion > v);
}

std::optional<TServerMessage> PickServerMessage(const std::string& page, uint32_t nLastId)
{
    size_t start = 0;
    while (start <= page.size()) {
        size_t end = page.find('\n', start);
        if (end == std::string::npos)
            end = page.size();
        const std::string line = Trim(page.substr(start, end - start));
        start = end + 1;
        if (line.empty() || (line.size() >= 2 && line.compare(0, 2, "//") == 0))
            continue;
        const std::vector<std::string> f = Fields(line);
        if (f.size() != 4)
            continue;
        const uint32_t id = static_cast<uint32_t>(std::strtoul(Trim(f[0]).c_str(), nullptr, 10));
        if (id <= nLastId || !ServerFilterAdmits(f[1]))
            continue;
        return TServerMessage{id, Trim(f[3])};
    }
    return std::nullopt;
}

void ProcessServerMessages(const std::string& page, const std::string& host)
{
    uint32_t nLast = 0;
    {
        std::lock_guard lock(OptionsMutex());
        nLast = platform::GetPrivateProfileInt(OptionsSection, "LastProcessedMsgId", 0, GetOptionsFilePath());
    }
    const std::optional<TServerMessage> message = PickServerMessage(page, nLast);
    if (!message)
        return;
    // The text is only ever shown, never interpreted.
    WindowServices().messageBox(message->sText, "Message received from " + host, platform::MB_ICONINFORMATION);
    std::lock_guard lock(OptionsMutex());
    LastProcessedMsgId.store(message->nId);
    platform::WritePrivateProfileString(OptionsSection, "LastProcessedMsgId", std::to_string(message->nId),
                                        GetOptionsFilePath());
}

} // namespace ui
