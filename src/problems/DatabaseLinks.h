#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A problem's description may name the problem in outside databases ("Y123",
// "P1234567", "YACPDB=123") or hold web addresses; the window draws it as
// plain and link segments and opens a link's address in the browser.

struct TDescriptionSegment {
    std::string m_sText;    // the part of the text as written
    std::string m_sAddress; // the link's address; empty for plain text
    std::string m_sThird;   // unused by the segments made here
};

TDescriptionSegment MakeDescriptionSegment(std::string text, std::string address = {}, std::string third = {});

// The base addresses of the services the keys name (settings: a service
// that moves needs no new program).  A key whose base is empty stays plain
// text.
struct TDatabaseAddresses {
    std::string m_sYacpdb;    // key Y or YACPDB=
    std::string m_sPdb;       // key P
    std::string m_sMeson;     // key M
    std::string m_sAlbrecht;  // key A
    std::string m_sGameknot;  // key G
    std::string m_sChessStar; // key S
};

// Splits the text at its first web address ("http://" or "https://", up to
// the next blank); false and no segment when it has none.
bool OpenProblemDatabaseLink(std::string_view text, std::vector<TDescriptionSegment>& segments);

// The earliest key from `start` in the upper-case copy of the text (one-letter
// keys only where the text itself has the capital and no letter or digit
// stands before it), or npos.
size_t FindNextDatabaseKey(std::string_view upper, size_t start, std::string_view text);
// The key at `pos`: its digits, their value and the position after it; a web
// address has no digits and ends at the first character no address holds.
void ParseDatabaseKey(std::string_view upper, size_t pos, std::string& digits, uint64_t& value, size_t& end);

// Splits the text at every key and web address; false when it has none.
bool BuildProblemDatabaseUrl(std::string_view text, std::vector<TDescriptionSegment>& segments,
                             const TDatabaseAddresses& addresses);

// Fits the segments to a shortened display text: the segment where the
// texts part takes the rest of the shortened text (keeping its address), the
// later ones go.  Without bForce false (and nothing changed) when a link
// would be lost.  True and nothing changed when the segments fit.
bool UpdateDescriptionSegments(std::vector<TDescriptionSegment>& segments, std::string_view shortened, bool bForce);
