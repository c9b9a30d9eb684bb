#pragma once
#include <string>

class TChessboard;

namespace ui {

// The address of the position search of a problem database for the pieces
// of the board: 'Y' YACPDB, any other letter PDB.
std::string ProblemDatabaseUrl(const TChessboard& board, char database);

} // namespace ui
