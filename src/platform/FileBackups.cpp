#include "platform/FileBackups.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "platform/FileQueries.h"
#include "platform/SafeFile.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// A link counts as a name that is taken, whatever it points to.
bool NameTaken(const fs::path& name)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
}

} // namespace

fs::path FreeBackupName(const fs::path& name, bool bDeleteOld)
{
    fs::path backup = WithSuffix(name, ".BAK");
    if (bDeleteOld)
        ::unlink(backup.c_str());
    for (int k = 1; NameTaken(backup); ++k)
        backup = WithSuffix(name, ".BAK" + std::to_string(k));
    return backup;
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

bool ConvertFileBytesToWords(const fs::path& target, const fs::path& keeping)
{
    if (!FileExists(target))
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(target.c_str(), "rb"), &std::fclose);
    if (!in)
        return false;
    TSafeFileWriter writer;
    if (!writer.Open(target))
        return false;
    constexpr size_t CHUNK = 1u << 20;
    std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[CHUNK]);
    std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[2 * CHUNK]);
    if (!input || !output)
        return false;
    for (;;) {
        const size_t n = std::fread(input.get(), 1, CHUNK, in.get());
        for (size_t i = 0; i < n; ++i) {
            output[2 * i] = input[i];
            output[2 * i + 1] = 0;
        }
        if (!writer.Write(output.get(), 2 * n))
            return false;
        if (n < CHUNK) {
            if (std::ferror(in.get()))
                return false;
            break;
        }
    }
    in.reset();
    if (!writer.Finish())
        return false;

    // The former content takes the name keeping; a file there goes to its
    // backup name first, and comes back when the conversion fails.
    fs::path movedKeeping;
    if (NameTaken(keeping)) {
        movedKeeping = FreeBackupName(keeping, false);
        if (RenameNoReplace(keeping, movedKeeping) != 0)
            return false;
    }
    if (writer.Commit(keeping))
        return true;
    if (writer.FailedStep() == ESafeFileStep::SyncFolder)
        writer.Undo();
    // Should this fail too, the earlier file stays under its backup name.
    if (!movedKeeping.empty())
        RenameNoReplace(movedKeeping, keeping);
    return false;
}

} // namespace platform
