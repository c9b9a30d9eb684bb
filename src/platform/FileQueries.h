#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// Small questions about files and whole-file reads, for the problem files,
// the window, the registers and the endgame tables.  None throws; failures
// come back in the result.
namespace platform {

// The name exists and is not a directory.
bool FileExists(const std::filesystem::path& name);
// Whether the name is a directory; the answer for a name is remembered for the
// life of the process (a process-wide map under a lock).
bool IsDirectoryCached(const std::filesystem::path& name);
// Size in bytes of a regular file, -1 when it cannot be opened or measured.
int64_t GetFileSize64(const std::filesystem::path& name);
// Creates an empty file when nothing of that name exists; false when it
// exists or cannot be created.
bool CreateFileIfMissing(const std::filesystem::path& name);
// The whole file into buffer; false for a missing or empty file or a short
// read (the buffer is then as it was).
bool ReadFileIntoBuffer(const std::filesystem::path& name, std::string& buffer);

} // namespace platform
