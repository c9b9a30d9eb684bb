#include "platform/FileQueries.h"
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace platform {

bool FileExists(const fs::path& name)
{
    std::error_code ec;
    const fs::file_status status = fs::status(name, ec);
    return fs::exists(status) && !fs::is_directory(status);
}

bool IsDirectoryCached(const fs::path& name)
{
    static std::mutex mutex;
    static std::map<fs::path::string_type, bool> known;
    {
        std::lock_guard lock(mutex);
        const auto it = known.find(name.native());
        if (it != known.end())
            return it->second;
    }
    // The file system is asked outside the lock; the first answer stored wins.
    std::error_code ec;
    const bool bDirectory = fs::is_directory(name, ec);
    std::lock_guard lock(mutex);
    return known.emplace(name.native(), bDirectory).first->second;
}

int64_t GetFileSize64(const fs::path& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    const int r = ::fstat(fd, &st);
    ::close(fd);
    if (r != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool CreateFileIfMissing(const fs::path& name)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(name, ec)))
        return false;
    const int fd = OpenFileForWriting(name, EWriteOpen::Create);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool ReadFileIntoBuffer(const fs::path& name, std::string& buffer)
{
    const int64_t size = GetFileSize64(name);
    if (size <= 0)
        return false;
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return false;
    std::string data;
    try {
        data.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return false;
    }
    const size_t read = std::fread(data.data(), 1, data.size(), file);
    std::fclose(file);
    if (read != data.size())
        return false;
    buffer = std::move(data);
    return true;
}

} // namespace platform
