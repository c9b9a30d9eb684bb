#pragma once
#include <cstdio>
#include <filesystem>

namespace platform {

// Opens a log or dump file for writing as fopen does (bAppend: "a", else
// "w"), never through a symbolic link at its name: a link there is refused
// (null, errno ELOOP) rather than followed to a file somebody else chose.
// A new file gets what the umask leaves of 0644.
std::FILE* OpenLogFile(const std::filesystem::path& path, bool bAppend);

} // namespace platform
