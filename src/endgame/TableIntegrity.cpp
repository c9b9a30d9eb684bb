#include "endgame/TableIntegrity.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "endgame/GlobalRegisterManager.h"
#include "endgame/RandomAccessLZWBuffer.h"
#include "endgame/TableFileIo.h"
#include "platform/FileCheck.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDirectory.h"
#include "platform/SafeFile.h"
#include "platform/SingleInstance.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* RECORD_HEAD = "Torvale table check 1";
constexpr char LEVEL_MAGIC[8] = {'T', 'V', 'G', 'E', 'N', 'L', 'V', '1'};
constexpr size_t LEVEL_HEADER = 32;
constexpr size_t CHUNK = 1 << 20; // a multiple of 8: the checksum of a file read in pieces is the one of its bytes

struct TRecord {
    std::string m_sType;
    uint64_t m_nTypeNumber = 0;
    uint64_t m_nBytes = 0;
    uint64_t m_nChecksum = 0;
    bool m_bBlackPasses = false;
};

// The last line of the record of a table in which Black may pass.
constexpr const char* RECORD_BLACK_PASSES = "black may pass";

std::string RecordText(const TGlobalRegister& reg, uint64_t bytes, uint64_t checksum)
{
    char sum[32];
    std::snprintf(sum, sizeof sum, "%016" PRIx64, checksum);
    return std::string(RECORD_HEAD) + "\ntype " + reg.GetTypeString() + "\ntype number " +
           std::to_string(reg.GetTypeNumber()) + "\nbytes " + std::to_string(bytes) + "\nchecksum " + sum + "\n" +
           (reg.m_bBlackPasses ? std::string(RECORD_BLACK_PASSES) + "\n" : std::string());
}

bool ReadNumber(const std::string& text, int base, uint64_t& out)
{
    if (text.empty() || text.size() > 20)
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text.c_str(), &end, base);
    return errno == 0 && end == text.c_str() + text.size() && text[0] != '-' && text[0] != '+';
}

bool ReadRecord(const std::string& name, TRecord& out)
{
    std::string text;
    if (!platform::ReadShortFile(name, 1024, text))
        return false; // no record is this long
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != RECORD_HEAD)
        return false;
    const auto field = [&](const std::string& key, std::string& value) {
        if (!std::getline(in, line) || line.compare(0, key.size() + 1, key + " ") != 0)
            return false;
        value = line.substr(key.size() + 1);
        return true;
    };
    std::string number, bytes, sum;
    if (!(field("type", out.m_sType) && field("type number", number) && field("bytes", bytes) && field("checksum", sum) &&
          ReadNumber(number, 10, out.m_nTypeNumber) && ReadNumber(bytes, 10, out.m_nBytes) && sum.size() == 16 &&
          ReadNumber(sum, 16, out.m_nChecksum)))
        return false;
    out.m_bBlackPasses = std::getline(in, line) && line == RECORD_BLACK_PASSES;
    return true;
}

// The checksum and size of a file, read in pieces.
bool ChecksumOfFile(const std::string& name, uint64_t& sum, uint64_t& size)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return false;
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[CHUNK]);
    bool bOk = piece != nullptr;
    sum = 0;
    size = 0;
    for (size_t got; bOk && (got = std::fread(piece.get(), 1, CHUNK, f)) > 0;) {
        sum = TableChecksum(piece.get(), got, sum);
        size += got;
    }
    bOk = bOk && !std::ferror(f);
    std::fclose(f);
    return bOk;
}

bool SyncPath(const std::string& name, bool bFolder)
{
    const int fd = ::open(name.c_str(), (bFolder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bOk = ::fsync(fd) == 0;
    ::close(fd);
    return bOk;
}

std::string FolderOf(const std::string& file)
{
    const fs::path parent = fs::path(file).parent_path();
    return parent.empty() ? "." : parent.string();
}

void PutU64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The process's side of the folder lock: which thread holds it, how deep.
struct TLockState {
    std::mutex m_mutex;
    std::thread::id m_owner;
    int m_nDepth = 0;
    std::unique_ptr<platform::TSingleInstanceLock> m_pFile;
};

TLockState& LockState()
{
    static TLockState state;
    return state;
}

} // namespace

std::string TableCheckFileName(const std::string& tableFile)
{
    return tableFile + ".check";
}

uint64_t TableChecksum(const uint8_t* p, size_t n, uint64_t h)
{
    return platform::Checksum64(p, n, h);
}

TTableCheck CheckTableFile(const TGlobalRegister& reg, const std::string& file)
{
    const std::string recordName = TableCheckFileName(file);
    std::error_code ec;
    if (!fs::is_regular_file(recordName, ec))
        return TTableCheck::NoRecord;
    TRecord record;
    if (!ReadRecord(recordName, record))
        return TTableCheck::BadRecord;
    // A table of the game with Black's passes is of another type than the
    // one without, whatever their names.
    if (record.m_nTypeNumber != reg.GetTypeNumber() || record.m_sType != reg.GetTypeString() ||
        record.m_bBlackPasses != (reg.m_bBlackPasses != 0))
        return TTableCheck::OtherType;
    const auto size = fs::file_size(file, ec);
    if (ec)
        return TTableCheck::Unreadable;
    if (size != record.m_nBytes)
        return TTableCheck::OtherSize;
    uint64_t sum = 0, bytes = 0;
    if (!ChecksumOfFile(file, sum, bytes))
        return TTableCheck::Unreadable;
    if (bytes != record.m_nBytes)
        return TTableCheck::OtherSize;
    return sum == record.m_nChecksum ? TTableCheck::Ok : TTableCheck::BadChecksum;
}

std::string TableCheckText(TTableCheck check, const std::string& file)
{
    switch (check) {
    case TTableCheck::Ok: return "The table file " + file + " is whole";
    case TTableCheck::NoRecord:
        return "The table file " + file + " has no check record (an older program's file, or one copied in): "
               "--verify-tables checks it and accepts it when it holds no fault";
    case TTableCheck::BadRecord: return "The check record of the table file " + file + " cannot be read";
    case TTableCheck::OtherType: return "The table file " + file + " is marked as a table of another type";
    case TTableCheck::OtherSize: return "The table file " + file + " is not of the size its check record gives";
    case TTableCheck::BadChecksum: return "The table file " + file + " is damaged: its bytes do not match its check record";
    case TTableCheck::Unreadable: return "The table file " + file + " cannot be read";
    }
    return "The table file " + file + " failed its check";
}

bool AcceptTableFile(const TGlobalRegister& reg, const std::string& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return false;
    const TTableCheck check = CheckTableFile(reg, file);
    if (check == TTableCheck::Ok)
        return true;
    static std::mutex mutex;
    static std::set<std::string> said;
    bool bSay;
    {
        std::lock_guard lock(mutex);
        bSay = said.insert(file).second;
    }
    if (bSay)
        platform::ShowMessageBox(TableCheckText(check, file) + ".\nIt is not used: the search goes on without it.", "Warning",
                                 platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

bool WriteTableCheck(const TGlobalRegister& reg, const std::string& file)
{
    uint64_t sum = 0, bytes = 0;
    return ChecksumOfFile(file, sum, bytes) &&
           platform::ReplaceFileContents(TableCheckFileName(file), RecordText(reg, bytes, sum));
}

void RemoveTableFile(const std::string& file)
{
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(TableCheckFileName(file), ec);
}

std::string TableTempName(const std::string& finalName)
{
    return platform::UnforeseeableTemporaryName(finalName).string();
}

bool CommitTableFile(const TGlobalRegister& reg, const std::string& temp, const std::string& finalName,
                     const uint64_t* pExpected, std::string& error)
{
    const auto fail = [&](const std::string& why) {
        std::error_code ec;
        fs::remove(temp, ec);
        error = why;
        return false;
    };
    if (!SyncPath(temp, false))
        return fail("Error writing to file: " + temp);
    uint64_t sum = 0, bytes = 0;
    if (!ChecksumOfFile(temp, sum, bytes))
        return fail("Cannot read " + temp);
    if (pExpected && *pExpected != sum)
        return fail("The file written does not read back as it was written: " + temp);
    // The record first: a stop before the rename leaves a record that
    // matches no file, never a file taken for whole that is not.
    platform::ESafeFileStep failedStep = platform::ESafeFileStep::None;
    int nError = 0;
    if (!platform::ReplaceFileContents(TableCheckFileName(finalName), RecordText(reg, bytes, sum), &failedStep, &nError))
        return fail("Cannot write the check record of " + finalName + " (" +
                    platform::SafeFileFailureText(failedStep, nError) + ")");
    if (!RenameWithRetry(temp, finalName))
        return fail("Cannot rename " + temp + " to " + finalName);
    SyncPath(FolderOf(finalName), true);
    return true;
}

bool WriteTableFile(const TGlobalRegister& reg, const uint8_t* p, uint64_t n, const std::string& finalName,
                    std::string& error)
{
    const std::string temp = TableTempName(finalName);
    if (!WriteFileBytes(temp, p, n)) {
        std::error_code ec;
        fs::remove(temp, ec);
        error = "Error writing to file: " + finalName;
        return false;
    }
    const uint64_t expected = TableChecksum(p, n);
    return CommitTableFile(reg, temp, finalName, &expected, error);
}

bool PackTableFile(const TGlobalRegister& reg, const std::string& source, const std::string& packedName, std::string& error)
{
    const uint32_t flags = ReadFileFirstByte(source);
    std::FILE* f = flags == 0xFFFFFFFF ? nullptr : std::fopen(source.c_str(), "rb");
    std::error_code ec;
    const uint64_t size = fs::file_size(source, ec);
    if (!f || ec) {
        if (f)
            std::fclose(f);
        error = "An error occurred during data compression";
        return false;
    }
    const uint32_t element = (flags & TABLE_FLAG_TWO_BYTES) ? 2 : 1;
    std::unique_ptr<RandomAccessLZWBuffer::CRandomAccessPackedBufferBase> packer;
    if (element == 2)
        packer = std::make_unique<RandomAccessLZWBuffer::CLZWPacker16>();
    else
        packer = std::make_unique<RandomAccessLZWBuffer::CLZWPacker8>();
    const std::string temp = TableTempName(packedName);
    const bool bPacked = packer->PackFile(temp, f, size / element, static_cast<uint16_t>(flags));
    std::fclose(f);
    if (!bPacked) {
        fs::remove(temp, ec);
        error = "An error occurred during data compression";
        return false;
    }
    return CommitTableFile(reg, temp, packedName, nullptr, error);
}

std::string SavedLevelFileName(const std::string& dataFile)
{
    return dataFile + ".level";
}

bool WriteSavedLevel(const TGlobalRegister& reg, uint16_t level, bool bTwoBit, const std::string& dataFile,
                     std::string& error)
{
    const uint8_t* p = reg.PlainData();
    const uint64_t n = reg.PlainDataBytes();
    const uint64_t sum = TableChecksum(p, n);
    uint8_t header[LEVEL_HEADER] = {};
    std::memcpy(header, LEVEL_MAGIC, 8);
    PutU64(header + 8, reg.GetTypeNumber());
    PutU64(header + 16, static_cast<uint64_t>(level) | static_cast<uint64_t>(bTwoBit ? 1 : 0) << 32);
    PutU64(header + 24, sum);
    const std::string name = SavedLevelFileName(dataFile);
    platform::TSafeFileWriter writer;
    bool bOk = writer.Open(name) && writer.Write(header, sizeof header);
    for (uint64_t done = 0; bOk && done < n; done += CHUNK)
        bOk = writer.Write(p + done, static_cast<size_t>(std::min<uint64_t>(CHUNK, n - done)));
    if (bOk && writer.Commit())
        return true;
    writer.Abandon();
    error = "Error writing to file: " + name + (writer.FailedStep() != platform::ESafeFileStep::None ? " (" + writer.ErrorText() + ")" : "");
    return false;
}

TSavedLevel ReadSavedLevel(const TGlobalRegister& reg, bool bTwoBit, const std::string& dataFile, uint8_t* pBuffer,
                           uint64_t nBytes, uint16_t& level)
{
    const std::string name = SavedLevelFileName(dataFile);
    std::error_code ec;
    if (!fs::is_regular_file(name, ec))
        return TSavedLevel::Missing;
    if (fs::file_size(name, ec) != LEVEL_HEADER + nBytes || ec)
        return TSavedLevel::Damaged;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return TSavedLevel::Damaged;
    uint8_t header[LEVEL_HEADER];
    const bool bRead = std::fread(header, 1, sizeof header, f) == sizeof header && std::fread(pBuffer, 1, nBytes, f) == nBytes;
    std::fclose(f);
    if (!bRead || std::memcmp(header, LEVEL_MAGIC, 8) != 0 || GetU64(header + 8) != reg.GetTypeNumber())
        return TSavedLevel::Damaged;
    const uint64_t levelWord = GetU64(header + 16);
    if ((levelWord >> 32) != (bTwoBit ? 1u : 0u) || (levelWord & 0xFFFF0000u) != 0)
        return TSavedLevel::Damaged;
    if (TableChecksum(pBuffer, nBytes) != GetU64(header + 24))
        return TSavedLevel::Damaged;
    level = static_cast<uint16_t>(levelWord);
    return TSavedLevel::Ok;
}

size_t RemoveStaleTableTemps(const fs::path& folder)
{
    // The writers' temporary names: a table file's name, ".tmp", the process
    // id, "_" and a counter or letter (and ".old" for a kept old file).
    static const std::regex temp(R"(.*\.precalc.*\.tmp[0-9]+_[0-9a-z]+(\.old)?)");
    size_t removed = 0;
    std::error_code ec;
    const auto sweep = [&](const fs::path& dir) {
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code e2;
            if (it->is_regular_file(e2) && !it->is_symlink(e2) && std::regex_match(it->path().filename().string(), temp) &&
                fs::remove(it->path(), e2))
                ++removed;
        }
    };
    sweep(folder);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        const std::string name = it->path().filename().string();
        if (it->is_directory(e2) && !it->is_symlink(e2) && name.find("pieces") != std::string::npos)
            sweep(it->path());
    }
    return removed;
}

fs::path TablesFolder()
{
    return platform::GetProgramDirectory() / "Precalc";
}

TTableFolderLock::TTableFolderLock(const fs::path& folder, const std::atomic<uint8_t>* pStop,
                                   const std::function<void(const std::string&)>& wait)
{
    TLockState& s = LockState();
    bool bSaid = false;
    for (;;) {
        {
            std::lock_guard lock(s.m_mutex);
            if (s.m_nDepth > 0 && s.m_owner == std::this_thread::get_id()) {
                ++s.m_nDepth;
                m_bHeld = true;
                return;
            }
            if (s.m_nDepth == 0) {
                std::error_code ec;
                fs::create_directories(folder, ec);
                auto file = std::make_unique<platform::TSingleInstanceLock>(folder / "precalc.lock");
                // A folder where no lock file can be made cannot take the
                // tables either: the generation says so itself.
                if (!file->IsHeldElsewhere()) {
                    s.m_pFile = std::move(file);
                    s.m_owner = std::this_thread::get_id();
                    s.m_nDepth = 1;
                    m_bHeld = m_bOuter = true;
                    return;
                }
            }
        }
        if (pStop && pStop->load(std::memory_order_relaxed) == 3)
            return;
        if (!bSaid && wait) {
            wait("Another generation of tables is running in " + folder.string() + ": waiting for it to end");
            bSaid = true;
        }
        platform::SleepMs(100);
    }
}

TTableFolderLock::~TTableFolderLock()
{
    if (!m_bHeld)
        return;
    TLockState& s = LockState();
    std::lock_guard lock(s.m_mutex);
    if (--s.m_nDepth == 0) {
        s.m_pFile.reset();
        s.m_owner = std::thread::id();
    }
}
