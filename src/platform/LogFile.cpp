#include "platform/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::FILE* OpenLogFile(const std::filesystem::path& path, bool bAppend)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (bAppend ? O_APPEND : O_TRUNC), 0644);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, bAppend ? "a" : "w");
    if (!file)
        ::close(fd);
    return file;
}

} // namespace platform
