#include "platform/ProgramDirectory.h"

#include <unistd.h>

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

std::string GetExecutablePath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

} // namespace platform
