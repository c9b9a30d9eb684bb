// The about window: its text cut at web addresses, and its links.
#include "ui/WindowFixture.h"

#include "settings/Options.h"
#include "ui/dialogs/AboutWindow.h"

#include <QMouseEvent>
#include <QRegularExpression>

using namespace ui;
using namespace uitest;

namespace {

class AboutWindowTest : public WindowTest {};

TEST_F(AboutWindowTest, TextIsCutAtAddresses)
{
    EXPECT_EQ(SplitTextAtUrls("see HTTPS://a.org/x now\nhttp://b.org"),
              (std::vector<std::string>{"see ", "HTTPS://a.org/x", " now\n", "http://b.org"}));
    EXPECT_EQ(SplitTextAtUrls("no address"), (std::vector<std::string>{"no address"}));
    EXPECT_EQ(GetProgramVersionText(), "7.7.20");
}

TEST_F(AboutWindowTest, AClickOnAnAddressOpensIt)
{
    TAboutWindow window(nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    SaveGrab(window.grab().toImage(), "about_window");
    // The long line wraps within the window.
    EXPECT_GT(window.TextRight(), 300);
    EXPECT_LE(window.TextRight(), window.width() - 10);
    ASSERT_FALSE(window.Links().empty());
    auto click = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), QPointF(window.mapToGlobal(p)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &e);
    };
    click(QPoint(5, 5));
    EXPECT_TRUE(Script().urls.empty());
    click(window.Links()[0].rect.center());
    ASSERT_EQ(Script().urls.size(), 1u);
    EXPECT_EQ(Script().urls[0].rfind("https://", 0), 0u);
}

// The web site and the contact come from the settings: the only address the
// program writes in of its own is the tested library's.
TEST_F(AboutWindowTest, TheTextNamesTheSettingsAddressesOnly)
{
    const std::string site = WebSiteAddress, contact = ContactAddress;
    WebSiteAddress.clear();
    ContactAddress.clear();
    const std::string bare = GetAboutText();
    EXPECT_NE(bare.find(" rev. 993 64bit for (at least) Vista ("), std::string::npos) << bare;
    EXPECT_EQ(SplitTextAtUrls(bare).size(), 2u) << bare;
    EXPECT_EQ(bare.find('@'), std::string::npos) << bare;
    WebSiteAddress = "https://torvale.example.org/";
    ContactAddress = "maker@example.org";
    const std::string text = GetAboutText();
    EXPECT_NE(text.find(")\n\nhttps://torvale.example.org/\nContact: maker@example.org"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nFrom version 3.0, support for the Ukrainian language"), std::string::npos) << text;
    WebSiteAddress = site;
    ContactAddress = contact;
}

// The picture fills the window's left part, its credit names the author as
// a link to the web site; the text stands right of the picture.  Only the
// left and the middle button open a link.
TEST_F(AboutWindowTest, ThePictureAndItsCredit)
{
    const std::string site = WebSiteAddress;
    WebSiteAddress = "https://torvale.example.org/";
    TAboutWindow window(nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    const QImage shown = window.grab().toImage();
    EXPECT_NE(shown.pixelColor(10, 10), QColor(173, 216, 230));
    EXPECT_EQ(shown.pixelColor(window.width() - 5, window.height() - 5), QColor(173, 216, 230));
    ASSERT_FALSE(window.Links().empty());
    for (const auto& link : window.Links())
        EXPECT_GE(link.rect.left(), 340) << link.url;
    const TAboutWindow::TLink credit = window.CreditLink();
    EXPECT_EQ(credit.url, "https://torvale.example.org/");
    EXPECT_EQ(credit.rect.top(), 450);
    EXPECT_GT(credit.rect.left(), 150);
    auto release = [&](QPoint p, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), QPointF(window.mapToGlobal(p)), button, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&window, &e);
    };
    release(credit.rect.center(), Qt::RightButton);
    EXPECT_TRUE(Script().urls.empty());
    release(credit.rect.center(), Qt::MiddleButton);
    ASSERT_EQ(Script().urls.size(), 1u);
    EXPECT_EQ(Script().urls[0], "https://torvale.example.org/");
    QMouseEvent move(QEvent::MouseMove, QPointF(credit.rect.center()), QPointF(window.mapToGlobal(credit.rect.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);
    WebSiteAddress = site;
}

} // namespace
