#pragma once
#include <filesystem>
#include <string>

namespace platform {

// The program's data folder: options.ini, zadodERO.log and the saved register
// data live there.  The application sets it from the executable's folder or
// --data-dir; when nothing set it, the first query fills it with the current
// directory, once.
std::filesystem::path GetProgramDirectory();
void SetProgramDirectory(const std::filesystem::path& directory);

// The running program's own file, whatever way it was started (a name found
// through PATH included); empty when the system does not tell.
std::string GetExecutablePath();

} // namespace platform
