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
    RemainingMoves, // the check box beside the progress panel
};

struct TToolTipState {
    bool bBusy = false;        // the current problem is being solved, or a regression test runs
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
// The title of a tooltip made after the menus took their language: English
// for language 1, Ukrainian for 2 when given, otherwise none.  A title of 100
// characters or more is reported to the user ("Error in UpdateToolTipLang:
// text too long") and returned all the same.
std::string UpdateToolTipLang(int32_t language, const char* english, const char* ukrainian);
// What the tooltip window shows: the title above the body; nothing when
// the body is blank.
std::string ToolTipText(const TToolTip& tip);

} // namespace ui
