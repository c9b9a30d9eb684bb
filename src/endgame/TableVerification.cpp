#include "endgame/TableVerification.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <optional>
#include <vector>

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
bool ReadFirstPassList(const std::string& name, uint64_t n, std::vector<bool>& set, size_t& skipped)
{
    std::ifstream in(name);
    if (!in)
        return false;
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
    return true;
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

// Writes one of the type's files anew from the table in memory: with its
// check record when bSeal, else without one (the loads then leave it
// alone until a check finds no fault).
bool RewriteTableFile(const TGlobalRegister& table, const TTableFileOfType& file, bool bSeal, std::string& error)
{
    std::unique_ptr<uint8_t[]> unpacked;
    uint64_t n = 0;
    const uint8_t* image = PlainImageOf(table, unpacked, n);
    if (!image) {
        error = "The table is not in memory whole: " + file.m_sName + " cannot be written";
        return false;
    }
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
    if (bOk && !bSeal) {
        std::error_code ec;
        fs::remove(TableCheckFileName(file.m_sName), ec);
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

// Every stored value against the one the entries a move later give; the
// faults go to the failure list, and with fixing on a fixable one is set in
// the table in memory.  Returns the fixing as it stands at the end (a
// question answered).
TFixMode CheckValues(const TVerifyRun& run, TFixMode startFix, const std::string& letters, TGlobalRegister& table, TWorkerSlots& slots,
                     TVerifyResult& result)
{
    std::error_code ec;
    const uint64_t n = table.GetElementCount();
    const fs::path folder = run.m_sListFolder.empty() ? fs::current_path(ec) : fs::path(run.m_sListFolder);
    const std::string firstList = (folder / ("PrecalcFailures" + letters + ".txt")).string();
    const std::string secondList = (folder / ("PrecalcFailures" + letters + "_pass2.txt")).string();

    std::vector<bool> firstPass;
    bool bSecondPass = false;
    if (run.m_secondPass != TSecondPass::No && fs::file_size(firstList, ec) > 0 && !ec) {
        bSecondPass = run.m_secondPass == TSecondPass::Yes ||
                      platform::ShowMessageBox("Unempty log file " + firstList + " already exists\nApply second-pass fixes to data?",
                                               CaptionQuestionText(), platform::MB_YESNO) == platform::IDYES;
    }
    if (bSecondPass) {
        if (fs::exists(secondList, ec)) {
            result.m_sError = "Istnieje plik 2-giego passu " + secondList + "\n\n Zmerge'uj go ręcznie z plikiem 1-szego passu " + firstList;
            return TFixMode::Off;
        }
        try {
            firstPass.assign(n, false);
        } catch (const std::bad_alloc&) {
            platform::ShowMessageBox("Not enough memory to run fast second pass - full pass will be run.",
                                     CaptionInformationText(), platform::MB_ICONINFORMATION);
            bSecondPass = false;
        }
        if (bSecondPass && !ReadFirstPassList(firstList, n, firstPass, result.m_nListLinesSkipped)) {
            result.m_sError = "Cannot open file " + firstList;
            return TFixMode::Off;
        }
    }
    int bound = 0; // partial: no mate past the longest stored one counts
    if (run.m_bPartial) {
        std::set<uint64_t> none;
        const int m = table.FindMaxMate(none, 0, false);
        platform::ShowMessageBox("Max. mate in the partially generated file is #" + std::to_string(m), CaptionInformationText(),
                                 platform::MB_ICONINFORMATION);
        bound = m > 0 ? 2 * m - 1 : 0;
    }
    // A partial check reads the saved level of a generation under way, a
    // file the generation alone writes (whole, at each level): it fixes
    // nothing.
    TFixMode fix = run.m_bPartial ? TFixMode::Off : startFix;
    if (fix != TFixMode::Off && !(table.PlainData() && table.m_nStorage == TTableStorage::Plain)) {
        // A table kept packed in memory takes no fix.
        platform::ShowMessageBox("Cannot open file " + table.GetFileName(TTableFileKind::Plain, false, false) +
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
    // A fault goes to the list; a fixable one (nothing stored where a mate
    // is found, or a shorter mate found) is set in the table in memory, so
    // that the positions before it are checked against the mended value,
    // and counts as fixed when the fixing is not off.  The files are written
    // from the table at the end.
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
        try {
            // A packed table takes no value.
            table.SetMateByIndex(i, static_cast<int16_t>(g / 2 + 1));
            if (fix != TFixMode::Off)
                ++result.m_nFixed;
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
    return fix;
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

// With values fixed every file of the type is written anew; otherwise
// the files that failed their record, from the checked table.
void RewriteTableFiles(TGlobalRegister& table, const std::vector<TTableFileOfType>& files,
                       const std::vector<const TTableFileOfType*>& failed, size_t valueFaults, size_t valueFixed,
                       TVerifyResult& result)
{
    std::vector<const TTableFileOfType*> rewrite;
    if (valueFixed > 0)
        for (const TTableFileOfType& file : files)
            rewrite.push_back(&file);
    else if (valueFaults == 0)
        rewrite = failed;
    for (const TTableFileOfType* file : rewrite) {
        std::string error;
        if (!RewriteTableFile(table, *file, valueFaults == 0, error)) {
            result.m_vFileFaults.push_back(error);
            continue;
        }
        if (std::find(failed.begin(), failed.end(), file) != failed.end() && valueFaults == 0)
            ++result.m_nFixed;
    }
    if (valueFaults != 0 && valueFixed > 0)
        result.m_vFileFaults.push_back("The fixes are written, but the table still holds " + std::to_string(valueFaults) +
                                       " fault(s): its files are not used until a check finds none");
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
    if (startFix != TFixMode::Off && !run.m_bPartial) {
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
    const std::vector<TTableFileOfType> files = run.m_bPartial ? std::vector<TTableFileOfType>{} : FilesAsTheLoadsTryThem(table);
    std::vector<const TTableFileOfType*> failed = FilesFailingTheirRecord(table, files, result);
    const TTableFileOfType* pSource = LoadSourceFile(table, files, letters, failed, result);
    if (!pSource && !UseSavedLevel(run, table, A, letters, files.empty(), failed.size(), result))
        return result;
    TFixMode fix = CheckValues(run, startFix, letters, table, slots, result);
    size_t valueFaults = result.m_nFaults;
    const size_t valueFixed = result.m_nFixed;
    // The files that fail their record count as faults; they are mended from
    // the checked table when it holds no fault.
    result.m_nFaults += failed.size();
    if (result.m_bCancelled || !result.m_sError.empty() || run.m_bPartial)
        return Finished(result);
    const TSubTypeTables subs(letters);
    const unsigned threads = run.m_nThreads ? run.m_nThreads : platform::GetPhysicalCoreCount();
    if (valueFixed > 0) {
        // The table with its fixes is checked again before it is trusted.
        try {
            valueFaults = CountFaults(table, slots, 0, threads);
        } catch (const std::exception& e) {
            result.m_sError = CHECK_FAILED + e.what();
        } catch (const std::string& e) {
            result.m_sError = CHECK_FAILED + e;
        }
        if (!result.m_sError.empty())
            return Finished(result);
    }
    if (valueFaults == 0)
        result.m_nFixable += failed.size();
    if (fix == TFixMode::Ask && valueFaults == 0 && !failed.empty())
        fix = platform::ShowMessageBox("Some files of the table fail their check.\nWrite them anew from the checked table?",
                                       CaptionQuestionText(), platform::MB_YESNO) == platform::IDYES
                  ? TFixMode::On
                  : TFixMode::Off;
    // Fixes made while the fixing was on or still undecided are written
    // whatever was answered later.
    if (valueFixed == 0 && fix != TFixMode::On)
        return Finished(result);
    RewriteTableFiles(table, files, failed, valueFaults, valueFixed, result);
    return Finished(result);
}
