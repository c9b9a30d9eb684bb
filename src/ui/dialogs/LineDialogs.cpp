#include "ui/dialogs/LineDialogs.h"

#include "board/node/ChessException.h"
#include "board/texts/MoveText.h"
#include "platform/MessageBox.h"
#include "problems/SortIndications.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {
namespace {

std::string Trim(const std::string& text)
{
    const size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

// OK (object name 1, the default) and Cancel (2, rejects) at the end of
// the layout; the caller connects OK.
QPushButton* AddOkAndCancel(QDialog& dialog, QVBoxLayout& layout)
{
    auto* ok = new QPushButton("&OK", &dialog);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", &dialog);
    cancel->setObjectName("2");
    layout.addWidget(ok);
    layout.addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return ok;
}

} // namespace

TLineDialog::TLineDialog(QWidget* parent, const std::string& title, const std::string& text,
                         const std::vector<std::string>& notes, std::function<void(const std::string&)> take,
                         std::function<void(const std::string&)> changed)
    : QDialog(parent), m_Take([take = std::move(take)](const std::string& text) {
          take(text);
          return true;
      })
{
    Build(title, text, notes, std::move(changed));
}

TLineDialog::TLineDialog(QWidget* parent, const std::string& title, const std::string& text,
                         const std::vector<std::string>& notes, TKeepOpenUnless take)
    : QDialog(parent), m_Take(std::move(take.take))
{
    Build(title, text, notes, {});
}

void TLineDialog::Build(const std::string& title, const std::string& text, const std::vector<std::string>& notes,
                        std::function<void(const std::string&)> changed)
{
    setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(this);
    auto* edit = new QLineEdit(QString::fromStdString(text), this);
    edit->setObjectName("1009");
    edit->setMaxLength(1023);
    if (changed)
        connect(edit, &QLineEdit::textChanged, this,
                [changed = std::move(changed)](const QString& now) { changed(now.toStdString()); });
    layout->addWidget(edit);
    for (const std::string& note : notes)
        layout->addWidget(new QLabel(QString::fromStdString(note), this));
    QPushButton* ok = AddOkAndCancel(*this, *layout);
    connect(ok, &QPushButton::clicked, this, [this, edit] {
        try {
            if (!m_Take(Trim(edit->text().toStdString())))
                return;
        } catch (const ChessException& e) {
            WindowServices().messageBox(e.what(), CaptionInformation(), platform::MB_ICONINFORMATION);
            return;
        } catch (const std::string& text) {
            WindowServices().messageBox(text, CaptionInformation(), platform::MB_ICONINFORMATION);
            return;
        } catch (...) {
            WindowServices().messageBox("An error occurred.", CaptionInformation(), platform::MB_ICONINFORMATION);
            return;
        }
        accept();
    });
}

TComboDialog::TComboDialog(QWidget* parent, const std::string& title, const std::vector<std::string>& items,
                           int nSelected, const std::string& hint, std::function<bool(const std::string&)> take,
                           std::function<void(const std::string&)> highlight)
    : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(this);
    auto* combo = new QComboBox(this);
    combo->setObjectName("501");
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : items)
        combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(nSelected >= 0 && nSelected < combo->count() ? nSelected : -1);
    combo->lineEdit()->setPlaceholderText(QString::fromStdString(hint));
    combo->lineEdit()->selectAll();
    layout->addWidget(combo);
    if (highlight)
        connect(combo, &QComboBox::highlighted, this,
                [combo, highlight](int i) { highlight(combo->itemText(i).toStdString()); });
    QPushButton* ok = AddOkAndCancel(*this, *layout);
    // The entry is taken once, however it was confirmed (an Enter in the
    // list may reach the default button too).
    const auto takeOnce = [this, take = std::move(take)](const std::string& text) {
        if (result() != QDialog::Accepted && take(text))
            accept();
    };
    connect(ok, &QPushButton::clicked, this, [combo, takeOnce] { takeOnce(combo->currentText().toStdString()); });
    if (highlight)
        connect(combo, &QComboBox::activated, this,
                [combo, takeOnce](int i) { takeOnce(combo->itemText(i).toStdString()); });
}

TLineDialog* MakeSortIndicationsDialog(QWidget* parent, TSortIndications& indications)
{
    // Parse puts the old indications back itself when an entry is refused.
    return new TLineDialog(parent, "Sort indications", indications.ToText(),
                           {"Syntax: [ ~ ] [n.] [F] sqrFrom [| - | : | > ] sqrTo [ + | * ]",
                            "Moves should be separated with a comma or semicolon.",
                            "  ~ means a suggestion to sort this move as the worst",
                            "  * only if this piece cannot be captured after the move",
                            "  > means a move that is not a capture ('-' is for any move)",
                            "  n is an optional move number"},
                           [&indications](const std::string& text) { indications.Parse(text); });
}

int EditSortIndications(QWidget* parent, TSortIndications& indications)
{
    std::unique_ptr<TLineDialog> dialog(MakeSortIndicationsDialog(parent, indications));
    return dialog->exec();
}

TLineDialog* MakeEnterMoveDialog(QWidget* parent, TMove& move)
{
    move = PackMove(0, 0);
    return new TLineDialog(parent, "Enter move", "", {}, [&move](const std::string& text) {
        TMove entered = PackMove(0, 0);
        ParseFullMoveDescription(entered, text, true);
        move = entered;
    });
}

TMove AskForMove(QWidget* parent)
{
    TMove move = PackMove(0, 0);
    std::unique_ptr<TLineDialog> dialog(MakeEnterMoveDialog(parent, move));
    dialog->exec();
    return move;
}

} // namespace ui
