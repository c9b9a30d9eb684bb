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
// passed since the last autosave, saves the register as "AutoSave.tmpReg"
// (the previous one becomes ".BAK"; the new one takes the name only once it
// is complete on the disk), stamps the time and, when the save succeeded,
// writes the description.
void RunAutoSaveCheck(TAggregatedTemporaryChessboardRegister& reg);

// Section "AutoSave" of the .ini and, unless its name is empty, the
// one-problem file with the position, each replaced whole; false when either
// could not be written.
bool WriteAutoSaveInfo(const TRegisterSettings& problem, const std::filesystem::path& iniFile,
                       const std::filesystem::path& problemFile);
