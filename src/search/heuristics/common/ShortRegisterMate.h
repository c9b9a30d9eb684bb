#pragma once

class TChessboard;

// The 2-3-ply short solver with its register stores.
bool SolveShortWithRegister(TChessboard& node);
