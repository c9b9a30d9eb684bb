#include "endgame/TableVerification.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableGenerator.h"
#include "endgame/TableType.h"
#include "endgame/ToolRunSettings.h"
#include "board/texts/FenPlacement.h"
#include "platform/MessageBox.h"
#include "platform/ParallelFor.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"
#include "settings/Options.h"

namespace {

namespace fs = std::filesystem;

struct TBreakLoop {};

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

TVerifyResult VerifyPrecalculatedData(const TVerifyRun& run)
{
    TVerifyResult result;
    std::string letters;
    if (!NormalizeTypeText(run.m_sType, letters, result.m_sError))
        return result;
    // Packed and disk access slow the check down: off for the run.
    const TToolRunSettings settings(0, false);
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    const uint64_t t = TypeNumberOfLetters(letters);
    manager.AddUse(letters, true);
    std::error_code ec;
    struct TEndUse {
        TGlobalRegisterManager& m;
        const std::string& s;
        ~TEndUse() { m.AddUse(s, false); }
    } endUse{manager, letters};
    manager.Unload(t);
    // The data file itself is checked, the one the fixes go to; a table
    // kept only in a copy or packed is checked as the manager loads it.
    TGlobalRegisterUse use;
    TGlobalRegister own(t);
    const std::string A = own.GetFileName(TTableFileKind::Plain, false, false);
    TGlobalRegister* pTable = &own;
    if (!fs::is_regular_file(A, ec) || !own.LoadPlainFile(A, true)) {
        use = manager.Request(t, false);
        pTable = use.Get();
    }
    if (!pTable) {
        result.m_sError = "No information about positions of this type";
        return result;
    }
    TGlobalRegister& table = *pTable;
    // A table in 2-bit state holds marks, not mate lengths: every entry
    // would read as a fault, and a fix would spoil the generation's file.
    if (table.m_b2Bit) {
        result.m_sError = "The table of " + letters + " is being generated: it cannot be verified";
        return result;
    }
    const uint64_t n = table.GetElementCount();
    const uint32_t flags = ReadFileFirstByte(A);
    const size_t elementSize = flags != 0xFFFFFFFF && (flags & TABLE_FLAG_TWO_BYTES) ? 2 : 1;
    const fs::path folder = run.m_sListFolder.empty() ? fs::current_path(ec) : fs::path(run.m_sListFolder);
    const std::string firstList = (folder / ("PrecalcFailures" + letters + ".txt")).string();
    const std::string secondList = (folder / ("PrecalcFailures" + letters + "_pass2.txt")).string();

    std::vector<bool> firstPass;
    bool bSecondPass = false;
    if (run.m_secondPass != TSecondPass::No && fs::file_size(firstList, ec) > 0 && !ec) {
        bSecondPass = run.m_secondPass == TSecondPass::Yes ||
                      platform::ShowMessageBox("Unempty log file " + firstList + " already exists\nApply second-pass fixes to data?",
                                               "Question", platform::MB_YESNO) == platform::IDYES;
    }
    if (bSecondPass) {
        if (fs::exists(secondList, ec)) {
            result.m_sError = "Istnieje plik 2-giego passu " + secondList + "\n\n Zmerge'uj go ręcznie z plikiem 1-szego passu " + firstList;
            return result;
        }
        firstPass.assign(n, false);
        if (!ReadFirstPassList(firstList, n, firstPass, result.m_nListLinesSkipped)) {
            result.m_sError = "Cannot open file " + firstList;
            return result;
        }
    }
    int bound = 0; // partial: no mate past the longest stored one counts
    if (run.m_bPartial) {
        std::set<uint64_t> none;
        const int m = table.FindMaxMate(none, 0, false);
        bound = m > 0 ? 2 * m - 1 : 0;
    }
    TFixMode fix = run.m_fix;
    std::FILE* update = flags == 0xFF ? nullptr : std::fopen(A.c_str(), "rb+");
    if (!update && fix != TFixMode::Off) {
        platform::ShowMessageBox("Cannot open file " + A + " for update.\nAny detected incoherencies will not be fixed.",
                                 "Information", platform::MB_OK | platform::MB_ICONINFORMATION);
        fix = TFixMode::Off;
    }
    const TSubTypeTables subs(letters);
    std::mutex logMutex;
    std::atomic<uint64_t> processed{0};
    uint64_t lastReport = 0; // under logMutex
    const std::string listName = bSecondPass ? secondList : firstList;
    const unsigned threads = run.m_nThreads ? run.m_nThreads : platform::GetPhysicalCoreCount();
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
        const int g = RecomputeMateLength(table, subs, i);
        if (g < 0 || c == g || (bound > 0 && c == 0 && g >= bound)) {
            if (run.m_progress && done % 500000 == 0) {
                std::lock_guard lock(logMutex);
                if (done > lastReport) {
                    lastReport = done;
                    char text[160];
                    std::snprintf(text, sizeof text, "%0.1f%% (%zu fault(s) found, %zu fixable, %zu fixed)",
                                  static_cast<double>(done) * 100.0 / static_cast<double>(n), result.m_nFaults,
                                  result.m_nFixable, result.m_nFixed);
                    run.m_progress(text);
                }
            }
            return;
        }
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
            fix = platform::ShowMessageBox("Error encountered. Try fix?", "Question", platform::MB_YESNO) == platform::IDYES
                      ? TFixMode::On
                      : TFixMode::Off;
        if (std::FILE* list = std::fopen(listName.c_str(), "a")) {
            std::fprintf(list, "%" PRIu64 ",%s,%d,%d\n", i, FenPlacementOfSquares(squares).c_str(), c, g);
            std::fclose(list);
        }
        ++result.m_nFaults;
        if (!bFixable)
            return;
        ++result.m_nFixable;
        const uint16_t v = static_cast<uint16_t>(g / 2 + 1);
        if (fix == TFixMode::On && update) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
            if (fseeko(update, static_cast<off_t>(i * elementSize), SEEK_SET) != 0)
                return;
            if (std::fwrite(bytes, 1, elementSize, update) == elementSize && std::fflush(update) == 0)
                ++result.m_nFixed;
        }
        try {
            table.SetMateByIndex(i, static_cast<int16_t>(v));
        } catch (...) {
            // A packed table takes no fix in memory; the file has it.
        }
    };
    try {
        platform::ParallelFor(0, static_cast<int64_t>(n), threads, chunk);
    } catch (const TBreakLoop&) {
        result.m_bCancelled = true;
    } catch (const std::exception& e) {
        result.m_sError = std::string("Check failed because of the following reason:\n") + e.what();
    }
    if (update)
        std::fclose(update);
    // The loads prefer the LZ4 copy: it takes the fixes too.
    const std::string lz4 = table.GetFileName(TTableFileKind::Lz4, false, false);
    if (result.m_nFixed > 0 && fs::is_regular_file(lz4, ec) && table.PlainData() && table.m_nStorage == TTableStorage::Plain &&
        !WritePackedImage(table.PlainData(), table.PlainDataBytes(), lz4))
        fs::remove(lz4, ec);
    result.m_sStatus = result.m_bCancelled ? "Cancelled" : StatusText(result.m_nFaults, result.m_nFixable, result.m_nFixed);
    return result;
}
