#include "endgame/OnlineTablebase.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "board/Fen.h"
#include "board/MoveText.h"
#include "endgame/TablebaseCacheFiles.h"

namespace {

struct TClientState {
    std::mutex m_mutex;
    std::string m_address;        // under m_mutex
    long m_connectMs = 5000;      // under m_mutex
    long m_totalMs = 15000;       // under m_mutex
    size_t m_maxBytes = 1 << 20;  // under m_mutex
    std::string m_lastError;      // under m_mutex
    // Key: the FEN without its move counters; a placeholder (no value) while
    // a probe runs or after it failed, so that it is not asked again.
    std::map<std::string, std::optional<TTablebaseAnswer>> m_cache; // under m_mutex
    std::atomic<uint64_t> m_nRequests{0};
};

TClientState& Client()
{
    static TClientState state;
    return state;
}

// The position part of a FEN: the first four fields.
std::string PositionKey(const std::string& fen)
{
    std::string key;
    int fields = 0;
    bool inBlank = true;
    for (char c : fen) {
        const bool blank = c == ' ' || c == '_';
        if (!blank && inBlank && ++fields > 4)
            break;
        inBlank = blank;
        key += blank ? ' ' : c;
    }
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return key;
}

int SquareOf(char file, char rank)
{
    return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8' ? (file - 'a') + 8 * (rank - '1') : -1;
}

int8_t CategoryResult(const std::string& c)
{
    if (c == "win" || c == "cursed-win")
        return 1;
    if (c == "loss" || c == "blessed-loss")
        return -1;
    if (c == "draw")
        return 0;
    return -2;
}

// The result of an object: the sign of "wdl", else its "category".
bool ReadResult(const nlohmann::json& o, int8_t& result)
{
    const auto wdl = o.find("wdl");
    if (wdl != o.end() && wdl->is_number_integer()) {
        const long long v = wdl->get<long long>();
        result = static_cast<int8_t>(v > 0 ? 1 : v < 0 ? -1 : 0);
        return true;
    }
    if (wdl != o.end() && wdl->is_null()) {
        result = -2;
        return true;
    }
    const auto category = o.find("category");
    if (category == o.end() || !category->is_string())
        return false;
    result = CategoryResult(category->get<std::string>());
    return true;
}

// "dtm": a number or null; a missing key makes the answer unusable.
bool ReadDtm(const nlohmann::json& o, int16_t& dtm)
{
    const auto it = o.find("dtm");
    if (it == o.end())
        return false;
    if (it->is_null()) {
        dtm = -32768;
        return true;
    }
    if (!it->is_number_integer())
        return false;
    const long long v = it->get<long long>();
    if (v < -32767 || v > 32767)
        return false;
    dtm = static_cast<int16_t>(v);
    return true;
}

uint8_t ReadDtz(const nlohmann::json& o)
{
    const auto it = o.find("dtz");
    if (it == o.end() || !it->is_number_integer())
        return 255;
    const long long v = it->get<long long>();
    if (v >= 0)
        return static_cast<uint8_t>(std::min<long long>(v, 254));
    return v >= -255 ? static_cast<uint8_t>(-v) : 255;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* pair = static_cast<std::pair<std::string*, size_t>*>(user);
    const size_t n = size * count;
    if (pair->first->size() + n > pair->second)
        return 0; // too long: the transfer ends with an error
    pair->first->append(data, n);
    return n;
}

// One GET; false with the reason for anything but a complete 2xx answer.
bool Fetch(const std::string& url, long connectMs, long totalMs, size_t maxBytes, std::string& body, std::string& error)
{
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "No internet connection";
        return false;
    }
    std::pair<std::string*, size_t> sink{&body, maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "InetURL:/1.0");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        error = code == CURLE_WRITE_ERROR ? "The tablebase answer is too long" : std::string("Tablebase request failed: ") + curl_easy_strerror(code);
        return false;
    }
    if (status < 200 || status > 299) {
        error = "The tablebase answered with status " + std::to_string(status);
        return false;
    }
    return true;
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

bool ParseTablebaseAnswer(const std::string& text, TTablebaseAnswer& answer)
{
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return false;
    TTablebaseAnswer a;
    if (!ReadResult(j, a.m_result) || !ReadDtm(j, a.m_dtm))
        return false;
    a.m_dtz = ReadDtz(j);
    const auto moves = j.find("moves");
    if (moves == j.end() || !moves->is_array() || moves->size() > static_cast<size_t>(MAX_MOVES))
        return false;
    for (const nlohmann::json& m : *moves) {
        if (!m.is_object())
            return false;
        const auto uci = m.find("uci");
        if (uci == m.end() || !uci->is_string())
            return false;
        const std::string u = uci->get<std::string>();
        if (u.size() < 4 || u.size() > 5)
            return false;
        TTablebaseMove move;
        const int from = SquareOf(u[0], u[1]), to = SquareOf(u[2], u[3]);
        if (from < 0 || to < 0 || from == to)
            return false;
        move.m_from = static_cast<uint8_t>(from);
        move.m_to = static_cast<uint8_t>(to);
        if (u.size() == 5) {
            switch (u[4]) {
            case 'q': move.m_promotion = 12; break;
            case 'r': move.m_promotion = 8; break;
            case 'b': move.m_promotion = 4; break;
            case 'n': move.m_promotion = 16; break;
            default: return false;
            }
        }
        if (!ReadResult(m, move.m_result) || !ReadDtm(m, move.m_dtm))
            return false;
        move.m_dtz = ReadDtz(m);
        a.m_moves.push_back(move);
    }
    answer = std::move(a);
    return true;
}

bool SetTablebaseAddress(const std::string& address)
{
    if (!address.empty() && address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
        return false;
    std::lock_guard lock(Client().m_mutex);
    Client().m_address = address;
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
    const auto it = Client().m_cache.find(PositionKey(fen));
    return it == Client().m_cache.end() ? std::nullopt : it->second;
}

void ClearTablebaseCache()
{
    std::lock_guard lock(Client().m_mutex);
    Client().m_cache.clear();
}

uint64_t TablebaseRequestCount()
{
    return Client().m_nRequests.load();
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
    std::optional<TTablebaseAnswer>& entry = Client().m_cache[PositionKey(key)];
    const TTablebaseMerge merge =
        !entry ? TTablebaseMerge::New : SameAnswer(*entry, answer) ? TTablebaseMerge::Same : TTablebaseMerge::Differs;
    entry = answer;
    return merge;
}

void ProbeOnlineTablebase(const uint8_t* pStartSquares, const std::string& fen, TTablebaseProbeCallback callback)
{
    std::string key = fen;
    std::replace(key.begin(), key.end(), ' ', '_');
    TClientState& c = Client();
    const std::string position = PositionKey(fen);
    std::string address;
    long connectMs = 0, totalMs = 0;
    size_t maxBytes = 0;
    bool bAsk = false;
    {
        std::lock_guard lock(c.m_mutex);
        address = c.m_address;
        connectMs = c.m_connectMs;
        totalMs = c.m_totalMs;
        maxBytes = c.m_maxBytes;
        if (address.empty())
            c.m_lastError = "No internet connection";
        else if (c.m_cache.emplace(position, std::nullopt).second)
            bAsk = true; // a placeholder: nobody else asks meanwhile
    }
    if (bAsk) {
        c.m_nRequests.fetch_add(1);
        std::string body, error;
        TTablebaseAnswer answer;
        const bool bAnswered = Fetch(address + "standard?fen=" + UrlEncode(key), connectMs, totalMs, maxBytes, body, error);
        const bool bParsed = bAnswered && ParseTablebaseAnswer(body, answer);
        if (bAnswered && !bParsed)
            error = "The tablebase answer cannot be read";
        {
            std::lock_guard lock(c.m_mutex);
            // A failed probe keeps its placeholder: the position is not asked
            // again until the cache is cleared.
            if (bParsed)
                c.m_cache[position] = answer;
            c.m_lastError = bParsed ? "" : error;
        }
        if (bParsed && pStartSquares)
            WriteLichessCacheFile(key, answer, pStartSquares);
    }
    if (callback)
        callback(key);
}

bool FindTablebaseCacheEntry(const TChessboard& node, std::vector<TTablebaseCacheRecord>& records)
{
    records.clear();
    const std::optional<TTablebaseAnswer> answer = FindTablebaseAnswer(ToFen(node, false));
    if (!answer)
        return false;
    for (const TTablebaseMove& m : answer->m_moves)
        records.push_back({MakeMove(m.m_from, m.m_to, m.m_promotion), m.m_result, m.m_dtm, m.m_dtz});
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
        const TMove move = MakeMove(m.m_from, m.m_to, m.m_promotion);
        const TPieceCode piece = m.m_from < 64 ? node.m_squares[m.m_from] : TPieceCode{EMPTY};
        const bool bCapture = (m.m_to < 64 && node.m_squares[m.m_to] != EMPTY) ||
                              ((piece & KIND_MASK) == KIND_PAWN && (m.m_from & 7) != (m.m_to & 7));
        char text[8] = {};
        MoveToString(move, text, piece, bCapture);
        groups[GroupKey(m.m_result, m.m_dtm, node.IsWhiteToMove())].push_back({move, text, m.m_dtz});
    }
    return true;
}
