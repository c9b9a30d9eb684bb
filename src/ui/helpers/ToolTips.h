#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The tooltips of the main window's painted controls: a fixed Polish body,
// shown or blanked by the program state, and a title in the language in
// force (none in Polish).
namespace ui {

enum class TToolTipArea : uint8_t {
    Stipulation,
    UndoArrow,
    RedoArrow,
    SaveIcon,
    PositionSetting,
    ThreadCount,
    Options,
    Description,
    Tag,
    ProgressPanel,
    ProblemNumber,
    TempRegisterCount,
    StartStop,
    PreviousProblem,
    NextProblem,
    ThreadPeek,
    MainVariantMark,
};

struct TToolTipState {
    bool bBusy = false;        // the current problem is being solved
    bool bMovesMade = false;
    bool bRedoAvailable = false;
    bool bModified = false;
    uint32_t nThreads = 1;     // the problem's first-level thread count
    std::vector<std::string> tags; // the problem's tags, in set order
    int32_t nLanguage = 0;     // 0 Polish, 1 English, 2 Ukrainian
};

struct TToolTip {
    std::string sTitle; // empty: no title
    std::string sBody;  // empty: no tooltip shows
};

TToolTip ToolTipFor(TToolTipArea area, const TToolTipState& state);

} // namespace ui
