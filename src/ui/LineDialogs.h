#pragma once
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "board/Move.h"

class TSortIndications;

// Two small dialogs of one edit line: the sort indications of a problem and
// a move in full notation.  A text their reader refuses keeps the dialog open
// with its message; nothing changes before a text is accepted.
namespace ui {

class TLineDialog : public QDialog {
public:
    // take() reads the trimmed text and throws ChessException to refuse it.
    TLineDialog(QWidget* parent, const std::string& title, const std::string& text,
                const std::vector<std::string>& notes, std::function<void(const std::string&)> take);
    QWidget* Control(int id) const; // 1009 the edit line, 1 OK, 2 Cancel

private:
    std::function<void(const std::string&)> m_Take;
};

// Dialog 1005: the indications as text; OK replaces them all (empty: none).
int EditSortIndications(QWidget* parent, TSortIndications& indications);
// The dialog of a sort-indications list, for tests.
TLineDialog* MakeSortIndicationsDialog(QWidget* parent, TSortIndications& indications);

// Dialog 1008: the move entered, or from = to when none was accepted.
TMove AskForMove(QWidget* parent);
TLineDialog* MakeEnterMoveDialog(QWidget* parent, TMove& move);

} // namespace ui
