#pragma once
#include <filesystem>
#include <string>

class TAggregatedTemporaryChessboardRegister;
class TRegisterSettings;
class TChessboard;

// A long main solve saves its temporary register at intervals, with a
// description, so that a killed run can be resumed.  The files lie in the
// folder "SavedTmpRegisterData" of the program directory.
std::filesystem::path GetAutoSaveFolder();
std::filesystem::path GetAutoSaveTmpRegFileName(); // "AutoSave.tmpReg"

// Run by the emptying: when the register belongs to a problem whose main solve
// runs, AutoSaveMinutes and AutoSaveMB are set and more than AutoSaveMinutes
// passed since the last autosave, saves the register to
// "AutoSavePending.tmp", turns it into "AutoSave.tmpReg" (the previous one
// becomes ".BAK"), stamps the time and writes the description.
void RunAutoSaveCheck(TAggregatedTemporaryChessboardRegister& reg);

// Section "AutoSave" of the .ini and, unless its name is empty, the
// one-problem file with the position.
void WriteAutoSaveInfo(const TRegisterSettings& problem, const std::filesystem::path& iniFile,
                       const std::filesystem::path& problemFile);

// The full FEN of a board.  The problem layer installs its writer, which
// knows castling and en passant from the line; without one a FEN is built
// from the squares alone.
using TRegisterFenWriter = std::string (*)(const TChessboard& board);
void SetRegisterFenWriter(TRegisterFenWriter writer);
std::string GetRegisterFen(const TChessboard& board);
