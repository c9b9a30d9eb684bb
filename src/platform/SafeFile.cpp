#include "platform/SafeFile.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SystemInfo.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::atomic<TSafeFileFaultHook> g_faultHook{nullptr};

// The error number a test injects into the step, 0 when none.
int InjectedFault(ESafeFileStep step)
{
    const TSafeFileFaultHook hook = g_faultHook.load();
    return hook ? hook(step) : 0;
}

// Runs a system call of the step: 0, or the error number it (or a test) gave.
template <class TCall>
int RunStep(ESafeFileStep step, TCall&& call)
{
    if (const int nInjected = InjectedFault(step))
        return nInjected;
    return call() == 0 ? 0 : errno;
}

fs::path FolderOf(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

int SyncFolderOf(const fs::path& file)
{
    return RunStep(ESafeFileStep::SyncFolder, [&] {
        const int fd = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        const int rc = ::fsync(fd);
        const int nError = errno;
        ::close(fd);
        errno = nError;
        return rc;
    });
}

bool IsRegularFile(const fs::path& name, struct stat& st)
{
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A number no other process can foresee: from the system's random source,
// or (should that fail) a generator seeded from it and the clock.
uint64_t UnforeseeableNumber()
{
    uint64_t n = 0;
    if (::getrandom(&n, sizeof n, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof n))
        return n;
    static std::atomic<uint64_t> fallback{std::random_device{}() ^
                                          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::mt19937_64 generator(fallback.fetch_add(0x9E3779B97F4A7C15ull));
    return generator();
}

int OpenFlags(EWriteOpen how)
{
    const int always = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    switch (how) {
    case EWriteOpen::Create: return always | O_RDWR | O_CREAT | O_EXCL;
    case EWriteOpen::Append: return always | O_WRONLY | O_CREAT | O_APPEND;
    case EWriteOpen::Truncate: return always | O_WRONLY | O_CREAT;
    case EWriteOpen::Update: return always | O_RDWR | O_CREAT;
    }
    return always | O_RDWR | O_CREAT | O_EXCL;
}

// Closes fd keeping the error number of the failure that made it go.
int CloseFailed(int fd, int nError)
{
    ::close(fd);
    errno = nError;
    return -1;
}

} // namespace

int OpenFileForWriting(const fs::path& name, EWriteOpen how, unsigned mode)
{
    // Non-blocking for the open only: a FIFO put at the name must not hold the
    // program until somebody reads it.
    const int fd = ::open(name.c_str(), OpenFlags(how), static_cast<mode_t>(mode));
    if (fd < 0) {
        // A FIFO that nobody reads answers a write-only open so.
        if (errno == ENXIO)
            errno = EINVAL;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return CloseFailed(fd, errno);
    if (!S_ISREG(st.st_mode))
        return CloseFailed(fd, EINVAL);
    if (st.st_nlink > 1)
        return CloseFailed(fd, EMLINK);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return CloseFailed(fd, errno);
    if (how == EWriteOpen::Truncate && ::ftruncate(fd, 0) != 0)
        return CloseFailed(fd, errno);
    return fd;
}

std::FILE* OpenStreamForWriting(const fs::path& name, EWriteOpen how, unsigned mode)
{
    const int fd = OpenFileForWriting(name, how, mode);
    if (fd < 0)
        return nullptr;
    const char* fopenMode = how == EWriteOpen::Append ? "ab" : how == EWriteOpen::Truncate ? "wb" : "r+b";
    std::FILE* file = ::fdopen(fd, fopenMode);
    if (!file)
        CloseFailed(fd, errno);
    return file;
}

fs::path UnforeseeableTemporaryName(const fs::path& name)
{
    return WithSuffix(name, ".tmp" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(UnforeseeableNumber()));
}

int CreateTemporaryFile(const fs::path& name, fs::path& temp, unsigned mode)
{
    for (int nAttempt = 0; nAttempt < 100; ++nAttempt) {
        temp = UnforeseeableTemporaryName(name);
        const int fd = OpenFileForWriting(temp, EWriteOpen::Create, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    const int nError = errno;
    temp.clear();
    errno = nError;
    return -1;
}

std::FILE* CreateTemporaryStream(const fs::path& name, fs::path& temp, unsigned mode)
{
    const int fd = CreateTemporaryFile(name, temp, mode);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "r+b");
    if (!file) {
        const int nError = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        temp.clear();
        errno = nError;
    }
    return file;
}

std::string WriteOpenErrorText(int nError)
{
    switch (nError) {
    case 0: return {};
    case ELOOP: return "the name is a symbolic link, which is not followed";
    case EINVAL: return "the name is not a regular file";
    case EMLINK: return "the file has another name too (a hard link), so it is not written";
    default: return std::strerror(nError);
    }
}

TSafeFileWriter::~TSafeFileWriter()
{
    Abandon();
}

bool TSafeFileWriter::Fail(ESafeFileStep step, int nError)
{
    if (m_failedStep == ESafeFileStep::None) {
        m_failedStep = step;
        m_nError = nError;
    }
    Abandon();
    return false;
}

fs::path WithSuffix(const fs::path& name, std::string_view suffix)
{
    fs::path p = name;
    p += suffix;
    return p;
}

bool TSafeFileWriter::Open(const fs::path& name)
{
    Abandon();
    m_backup.clear();
    m_bFinished = m_bCommitted = m_bHadOld = false;
    m_failedStep = ESafeFileStep::None;
    m_nError = 0;
    m_target = name;
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return Fail(ESafeFileStep::Open, ELOOP);
    // A file that replaces another is readable only by its owner until it has
    // the old file's mode; a new name gets what the umask leaves.
    const mode_t mode = IsRegularFile(m_target, st) ? 0600 : 0666;
    m_fd = CreateTemporaryFile(m_target, m_temp, mode);
    if (m_fd >= 0)
        return true;
    return Fail(ESafeFileStep::Open, errno);
}

bool TSafeFileWriter::Write(const void* pData, size_t nBytes)
{
    if (m_fd < 0)
        return m_failedStep == ESafeFileStep::None ? Fail(ESafeFileStep::Write, EBADF) : false;
    const char* p = static_cast<const char*>(pData);
    while (nBytes != 0) {
        if (const int nInjected = InjectedFault(ESafeFileStep::Write))
            return Fail(ESafeFileStep::Write, nInjected);
        const ssize_t n = ::write(m_fd, p, nBytes);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(ESafeFileStep::Write, errno);
        }
        p += n;
        nBytes -= static_cast<size_t>(n);
    }
    return true;
}

bool TSafeFileWriter::Finish()
{
    if (m_bFinished)
        return true;
    if (m_fd < 0)
        return m_failedStep == ESafeFileStep::None ? Fail(ESafeFileStep::Close, EBADF) : false;
    struct stat old;
    if (IsRegularFile(m_target, old)) {
        if (const int nError = RunStep(ESafeFileStep::Mode, [&] { return ::fchmod(m_fd, old.st_mode & 07777); }))
            return Fail(ESafeFileStep::Mode, nError);
    }
    if (const int nError = RunStep(ESafeFileStep::Sync, [&] { return ::fsync(m_fd); }))
        return Fail(ESafeFileStep::Sync, nError);
    const int fd = m_fd;
    m_fd = -1;
    // The descriptor is gone whatever close answers.
    if (const int nError = RunStep(ESafeFileStep::Close, [&] { return ::close(fd); }))
        return Fail(ESafeFileStep::Close, nError);
    m_bFinished = true;
    return true;
}

bool TSafeFileWriter::Commit(const fs::path& backup)
{
    if (!Finish())
        return false;
    struct stat old;
    m_bHadOld = IsRegularFile(m_target, old);
    const bool bBackup = !backup.empty() && m_bHadOld;
    // The old file gets a second name before the new one takes its name, and
    // the backup name only after that, so that a failure can put everything
    // back as it was and the name never goes missing.
    const fs::path oldLink = WithSuffix(m_temp, ".old");
    bool bLinked = false;
    if (bBackup) {
        const int nError = RunStep(ESafeFileStep::Backup, [&] { return ::link(m_target.c_str(), oldLink.c_str()); });
        bLinked = nError == 0;
        if (!bLinked && nError != EPERM && nError != EOPNOTSUPP && nError != EMLINK)
            return Fail(ESafeFileStep::Backup, nError);
        if (!bLinked) {
            // No hard links on this file system: the old file moves to the
            // backup name, and the new one follows at once.
            if (const int nMoveError =
                    RunStep(ESafeFileStep::Backup, [&] { return ::rename(m_target.c_str(), backup.c_str()); }))
                return Fail(ESafeFileStep::Backup, nMoveError);
        }
    }
    if (const int nError = RunStep(ESafeFileStep::Rename, [&] { return ::rename(m_temp.c_str(), m_target.c_str()); })) {
        if (bLinked)
            ::unlink(oldLink.c_str());
        else if (bBackup)
            ::rename(backup.c_str(), m_target.c_str());
        return Fail(ESafeFileStep::Rename, nError);
    }
    m_temp.clear();
    if (bLinked) {
        if (const int nError = RunStep(ESafeFileStep::Backup, [&] { return ::rename(oldLink.c_str(), backup.c_str()); })) {
            ::rename(oldLink.c_str(), m_target.c_str());
            return Fail(ESafeFileStep::Backup, nError);
        }
    }
    if (bBackup)
        m_backup = backup;
    m_bCommitted = true;
    return SyncFolder();
}

bool TSafeFileWriter::SyncFolder()
{
    int nError = SyncFolderOf(m_target);
    if (nError == 0 && !m_backup.empty() && FolderOf(m_backup) != FolderOf(m_target))
        nError = SyncFolderOf(m_backup);
    return nError == 0 || Fail(ESafeFileStep::SyncFolder, nError);
}

bool TSafeFileWriter::Undo()
{
    if (!m_bCommitted)
        return false;
    m_bCommitted = false;
    if (m_bHadOld) {
        if (m_backup.empty() || ::rename(m_backup.c_str(), m_target.c_str()) != 0)
            return false;
        m_backup.clear();
    } else if (::unlink(m_target.c_str()) != 0) {
        return false;
    }
    return SyncFolderOf(m_target) == 0;
}

void TSafeFileWriter::Abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty() && !m_bCommitted) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

std::string SafeFileFailureText(ESafeFileStep step, int nError)
{
    if (step == ESafeFileStep::Open)
        return WriteOpenErrorText(nError);
    return nError ? std::strerror(nError) : std::string();
}

std::string TSafeFileWriter::ErrorText() const
{
    return SafeFileFailureText(m_failedStep, m_nError);
}

bool ReplaceFileContents(const fs::path& name, std::string_view content, ESafeFileStep* pFailedStep, int* pnError)
{
    TSafeFileWriter writer;
    const bool bOk = writer.Open(name) && writer.Write(content) && writer.Commit();
    if (pFailedStep)
        *pFailedStep = writer.FailedStep();
    if (pnError)
        *pnError = writer.Error();
    return bOk;
}

int RenameNoReplace(const fs::path& oldName, const fs::path& newName)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    std::error_code error;
    if (fs::exists(fs::symlink_status(newName, error)))
        return EEXIST;
    return ::rename(oldName.c_str(), newName.c_str()) == 0 ? 0 : errno;
}

void SetSafeFileFaultHook(TSafeFileFaultHook hook)
{
    g_faultHook.store(hook);
}

} // namespace platform
