#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class TGlobalRegister;

// A table file is used only when it is whole and of its type.  Every table
// file a generation or a check puts in place gets a check record beside it,
// the file's name followed by ".check": a few lines of text naming the type,
// the file's size and a checksum of its bytes.  The table files themselves
// keep their formats.  A file without a record (an older program's, or one
// copied in by hand), or one that does not match its record, is not used;
// --verify-tables checks such a file position by position and writes its
// record when it holds no fault.

enum class TTableCheck : uint8_t {
    Ok,
    NoRecord,    // no check record beside the file
    BadRecord,   // a record that cannot be read
    OtherType,   // the record names another type
    OtherSize,   // the file is not of the size its record gives
    BadChecksum, // the file's bytes are not the ones the record was made of
    Unreadable,  // the file itself cannot be read
};

std::string TableCheckFileName(const std::string& tableFile);

// A checksum of bytes, continued from an earlier one (seed).
uint64_t TableChecksum(const uint8_t* p, size_t n, uint64_t seed = 0);

// The file against its record.
TTableCheck CheckTableFile(const TGlobalRegister& reg, const std::string& file);
// What a failed check means, for a message.
std::string TableCheckText(TTableCheck check, const std::string& file);
// The check; a failure is said once per file (a warning) and the file is
// not used.  No file: false, nothing said.
bool AcceptTableFile(const TGlobalRegister& reg, const std::string& file);

// Writes the record of the file as it stands.
bool WriteTableCheck(const TGlobalRegister& reg, const std::string& file);
// Removes a table file with its record.
void RemoveTableFile(const std::string& file);

// The name a table file is written under before it is put in place.
std::string TableTempName(const std::string& finalName);
// Puts a whole file written under a temporary name in place: flushed to
// the disk, read back (and compared with the checksum of the bytes meant,
// when given), its record written, renamed over the final name, the folder
// flushed.  On failure the temporary file is removed and error says why.
bool CommitTableFile(const TGlobalRegister& reg, const std::string& temp, const std::string& finalName,
                     const uint64_t* pExpected, std::string& error);
// The same for bytes held in memory.
bool WriteTableFile(const TGlobalRegister& reg, const uint8_t* p, uint64_t n, const std::string& finalName,
                    std::string& error);
// Packs a plain table file into the random-access packed copy (its flags byte
// decides the element size) and puts the copy in place.
bool PackTableFile(const TGlobalRegister& reg, const std::string& source, const std::string& packedName, std::string& error);

// The saved level of a generation in progress: one file that holds the level
// with the working buffer, replaced whole at each save, so that a stop at
// any moment leaves the last whole level.  Layout (little-endian): 8 bytes
// "TVGENLV1", u64 type number, u32 level, u32 flags (bit 0: 2-bit buffer),
// u64 checksum of the buffer, then the buffer.
enum class TSavedLevel : uint8_t { Ok, Missing, Damaged };
std::string SavedLevelFileName(const std::string& dataFile);
bool WriteSavedLevel(const TGlobalRegister& reg, uint16_t level, bool bTwoBit, const std::string& dataFile,
                     std::string& error);
// Reads a saved level into the buffer (exactly nBytes long).
TSavedLevel ReadSavedLevel(const TGlobalRegister& reg, bool bTwoBit, const std::string& dataFile, uint8_t* pBuffer,
                           uint64_t nBytes, uint16_t& level);

// Removes the temporary files an interrupted writer of table files left in
// the folder and its men-count subfolders (only names of this program's
// table files).  Called with the folder's generation lock held.
size_t RemoveStaleTableTemps(const std::filesystem::path& folder);

// The generation lock of a tables folder: one generator (or fixing check)
// at a time, across processes (an advisory lock on "precalc.lock" in the
// folder, gone with the process that held it) and across the threads of
// one process.  A nested lock of the same thread is free.
class TTableFolderLock {
public:
    // Waits for the lock, saying once through wait that it waits; a stop
    // (*pStop == 3) ends the wait without the lock.
    TTableFolderLock(const std::filesystem::path& folder, const std::atomic<uint8_t>* pStop,
                     const std::function<void(const std::string&)>& wait);
    ~TTableFolderLock();
    TTableFolderLock(const TTableFolderLock&) = delete;
    TTableFolderLock& operator=(const TTableFolderLock&) = delete;
    bool IsHeld() const { return m_bHeld; }

private:
    bool m_bHeld = false;
    bool m_bOuter = false;
};

// The folder the generations write to: the data folder's "Precalc".
std::filesystem::path TablesFolder();
