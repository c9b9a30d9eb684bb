// The about window: its text cut at web addresses, and its links.
#include "WindowFixture.h"

#include "ui/dialogs/AboutWindow.h"

#include <QMouseEvent>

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

} // namespace
