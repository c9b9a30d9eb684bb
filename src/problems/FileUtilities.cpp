#include "problems/FileUtilities.h"

#include <signal.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/FileBackups.h"
#include "platform/FileQueries.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramDirectory.h"
#include "platform/SafeFile.h"
#include "platform/SystemInfo.h"
#include "problems/TextUtilities.h"
#include "registers/SolvedProblemsFiles.h"

namespace fs = std::filesystem;
using platform::FreeBackupName;
using platform::WithSuffix;

namespace {

bool Exists(const fs::path& name)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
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

// The backup name that a replacement puts the old file under: name + ".BAK",
// whose earlier file it replaces, unless that name is taken by something a
// file cannot replace (a folder); then the first free one with a number.
fs::path ReplaceableBackupName(const fs::path& name)
{
    const fs::path backup = WithSuffix(name, ".BAK");
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(backup, ec);
    if (!fs::exists(status) || fs::is_regular_file(status) || fs::is_symlink(status))
        return backup;
    return FreeBackupName(name, false);
}

// A name beside the file for its old content while several files are replaced.
fs::path PrivateBackupName(const fs::path& name)
{
    static std::atomic<unsigned> counter{0};
    return WithSuffix(name, ".old" + std::to_string(platform::GetCurrentProcessId()) + "_" +
                                std::to_string(counter.fetch_add(1)));
}

std::string SafeFileErrorText(const platform::TSafeFileWriter& writer, const fs::path& name)
{
    const char* what = writer.FailedStep() == platform::ESafeFileStep::Open     ? "Error opening file: "
                       : writer.FailedStep() == platform::ESafeFileStep::Backup ? "Cannot back up file: "
                                                                                 : "Error writing file: ";
    return what + name.string() + (writer.Error() ? " (" + writer.ErrorText() + ")" : std::string());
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

int RenameFileWithRetry(const fs::path& oldName, const fs::path& newName, int retries)
{
    int result = 0;
    for (int i = 0; i <= retries; ++i) {
        result = platform::RenameNoReplace(oldName, newName);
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
    const fs::path bak = WithSuffix(log, ".BAK");
    // Every run starts a new log: the backup of the run before goes.  A link
    // at either name is removed or moved itself, never what it points to.
    std::error_code ec;
    const fs::file_status old = fs::symlink_status(bak, ec);
    if (!ec && (fs::is_regular_file(old) || fs::is_symlink(old)))
        fs::remove(bak, ec);
    RenameFileWithRetry(log, bak, 3);
}

namespace {

// The name a save's temporary file stands for, when the file is one a save
// by a process that no longer runs left behind: the writer's temporary name
// is name + ".tmp" + process id + "_" + n, and the second name the old file
// gets while the new one takes its place adds ".old".  Empty otherwise.
std::string StaleTemporaryTarget(const std::string& file, bool* pbOldLink)
{
    *pbOldLink = file.size() > 4 && file.compare(file.size() - 4, 4, ".old") == 0;
    const std::string name = *pbOldLink ? file.substr(0, file.size() - 4) : file;
    const size_t tmp = name.rfind(".tmp");
    if (tmp == std::string::npos || tmp == 0)
        return {};
    const std::string rest = name.substr(tmp + 4);
    const size_t bar = rest.find('_');
    if (bar == 0 || bar == std::string::npos || bar + 1 == rest.size() ||
        rest.find_first_not_of("0123456789_") != std::string::npos || rest.find('_', bar + 1) != std::string::npos ||
        bar > 9)
        return {};
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    // Only a file of a process that is gone is left over for good.
    if (pid <= 0 || pid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
        return {};
    return name.substr(0, tmp);
}

// Removes the leftover temporary files of the folder whose name passes
// bOurs.  An old file's second name goes while it is the file itself (its
// content is still under the name).  Otherwise the save had put its new file
// in place and was moving the old content to its backup name: the move is
// finished, to name + ".BAK" (the backup of every save that keeps one; a
// folder there keeps the second name as it is), so that the old content is
// kept once and no second name is left for good.
template <typename TPredicate>
void RemoveStaleTemporaryFilesIn(const fs::path& folder, TPredicate bOurs)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        bool bOldLink = false;
        const std::string target = StaleTemporaryTarget(it->path().filename().string(), &bOldLink);
        if (target.empty() || !bOurs(target))
            continue;
        std::error_code removeError;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), removeError)))
            continue;
        if (bOldLink && !fs::equivalent(it->path(), folder / target, removeError)) {
            const fs::path backup = WithSuffix(folder / target, ".BAK");
            const fs::file_status status = fs::symlink_status(backup, removeError);
            if (!fs::exists(status) || fs::is_regular_file(status) || fs::is_symlink(status))
                ::rename(it->path().c_str(), backup.c_str());
            continue;
        }
        fs::remove(it->path(), removeError);
    }
}

} // namespace

void RemoveStaleTemporaryFiles(const fs::path& name)
{
    const std::string file = name.filename().string();
    RemoveStaleTemporaryFilesIn(name.has_parent_path() ? name.parent_path() : fs::path("."),
                                [&file](const std::string& target) { return target == file; });
}

void RemoveInterruptedSaves(const fs::path& programDirectory)
{
    // The files this program saves through a temporary name: settings,
    // problem files, saved registers and the solved-problems records.
    const auto bOurs = [](const std::string& target) {
        for (const char* ext : {".ini", ".cp", ".tmpReg", ".cspdb", ".cpdb"}) {
            const size_t n = std::strlen(ext);
            if (target.size() > n && target.compare(target.size() - n, n, ext) == 0)
                return true;
        }
        return false;
    };
    RemoveStaleTemporaryFilesIn(programDirectory.empty() ? fs::path(".") : programDirectory, bOurs);
    RemoveStaleTemporaryFilesIn(programDirectory / "SavedTmpRegisterData", bOurs);
    RemoveStaleTemporaryFilesIn(GetSolvedProblemsFolder(), bOurs);
}

bool ReplaceFilesSafely(const std::vector<std::pair<fs::path, std::string>>& files, bool bBackup,
                        std::string* pError)
{
    for (const auto& [name, content] : files)
        RemoveStaleTemporaryFiles(name);
    std::vector<std::unique_ptr<platform::TSafeFileWriter>> writers;
    const auto fail = [&](size_t i) {
        if (pError)
            *pError = SafeFileErrorText(*writers[i], files[i].first);
        return false;
    };
    // Every new file complete on the disk before the first takes its name.
    for (size_t i = 0; i < files.size(); ++i) {
        writers.push_back(std::make_unique<platform::TSafeFileWriter>());
        platform::TSafeFileWriter& writer = *writers.back();
        if (!writer.Open(files[i].first) || !writer.Write(files[i].second) || !writer.Finish())
            return fail(i);
    }
    if (files.size() == 1) {
        platform::TSafeFileWriter& writer = *writers.front();
        return writer.Commit(bBackup ? ReplaceableBackupName(writer.Target()) : fs::path()) || fail(0);
    }
    // Several files: each old one stays under a name of its own until all new
    // ones are in place, so that a failure can put back those done before it.
    std::vector<fs::path> oldNames;
    for (size_t i = 0; i < files.size(); ++i) {
        oldNames.push_back(PrivateBackupName(writers[i]->Target()));
        if (writers[i]->Commit(oldNames.back()))
            continue;
        const bool bInPlace = writers[i]->FailedStep() == platform::ESafeFileStep::SyncFolder;
        for (size_t j = bInPlace ? i + 1 : i; j-- > 0;)
            writers[j]->Undo();
        return fail(i);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!Exists(oldNames[i]))
            continue;
        // A backup that cannot take its name keeps the one it has: the old
        // content is not thrown away.
        if (bBackup)
            ::rename(oldNames[i].c_str(), ReplaceableBackupName(writers[i]->Target()).c_str());
        else
            ::unlink(oldNames[i].c_str());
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
        fs::path path = folder / (base + std::to_string(k) + ".cp");
        if (bAddX)
            SetCompatibilitySuffix(path, true);
        if (Exists(path))
            continue;
        const int fd = platform::OpenFileForWriting(path, platform::EWriteOpen::Create);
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
