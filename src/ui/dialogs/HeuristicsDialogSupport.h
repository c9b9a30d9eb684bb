#pragma once

// What the heuristics dialog's files share: its caption, the forced-mate
// kinds' radio buttons and the readers of its text fields.

#include "ui/dialogs/HeuristicsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/SquareNames.h"
#include "platform/Ticks.h"
#include "problems/BoardVerdicts.h"
#include "problems/MoveNotation.h"
#include "problems/PositionServices.h"
#include "problems/TextUtilities.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingHost.h"
#include "search/heuristics/seasnake/SeaSnakeKeyStructure.h"
#include "search/heuristics/preselection/KingHuntPattern.h"
#include "ui/dialogs/LineDialogs.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "solving/SolveWatchdog.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/solvinghost/SolvingSessions.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

namespace ui {

// The forced-mate kinds' radio buttons, kinds 2 to 9.
struct TKindRadio {
    int id;
    const char* text;
    uint8_t kind;
};

constexpr TKindRadio kKinds[] = {{1601, "check+excps", 2}, {1602, "threat #1", 3}, {1603, "#1+", 4}, {1604, "#2", 5},
                                 {1605, "#2+", 6},         {1611, "#3", 7},        {1612, "#4", 8},  {1614, "#5", 9}};

inline std::string Caption()
{
    return Lang("Wybór heurystyk", "Selection of heuristics", "Вибір евристики ");
}

// atoi of a field: a sign and the leading digits, 0 without digits.
inline int FieldNumber(const std::string& text)
{
    return std::atoi(text.c_str());
}

inline std::string LeftTrimmed(std::string text)
{
    const size_t i = text.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : text.substr(i);
}

// Each token of a typed list; runs of blanks are one separator, and only
// the space is a blank.
template <class TVisit>
inline void ForEachBlankSeparatedToken(const std::string& text, TVisit&& visit)
{
    size_t cursor = std::string::npos;
    for (std::string token = NextBlankSeparatedToken(text, cursor); !token.empty();
         token = NextBlankSeparatedToken(text, cursor))
        visit(token);
}

} // namespace ui
