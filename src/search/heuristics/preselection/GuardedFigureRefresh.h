#pragma once

class TChessboard;

// Switches SH_DONTLETFIGUREUNBLOCK on and copies the guarded figures into the node.
void RefreshGuardedFigures(TChessboard& root);
