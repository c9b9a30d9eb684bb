// The one-line dialogs: sort indications and a move entered by name.
#include "ui/WindowFixture.h"

#include "board/node/Chessboard.h"
#include "problems/SortIndications.h"
#include "ui/dialogs/LineDialogs.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <stdexcept>

using namespace ui;
using namespace uitest;

namespace {

class LineDialogsTest : public WindowTest {
protected:
    // Types the text and presses OK; whether the dialog closed.
    static bool Submit(TLineDialog& dialog, const char* text)
    {
        static_cast<QLineEdit*>(ControlOf(dialog, 1009))->setText(text);
        static_cast<QPushButton*>(ControlOf(dialog, 1))->click();
        return dialog.result() == QDialog::Accepted;
    }
};

TEST_F(LineDialogsTest, EnteredMovesAndTheirRefusals)
{
    struct TCase {
        const char* text;
        const char* message; // empty: accepted
        TMove move;
    };
    const TCase cases[] = {
        {"e2-e4", "", PackMove(12, 28)},       {"E2-E4", "", PackMove(12, 28)},
        {"e2xe4", "", PackMove(12, 28)},       {"  e2-e4 ", "", PackMove(12, 28)},
        {"0-0", "", PackMove(4, 6)},           {"e2e4", "Improper string length", {}},
        {"e2-e4x", "Unknown figure letter: x", {}}, {"   ", "Empty string", {}},
    };
    for (const TCase& c : cases) {
        Script().asked.clear();
        TMove move = PackMove(1, 2);
        std::unique_ptr<TLineDialog> dialog(MakeEnterMoveDialog(nullptr, move));
        dialog->show();
        const bool bClosed = Submit(*dialog, c.text);
        if (*c.message == 0) {
            EXPECT_TRUE(bClosed) << c.text;
            EXPECT_EQ(move.m_from, c.move.m_from) << c.text;
            EXPECT_EQ(move.m_to, c.move.m_to) << c.text;
        } else {
            EXPECT_FALSE(bClosed) << c.text;
            ASSERT_EQ(Script().asked.size(), 1u) << c.text;
            EXPECT_EQ(Script().asked[0], c.message);
            EXPECT_EQ(move.m_from, move.m_to) << c.text; // no move for the caller
        }
    }
}

// A text a reader throws is shown as it stands; whatever else it throws
// says "An error occurred."; either way the dialog stays open.
TEST_F(LineDialogsTest, AnyOtherFailureIsAnErrorThatKeepsTheDialogOpen)
{
    Script().asked.clear();
    TLineDialog dialog(nullptr, "Title", "", {}, [](const std::string&) { throw std::runtime_error("bad"); });
    dialog.show();
    EXPECT_FALSE(Submit(dialog, "x"));
    TLineDialog texted(nullptr, "Title", "", {}, [](const std::string&) { throw std::string("Unknown figure letter: Z"); });
    texted.show();
    EXPECT_FALSE(Submit(texted, "x"));
    EXPECT_EQ(Script().asked, (std::vector<std::string>{"An error occurred.", "Unknown figure letter: Z"}));
}

TEST_F(LineDialogsTest, SortIndicationsAreReplacedOnlyByAGoodList)
{
    TSortIndications indications;
    indications.Parse("Qd1-h5, ~Rh1-h2");
    const std::string before = indications.ToText();
    {
        std::unique_ptr<TLineDialog> dialog(MakeSortIndicationsDialog(nullptr, indications));
        dialog->show();
        EXPECT_EQ(static_cast<QLineEdit*>(ControlOf(*dialog, 1009))->text().toStdString(), before);
        EXPECT_NE(before.find("; "), std::string::npos);
        EXPECT_FALSE(Submit(*dialog, "Qd1-h5; nonsense"));
        EXPECT_EQ(Script().asked.size(), 1u);
        EXPECT_EQ(indications.ToText(), before);
        EXPECT_TRUE(Submit(*dialog, "  "));
    }
    EXPECT_TRUE(indications.IsEmpty());
}

} // namespace
