#include "platform/ProgramDirectory.h"

#include <mutex>
#include <system_error>

namespace platform {

namespace {
std::mutex g_directoryMutex;
std::filesystem::path g_programDirectory;
} // namespace

std::filesystem::path GetProgramDirectory()
{
    std::lock_guard lock(g_directoryMutex);
    if (g_programDirectory.empty()) {
        std::error_code error;
        std::filesystem::path current = std::filesystem::current_path(error);
        g_programDirectory = error ? std::filesystem::path(".") : current;
    }
    return g_programDirectory;
}

void SetProgramDirectory(const std::filesystem::path& directory)
{
    std::lock_guard lock(g_directoryMutex);
    g_programDirectory = directory;
}

} // namespace platform
