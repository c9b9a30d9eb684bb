#include "platform/ProgramLog.h"

#include <cerrno>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "platform/ProgramDirectory.h"
#include "platform/SafeFile.h"
#include "platform/SystemInfo.h"

namespace platform {

namespace {

std::mutex g_logMutex;
TProgramLogClock g_clock;

std::string SubstituteArgument(std::string_view format, std::string_view argument)
{
    std::string result;
    result.reserve(format.size() + argument.size());
    bool bSubstituted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                result += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's' && !bSubstituted) {
                result += argument;
                bSubstituted = true;
                ++i;
                continue;
            }
        }
        result += format[i];
    }
    return result;
}

bool AppendLine(const std::string& message)
{
    std::chrono::system_clock::time_point now;
    {
        std::lock_guard lock(g_logMutex);
        now = g_clock ? g_clock() : std::chrono::system_clock::now();
    }
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local {};
    char stamp[128] = "";
    if (localtime_r(&seconds, &local) == nullptr || std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local) == 0)
        stamp[0] = '\0';

    std::string line = stamp;
    line += ", ";
    line += std::to_string(GetCurrentProcessId());
    line += ": ";
    line += message;
    line += '\n';

    std::filesystem::path path = GetProgramLogPath();
    std::unique_lock lock(g_logMutex);
    int fd = OpenFileForWriting(path, EWriteOpen::Append, 0644);
    // A log that cannot be opened loses the line: the log never stops or
    // questions the program, and the writer is told.
    if (fd < 0)
        return false;
    // One write call, so that another process appending to the same log
    // cannot split the line either.
    std::string_view rest = line;
    int nError = 0;
    while (!rest.empty()) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            nError = errno;
            break;
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    if (::close(fd) != 0 && nError == 0)
        nError = errno;
    return nError == 0;
}

} // namespace

std::filesystem::path GetProgramLogPath()
{
    return GetProgramDirectory() / "zadodERO.log";
}

bool WriteProgramLog(std::string_view message)
{
    return AppendLine(std::string(message));
}

bool WriteProgramLog(std::string_view format, std::string_view argument)
{
    return AppendLine(SubstituteArgument(format, argument));
}

std::string FormatEngineLogMessage(std::string_view placement, unsigned nPliesLeft, std::string_view format,
                                   std::string_view argument, int mode)
{
    std::string message(placement);
    message += " #";
    message += std::to_string(nPliesLeft / 2 + 1);
    switch (mode) {
    case 1: message += " (AllSolutions) "; break;
    case 2: message += " (BruteForce) "; break;
    case 3: message += " (HybridBruteForce) "; break;
    default: break;
    }
    message += ": ";
    // The placement never passes through the substitution: only the caller's
    // format is a format.
    message += SubstituteArgument(format, argument);
    return message;
}

bool LogEngineCompleted(std::string_view placement, unsigned nPliesLeft, std::string_view format,
                        std::string_view argument, int mode)
{
    return WriteProgramLog(FormatEngineLogMessage(placement, nPliesLeft, format, argument, mode));
}

void SetProgramLogClock(TProgramLogClock clock)
{
    std::lock_guard lock(g_logMutex);
    g_clock = std::move(clock);
}

} // namespace platform
