#include "endgame/TableVerification.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableGenerator.h"
#include "endgame/TableFileIo.h"
#include "endgame/TableIntegrity.h"
#include "endgame/TableMateLength.h"
#include "endgame/RandomAccessLZWBuffer.h"
#include "endgame/TableType.h"
#include "endgame/ToolRunSettings.h"
#include "board/texts/FenPlacement.h"
#include "platform/MessageBox.h"
#include "platform/LogFile.h"
#include "platform/ParallelFor.h"
#include "platform/SafeFile.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"
#include "settings/LangText.h"
#include "settings/Options.h"

namespace {

namespace fs = std::filesystem;

struct TBreakLoop {};

// The recomputing workers of a check, one per thread of its loop, each with
// its own node stack.
class TWorkerSlots {
public:
    explicit TWorkerSlots(TTableMateLengthWorkerMaker maker) : m_maker(maker) {}

    int MateLengthOfIndex(const TGlobalRegister& table, uint64_t index)
    {
        TTableMateLengthWorker* pWorker = nullptr;
        {
            std::lock_guard lock(m_mutex);
            std::unique_ptr<TTableMateLengthWorker>& slot = m_workers[std::this_thread::get_id()];
            if (!slot)
                slot = m_maker();
            pWorker = slot.get();
        }
        return pWorker->MateLengthOfIndex(table, index);
    }

private:
    TTableMateLengthWorkerMaker m_maker;
    std::mutex m_mutex;
    std::unordered_map<std::thread::id, std::unique_ptr<TTableMateLengthWorker>> m_workers;
};

const std::string CHECK_FAILED = "Check failed because of the following reason:\n";

const char* const NO_RECOMPUTATION = "The mate lengths of the table cannot be recomputed: no search is installed";

std::string StatusText(size_t faults, size_t fixable, size_t fixed)
{
    char text[128];
    std::snprintf(text, sizeof text, "Complete (%zu fault(s) found, %zu fixable, %zu fixed)", faults, fixable, fixed);
    return text;
}

// The indexes a first-pass list names; lines that name no index of the
// table are counted and left out.
void ReadFirstPassList(std::istream& in, uint64_t n, std::vector<bool>& set, size_t& skipped)
{
    std::string line;
    while (std::getline(in, line)) {
        const size_t comma = line.find(',');
        uint64_t index = 0;
        bool bDigits = comma != std::string::npos && comma > 0 && comma <= 20;
        for (size_t k = 0; bDigits && k < comma; ++k) {
            const char c = line[k];
            if (c < '0' || c > '9' || index > (UINT64_MAX - 9) / 10)
                bDigits = false;
            else
                index = index * 10 + static_cast<uint64_t>(c - '0');
        }
        if (!bDigits || index >= n) {
            ++skipped;
            continue;
        }
        set[index] = true;
    }
}

} // namespace

std::string FenPlacementOfSquares(const uint8_t* pSquares)
{
    return WriteFenPlacement(pSquares, [](uint8_t c) { return (c & 0x1F) == 1 ? ((c & 0x40) ? 'K' : 'k') : LetterOfPieceCode(c); });
}


namespace {

struct TTableFileOfType {
    std::string m_sName;
    TTableFileKind m_kind;
};

// The type's table files that exist, in the order the loads try them: the
// LZ4 copy, the data file (the extra folder's first), the packed image.
std::vector<TTableFileOfType> FilesAsTheLoadsTryThem(const TGlobalRegister& reg)
{
    std::vector<TTableFileOfType> files;
    const auto add = [&](TTableFileKind kind, bool bExtra) {
        const std::string name = reg.GetFileName(kind, false, bExtra);
        std::error_code ec;
        if (!name.empty() && fs::is_regular_file(name, ec))
            files.push_back({name, kind});
    };
    add(TTableFileKind::Lz4, false);
    add(TTableFileKind::Lz4, true);
    add(TTableFileKind::Plain, true);
    add(TTableFileKind::Plain, false);
    add(TTableFileKind::PackedLzw, true);
    add(TTableFileKind::PackedLzw, false);
    return files;
}

// The table's values as one plain array: its own, or its packed image
// unpacked.
const uint8_t* PlainImageOf(const TGlobalRegister& table, std::unique_ptr<uint8_t[]>& unpacked, uint64_t& nBytes)
{
    if (table.PlainData() && table.m_nStorage == TTableStorage::Plain) {
        nBytes = table.PlainDataBytes();
        return table.PlainData();
    }
    if (!table.GetPackedBuffer())
        return nullptr;
    unpacked = table.GetPackedBuffer()->UnpackAll(nBytes);
    return unpacked.get();
}

// Writes one of the type's files anew, with its check record, from a plain
// image of the table.
bool RewriteTableFile(const TGlobalRegister& table, const uint8_t* image, uint64_t n, const TTableFileOfType& file,
                      std::string& error)
{
    bool bOk = false;
    switch (file.m_kind) {
    case TTableFileKind::Plain: bOk = WriteTableFile(table, image, n, file.m_sName, error); break;
    case TTableFileKind::Lz4: {
        const std::string temp = TableTempName(file.m_sName);
        bOk = WritePackedImage(image, static_cast<size_t>(n), temp) && CommitTableFile(table, temp, file.m_sName, nullptr, error);
        break;
    }
    case TTableFileKind::PackedLzw: {
        const std::string plain = TableTempName(file.m_sName) + "p";
        bOk = WriteFileBytes(plain, image, n) && PackTableFile(table, plain, file.m_sName, error);
        std::error_code ec;
        fs::remove(plain, ec);
        break;
    }
    default: break;
    }
    if (!bOk && error.empty())
        error = "Error writing to file: " + file.m_sName;
    return bOk;
}

// The faults of a table, counted only (the check after fixes).
size_t CountFaults(const TGlobalRegister& table, TWorkerSlots& slots, int bound, unsigned threads)
{
    std::atomic<size_t> faults{0};
    platform::ParallelFor(0, static_cast<int64_t>(table.GetElementCount()), threads, [&](int64_t signedIndex) {
        const uint64_t i = static_cast<uint64_t>(signedIndex);
        const uint16_t stored = table.IsMateByIndexValue(i);
        const int c = stored == TABLE_NO_ANSWER ? -1 : stored;
        const int g = slots.MateLengthOfIndex(table, i);
        if (!(g < 0 || c == g || (bound > 0 && c == 0 && g >= bound)))
            faults.fetch_add(1, std::memory_order_relaxed);
    });
    return faults.load();
}

} // namespace

namespace {

// The questions of the window's run before it starts; false when the user
// refused the run.  packed and disk: the options as the run takes them.
bool AskVerificationOptions(uint8_t& packed, bool& disk, TFixMode& fix)
{
    const auto ask = [](const std::string& text, unsigned flags) {
        return platform::ShowMessageBox(text, CaptionQuestionText(), flags);
    };
    packed = UseDataPackedForRandomAccess.load();
    disk = GlobalRegisterForceDiskAccess.load();
    if (!AskToolRunOptions(ask,
                           "Option to use data from disk (ini: GlobalRegisterForceDiskAccess) without loading to memory is on "
                           "- it SIGNIFICANTLY slows down data generation process.\nDo you want to continue?\n\nNOTE: Select "
                           "CANCEL to continue wit changed setting (load data to memory for much better performance)",
                           packed, disk))
        return false;
    if (fix == TFixMode::Ask) {
        const int a = ask("Should program try to fix data, in case an error is encountered?\n\nNote: select CANCEL to ask later",
                          platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        fix = a == platform::IDYES ? TFixMode::On : a == platform::IDNO ? TFixMode::Off : TFixMode::Ask;
    }
    return true;
}

TVerifyResult& Finished(TVerifyResult& result)
{
    result.m_sStatus = result.m_bCancelled ? "Cancelled" : StatusText(result.m_nFaults, result.m_nFixable, result.m_nFixed);
    return result;
}

// The data file the fixes go to, each written at once at its entry's
// offset: a fix found stays in the file whatever ends the run later.
class TUpdateFile {
public:
    // Not opened when its first byte, the flags, is 0xFF (a file that
    // carries no flags), or when it is missing (it is never made here).
    TUpdateFile(const std::string& name, uint8_t nElementSize) : m_nElementSize(nElementSize)
    {
        uint8_t flags = 0;
        std::error_code ec;
        if (ReadFileBytes(name, &flags, 1, false) && flags == 0xFF)
            return;
        if (fs::is_regular_file(name, ec))
            m_pFile = platform::OpenStreamForWriting(name, platform::EWriteOpen::Update);
    }
    ~TUpdateFile() { Close(); }
    TUpdateFile(const TUpdateFile&) = delete;
    TUpdateFile& operator=(const TUpdateFile&) = delete;

    bool IsOpen() const { return m_pFile != nullptr; }
    enum class TWrite : uint8_t { Written, Failed, NoSeek };
    // v moves at the index, little-endian in two-byte entries.
    TWrite Write(uint64_t index, uint16_t v)
    {
        const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        if (!m_pFile || fseeko(m_pFile, static_cast<off_t>(index * m_nElementSize), SEEK_SET) != 0)
            return TWrite::NoSeek;
        return std::fwrite(bytes, 1, m_nElementSize, m_pFile) == m_nElementSize ? TWrite::Written : TWrite::Failed;
    }
    // Flushed to the disk and closed; false when a write did not reach it.
    bool Close()
    {
        if (!m_pFile)
            return true;
        const bool bOk = std::fflush(m_pFile) == 0 && ::fsync(fileno(m_pFile)) == 0;
        return std::fclose(std::exchange(m_pFile, nullptr)) == 0 && bOk;
    }

private:
    std::FILE* m_pFile = nullptr;
    uint8_t m_nElementSize;
};

// Every stored value against the one the entries a move later give; the
// faults go to the failure list, a fixable one is set in the table in
// memory and, when the fixing is not off, written into the data file A
// (only when the values are the type's files': bFromFiles).  Returns the
// fixing as it stands at the end (a question answered); m_nFixed counts the
// values written.
TFixMode CheckValues(const TVerifyRun& run, TFixMode startFix, const std::string& letters, TGlobalRegister& table,
                     const std::string& A, bool bFromFiles, TWorkerSlots& slots, TVerifyResult& result)
{
    std::error_code ec;
    const uint64_t n = table.GetElementCount();
    const fs::path folder = run.m_sListFolder.empty() ? fs::current_path(ec) : fs::path(run.m_sListFolder);
    const std::string firstList = (folder / ("PrecalcFailures" + letters + ".txt")).string();
    const std::string secondList = (folder / ("PrecalcFailures" + letters + "_pass2.txt")).string();

    bool bSecondPass = false;
    if (run.m_secondPass != TSecondPass::No && fs::file_size(firstList, ec) > 0 && !ec) {
        bSecondPass = run.m_secondPass == TSecondPass::Yes ||
                      platform::ShowMessageBox("Unempty log file " + firstList + " already exists\nApply second-pass fixes to data?",
                                               CaptionQuestionText(), platform::MB_YESNO) == platform::IDYES;
    }
    int bound = 0; // partial: no mate past the longest stored one counts
    if (run.m_bPartial) {
        std::set<uint64_t> none;
        const int m = table.FindMaxMate(none, 0, false);
        platform::ShowMessageBox("Max. mate in the partially generated file is #" + std::to_string(m), CaptionInformationText(),
                                 platform::MB_ICONINFORMATION);
        bound = m > 0 ? 2 * m - 1 : 0;
    }
    // A second pass looks again at the indexes the first one listed and at
    // the entries stored as no mate.  Without memory for its set it is a
    // whole first pass; the list it would write must first be merged by
    // hand into the first one.
    std::vector<bool> firstPass;
    if (bSecondPass) {
        try {
            firstPass.assign(n, false);
        } catch (const std::bad_alloc&) {
            platform::ShowMessageBox("Not enough memory to run fast second pass - full pass will be run.",
                                     CaptionInformationText(), platform::MB_ICONINFORMATION);
            bSecondPass = false;
        }
    }
    if (bSecondPass) {
        std::ifstream list(firstList);
        if (!list) {
            result.m_sError = "Cannot open file " + firstList;
            return TFixMode::Off;
        }
        if (fs::exists(secondList, ec)) {
            result.m_sError = "Istnieje plik 2-giego passu " + secondList + "\n\n Zmerge'uj go ręcznie z plikiem 1-szego passu " + firstList;
            return TFixMode::Off;
        }
        ReadFirstPassList(list, n, firstPass, result.m_nListLinesSkipped);
    }
    TFixMode fix = startFix;
    // The values of a saved level are not the data file's; a run that fixes
    // nothing does not open it.
    TUpdateFile update(bFromFiles && fix != TFixMode::Off ? A : std::string(), table.m_nElementSize);
    const bool bNoUpdate = !update.IsOpen() && fix != TFixMode::Off;
    if (bNoUpdate) {
        platform::ShowMessageBox("Cannot open file " + A +
                                     " for update.\nAny detected incoherencies will not be fixed.\n\nUse ini option "
                                     "AskIfSaveAfterDecompressAllToMem in order to create updatable uncompressed precalc file.",
                                 CaptionInformationText(), platform::MB_ICONINFORMATION);
        fix = TFixMode::Off;
    }
    // The tables of the types a move leads to stay loaded for the whole loop.
    const TSubTypeTables subs(letters);
    std::mutex logMutex;
    std::atomic<uint64_t> processed{0};
    std::atomic<uint64_t> lastReport{0}; // raised under logMutex
    const std::string listName = bSecondPass ? secondList : firstList;
    const unsigned threads = run.m_nThreads ? run.m_nThreads : platform::GetPhysicalCoreCount();
    // A fault goes to the list.  A fixable one (nothing stored where a mate
    // is found, or a shorter mate found) is written into the data file when
    // the fixing is not off, and set in the table in memory, so that the
    // positions before it are checked against the mended value.
    const auto RecordFault = [&](uint64_t i, int c, int g) {
        const bool bFixable = c == 0 || (g > 0 && g < c);
        TTablePlacement p;
        uint8_t squares[64] = {};
        table.PlacementOfIndex(i, p);
        squares[p.m_whiteKing] = 0x41;
        squares[p.m_blackKing] = 0x81;
        for (int k = 0; k < p.m_nMen; ++k)
            squares[p.m_square[k]] = p.m_code[k];
        std::lock_guard lock(logMutex);
        if (fix == TFixMode::Ask && c == 0)
            fix = platform::ShowMessageBox("Error encountered. Try fix?", CaptionQuestionText(), platform::MB_YESNO) ==
                          platform::IDYES
                      ? TFixMode::On
                      : TFixMode::Off;
        if (std::FILE* list = platform::OpenLogFile(listName, true)) {
            std::fprintf(list, "%" PRIu64 ",%s,%d,%d\n", i, FenPlacementOfSquares(squares).c_str(), c, g);
            std::fclose(list);
        }
        ++result.m_nFaults;
        if (!bFixable)
            return;
        ++result.m_nFixable;
        const uint16_t v = static_cast<uint16_t>(g / 2 + 1);
        if (fix != TFixMode::Off) {
            const TUpdateFile::TWrite written = update.Write(i, v);
            if (written == TUpdateFile::TWrite::NoSeek)
                return;
            if (written == TUpdateFile::TWrite::Written)
                ++result.m_nFixed;
        }
        try {
            // A packed table takes no value.
            table.SetMateByIndex(i, static_cast<int16_t>(v));
        } catch (...) {
        }
    };
    const auto chunk = [&](int64_t signedIndex) {
        const uint64_t i = static_cast<uint64_t>(signedIndex);
        const uint64_t done = processed.fetch_add(1, std::memory_order_relaxed) + 1;
        while (run.m_pCommand && run.m_pCommand->load(std::memory_order_relaxed) != 0) {
            if (run.m_pCommand->load(std::memory_order_relaxed) == 3)
                throw TBreakLoop{};
            platform::SleepMs(100);
        }
        const uint16_t stored = table.IsMateByIndexValue(i);
        const int c = stored == TABLE_NO_ANSWER ? -1 : stored;
        if (bSecondPass && !firstPass[i] && c != 0)
            return;
        const int g = slots.MateLengthOfIndex(table, i);
        if (!(g < 0 || c == g || (bound > 0 && c == 0 && g >= bound)))
            RecordFault(i, c, g);
        if (run.m_progress && done - lastReport.load(std::memory_order_relaxed) >= 500000) {
            std::lock_guard lock(logMutex);
            if (done - lastReport.load(std::memory_order_relaxed) >= 500000) {
                lastReport.store(done, std::memory_order_relaxed);
                char text[160];
                std::snprintf(text, sizeof text, "%0.1f%% (%zu fault(s) found, %zu fixable, %zu fixed)",
                              static_cast<double>(done) * 100.0 / static_cast<double>(n), result.m_nFaults, result.m_nFixable,
                              result.m_nFixed);
                run.m_progress(text);
            }
        }
    };
    try {
        platform::ParallelFor(0, static_cast<int64_t>(n), threads, chunk);
    } catch (const TBreakLoop&) {
        result.m_sError = CHECK_FAILED + "Cancelled by user";
    } catch (const std::exception& e) {
        result.m_sError = CHECK_FAILED + e.what();
    } catch (const std::string& e) {
        result.m_sError = CHECK_FAILED + e;
    }
    // Whatever ends the loop early stops the check.
    result.m_bCancelled = !result.m_sError.empty();
    if (!update.Close() && result.m_nFixed > 0)
        result.m_vFileFaults.push_back("The fixes written into " + A + " may not have reached the disk");
    // Without a file to take the fixes the fixing still holds for the
    // type's files that fail their records.
    return bNoUpdate ? startFix : fix;
}

// The files of the type that fail their check record, each with its fault.
std::vector<const TTableFileOfType*> FilesFailingTheirRecord(TGlobalRegister& table,
                                                              const std::vector<TTableFileOfType>& files, TVerifyResult& result)
{
    std::vector<const TTableFileOfType*> failed;
    for (const TTableFileOfType& file : files)
        if (const TTableCheck check = CheckTableFile(table, file.m_sName); check != TTableCheck::Ok) {
            result.m_vFileFaults.push_back(TableCheckText(check, file.m_sName));
            failed.push_back(&file);
        }
    return failed;
}

// The solve reads no file that fails its record: the values are those of
// the first file that matches its record, and only when none does those
// of the first that can be read, so that a damaged copy is written anew
// from a sound one rather than the sound one from the damaged.
const TTableFileOfType* LoadSourceFile(TGlobalRegister& table, const std::vector<TTableFileOfType>& files,
                                       const std::string& letters, std::vector<const TTableFileOfType*>& failed,
                                       TVerifyResult& result)
{
    std::vector<const TTableFileOfType*> order;
    for (const bool bSound : {true, false})
        for (const TTableFileOfType& file : files)
            if ((std::find(failed.begin(), failed.end(), &file) == failed.end()) == bSound)
                order.push_back(&file);
    for (const TTableFileOfType* file : order) {
        if (table.LoadFile(file->m_sName, file->m_kind))
            return file;
        result.m_vFileFaults.push_back("The table file " + file->m_sName + " cannot be read as a table of " + letters);
        if (std::find(failed.begin(), failed.end(), file) == failed.end())
            failed.push_back(file);
    }
    return nullptr;
}

// With no table file to read, the values of a byte-mode generation under
// way are checked from its saved level (a partial check only); false, with
// the result set, when there is nothing to check.
bool UseSavedLevel(const TVerifyRun& run, TGlobalRegister& table, const std::string& A, const std::string& letters,
                   bool bNoFiles, size_t nFailed, TVerifyResult& result)
{
    uint16_t level = 0;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[table.GetElementCount()]);
    const uint64_t n = table.GetElementCount();
    if (buffer && ReadSavedLevel(table, false, A, buffer.get(), n, level) == TSavedLevel::Ok) {
        // A byte-mode generation under way: its saved level is checked.
        if (!run.m_bPartial) {
            result.m_sError = "The table of " + letters + " is being generated: it cannot be verified";
            return false;
        }
        table.AttachPlainData(std::move(buffer), n);
        table.m_b2Bit = 0;
    } else if (buffer && ReadSavedLevel(table, true, A, buffer.get(), (n + 3) / 4, level) == TSavedLevel::Ok) {
        // A table in 2-bit state holds marks, not mate lengths.
        result.m_sError = "The table of " + letters + " is being generated: it cannot be verified";
        return false;
    } else if (bNoFiles) {
        result.m_sError = "No information about positions of this type";
        return false;
    } else {
        result.m_nFaults = nFailed;
        result.m_sStatus = StatusText(result.m_nFaults, 0, 0);
        return false;
    }
    return true;
}

// Writes the files anew from a plain image of the table, each with its
// check record; the number written, each failure said in the result.
size_t WriteFilesAnew(const TGlobalRegister& table, const uint8_t* image, uint64_t n,
                      const std::vector<const TTableFileOfType*>& files, TVerifyResult& result)
{
    size_t written = 0;
    for (const TTableFileOfType* file : files) {
        std::string error;
        if (RewriteTableFile(table, image, n, *file, error))
            ++written;
        else
            result.m_vFileFaults.push_back(error);
    }
    return written;
}

// Fixes were written into the data file A, which matched its record: its
// record is made of the file as it now stands, so that the loads keep
// taking it, and the type's other files, which the loads may take before
// it, are made anew from it.
void KeepFixedDataFileInUse(const TGlobalRegister& table, const std::string& A, const std::vector<TTableFileOfType>& files,
                            TVerifyResult& result)
{
    if (!WriteTableCheck(table, A)) {
        result.m_vFileFaults.push_back("The check record of " + A + " cannot be written after its fixes: the loads leave it alone");
        return;
    }
    std::vector<const TTableFileOfType*> others;
    for (const TTableFileOfType& file : files)
        if (file.m_sName != A)
            others.push_back(&file);
    if (others.empty())
        return;
    std::error_code ec;
    const uint64_t n = fs::file_size(A, ec);
    std::unique_ptr<uint8_t[]> image(ec ? nullptr : new (std::nothrow) uint8_t[n]);
    if (!image || !ReadFileBytes(A, image.get(), n, true)) {
        result.m_vFileFaults.push_back("The fixed file " + A + " cannot be read back: the type's other files still hold the faults");
        return;
    }
    WriteFilesAnew(table, image.get(), n, others, result);
}

} // namespace

TVerifyResult VerifyPrecalculatedData(const TVerifyRun& run)
{
    TVerifyResult result;
    std::string letters;
    if (!NormalizeTypeText(run.m_sType, letters, result.m_sError))
        return result;
    const TTableMateLengthWorkerMaker maker = GetTableMateLength();
    if (!maker) {
        result.m_sError = NO_RECOMPUTATION;
        return result;
    }
    TWorkerSlots slots(maker);
    // Packed and disk access slow the check down: off for the run, unless
    // the user keeps them.
    uint8_t packed = 0;
    bool disk = false;
    TFixMode startFix = run.m_fix;
    if (run.m_bAsk && !AskVerificationOptions(packed, disk, startFix))
        return result;
    const TToolRunSettings settings(packed, disk);
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    const uint64_t t = TypeNumberOfLetters(letters);
    // A check that fixes writes table files: one writer of the folder at a time.
    std::optional<TTableFolderLock> lock;
    if (startFix != TFixMode::Off) {
        lock.emplace(TablesFolder(), run.m_pCommand, run.m_progress);
        if (!lock->IsHeld()) {
            result.m_bCancelled = true;
            result.m_sStatus = "Cancelled";
            return result;
        }
    }
    manager.AddUse(letters, true);
    std::error_code ec;
    struct TEndUse {
        TGlobalRegisterManager& m;
        const std::string& s;
        ~TEndUse() { m.AddUse(s, false); }
    } endUse{manager, letters};
    // The memory of the tables no one holds goes to the check.
    manager.ReleaseAll(true);
    manager.Unload(t);
    TGlobalRegister table(t);
    const std::string A = table.GetFileName(TTableFileKind::Plain, false, false);
    // What the solve would read: every file of the type is held to its check
    // record, and the values are checked in the first one the loads take.
    const std::vector<TTableFileOfType> files = FilesAsTheLoadsTryThem(table);
    std::vector<const TTableFileOfType*> failed = FilesFailingTheirRecord(table, files, result);
    const TTableFileOfType* pSource = LoadSourceFile(table, files, letters, failed, result);
    if (!pSource && !UseSavedLevel(run, table, A, letters, files.empty(), failed.size(), result))
        return result;
    const bool bDataFileSound =
        std::any_of(files.begin(), files.end(), [&](const TTableFileOfType& f) { return f.m_sName == A; }) &&
        std::none_of(failed.begin(), failed.end(), [&](const TTableFileOfType* f) { return f->m_sName == A; });
    TFixMode fix = CheckValues(run, startFix, letters, table, A, pSource != nullptr, slots, result);
    const size_t valueFaults = result.m_nFaults;
    const size_t written = result.m_nFixed;
    // The files that fail their record count as faults; they are mended from
    // the checked table when it holds no fault.
    result.m_nFaults += failed.size();
    if (written > 0 && bDataFileSound) {
        // Whatever ended the run: the fixes in the file are kept in use.
        KeepFixedDataFileInUse(table, A, files, result);
        return Finished(result);
    }
    if (result.m_bCancelled || !result.m_sError.empty())
        return Finished(result);
    const TSubTypeTables subs(letters);
    if (written > 0) {
        // The checked table holds every fix: when it came from a sound file
        // other than A and now holds no fault, every file is written anew from
        // it, so that the copy the loads take first has the fixes too.  A data
        // file that did not match its record is otherwise taken once a check
        // of it as it now stands, fixes and all, finds no fault.
        size_t faults = 1;
        const unsigned threads = run.m_nThreads ? run.m_nThreads : platform::GetPhysicalCoreCount();
        try {
            if (pSource && pSource->m_sName != A)
                faults = CountFaults(table, slots, 0, threads);
            if (faults != 0 && table.LoadFile(A, TTableFileKind::Plain))
                faults = CountFaults(table, slots, 0, threads);
        } catch (const std::exception& e) {
            result.m_sError = CHECK_FAILED + e.what();
        } catch (const std::string& e) {
            result.m_sError = CHECK_FAILED + e;
        }
        std::vector<const TTableFileOfType*> all;
        for (const TTableFileOfType& file : files)
            all.push_back(&file);
        std::unique_ptr<uint8_t[]> unpacked;
        uint64_t n = 0;
        const uint8_t* image = faults == 0 ? PlainImageOf(table, unpacked, n) : nullptr;
        if (image)
            WriteFilesAnew(table, image, n, all, result);
        else if (result.m_sError.empty())
            result.m_vFileFaults.push_back("The fixes are written into " + A +
                                           ", but it still fails its check: the loads leave it alone until a check finds no fault");
        return Finished(result);
    }
    if (valueFaults == 0)
        result.m_nFixable += failed.size();
    if (fix == TFixMode::Ask && valueFaults == 0 && !failed.empty())
        fix = platform::ShowMessageBox("Some files of the table fail their check.\nWrite them anew from the checked table?",
                                       CaptionQuestionText(), platform::MB_YESNO) == platform::IDYES
                  ? TFixMode::On
                  : TFixMode::Off;
    if (fix != TFixMode::On || valueFaults != 0 || failed.empty())
        return Finished(result);
    std::unique_ptr<uint8_t[]> unpacked;
    uint64_t n = 0;
    if (const uint8_t* image = PlainImageOf(table, unpacked, n))
        result.m_nFixed += WriteFilesAnew(table, image, n, failed, result);
    else
        result.m_vFileFaults.push_back("The table is not in memory whole: its files cannot be written anew");
    return Finished(result);
}
