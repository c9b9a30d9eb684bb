#include "endgame/OnlineTablebase.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>

#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "board/texts/SquareNames.h"
#include "endgame/TablebaseAnswerCheck.h"
#include "endgame/TablebaseCacheFiles.h"
#include "settings/Options.h"
#include "platform/CurlLibrary.h"
#include "platform/ProgramLog.h"
#include "platform/Ticks.h"

namespace {

struct TClientState {
    std::mutex m_mutex;
    std::string m_address;        // under m_mutex
    bool m_bLoopback = false;     // under m_mutex: the address is this machine's
    long m_connectMs = 5000;      // under m_mutex
    long m_totalMs = 15000;       // under m_mutex
    size_t m_maxBytes = 1 << 20;  // under m_mutex
    std::string m_lastError;      // under m_mutex
    // Key: the FEN as the probe asked it, blanks written as "_"; a
    // placeholder (no value) while a probe runs or after it failed, so that
    // it is not asked again.
    TLichessCache m_cache; // under m_mutex
};

TClientState& Client()
{
    static TClientState state;
    return state;
}

// The key of a FEN: its blanks written as "_".
std::string CacheKey(std::string fen)
{
    std::replace(fen.begin(), fen.end(), ' ', '_');
    return fen;
}

// The answer of the service is read by looking for its keys as literal
// texts, quotes and colon included, without parsing the JSON around them:
// only the keys below bind, and a field the service adds or orders otherwise
// does not stop the reading.
constexpr std::string_view kKeyWdl = "\"wdl\":";
constexpr std::string_view kKeyCategory = "\"category\":";
constexpr std::string_view kKeyDtm = "\"dtm\":";
constexpr std::string_view kKeyDtz = "\"dtz\":";
constexpr std::string_view kKeyMoves = "\"moves\":";
constexpr std::string_view kKeyUci = "\"uci\":";

// The value after a key: missing at the end of the text, null for a value
// beginning with "," or "null", else the leading integer (0 without digits).
struct TKeyValue {
    enum { Missing, Null, Number } m_kind = Missing;
    long m_value = 0;
    const char* m_pText = nullptr; // where the value begins
};

TKeyValue ValueAfterKey(const std::string& text, size_t key, std::string_view name)
{
    size_t i = key + name.size();
    while (i < text.size() && text[i] == ' ')
        ++i;
    TKeyValue value;
    if (i >= text.size())
        return value;
    value.m_pText = text.c_str() + i;
    if (text[i] == ',' || text.compare(i, 4, "null") == 0) {
        value.m_kind = TKeyValue::Null;
        return value;
    }
    value.m_kind = TKeyValue::Number;
    value.m_value = std::strtol(value.m_pText, nullptr, 10);
    return value;
}

int8_t SignValue(const TKeyValue& v)
{
    if (v.m_kind == TKeyValue::Null)
        return -2;
    return static_cast<int8_t>(v.m_value > 0 ? 1 : v.m_value < 0 ? -1 : 0);
}

// A result from "wdl" found from the position 'from' on, else from the
// "category" after it; false when neither gives one.
bool ReadResultFrom(const std::string& text, size_t from, int8_t& result)
{
    const size_t wdl = text.find(kKeyWdl, from);
    if (wdl != std::string::npos) {
        const TKeyValue v = ValueAfterKey(text, wdl, kKeyWdl);
        if (v.m_kind == TKeyValue::Missing)
            return false;
        result = SignValue(v);
        return true;
    }
    const size_t category = text.find(kKeyCategory, from);
    if (category == std::string::npos)
        return false;
    result = ParseTablebaseCategory(text.c_str() + category + kKeyCategory.size());
    return true;
}

// The distance to mate of the first "dtm" from 'from' on; false when it is
// missing or has no value.
bool ReadDtmFrom(const std::string& text, size_t from, int16_t& dtm)
{
    const size_t key = text.find(kKeyDtm, from);
    if (key == std::string::npos)
        return false;
    const TKeyValue v = ValueAfterKey(text, key, kKeyDtm);
    if (v.m_kind == TKeyValue::Missing)
        return false;
    dtm = v.m_kind == TKeyValue::Null ? int16_t{-32768} : static_cast<int16_t>(v.m_value);
    return true;
}

// The distance to zeroing of the first "dtz" from 'from' on (255 without
// one); false when its sign contradicts the result (a win counts up, a loss
// down, a draw has none): such an answer is not the position's.
bool ReadDtzFrom(const std::string& text, size_t from, int8_t result, uint8_t& dtz)
{
    dtz = 255;
    const size_t key = text.find(kKeyDtz, from);
    if (key == std::string::npos)
        return true;
    const TKeyValue v = ValueAfterKey(text, key, kKeyDtz);
    if (v.m_kind == TKeyValue::Missing)
        return true;
    dtz = ParseTablebaseDtz(v.m_pText);
    if (v.m_kind != TKeyValue::Number)
        return true;
    const auto raw = static_cast<int16_t>(v.m_value);
    return !((result == 1 && raw <= 0) || (result == -1 && raw > 0) || (result == 0 && raw != 0));
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* pair = static_cast<std::pair<std::string*, size_t>*>(user);
    const size_t n = size * count;
    if (pair->first->size() + n > pair->second)
        return 0; // too long: the transfer ends with an error
    // No exception may cross the library's C frames: no memory ends the
    // transfer with an error instead.
    try {
        pair->first->append(data, n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return n;
}

// How one request ended.
enum class TFetch {
    Answered,
    Refused,     // an answer that is not one: too long, an error status
    Unavailable, // no answer in time, no connection, or the service asks to wait
};

struct TFetchLimits {
    long m_connectMs = 0, m_totalMs = 0;
    size_t m_maxBytes = 0;
    bool m_bLoopback = false;
};

// One GET; anything but a complete 2xx answer is a failure with the reason.
TFetch Fetch(const std::string& url, const TFetchLimits& limits, std::string& body, std::string& error)
{
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "No internet connection";
        return TFetch::Unavailable;
    }
    std::pair<std::string*, size_t> sink{&body, limits.m_maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "InetURL:/1.0");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.m_connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.m_totalMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Plain http only to this machine, and then straight, never through a
    // proxy that would carry it off the machine.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, limits.m_bLoopback ? "http,https" : "https");
    if (limits.m_bLoopback)
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (code == CURLE_WRITE_ERROR) {
        error = "The tablebase answer is too long";
        return TFetch::Refused;
    }
    if (code != CURLE_OK) {
        error = std::string("Tablebase request failed: ") + curl_easy_strerror(code);
        return TFetch::Unavailable;
    }
    if (status < 200 || status > 299) {
        error = "The tablebase answered with status " + std::to_string(status);
        return status == 429 || status >= 500 ? TFetch::Unavailable : TFetch::Refused;
    }
    return TFetch::Answered;
}

std::string UrlEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '/' || c == '_')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::atomic<int32_t> LichessPendingProbes{0};

TLichessCache::const_iterator FindLichessCacheKey(const std::string& key, const TLichessCache& cache)
{
    // The move number, after the last "_", does not count.
    const size_t last = key.rfind('_');
    if (last == std::string::npos)
        return cache.end();
    const std::string position = key.substr(0, last);
    const auto it = cache.lower_bound(position);
    return it != cache.end() && it->first.compare(0, position.size(), position) == 0 ? it : cache.end();
}

bool EnterTablebaseProbe()
{
    // Waiting for the count to fall to 0 keeps probes apart in practice; it
    // is no lock, and two callers that both see 0 start together.
    constexpr int kYields = 4097;
    constexpr uint32_t kSleepMs = 50;
    constexpr uint32_t kMostMs = 1500;
    for (int i = 0; i < kYields && LichessPendingProbes.load(std::memory_order_acquire) != 0; ++i)
        std::this_thread::yield();
    for (uint32_t slept = 0; slept < kMostMs && LichessPendingProbes.load(std::memory_order_acquire) != 0;
         slept += kSleepMs)
        platform::SleepMs(kSleepMs);
    if (LichessPendingProbes.load(std::memory_order_acquire) != 0)
        return false;
    LichessPendingProbes.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void LeaveTablebaseProbe()
{
    LichessPendingProbes.fetch_sub(1, std::memory_order_acq_rel);
}

int8_t ParseTablebaseCategory(const char* text)
{
    const std::string_view t(text);
    const auto starts = [&](std::string_view word) { return t.substr(0, word.size()) == word; };
    if (starts("\"win\"") || starts("\"cursed-win\""))
        return 1;
    if (starts("\"loss\"") || starts("\"blessed-loss\""))
        return -1;
    if (starts("\"draw\""))
        return 0;
    return -2;
}

uint8_t ParseTablebaseDtz(const char* text)
{
    if (text[0] == ',' || std::strncmp(text, "null", 4) == 0)
        return 255;
    const auto v = static_cast<int16_t>(std::strtol(text, nullptr, 10));
    if (v >= 0)
        return static_cast<uint8_t>(std::min<int>(v, 254));
    return v >= -255 ? static_cast<uint8_t>(-v) : uint8_t{255};
}

bool ParseTablebaseAnswer(const std::string& text, TTablebaseAnswer& answer)
{
    TTablebaseAnswer a;
    // The position's result: the first "wdl" anywhere, else the first
    // "category", whose answer then has no distance of its own yet.
    const size_t wdl = text.empty() ? std::string::npos : text.find(kKeyWdl);
    const TKeyValue wdlValue = wdl == std::string::npos ? TKeyValue{} : ValueAfterKey(text, wdl, kKeyWdl);
    if (wdlValue.m_kind != TKeyValue::Missing) {
        a.m_result = SignValue(wdlValue);
    } else {
        const size_t category = text.find(kKeyCategory);
        if (category == std::string::npos)
            return false;
        a.m_result = ParseTablebaseCategory(text.c_str() + category + kKeyCategory.size());
    }
    if (!ReadDtmFrom(text, 0, a.m_dtm) || !ReadDtzFrom(text, 0, a.m_result, a.m_dtz))
        return false;
    const size_t moves = text.find(kKeyMoves);
    if (moves == std::string::npos)
        return false;
    for (size_t uci = text.find(kKeyUci, moves); uci != std::string::npos; uci = text.find(kKeyUci, uci + 1)) {
        if (a.m_moves.size() >= static_cast<size_t>(MAX_MOVES))
            return false; // more moves than a legal position has
        size_t i = uci + kKeyUci.size();
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i < text.size() && text[i] == '"')
            ++i;
        if (i + 5 > text.size())
            return false;
        TTablebaseMove move;
        // A square name that cannot be read throws: the probe ends without answer.
        move.m_from = static_cast<uint8_t>(String2Square(std::string_view(text).substr(i, 2)));
        move.m_to = static_cast<uint8_t>(String2Square(std::string_view(text).substr(i + 2, 2)));
        switch (text[i + 4]) {
        case '"': move.m_promotion = 0; break;
        case 'q': move.m_promotion = 12; break;
        case 'r': move.m_promotion = 8; break;
        case 'b': move.m_promotion = 4; break;
        case 'n': move.m_promotion = 16; break;
        default: return false;
        }
        if (!ReadResultFrom(text, uci, move.m_result) || !ReadDtmFrom(text, uci, move.m_dtm) ||
            !ReadDtzFrom(text, uci, move.m_result, move.m_dtz))
            return false;
        a.m_moves.push_back(move);
    }
    answer = std::move(a);
    return true;
}

bool IsUsableTablebaseAnswer(const TTablebaseAnswer& answer)
{
    const auto isResult = [](int8_t r) { return r >= -2 && r <= 1; };
    if (!isResult(answer.m_result) || (answer.m_result == -2 && answer.m_dtm == -32768) || answer.m_moves.size() > 255)
        return false;
    for (const TTablebaseMove& m : answer.m_moves)
        if (!isResult(m.m_result) || m.m_from == m.m_to || m.m_from >= 64 || m.m_to >= 64)
            return false;
    return true;
}

namespace {

// Whether a host, as the URL parser of the requests gives it (short and
// hexadecimal forms of an address already written dotted), is this
// machine: 127.x.y.z, ::1 or "localhost".  A name that merely resolves there
// does not count: what it resolves to may change.
bool IsLoopbackHost(std::string host)
{
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 &&
               std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    }
    return false;
}

// One part of a URL by the parser the requests use; false when it has none.
bool UrlPart(CURLU* url, CURLUPart part, std::string& text)
{
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value)
        return false;
    text = value;
    curl_free(value);
    return true;
}

} // namespace

const char* const kTablebaseAddressRule =
    "the tablebase address must be an https:// address (plain http:// only to this machine: 127.0.0.1, ::1 or "
    "localhost), without a user name or password";

TTablebaseAddress ClassifyTablebaseAddress(const std::string& address)
{
    if (address.empty())
        return TTablebaseAddress::None;
    CURLU* url = curl_url();
    if (!url)
        return TTablebaseAddress::Refused;
    std::string scheme, host, user;
    const bool bParsed = curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
                         UrlPart(url, CURLUPART_SCHEME, scheme) && UrlPart(url, CURLUPART_HOST, host);
    const bool bCredentials = bParsed && (UrlPart(url, CURLUPART_USER, user) || UrlPart(url, CURLUPART_PASSWORD, user));
    curl_url_cleanup(url);
    if (!bParsed || bCredentials || host.empty())
        return TTablebaseAddress::Refused;
    const bool bLoopback = IsLoopbackHost(host);
    if (scheme == "https")
        return bLoopback ? TTablebaseAddress::Loopback : TTablebaseAddress::Secure;
    return scheme == "http" && bLoopback ? TTablebaseAddress::Loopback : TTablebaseAddress::Refused;
}

bool SetTablebaseAddress(const std::string& address)
{
    const TTablebaseAddress kind = ClassifyTablebaseAddress(address);
    if (kind == TTablebaseAddress::Refused)
        return false;
    std::lock_guard lock(Client().m_mutex);
    TClientState& c = Client();
    // The answers of another service are not this one's.
    if (address != c.m_address)
        c.m_cache.clear();
    c.m_address = address;
    c.m_bLoopback = kind == TTablebaseAddress::Loopback;
    return true;
}

std::string GetTablebaseAddress()
{
    std::lock_guard lock(Client().m_mutex);
    return Client().m_address;
}

void SetTablebaseLimits(long connectMs, long totalMs, size_t maxBytes)
{
    std::lock_guard lock(Client().m_mutex);
    Client().m_connectMs = connectMs;
    Client().m_totalMs = totalMs;
    Client().m_maxBytes = maxBytes;
}

std::optional<TTablebaseAnswer> FindTablebaseAnswer(const std::string& fen)
{
    std::lock_guard lock(Client().m_mutex);
    const auto it = FindLichessCacheKey(CacheKey(fen), Client().m_cache);
    return it == Client().m_cache.end() ? std::nullopt : it->second;
}

void ClearTablebaseCache()
{
    std::lock_guard lock(Client().m_mutex);
    Client().m_cache.clear();
}

std::string LastTablebaseError()
{
    std::lock_guard lock(Client().m_mutex);
    return Client().m_lastError;
}

namespace {

bool SameAnswer(const TTablebaseAnswer& a, const TTablebaseAnswer& b)
{
    if (a.m_result != b.m_result || a.m_dtm != b.m_dtm || a.m_dtz != b.m_dtz || a.m_moves.size() != b.m_moves.size())
        return false;
    for (size_t i = 0; i < a.m_moves.size(); ++i) {
        const TTablebaseMove &x = a.m_moves[i], &y = b.m_moves[i];
        if (x.m_from != y.m_from || x.m_to != y.m_to || (x.m_promotion & 0x1F) != (y.m_promotion & 0x1F) ||
            x.m_result != y.m_result || x.m_dtm != y.m_dtm || x.m_dtz != y.m_dtz)
            return false;
    }
    return true;
}

} // namespace

TTablebaseMerge MergeTablebaseAnswer(const std::string& key, const TTablebaseAnswer& answer)
{
    std::lock_guard lock(Client().m_mutex);
    std::optional<TTablebaseAnswer>& entry = Client().m_cache[CacheKey(key)];
    const TTablebaseMerge merge =
        !entry ? TTablebaseMerge::New : SameAnswer(*entry, answer) ? TTablebaseMerge::Same : TTablebaseMerge::Differs;
    entry = answer;
    return merge;
}

namespace {

// What the probe found before asking.
enum class TProbeStart { Ask, Cached, NoAddress, Off };

// Under the client's lock: whether this probe sends the request, and then
// the placeholder that keeps every other probe of the position from asking.
TProbeStart StartProbe(TClientState& c, const std::string& key, std::string& url, TFetchLimits& limits)
{
    // A negative LichessLevels switches the service off for every problem,
    // also for one that names its own levels.
    if (LichessLevels.load(std::memory_order_relaxed) < 0) {
        c.m_lastError = "The tablebase is switched off (LichessLevels below 0)";
        return TProbeStart::Off;
    }
    if (FindLichessCacheKey(key, c.m_cache) != c.m_cache.end())
        return TProbeStart::Cached;
    c.m_cache.emplace(key, std::nullopt);
    // Without a connection there is no answer; the placeholder stays, as
    // after any failed probe.
    if (c.m_address.empty()) {
        c.m_lastError = "No internet connection";
        return TProbeStart::NoAddress;
    }
    url = c.m_address;
    limits = {c.m_connectMs, c.m_totalMs, c.m_maxBytes, c.m_bLoopback};
    return TProbeStart::Ask;
}

// The answer's text made an answer that holds for the position of the
// probe, or the reason it is not used.
bool ReadCheckedAnswer(const std::string& fen, const std::string& body, TTablebaseAnswer& answer, std::string& error)
{
    try {
        if (!ParseTablebaseAnswer(body, answer)) {
            error = "The tablebase answer cannot be read";
            return false;
        }
    } catch (const ChessException& e) {
        error = std::string("The tablebase answer cannot be read: ") + e.what();
        return false;
    } catch (const std::bad_alloc&) {
        error = "The tablebase answer cannot be read: out of memory";
        return false;
    }
    std::string reason;
    if (!IsUsableTablebaseAnswer(answer))
        reason = "a value out of its range";
    else if (CheckTablebaseAnswer(fen, answer, &reason) == TTablebaseAnswerCheck::Consistent)
        return true;
    error = "The tablebase answer does not hold for the position: " + reason;
    // A service that answers what cannot be may be busy or failing: leave
    // the processor to the other threads once before going on.
    std::this_thread::yield();
    return false;
}

} // namespace

uint8_t ProbeOnlineTablebase(const uint8_t* pStartSquares, const std::string& fen, TTablebaseProbeCallback callback)
{
    const std::string key = CacheKey(fen);
    TClientState& c = Client();
    std::string address;
    TFetchLimits limits;
    TProbeStart start = TProbeStart::NoAddress;
    {
        std::lock_guard lock(c.m_mutex);
        start = StartProbe(c, key, address, limits);
    }
    uint8_t code = start == TProbeStart::Cached ? TABLEBASE_PROBE_CACHED : TABLEBASE_PROBE_NO_ANSWER;
    if (start == TProbeStart::Ask) {
        std::string body, error;
        TTablebaseAnswer answer;
        const TFetch fetched = Fetch(address + "standard?fen=" + UrlEncode(key), limits, body, error);
        const bool bUsable = fetched == TFetch::Answered && ReadCheckedAnswer(fen, body, answer, error);
        if (fetched == TFetch::Answered && !bUsable)
            platform::WriteProgramLog("Tablebase answer for " + key + " dropped: " + error);
        {
            // A failed probe keeps its placeholder: the position is not asked
            // again until the cache is cleared.
            std::lock_guard lock(c.m_mutex);
            if (bUsable) {
                c.m_cache[key] = answer;
                code = TABLEBASE_PROBE_STORED;
            }
            c.m_lastError = bUsable ? "" : error;
        }
        if (bUsable && pStartSquares)
            WriteLichessCacheFile(address, key, answer, pStartSquares);
    }
    if (callback)
        callback(key, code);
    return code;
}

bool FindTablebaseCacheEntry(const TChessboard& node, std::vector<TTablebaseCacheRecord>& records)
{
    records.clear();
    const std::optional<TTablebaseAnswer> answer = FindTablebaseAnswer(ToFen(node, false));
    if (!answer)
        return false;
    for (const TTablebaseMove& m : answer->m_moves)
        records.push_back({PackMove(m.m_from, m.m_to, m.m_promotion), m.m_result, m.m_dtm, m.m_dtz});
    return true;
}

namespace {

// The group of a move from its outcome t and distance s, for the side to
// move at the node.
int16_t GroupKey(int8_t t, int16_t s, bool bWhiteToMove)
{
    constexpr int16_t kNotGiven = INT16_MIN;
    const bool bNoDistance = s == kNotGiven || s == 0;
    if (s == kNotGiven && t < -1)
        return kNotGiven;
    if ((bNoDistance && t == 0) || (s == 0 && t < -1))
        return 0;
    if (bNoDistance && t == -1)
        return bWhiteToMove ? 32767 : -32767;
    if (bNoDistance && t > 0)
        return bWhiteToMove ? -32767 : 32767;
    if (!bWhiteToMove)
        return s;
    const int negated = -static_cast<int>(s);
    if (negated % 2 == 0 && negated >= 1 && negated <= 0x7FFE)
        return static_cast<int16_t>(negated + 1);
    return static_cast<int16_t>(negated);
}

} // namespace

bool GroupMovesByResult(const TTablebaseAnswer* pAnswer, TTablebaseGroups& groups, const TChessboard& node)
{
    if (!pAnswer)
        return false;
    for (const TTablebaseMove& m : pAnswer->m_moves) {
        const TMove move = PackMove(m.m_from, m.m_to, m.m_promotion);
        const TPieceCode piece = m.m_from < 64 ? node.m_squares[m.m_from] : TPieceCode{EMPTY};
        const bool bCapture = (m.m_to < 64 && node.m_squares[m.m_to] != EMPTY) ||
                              ((piece & KIND_MASK) == KIND_PAWN && (m.m_from & 7) != (m.m_to & 7));
        char text[8] = {};
        MoveToString(move, text, piece, bCapture);
        groups[GroupKey(m.m_result, m.m_dtm, node.IsWhiteToMove())].push_back({move, text, m.m_dtz});
    }
    return true;
}
