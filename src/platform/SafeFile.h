#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The steps of a safe replacement that can fail.
enum class ESafeFileStep { None, Open, Write, Mode, Sync, Close, Backup, Rename, SyncFolder };

// A file that takes the place of another only once it is complete, so that no
// failure (a full disk, a write error, a crash) leaves a file cut short:
// - the content goes to a new file in the same folder (the final rename then
//   stays on one file system), every write checked;
// - the new file gets the mode of the file it replaces (a new name: what the
//   umask leaves of 0666), is flushed to the disk and closed;
// - it is renamed over the name, and the folder is flushed so that the rename
//   itself survives a crash.
// Until the rename the old file is untouched; a writer dropped before Commit
// removes its new file.  A symbolic link stays a link: its target is replaced.
// Nothing throws; a failure is kept with its step and error number.
class TSafeFileWriter {
public:
    TSafeFileWriter() = default;
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // Starts the new file for name.
    bool Open(const std::filesystem::path& name);
    bool Write(const void* pData, size_t nBytes);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Mode, flush and close: the new file is complete on the disk under its
    // temporary name.  Commit does this when it has not been done.
    bool Finish();
    // Puts the new file in place.  With a backup name the old file, when there
    // is one, stays under that name too (replacing what had it), and the name
    // never goes missing where the file system has hard links.  A failure of
    // the last step, the flush of the folder, is reported with the new file
    // already in place.
    bool Commit(const std::filesystem::path& backup = {});
    // After a Commit with a backup: the old file takes its name again (a name
    // that had no file loses the new one).
    bool Undo();
    // Drops an uncommitted new file.
    void Abandon();

    // The file that is replaced (a link's target).
    const std::filesystem::path& Target() const { return m_target; }
    ESafeFileStep FailedStep() const { return m_failedStep; }
    int Error() const { return m_nError; }
    // The system's text for the error.
    std::string ErrorText() const;

private:
    bool Fail(ESafeFileStep step, int nError);
    bool SyncFolder();

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::filesystem::path m_backup;
    int m_fd = -1;
    bool m_bFinished = false;
    bool m_bCommitted = false;
    bool m_bHadOld = false;
    ESafeFileStep m_failedStep = ESafeFileStep::None;
    int m_nError = 0;
};

// The whole content at once; on failure the step and error number go to the
// pointers given.
bool ReplaceFileContents(const std::filesystem::path& name, std::string_view content,
                         ESafeFileStep* pFailedStep = nullptr, int* pnError = nullptr);

// The name with the suffix appended ("a.cp" and ".BAK" give "a.cp.BAK").
std::filesystem::path WithSuffix(const std::filesystem::path& name, std::string_view suffix);

// The file a replacement of name writes: the target of a symbolic link, so
// that the link stays a link, else name itself.  error is set when a link
// cannot be resolved.
std::filesystem::path ReplacedFile(const std::filesystem::path& name, std::error_code& error);

// Renames without replacing an existing file; 0 or the error number.
int RenameNoReplace(const std::filesystem::path& oldName, const std::filesystem::path& newName);

// For tests: called before each step of a safe replacement that touches the
// disk (every write call, the mode, the flush, the close, the backup, the
// rename, the flush of the folder); a non-zero result fails that step with
// that error number.  Null removes the hook.
using TSafeFileFaultHook = int (*)(ESafeFileStep step);
void SetSafeFileFaultHook(TSafeFileFaultHook hook);

} // namespace platform
