#pragma once
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "board/node/Move.h"

class TSortIndications;

// Two small dialogs of one edit line: the sort indications of a problem and
// a move in full notation.  A text their reader refuses keeps the dialog open
// with its message; nothing changes before a text is accepted.
namespace ui {

// A reader of the text that answers false to keep the dialog open for
// another text, with nothing said (the reader tells the user itself).
struct TKeepOpenUnless {
    std::function<bool(const std::string&)> take;
};

// Controls: 1009 the edit line, 1 OK, 2 Cancel.
class TLineDialog : public QDialog {
public:
    // take() reads the trimmed text and throws ChessException to refuse it.
    // changed() (when given) hears the whole text after each change.
    TLineDialog(QWidget* parent, const std::string& title, const std::string& text,
                const std::vector<std::string>& notes, std::function<void(const std::string&)> take,
                std::function<void(const std::string&)> changed = {});
    TLineDialog(QWidget* parent, const std::string& title, const std::string& text,
                const std::vector<std::string>& notes, TKeepOpenUnless take);

private:
    void Build(const std::string& title, const std::string& text, const std::vector<std::string>& notes,
               std::function<void(const std::string&)> changed);
    std::function<bool(const std::string&)> m_Take;
};

// A text typed or chosen from a list: the problem and tag boxes.  The entry
// nSelected is shown first, or with none (-1) an empty line with the hint.
// take() gets the text as it stands and answers false to keep the dialog
// open; highlight() (when given) hears of each entry the list passes through,
// and a box that follows its list so takes an entry chosen there as OK takes
// the text: the box closes when take() accepts it.
// Controls: 501 the combo box, 1 OK, 2 Cancel.
class TComboDialog : public QDialog {
public:
    TComboDialog(QWidget* parent, const std::string& title, const std::vector<std::string>& items, int nSelected,
                 const std::string& hint, std::function<bool(const std::string&)> take,
                 std::function<void(const std::string&)> highlight = {});
};

// Dialog 1005: the indications as text; OK replaces them all (empty: none).
int EditSortIndications(QWidget* parent, TSortIndications& indications);
// The dialog of a sort-indications list, for tests.
TLineDialog* MakeSortIndicationsDialog(QWidget* parent, TSortIndications& indications);

// Dialog 1008: the move entered, or from = to when none was accepted.
TMove AskForMove(QWidget* parent);
TLineDialog* MakeEnterMoveDialog(QWidget* parent, TMove& move);

} // namespace ui
