#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/SafeFile.h"

namespace platform {

TSingleInstanceLock::TSingleInstanceLock(const std::filesystem::path& lockFile)
{
    // No symbolic link is followed: in a shared /tmp another user could plant one.
    m_nFd = OpenFileForWriting(lockFile, EWriteOpen::Update, 0600);
    if (m_nFd < 0)
        return;
    int nResult;
    do
        nResult = flock(m_nFd, LOCK_EX | LOCK_NB);
    while (nResult != 0 && errno == EINTR);
    if (nResult != 0) {
        m_bHeldElsewhere = errno == EWOULDBLOCK;
        close(m_nFd);
        m_nFd = -1;
    }
}

TSingleInstanceLock::~TSingleInstanceLock()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

std::filesystem::path TSingleInstanceLock::PathFor(std::string_view name)
{
    const char* pRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pRuntime != nullptr) {
        std::filesystem::path dir(pRuntime);
        std::error_code ec;
        if (dir.is_absolute() && std::filesystem::is_directory(dir, ec))
            return dir / (std::string(name) + ".lock");
    }
    return std::filesystem::path("/tmp") / (std::string(name) + "-" + std::to_string(getuid()) + ".lock");
}

} // namespace platform
