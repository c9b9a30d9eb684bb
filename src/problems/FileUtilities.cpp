#include "problems/FileUtilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/PrivateProfile.h"
#include "platform/ProgramDirectory.h"
#include "platform/SystemInfo.h"
#include "problems/TextUtilities.h"

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& name)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
}

fs::path WithSuffix(const fs::path& name, std::string_view suffix)
{
    fs::path p = name;
    p += suffix;
    return p;
}

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// Writes all bytes to fd; 0 or the error number.
int WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// Renames without replacing an existing target, as the program's rename
// always has; 0 or the error number.
int RenameNoReplace(const fs::path& oldName, const fs::path& newName)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    if (Exists(newName))
        return EEXIST;
    return ::rename(oldName.c_str(), newName.c_str()) == 0 ? 0 : errno;
}

// The name + ".BAK" a backup goes to: the plain one when free, else the first
// free one followed by 1, 2, ...
fs::path FreeBackupName(const fs::path& name, bool bDeleteOld)
{
    fs::path backup = WithSuffix(name, ".BAK");
    if (bDeleteOld)
        ::unlink(backup.c_str());
    for (int k = 1; Exists(backup); ++k)
        backup = WithSuffix(name, ".BAK" + std::to_string(k));
    return backup;
}

// Text for a .cp file on disk: line feeds become CR LF.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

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
    if (Exists(name))
        return false;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

void BackupFileToBak(const fs::path& name, bool bDeleteOld)
{
    if (!FileExists(name))
        return;
    RenameNoReplace(name, FreeBackupName(name, bDeleteOld));
}

void BackupFileToBakW(const fs::path& name)
{
    BackupFileToBak(name, true);
}

int RenameFileWithRetry(const fs::path& oldName, const fs::path& newName, int retries)
{
    int result = 0;
    for (int i = 0; i <= retries; ++i) {
        result = RenameNoReplace(oldName, newName);
        if (result == 0)
            return 0;
        if (i < retries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100 * i));
    }
    return result;
}

void RotateRegressionTestLog(const fs::path& folder)
{
    const fs::path log = folder / "RegressionTest.log";
    RenameFileWithRetry(log, WithSuffix(log, ".BAK"), 3);
}

bool ReplaceFileSafely(const fs::path& name, std::string_view content, bool bBackup, std::string* pError)
{
    const auto fail = [&](const std::string& what, int error) {
        if (pError)
            *pError = what + name.string() + (error ? " (" + ErrorText(error) + ")" : std::string());
        return false;
    };

    // A new file beside the old one, so that the final rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = WithSuffix(name, ".tmp" + std::to_string(platform::GetCurrentProcessId()) + "_" +
                                    std::to_string(counter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail("Error opening file: ", errno);

    struct stat old;
    if (::stat(name.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);

    int error = WriteAll(fd, content);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return fail("Error writing file: ", error);
    }

    if (bBackup && FileExists(name)) {
        const fs::path backup = FreeBackupName(name, true);
        // A second name for the old file first: the old name is never missing.
        if (::link(name.c_str(), backup.c_str()) != 0) {
            if (RenameNoReplace(name, backup) != 0) {
                const int e = errno;
                ::unlink(temp.c_str());
                return fail("Cannot back up file: ", e);
            }
            if (::rename(temp.c_str(), name.c_str()) != 0) {
                const int e = errno;
                ::rename(backup.c_str(), name.c_str());
                ::unlink(temp.c_str());
                return fail("Error writing file: ", e);
            }
            return true;
        }
    }
    if (::rename(temp.c_str(), name.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail("Error writing file: ", e);
    }
    return true;
}

bool EnsureTmpFolder(fs::path& name, const std::string* pText, bool bAddX)
{
    return EnsureTmpFolder(name, pText, bAddX, platform::GetProgramDirectory());
}

bool EnsureTmpFolder(fs::path& name, const std::string* pText, bool bAddX, const fs::path& startupDirectory)
{
    const fs::path folder = startupDirectory / "tmp";
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        fs::create_directory(folder, ec);
    const std::string base = name.string();
    for (int k = 1; k < 1000000; ++k) {
        const fs::path path = folder / (base + std::to_string(k) + ".cp" + (bAddX ? "x" : ""));
        if (Exists(path))
            continue;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        int error = 0;
        if (pText)
            error = WriteAll(fd, WithCrLf("UTF-8\n\n" + *pText));
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            ::unlink(path.c_str());
            return false;
        }
        name = path;
        return true;
    }
    return false;
}

bool ConvertFileBytesToWords(const fs::path& target, const fs::path& keeping)
{
    if (FileExists(keeping))
        BackupFileToBak(keeping, false);
    if (RenameNoReplace(target, keeping) != 0)
        return false;
    const auto restore = [&] { ::rename(keeping.c_str(), target.c_str()); };

    FILE* in = std::fopen(keeping.c_str(), "rb");
    if (!in) {
        restore();
        return false;
    }
    constexpr size_t kInput = 16u << 20;
    FILE* out = nullptr;
    std::unique_ptr<uint8_t[]> input, output;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
        out = ::fdopen(fd, "wb");
    if (out) {
        input.reset(new (std::nothrow) uint8_t[kInput]);
        output.reset(new (std::nothrow) uint8_t[2 * kInput]);
    }
    const auto abandon = [&] {
        std::fclose(in);
        if (out)
            std::fclose(out);
        else if (fd >= 0)
            ::close(fd);
        if (fd >= 0)
            ::unlink(target.c_str());
        restore();
        return false;
    };
    if (!out || !input || !output)
        return abandon();

    for (;;) {
        const size_t n = std::fread(input.get(), 1, kInput, in);
        for (size_t i = 0; i < n; ++i) {
            output[2 * i] = input[i];
            output[2 * i + 1] = 0;
        }
        if (n > 0 && std::fwrite(output.get(), 1, 2 * n, out) != 2 * n)
            return abandon();
        if (n < kInput) {
            if (std::ferror(in))
                return abandon();
            break;
        }
    }
    std::fclose(in);
    in = nullptr;
    const bool bClosed = std::fclose(out) == 0;
    out = nullptr;
    if (!bClosed) {
        ::unlink(target.c_str());
        restore();
        return false;
    }
    return true;
}

namespace {

fs::path AutoSaveFolder(const fs::path& startupDirectory)
{
    return startupDirectory / "SavedTmpRegisterData";
}

} // namespace

fs::path GetAutoSavePendingFileName()
{
    return AutoSaveFolder(platform::GetProgramDirectory()) / "AutoSavePending.tmp";
}

fs::path GetAutoSaveProblemFileName()
{
    return AutoSaveFolder(platform::GetProgramDirectory()) / "AutoSave.cp";
}

void DetectPendingAutoSave(bool bOnlyOwn)
{
    DetectPendingAutoSave(bOnlyOwn, platform::GetProgramDirectory());
}

void DetectPendingAutoSave(bool bOnlyOwn, const fs::path& startupDirectory)
{
    const fs::path file = AutoSaveFolder(startupDirectory) / "AutoSave.tmpReg";
    if (!FileExists(file))
        return;
    if (bOnlyOwn) {
        const std::string value =
            platform::GetPrivateProfileString("AutoSave", "ProcessId", "", WithSuffix(file, ".ini"), 127);
        const int64_t owner = value.empty() ? 0 : AtoiText(value);
        if (owner != static_cast<int64_t>(platform::GetCurrentProcessId()))
            return;
    }
    const fs::path backup = WithSuffix(file, ".BAK");
    ::unlink(backup.c_str());
    RenameFileWithRetry(file, backup, 10);
}

std::string GetProcessFileName(uint32_t processId)
{
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    char buffer[2048];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}
