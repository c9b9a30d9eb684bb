#pragma once

// What the board's input files share: where a mouse point falls on the board
// and the palette, and the answers of background tablebase probes.

#include "ui/window/MainWindow.h"

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/node/BoardSolveFields.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/node/SquareList.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "endgame/GlobalRegister.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/texts/Fen.h"
#include "board/node/PieceCodes.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseCacheFiles.h"
#include "platform/MessageBox.h"
#include "platform/SafeFile.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/SolutionTexts.h"
#include "problems/StartingPositions.h"
#include "registers/ProblemRegisters.h"
#include "search/short/ShortSolvers.h"
#include "settings/Options.h"
#include "board/node/SolvingControl.h"
#include "solving/RegressionTest.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "solving/TablebaseProbeStart.h"
#include "solving/ThreatSearch.h"
#include "ui/state/CommandTable.h"
#include "ui/helpers/FenFileCheck.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace ui {

// The point of the window falls on the drawn board (its pixels, not a square).
inline bool IsOnBoardPicture(QPoint p)
{
    return p.x() >= 0 && p.x() <= 400 && p.y() >= 31 && p.y() <= 430;
}

inline int BoardSquareAt(QPoint p, bool bFlipped)
{
    int file = std::min(7, p.x() / 50);
    int rank = std::min(7, (430 - p.y()) / 50);
    if (bFlipped) {
        file = 7 - file;
        rank = 7 - rank;
    }
    return file + 8 * rank;
}

inline bool IsOnPalette(QPoint p)
{
    return p.x() >= 430 && p.x() <= 623 && p.y() >= 30 && p.y() <= 95;
}

inline uint8_t PaletteColour(QPoint p)
{
    return p.y() <= 57 ? COLOR_WHITE : COLOR_BLACK;
}

// The window that shows the answers of background tablebase probes; read
// and written on the GUI thread only.
inline QPointer<TMainWindow> g_ProbeWindow;

// Whether a probe's position key is for the position of this FEN: the two
// agree up to the key's last '_', blanks of the FEN read as '_' (the move
// number, which the key does not keep, is left out).
inline bool ProbeKeyIsForFen(const std::string& key, std::string fen)
{
    std::replace(fen.begin(), fen.end(), ' ', '_');
    const size_t last = key.rfind('_');
    const size_t n = last == std::string::npos ? key.size() : last;
    return fen.size() >= n && fen.compare(0, n, key, 0, n) == 0;
}

// Called on the probe's thread: the window repaints when a new answer is for
// the position it shows, so that the details and the panel take it.
inline void OnDisplayProbeDone(const std::string& key, uint8_t code)
{
    if (code != TABLEBASE_PROBE_STORED)
        return;
    PostToGui([key] {
        TMainWindow* window = g_ProbeWindow.data();
        // A board being solved belongs to its solving thread.
        if (window == nullptr || window->DisplayedBoard() == nullptr || window->IsCurrentProblemSolving())
            return;
        if (ProbeKeyIsForFen(key, ToFenPlacement(*window->DisplayedBoard(), false, kTablebaseKeyMoveNumber)))
            window->View().update();
    });
}

} // namespace ui
