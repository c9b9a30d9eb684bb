#pragma once
#include <filesystem>

// File backups under the ".BAK" names, for the problem files, the endgame
// tables and the registers.  None throws; failures come back in the result.
namespace platform {

// Moves an existing file to name + ".BAK"; with bDeleteOld an old backup of
// that name is deleted first.  When the backup name is still taken, the first
// free name + ".BAK" + 1, 2, ... is used.  A failed move leaves the file.
void BackupFileToBak(const std::filesystem::path& name, bool bDeleteOld);
void BackupFileToBakW(const std::filesystem::path& name); // always deletes the old backup

// The name + ".BAK" a backup goes to: the plain one when free, else the first
// free one followed by 1, 2, ... (with bDeleteOld the plain one is deleted
// first).
std::filesystem::path FreeBackupName(const std::filesystem::path& name, bool bDeleteOld);

// Afterwards target holds every byte of its former content as a 16-bit
// little-endian word and keeping holds the former content (an earlier file of
// that name goes to its ".BAK" name); on failure both are as they were.  The
// new target takes its name only once it is complete on the disk.
bool ConvertFileBytesToWords(const std::filesystem::path& target, const std::filesystem::path& keeping);

} // namespace platform
