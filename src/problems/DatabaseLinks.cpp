#include "problems/DatabaseLinks.h"

#include "platform/CodePoints.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool IsAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// No letter or digit of any script stands just before pos.
bool StartsAfterWordBoundary(std::string_view upper, size_t pos)
{
    return pos == 0 || !platform::IsLetterOrDigit(platform::CodePointBefore(upper, pos));
}

bool IsAddressChar(char c)
{
    return IsAlnum(c) || std::strchr("!#$%&'()*+-./=?_", c) != nullptr;
}

// The address a key names; empty when its service has no base set.
std::string KeyAddress(char letter, const std::string& digits, const TDatabaseAddresses& a)
{
    const auto with = [&](const std::string& base, const std::string& path, const std::string& tail = {}) {
        return base.empty() ? std::string() : base + path + digits + tail;
    };
    switch (letter) {
    case 'Y': return with(a.m_sYacpdb, "/?id=");
    case 'P': return with(a.m_sPdb, "/search.jsp?expression=PROBID='P", "'");
    case 'M': return with(a.m_sMeson, "/meson/pidsearch.pl?pid=", "&type=search");
    case 'A': return with(a.m_sAlbrecht, "/search5.php?spalten=ProblemNr&search=");
    case 'G': return with(a.m_sGameknot, "/comment.pl?t=2&k=");
    case 'S': return with(a.m_sChessStar, "/en/competitions/standard/annual/annual.php?ELEMENT_ID=");
    default: return {};
    }
}

} // namespace

TDescriptionSegment MakeDescriptionSegment(std::string text, std::string address, std::string third)
{
    return {std::move(text), std::move(address), std::move(third)};
}

bool OpenProblemDatabaseLink(std::string_view text, std::vector<TDescriptionSegment>& segments)
{
    const std::string upper = Upper(text);
    size_t at = upper.find("HTTP://");
    if (at == std::string::npos)
        at = upper.find("HTTPS://");
    if (at == std::string::npos)
        return false;
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos)
        end = text.size();
    if (at > 0)
        segments.push_back(MakeDescriptionSegment(std::string(text.substr(0, at))));
    const std::string address(text.substr(at, end - at));
    segments.push_back(MakeDescriptionSegment(address, address));
    if (end < text.size())
        segments.push_back(MakeDescriptionSegment(std::string(text.substr(end))));
    return true;
}

size_t FindNextDatabaseKey(std::string_view upper, size_t start, std::string_view text)
{
    size_t best = std::string_view::npos;
    const auto note = [&](size_t pos) { best = std::min(best, pos); };
    for (size_t pos = upper.find("YACPDB=", start); pos != std::string_view::npos; pos = upper.find("YACPDB=", pos + 7))
        if (StartsAfterWordBoundary(upper, pos) && pos + 7 < upper.size() && IsDigit(upper[pos + 7])) {
            note(pos);
            break;
        }
    for (size_t pos = start; pos < upper.size(); ++pos) {
        const char c = text[pos];
        if (std::strchr("PAMYGS", c) != nullptr && c != 0 && StartsAfterWordBoundary(upper, pos) &&
            pos + 1 < upper.size() && IsDigit(upper[pos + 1])) {
            note(pos);
            break;
        }
    }
    for (size_t pos = upper.find("HTTP", start); pos != std::string_view::npos; pos = upper.find("HTTP", pos + 4)) {
        if (!StartsAfterWordBoundary(upper, pos))
            continue;
        const size_t after = pos + 4 + (pos + 4 < upper.size() && upper[pos + 4] == 'S' ? 1 : 0);
        if (upper.substr(after, 3) == "://") {
            note(pos);
            break;
        }
    }
    return best;
}

void ParseDatabaseKey(std::string_view upper, size_t pos, std::string& digits, uint64_t& value, size_t& end)
{
    digits.clear();
    value = 0;
    if (upper.substr(pos, 4) == "HTTP") {
        const size_t scheme = upper.find("://", pos);
        if (scheme == std::string_view::npos || scheme > pos + 5) {
            end = pos + 1;
            return;
        }
        end = scheme + 3;
        while (end < upper.size() && IsAddressChar(upper[end]))
            ++end;
        return;
    }
    end = pos + (upper.substr(pos, 7) == "YACPDB=" ? 7 : 1);
    while (end < upper.size() && IsDigit(upper[end])) {
        digits += upper[end];
        value = value * 10 + static_cast<uint64_t>(upper[end] - '0');
        ++end;
    }
}

bool BuildProblemDatabaseUrl(std::string_view text, std::vector<TDescriptionSegment>& segments,
                             const TDatabaseAddresses& addresses)
{
    const std::string upperAll = Upper(text);
    size_t from = 0;
    bool bMade = false;
    while (from < text.size()) {
        const std::string_view rest = text.substr(from);
        const std::string_view upper = std::string_view(upperAll).substr(from);
        size_t pos = FindNextDatabaseKey(upper, 0, rest);
        std::string digits, address;
        uint64_t value = 0;
        size_t end = 0;
        // A key whose service has no address set is plain text.
        while (pos != std::string_view::npos) {
            ParseDatabaseKey(upper, pos, digits, value, end);
            address = upper.substr(pos, 4) == "HTTP" ? std::string(rest.substr(pos, end - pos))
                                                     : KeyAddress(upper[pos], digits, addresses);
            if (!address.empty())
                break;
            pos = FindNextDatabaseKey(upper, std::max(end, pos + 1), rest);
        }
        if (pos == std::string_view::npos)
            break;
        if (pos > 0)
            segments.push_back(MakeDescriptionSegment(std::string(rest.substr(0, pos))));
        segments.push_back(MakeDescriptionSegment(std::string(rest.substr(pos, end - pos)), address));
        bMade = true;
        from += end;
    }
    if (bMade && from < text.size())
        segments.push_back(MakeDescriptionSegment(std::string(text.substr(from))));
    return bMade;
}

bool UpdateDescriptionSegments(std::vector<TDescriptionSegment>& segments, std::string_view shortened, bool bForce)
{
    size_t joined = 0;
    size_t k = 0;
    for (; k < segments.size(); ++k) {
        const std::string& t = segments[k].m_sText;
        if (joined + t.size() > shortened.size() || shortened.substr(joined, t.size()) != t)
            break;
        joined += t.size();
    }
    if (k == segments.size())
        return true;
    if (!bForce)
        for (size_t i = k + 1; i < segments.size(); ++i)
            if (!segments[i].m_sAddress.empty())
                return false;
    segments[k].m_sText = std::string(shortened.substr(joined));
    segments.resize(k + 1);
    return true;
}
