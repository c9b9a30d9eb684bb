// Neutral stand-ins for what the window calls before the solving sessions
// are linked in: a solve is not started and says so.
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "ui/SolvingSessions.h"
#include "ui/UiText.h"

namespace ui {

TSolvingEntryPoints MakeDefaultSolvingEntryPoints()
{
    return {[](TChessProblem&, bool, TSolveKind) {
                platform::ShowMessageBox("Solving is not available in this build.", CaptionInformation(),
                                         platform::MB_ICONINFORMATION);
                return false;
            },
            [](TChessProblem& problem) { problem.Cancel(); },
            [] { return static_cast<int>(SolvingSets().SolvingCount()); }};
}

} // namespace ui
