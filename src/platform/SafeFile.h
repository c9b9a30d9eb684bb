#pragma once
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// How the program opens a file for writing.  No way follows a symbolic link
// at the name (ELOOP), and none writes into anything but a regular file of
// one name: a FIFO or device there is refused (EINVAL), and so is a file with
// a second hard link (EMLINK), which could be another user's file.  Every
// file the program writes is opened through OpenFileForWriting.
enum class EWriteOpen {
    Create,   // a new file only: EEXIST when the name is taken in any form
    Append,   // written at its end, made when missing
    Truncate, // emptied first, made when missing (logs written as they go)
    Update,   // read and written in place, made when missing
};
// The descriptor (close-on-exec; Create and Update may also read), or -1
// with errno set.  A new file gets what the umask leaves of mode.
int OpenFileForWriting(const std::filesystem::path& name, EWriteOpen how, unsigned mode = 0666);
// The same as a stream, or null with errno set.
std::FILE* OpenStreamForWriting(const std::filesystem::path& name, EWriteOpen how, unsigned mode = 0666);
// A new file beside name under a name that no other process can foresee:
// name + ".tmp" + the process id + "_" + a random number.  The descriptor, or
// -1 with errno set; temp receives the name.
int CreateTemporaryFile(const std::filesystem::path& name, std::filesystem::path& temp, unsigned mode = 0666);
// The same as a stream open for reading and writing, or null with errno set.
std::FILE* CreateTemporaryStream(const std::filesystem::path& name, std::filesystem::path& temp, unsigned mode = 0666);
// A name of that form, not yet made; a writer that cannot take a descriptor
// opens it with EWriteOpen::Create.
std::filesystem::path UnforeseeableTemporaryName(const std::filesystem::path& name);
// The text of a failure of the functions above or of a safe replacement:
// the system's, and for ELOOP, EINVAL and EMLINK what was found at the name.
std::string WriteOpenErrorText(int nError);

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
// removes its new file.  A symbolic link at the name is refused (Open fails
// with ELOOP): what it points to may be somebody else's file.  Should one be
// put there after Open, the rename replaces the link itself.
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

    // The file that is replaced.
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

// The text of a failed step of a safe replacement.
std::string SafeFileFailureText(ESafeFileStep step, int nError);

// The whole content at once; on failure the step and error number go to the
// pointers given.
bool ReplaceFileContents(const std::filesystem::path& name, std::string_view content,
                         ESafeFileStep* pFailedStep = nullptr, int* pnError = nullptr);

// The name with the suffix appended ("a.cp" and ".BAK" give "a.cp.BAK").
std::filesystem::path WithSuffix(const std::filesystem::path& name, std::string_view suffix);

// Renames without replacing an existing file; 0 or the error number.
int RenameNoReplace(const std::filesystem::path& oldName, const std::filesystem::path& newName);

// For tests: called before each step of a safe replacement that touches the
// disk (every write call, the mode, the flush, the close, the backup, the
// rename, the flush of the folder); a non-zero result fails that step with
// that error number.  Null removes the hook.
using TSafeFileFaultHook = int (*)(ESafeFileStep step);
void SetSafeFileFaultHook(TSafeFileFaultHook hook);

} // namespace platform
