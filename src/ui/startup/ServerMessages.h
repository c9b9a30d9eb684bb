#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The messages of the program's web server: a page of lines
// "id;version filter;reserved;text", of which at most one newer than the
// last shown and meant for this version is shown per start.
namespace ui {

struct TServerMessage {
    uint32_t nId = 0;
    std::string sText;
};

// Whether a version filter ("*", "ANY", "ALL", "major.minor[.patch]", any
// case) admits this program's version.
bool ServerFilterAdmits(const std::string& filter);

// The first message of the page with an id above nLastId that the filter
// admits; none when there is no such line.
std::optional<TServerMessage> PickServerMessage(const std::string& page, uint32_t nLastId);

// How the message page is fetched: over HTTPS only, the server's certificate
// and name checked, no redirects, a short time limit and a size cap.  The
// address is the setting ServerMessagesAddress; m_sCaFile, when given,
// replaces the system's certificate authorities (a test's own).
struct TServerFetchOptions {
    std::string sAddress;
    long nConnectMs = 2000;
    long nTotalMs = 4000;
    size_t nMaxBytes = 64 * 1024;
    std::string sCaFile;
};

// Fetches the page; false with the reason on any failure.  Blocks for at
// most the time limit.
bool FetchServerMessagePage(const TServerFetchOptions& options, std::string& page, std::string& error);

// The host of an address ("https://host:port/path" gives "host").
std::string AddressHost(const std::string& address);

// Shows the page's message, if any, as plain text with the host in the
// caption, and keeps its id in options.ini so that it is shown once.
void ProcessServerMessages(const std::string& page, const std::string& host);

// The start's message: the page at the address options.ini names
// (ServerMessagesAddress, read from the file since the options are not read
// yet) fetched and processed, the box without owner as no window exists yet.
// sCaFile: as in TServerFetchOptions.
void ProcessServerMessagesAtStart(const std::string& sCaFile = {});

} // namespace ui
