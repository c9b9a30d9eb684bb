// The web server's messages: the version filter, the one-message rule and
// the id kept in options.ini.
#include "ui/WindowFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/TestTempDirectory.h"

#include "platform/PrivateProfile.h"
#include "settings/Options.h"
#include "ui/startup/ServerMessages.h"

using namespace ui;
using namespace uitest;

namespace {

class ServerMessagesTest : public WindowTest {};

// A loopback port nothing listens on (at the moment it is asked for).
int FreeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// The port takes connections within a few seconds.
bool WaitForListener(int port)
{
    for (int i = 0; i < 200; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool bUp = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (bUp)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST_F(ServerMessagesTest, FilterAdmitsThisVersionAndLater)
{
    const std::pair<const char*, bool> cases[] = {{"*", true},      {"any", true},    {"ALL", true},   {"7.7.20", true},
                                                  {"7.7", false},   {"7.7.19", false}, {"8", false},    {"8.0", true},
                                                  {"7.8", true},    {"1.2.3.4", false}, {" 7.7.21 ", true}};
    for (const auto& [filter, bAdmits] : cases)
        EXPECT_EQ(ServerFilterAdmits(filter), bAdmits) << filter;
}

TEST_F(ServerMessagesTest, OneNewMessageIsShownOnceAsText)
{
    const std::string page = "// comment\n"
                             "3;*;x;old\n"
                             "4;*;x;five;fields\n"
                             "5;7.7;x;A\n"
                             "  6 ; 7.7.20 ; x ; <b>B</b> \r\n"
                             "7;*;x;C\n";
    WriteFile(m_Folder / "options.ini", "[chess]\nLastProcessedMsgId=3\n");
    ProcessServerMessages(page, "example.org");
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0], "<b>B</b> \r");
    EXPECT_EQ(platform::GetPrivateProfileInt("chess", "LastProcessedMsgId", 0, m_Folder / "options.ini"), 6u);
    // The next start shows the next one; an empty page shows nothing.
    ProcessServerMessages(page, "example.org");
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_EQ(Script().asked[1], "C");
    ProcessServerMessages("", "example.org");
    EXPECT_EQ(Script().asked.size(), 2u);
}

// The id is the number its field begins with: a sign or a tab before the
// digits leaves none, which is never newer than the last id.
TEST_F(ServerMessagesTest, TheIdIsTheFieldsLeadingDigits)
{
    const std::pair<const char*, uint32_t> cases[] = {{"-5", 0},  {"+7", 0},     {"\t6", 0},  {"x3", 0},
                                                      {" 9 ", 9}, {"12abc", 12}, {"0008", 8}, {"99999999999", UINT32_MAX}};
    for (const auto& [id, nExpected] : cases) {
        const std::optional<TServerMessage> message = PickServerMessage(std::string(id) + ";*;x;text\n", 0);
        EXPECT_EQ(message ? message->nId : 0u, nExpected) << id;
    }
}

} // namespace

// The page is fetched over HTTPS from a local server with a certificate of
// its own: with that certificate trusted the page arrives whole; with the
// system's authorities the certificate check refuses it; an http:// address
// is refused before any connection; a page over the size cap and a server
// that never answers are failures, not pages.
namespace {

// An HTTPS server on a loopback port with a certificate of its own, serving
// the files of a temporary folder ("cfg/config.cfg" holds the page).
class TLocalHttpsServer {
public:
    explicit TLocalHttpsServer(const std::string& page)
    {
        const std::filesystem::path root = m_Dir.Path();
        const std::string quiet = " >/dev/null 2>&1";
        if (std::system(("cd " + root.string() +
                         " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 1"
                         " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost" + quiet)
                            .c_str()) != 0)
            return;
        std::filesystem::create_directories(root / "cfg");
        WriteTextFile(root / "cfg" / "config.cfg", page);
        m_nPort = FreeLoopbackPort();
        if (m_nPort <= 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::chdir(root.c_str()) != 0)
                ::_exit(127);
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            const std::string accept = std::to_string(m_nPort);
            ::execlp("openssl", "openssl", "s_server", "-quiet", "-WWW", "-accept", accept.c_str(), "-cert", "cert.pem",
                     "-key", "key.pem", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        m_bUp = m_pid > 0 && WaitForListener(m_nPort);
    }
    ~TLocalHttpsServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool IsUp() const { return m_bUp; }
    int Port() const { return m_nPort; }
    std::string Address() const { return "https://127.0.0.1:" + std::to_string(m_nPort) + "/cfg/config.cfg"; }
    std::string CaFile() const { return (m_Dir.Path() / "cert.pem").string(); }

private:
    TTestTempDirectory m_Dir;
    int m_nPort = -1;
    pid_t m_pid = -1;
    bool m_bUp = false;
};

// At the start the address is read from options.ini itself, since the
// options are read only after the message: the message is shown and its id
// kept although the address setting is still empty.
TEST_F(ServerMessagesTest, TheStartReadsTheAddressFromTheOptionsFileBeforeTheOptions)
{
    TLocalHttpsServer server("5;*;x;Before the options\n");
    ASSERT_TRUE(server.IsUp());
    ServerMessagesAddress.clear();
    WriteFile(m_Folder / "options.ini", "[chess]\nServerMessagesAddress=" + server.Address() + "\n");
    ProcessServerMessagesAtStart(server.CaFile());
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0], "Before the options");
    EXPECT_EQ(platform::GetPrivateProfileInt("chess", "LastProcessedMsgId", 0, m_Folder / "options.ini"), 5u);
}

} // namespace

TEST(ServerMessageFetch, HttpsWithCertificateChecksAgainstALocalServer)
{
    const std::string page = "// messages\n9;*;x;Hello from the local server\n";
    TLocalHttpsServer server(page);
    ASSERT_TRUE(server.IsUp());
    const int port = server.Port();
    const std::filesystem::path root = std::filesystem::path(server.CaFile()).parent_path();

    TServerFetchOptions o;
    o.sAddress = "https://127.0.0.1:" + std::to_string(port) + "/cfg/config.cfg";
    o.sCaFile = (root / "cert.pem").string();
    std::string got, error;
    ASSERT_TRUE(FetchServerMessagePage(o, got, error)) << error;
    EXPECT_EQ(got, page);
    EXPECT_EQ(AddressHost(o.sAddress), "127.0.0.1");

    TServerFetchOptions untrusted = o;
    untrusted.sCaFile.clear();
    EXPECT_FALSE(FetchServerMessagePage(untrusted, got, error));
    EXPECT_TRUE(got.empty());

    TServerFetchOptions small = o;
    small.nMaxBytes = 8;
    EXPECT_FALSE(FetchServerMessagePage(small, got, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;

    TServerFetchOptions plain = o;
    plain.sAddress = "http://127.0.0.1:" + std::to_string(port) + "/cfg/config.cfg";
    EXPECT_FALSE(FetchServerMessagePage(plain, got, error));
    EXPECT_NE(error.find("https://"), std::string::npos) << error;

    // A server that takes the connection and says nothing.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 1), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    TServerFetchOptions mute = o;
    mute.sAddress = "https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/cfg/config.cfg";
    mute.nTotalMs = 300;
    EXPECT_FALSE(FetchServerMessagePage(mute, got, error));
    ::close(silent);
}
