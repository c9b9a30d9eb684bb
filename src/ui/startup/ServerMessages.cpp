#include "ui/startup/ServerMessages.h"

#include "platform/CurlLibrary.h"
#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "settings/Options.h"
#include "ui/services/WindowServices.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <new>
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

// The number the text begins with: its leading decimal digits, 0 when it
// begins with anything else (a sign, a tab).  Ids past the unsigned range
// stay at its top.
uint32_t LeadingNumber(const std::string& text)
{
    uint64_t n = 0;
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(text[i] - '0'), UINT32_MAX);
    return static_cast<uint32_t>(n);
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
        const uint32_t id = LeadingNumber(Trim(f[0]));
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

void ProcessServerMessagesAtStart(const std::string& sCaFile)
{
    TServerFetchOptions fetch;
    fetch.sAddress = platform::GetPrivateProfileString(OptionsSection, "ServerMessagesAddress", "", GetOptionsFilePath());
    fetch.sCaFile = sCaFile;
    std::string page, error;
    if (!fetch.sAddress.empty() && FetchServerMessagePage(fetch, page, error))
        ProcessServerMessages(page, AddressHost(fetch.sAddress));
}

namespace {

struct TPageSink {
    std::string* pPage;
    size_t nMax;
    bool bTooLarge = false;
};

size_t OnPageBytes(char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<TPageSink*>(user);
    const size_t n = size * count;
    if (sink.pPage->size() + n > sink.nMax) {
        sink.bTooLarge = true;
        return 0;
    }
    // No exception may cross the library's C frames.
    try {
        sink.pPage->append(data, n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return n;
}

} // namespace

std::string AddressHost(const std::string& address)
{
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = address.find_first_of(":/?#", start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool FetchServerMessagePage(const TServerFetchOptions& options, std::string& page, std::string& error)
{
    page.clear();
    if (options.sAddress.rfind("https://", 0) != 0) {
        error = "the message address must be an https:// address";
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "no HTTP session";
        return false;
    }
    TPageSink sink{&page, options.nMaxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, options.sAddress.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "InetURL:/1.0");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.nConnectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.nTotalMs);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnPageBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (!options.sCaFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.sCaFile.c_str());
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (sink.bTooLarge) {
        error = "the message page is larger than " + std::to_string(options.nMaxBytes) + " bytes";
        page.clear();
        return false;
    }
    if (code != CURLE_OK) {
        error = curl_easy_strerror(code);
        page.clear();
        return false;
    }
    if (status != 200) {
        error = "the server answered " + std::to_string(status);
        page.clear();
        return false;
    }
    return true;
}

} // namespace ui
