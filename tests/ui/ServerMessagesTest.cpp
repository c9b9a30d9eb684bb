// The web server's messages: the version filter, the one-message rule and
// the id kept in options.ini.
#include "WindowFixture.h"

#include "platform/PrivateProfile.h"
#include "settings/Options.h"
#include "ui/ServerMessages.h"

using namespace ui;
using namespace uitest;

namespace {

class ServerMessagesTest : public WindowTest {};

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

} // namespace
