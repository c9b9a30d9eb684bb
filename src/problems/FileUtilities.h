#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileBackups.h"
#include "platform/FileQueries.h"

// File services of the problem files, the window commands, the registers and
// the regression tests.  None throws; failures come back in the result.
// Relative names are taken from the current directory; the "start-up
// directory" below is the program's data folder (platform::GetProgramDirectory).

using platform::BackupFileToBak;
using platform::BackupFileToBakW;
using platform::ConvertFileBytesToWords;
using platform::CreateFileIfMissing;
using platform::FileExists;
using platform::GetFileSize64;
using platform::IsDirectoryCached;
using platform::ReadFileIntoBuffer;

// Renames, retrying after the i-th failure with a pause of i * 100 ms, at most
// retries + 1 attempts; 0 on success, else the last error number.
int RenameFileWithRetry(const std::filesystem::path& oldName, const std::filesystem::path& newName, int retries);
// "RegressionTest.log" in the folder becomes "RegressionTest.log.BAK" (four
// attempts), replacing the backup of the run before; links are moved or
// removed themselves, never followed.
void RotateRegressionTestLog(const std::filesystem::path& folder = std::filesystem::path());

// Removes the temporary files that saves of `name` by processes that no
// longer run left behind (a save killed before it could clean up).
void RemoveStaleTemporaryFiles(const std::filesystem::path& name);
// At start: removes what saves that were cut short left in the program's
// own folders (the program directory, its "SavedTmpRegisterData" and the
// "SolvedProblemsDB" folder): the temporary files of its settings, problem
// files, registers and records, and only of processes that no longer run;
// an old file's second name that a save left behind goes, or becomes the
// backup the save was making (name + ".BAK").
void RemoveInterruptedSaves(const std::filesystem::path& programDirectory);

// Replaces files without ever losing one, through platform::TSafeFileWriter:
// the content goes to a new file in the same folder, every write, the flush
// and the close are checked, then (with bBackup) the old file also becomes
// name + ".BAK" (replacing an old backup; when that name is a folder, the
// first free ".BAK1", ".BAK2", ...) and the new file takes its name; the folder
// is flushed.  A symbolic link at the name is refused, never followed.  On any
// failure the old file stays as it was, no temporary file is left behind and
// the reason (with the file name and the system's error) goes to pError; false
// is returned.  Several files go together, all or nothing: every new file is complete on the
// disk before the first takes its name, and when one cannot take its name
// those before it get their old content back (a file that was new goes).
bool ReplaceFilesSafely(const std::vector<std::pair<std::filesystem::path, std::string>>& files, bool bBackup,
                        std::string* pError = nullptr);

// A fresh file base + k + ".cp" (+ "x" with bAddX) in the "tmp" folder of the
// start-up directory, k = 1, 2, ... the first free number; "tmp" is created
// when missing.  With a text, "UTF-8\n\n" and the text are written to it.  On
// success name receives the path and true is returned.
bool EnsureTmpFolder(std::filesystem::path& name, const std::string* pText, bool bAddX);
bool EnsureTmpFolder(std::filesystem::path& name, const std::string* pText, bool bAddX,
                     const std::filesystem::path& startupDirectory);

// The autosave files in the start-up directory's "SavedTmpRegisterData" folder.
std::filesystem::path GetAutoSavePendingFileName();
std::filesystem::path GetAutoSaveProblemFileName();
// When an autosaved register ("AutoSave.tmpReg") is there, moves it to its
// ".BAK" name; with bOnlyOwn only when its ".ini" names this process
// (section "AutoSave", key "ProcessId").
void DetectPendingAutoSave(bool bOnlyOwn);
void DetectPendingAutoSave(bool bOnlyOwn, const std::filesystem::path& startupDirectory);

// The program file of a running process; empty when there is no such process
// or it cannot be read.
std::string GetProcessFileName(uint32_t processId);
