#pragma once
#include <cstdio>
#include <filesystem>

namespace platform {

// Opens a log or dump file for writing as fopen does (bAppend: "a", else
// "w"), through OpenFileForWriting: a symbolic link at its name is refused
// (null, errno ELOOP) rather than followed to a file somebody else chose, and
// so is anything but a regular file of one name.  A new file gets what the
// umask leaves of 0644.
std::FILE* OpenLogFile(const std::filesystem::path& path, bool bAppend);

} // namespace platform
