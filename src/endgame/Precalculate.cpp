#include "endgame/Precalculate.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "board/node/Chessboard.h"
#include "endgame/CustomFilling.h"
#include "endgame/CustomType.h"
#include "endgame/GenerationErrors.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/MaxMate.h"
#include "endgame/RandomAccessLZWBuffer.h"
#include "endgame/TableGenerator.h"
#include "endgame/TableFileIo.h"
#include "endgame/TableIntegrity.h"
#include "endgame/TableType.h"
#include "endgame/ToolRunSettings.h"
#include "platform/FileBackups.h"
#include "platform/FileQueries.h"
#include "platform/MessageBox.h"
#include "platform/SafeFile.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"
#include "settings/LangText.h"
#include "settings/Options.h"

namespace {

namespace fs = std::filesystem;

// Levels of a bit-data run stay within the 599 plies a search of the
// positions could hold; byte entries keep mate lengths below 0x7F.
constexpr uint16_t MAX_BIT_DATA_LEVEL = 599;
constexpr uint16_t CLOSING_LEVEL = 255;
constexpr uint16_t MAX_BYTE_LEVEL = 251;

void Remove(const std::string& name)
{
    std::error_code ec;
    fs::remove(name, ec);
}

class TTypeGeneration {
public:
    TTypeGeneration(const std::string& letters, const TPrecalculateRun& run, std::string& error)
        : m_letters(letters), m_run(run), m_error(error), m_built(TypeNumberOfLetters(letters))
    {
    }

    int8_t Run();

private:
    int Ask(const std::string& text, unsigned flags, int given) const
    {
        return m_run.m_answers.m_bAsk ? platform::ShowMessageBox(text, CaptionQuestionText(), flags) : given;
    }
    void Say(const std::string& line) const
    {
        if (m_run.m_progress)
            m_run.m_progress(line);
    }
    int8_t Fail(const std::string& text)
    {
        m_error = text;
        return 0;
    }
    bool SetUp();
    void StartFresh();
    int8_t Resume(uint16_t& level);
    bool FlushDetails(uint16_t level);
    bool SaveLevel(uint16_t level);
    bool WidenDetails();
    int8_t Finish(bool bCaseA);

    std::string m_letters;
    const TPrecalculateRun& m_run;
    std::string& m_error;
    TGlobalRegister m_built;
    TPrecalcProgressPace m_pace;
    bool m_bBitData = false;
    uint8_t m_nMen = 0;
    std::string m_A, m_B, m_iter, m_marker;
};

bool TTypeGeneration::SetUp()
{
    m_built.m_bGenerating = 1;
    m_nMen = m_built.GetPieceCount();
    switch (m_run.m_mode) {
    case TGenerationMode::Byte: m_bBitData = false; break;
    case TGenerationMode::BitData: m_bBitData = true; break;
    default: m_bBitData = m_nMen >= 6 || m_letters == "PPp"; break;
    }
    m_built.m_b2Bit = m_bBitData;
    // Six men and more index runs of equal men as sets.
    if (m_built.GetTypeString().size() >= 4)
        m_built.SetCombinations(true);
    m_A = m_built.GetFileName(TTableFileKind::Plain, false, false);
    m_B = m_built.GetFileName(TTableFileKind::Plain, true, false);
    m_iter = m_A + ".iter";
    m_marker = m_A + ".SAVE_PENDING";
    std::error_code ec;
    fs::create_directories(fs::path(m_A).parent_path(), ec);
    return true;
}

void TTypeGeneration::StartFresh()
{
    // What an earlier run of the type left besides a finished table belongs
    // to no saved level any more.
    for (const std::string& f : {SavedLevelFileName(m_A), m_iter, m_B, m_B + ".BAK"})
        Remove(f);
}

int8_t TTypeGeneration::Resume(uint16_t& level)
{
    level = 1;
    uint16_t z = 0;
    const TSavedLevel saved = ReadSavedLevel(m_built, m_bBitData, m_A, m_built.PlainData(), m_built.PlainDataBytes(), z);
    if (saved != TSavedLevel::Ok) {
        if (saved == TSavedLevel::Damaged) {
            Say(m_letters + ": the saved level " + SavedLevelFileName(m_A) + " is damaged: the generation starts again");
            std::fill(m_built.PlainData(), m_built.PlainData() + m_built.PlainDataBytes(), m_bBitData ? 0 : 0x7F);
        }
        StartFresh();
        return 1;
    }
    const int answer = Ask("File already exists and contains up to #" + std::to_string(static_cast<int16_t>(z) / 2 + 1) +
                               ".\nTo continue filling in the data from the next level, select 'Yes' or to fill in the "
                               "contents from the current #n select 'No'.",
                           platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION, m_run.m_answers.m_nResume);
    if (answer == platform::IDCANCEL)
        return -1;
    level = static_cast<uint16_t>(answer == platform::IDYES ? z + 1 : z);
    // A run stopped after its closing level was saved, before the table was
    // put in place: the closing level is run again and ends the table.
    if (!m_bBitData && z >= CLOSING_LEVEL)
        level = CLOSING_LEVEL;
    if (level < 1)
        level = 1;
    return 1;
}

bool TTypeGeneration::WidenDetails()
{
    std::fclose(m_built.m_pGenFile);
    m_built.m_pGenFile = nullptr;
    // The one-byte details stay as B.BAK; the widened file takes B's name
    // only once it is complete.
    if (!platform::ConvertFileBytesToWords(m_B, m_B + ".BAK"))
        return false;
    m_built.m_pGenFile = platform::OpenStreamForWriting(m_B, platform::EWriteOpen::Update);
    if (!m_built.m_pGenFile)
        return false;
    m_built.m_nGenFilePos = 0;
    m_built.m_nElementSize = 2;
    if (!SetBitData(m_built, 0, static_cast<uint16_t>(TABLE_FLAG_TWO_BYTES | (m_built.m_bCombinations ? 2 : 0))))
        return false;
    return m_built.WritePendingValues(false) && std::fflush(m_built.m_pGenFile) == 0;
}

bool TTypeGeneration::FlushDetails(uint16_t level)
{
    if (level == 1) {
        const uint16_t flags = static_cast<uint16_t>((m_built.m_bCombinations ? 2 : 0) | (m_built.m_bHasPawns ? 1 : 0));
        if (flags != 0 && !SetBitData(m_built, 0, flags))
            return false;
    }
    std::lock_guard pending(m_built.m_csPending);
    // The lengths found must be in the details file before the saved level
    // counts their positions as done.
    if (!m_built.WritePendingValues(false) || std::fflush(m_built.m_pGenFile) != 0 || ::fsync(fileno(m_built.m_pGenFile)) != 0)
        return false;
    m_built.m_vPendingIndex.clear();
    m_built.m_vPendingValue.clear();
    return true;
}

bool TTypeGeneration::SaveLevel(uint16_t level)
{
    if (m_bBitData && !FlushDetails(level)) {
        m_error = "Error writing to file: " + m_B;
        return false;
    }
    // The marker says a save is under way; the saved level itself is
    // replaced whole, so a stop at any moment leaves the last whole level.
    if (!platform::CreateFileIfMissing(m_marker) && !platform::FileExists(m_marker)) {
        m_error = "Cannot open file to write: " + m_marker + " (" + platform::WriteOpenErrorText(errno) + ")";
        return false;
    }
    const auto fail = [&](const std::string& text) {
        m_error = text;
        Remove(m_marker);
        return false;
    };
    uint8_t& first = m_built.PlainData()[0];
    if (m_bBitData)
        // Bits 0 and 1 belong to index 0, which is never a position.
        first = static_cast<uint8_t>((first & ~3) | (m_built.m_bCombinations ? 2 : 0) | (m_built.m_bHasPawns ? 1 : 0));
    else
        first = m_built.TableFlags();
    std::string error;
    if (!WriteSavedLevel(m_built, level, m_bBitData, m_A, error))
        return fail(error);
    const uint8_t bytes[4] = {static_cast<uint8_t>(level), static_cast<uint8_t>(level >> 8), 0, 0};
    if (!WriteFileBytes(m_iter, bytes, 4))
        return fail("Error writing to file: " + m_iter);
    if (m_bBitData && (level == 509 || level == 510) && m_built.m_nElementSize == 1 && !WidenDetails())
        return fail("Cannot widen " + m_B + " to two bytes an entry");
    Remove(m_marker);
    return true;
}

int8_t TTypeGeneration::Finish(bool bCaseA)
{
    const std::string lz4 = m_built.GetFileName(TTableFileKind::Lz4, false, false);
    std::string error;
    // The finished table is written beside its final name and put in place
    // last, after its copies: a table under its name is whole.
    std::string whole = TableTempName(m_A);
    uint64_t expected = 0;
    const uint64_t* pExpected = nullptr;
    if (m_bBitData) {
        std::lock_guard pending(m_built.m_csPending);
        const bool bOk = m_built.m_pGenFile && m_built.WritePendingValues(false) && std::fflush(m_built.m_pGenFile) == 0;
        if (m_built.m_pGenFile)
            std::fclose(m_built.m_pGenFile);
        m_built.m_pGenFile = nullptr;
        if (!bOk)
            return Fail("Error writing to file: " + m_B);
        whole = m_B;
    } else {
        if (!WriteFileBytes(whole, m_built.PlainData(), m_built.PlainDataBytes())) {
            Remove(whole);
            return Fail("Error writing to file: " + m_A);
        }
        expected = TableChecksum(m_built.PlainData(), m_built.PlainDataBytes());
        pExpected = &expected;
    }
    if (bCaseA && !m_bBitData && m_nMen < 6) {
        const std::string temp = TableTempName(lz4);
        // The copy only speeds the loads up: without it the table is read
        // from its data file, so its failure costs the run nothing.
        if (!WritePackedImage(m_built.PlainData(), m_built.PlainDataBytes(), temp) ||
            !CommitTableFile(m_built, temp, lz4, nullptr, error)) {
            Remove(temp);
            RemoveTableFile(lz4);
        }
    } else {
        // A copy of an earlier table would be read before this one.
        RemoveTableFile(lz4);
    }
    if (m_bBitData) {
        TGlobalRegisterManager::Instance().Unload(m_built.GetTypeNumber());
        if (!WriteFileBytes(m_A + ".BIT_DATA", m_built.PlainData(), m_built.PlainDataBytes()))
            return Fail("Error writing to file: " + m_A + ".BIT_DATA");
    }
    std::string packed;
    if (m_nMen >= 5 && (!MakePackedFileName(m_A, true, packed) || !PackTableFile(m_built, whole, packed, error))) {
        // The table is whole all the same: it is put in place, and only the
        // packed copy is missing (none of an earlier table is left).
        const std::string text = "An error occurred during data compression";
        if (m_run.m_answers.m_bAsk)
            platform::ShowMessageBox(text, CaptionInformationText(), platform::MB_OK | platform::MB_ICONINFORMATION);
        Say(m_letters + ": " + text + (error.empty() ? std::string() : ": " + error));
        if (!packed.empty())
            RemoveTableFile(packed);
    }
    if (!CommitTableFile(m_built, whole, m_A, pExpected, error))
        return Fail("The finished table could not be put in place: " + error);
    for (const std::string& f : {SavedLevelFileName(m_A), m_iter, m_B + ".BAK", m_marker})
        Remove(f);
    return 1;
}

int8_t TTypeGeneration::Run()
{
    SetUp();
    // A marker left behind says that a save of an earlier run did not end:
    // nothing of the type is generated before someone has looked at its
    // files and removed the marker.
    std::error_code markerError;
    if (fs::is_regular_file(m_marker, markerError)) {
        m_error = "The following file exists: " + m_marker +
                  "\n\nThis indicates a failure during save.\nGeneration cannot be continued.";
        if (m_run.m_answers.m_bAsk)
            platform::ShowMessageBox(m_error, CaptionInformationText(), platform::MB_OK | platform::MB_ICONINFORMATION);
        Say(m_letters + ": " + m_error);
        return -1;
    }
    const uint64_t n = m_built.GetElementCount();
    const uint64_t bytes = m_bBitData ? (n + 3) / 4 : n;
    if (m_nMen < 6 && bytes > platform::GetTotalPhysicalMemory() / 4 * 3)
        return Fail("Not enough memory to allocate buffer for data generation.");
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]);
    if (!data) {
        // The tables no one holds make room for one more try.
        TGlobalRegisterManager::Instance().ReleaseAll(true);
        data.reset(new (std::nothrow) uint8_t[bytes]);
    }
    if (!data)
        return Fail("Not enough memory to allocate buffer for data generation.");
    std::fill(data.get(), data.get() + bytes, m_bBitData ? 0 : 0x7F);
    m_built.AttachPlainData(std::move(data), bytes);
    uint16_t L = 1;
    if (const int8_t r = Resume(L); r != 1)
        return r;
    if (m_bBitData && !m_built.OpenGenerationFile(m_B, n))
        return Fail("Cannot create file (not enough disk space?)");

    const TSubTypeTables subs(m_letters);
    const int M = subs.LongestSubTypeMate();
    const uint16_t highest = m_bBitData ? MAX_BIT_DATA_LEVEL : CLOSING_LEVEL;
    for (;;) {
        const TLevelProgress progress{m_run.m_tick ? &m_run.m_tick : nullptr, &m_pace, M};
        const TLevelResult level = RunGenerationLevel(m_built, subs, L, m_run.m_nThreads, m_run.m_pCommand, {}, progress);
        if (level.m_nResult < 0)
            return -1;
        if (level.m_nResult == 0) {
            const std::vector<std::string> errors = GetGenerationErrors();
            std::string text = "An error occurred during data generation.\n";
            if (!errors.empty())
                text += errors.front() + "\n";
            if (L > 1 && Ask(text + "\nShould partially generated file(s) be removed from disk?",
                             platform::MB_YESNO | platform::MB_ICONQUESTION,
                             m_run.m_answers.m_nRemovePartial) == platform::IDYES)
                StartFresh();
            return Fail(text);
        }
        if (!SaveLevel(L))
            return 0;
        if (L != CLOSING_LEVEL)
            Say(m_letters + ": #" + std::to_string(L / 2 + 1) + (L & 1 ? "" : " (Black)") + " level " + std::to_string(L) +
                ": " + std::to_string(level.m_nNewMates) + " position(s)");
        if (m_run.m_levelSaved)
            m_run.m_levelSaved(m_letters, L);
        if (level.m_bAllExaminedWereMates && L == CLOSING_LEVEL)
            return Finish(true);
        if (level.m_nNewMates == 0 && L > 2 * M - 1 + 2) {
            if (m_bBitData)
                return Finish(false);
            L = CLOSING_LEVEL - 1;
        } else if (!m_bBitData && L >= MAX_BYTE_LEVEL) {
            // A mate of 127 moves would read as an undecided entry.
            return Fail("Mates longer than 126 moves do not fit a table of one byte an entry: " + m_letters);
        }
        ++L;
        if (L > highest && m_bBitData)
            // Mates are still being found: finishing would store the
            // positions not reached yet as no mate.
            return Fail("Mates longer than " + std::to_string(MAX_BIT_DATA_LEVEL) +
                        " plies exceed the search's board slots: " + m_letters);
        if (L > highest)
            return Finish(false);
    }
}

} // namespace

namespace {

// The questions before a generation starts; a headless run takes the
// answers given (and goes on past the extra folder).
bool AskPrecalculationOptions(const TPrecalculateRun& run, uint8_t& packed, bool& disk)
{
    const auto ask = [&](const std::string& text, unsigned flags) {
        return run.m_answers.m_bAsk ? platform::ShowMessageBox(text, CaptionQuestionText(), flags)
               : (flags & 0xF) == platform::MB_YESNO ? platform::IDYES
                                                     : run.m_answers.m_nSlowOptions;
    };
    return AskToolRunOptions(ask,
                             "There is an option on to use data from disk (ini: GlobalRegisterForceDiskAccess) that "
                             "significatly slows down data generation.\nDo you want to continue?\n\nSelect CANCEL to continue "
                             "with adjusted value of the parameter (to load data into memory)",
                             packed, disk);
}

// One type's generation with the options as the questions left them.
int8_t PrecalculateTypeWith(const std::string& letters, const TPrecalculateRun& run, uint8_t packed, bool disk, std::string& error)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    // One generator of the folder at a time; what a dead one left half
    // written goes first.
    const TTableFolderLock lock(TablesFolder(), run.m_pCommand, run.m_progress);
    if (!lock.IsHeld())
        return -1;
    RemoveStaleTableTemps(TablesFolder());
    const TToolRunSettings settings(packed, disk);
    ClearGenerationErrors();
    // The memory of the tables no one holds goes to the generation; tables a
    // running solve holds stay (waiting for it would hold up the tool).
    manager.ReleaseAll(true);
    manager.AddUse(letters, true);
    int8_t result;
    {
        TTypeGeneration generation(letters, run, error);
        result = generation.Run();
    }
    manager.AddUse(letters, false);
    // The next request reads the files just written.
    manager.Unload(TypeNumberOfLetters(letters));
    return result;
}

} // namespace

int8_t PrecalculateCustomType(const TChessboard& start, const TPrecalculateRun& run, std::string& error)
{
    TCustomTypeLists lists;
    const uint64_t number = GetPositionTypeNumberForMenu(start, lists);
    if (number == 0 || (number & 1) == 0) {
        error = "Only positions with from 3 up to 6 pieces are handled (and positions consistent with SH_SINGLEQUEENMATE)";
        return 0;
    }
    bool bFreePawn = false;
    for (int s = 0; s < 64; ++s)
        bFreePawn |= (start.m_squares[s] & ~0x20) == BLACK_PAWN && !lists.m_fixed.count(static_cast<uint8_t>(s));
    int answer = platform::IDNO;
    if (bFreePawn)
        answer = run.m_answers.m_bAsk ? platform::ShowMessageBox("Should short analysis for unblocked black pawns be used?",
                                                                 CaptionQuestionText(), platform::MB_YESNO | platform::MB_ICONQUESTION)
                                      : run.m_answers.m_nPawnRanges;
    TGlobalRegister reg(number, start, lists.m_fixed, answer != platform::IDYES);
    reg.m_bGenerating = 1;
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    uint8_t packed = UseDataPackedForRandomAccess.load();
    bool disk = GlobalRegisterForceDiskAccess.load();
    if (!AskPrecalculationOptions(run, packed, disk))
        return -1;
    const TToolRunSettings settings(packed, disk);
    manager.AddUse(reg.GetTypeString(), true);
    TFillRun fill;
    fill.m_blockedPawns = lists.m_blockedPawns;
    fill.m_pCommand = run.m_pCommand;
    fill.m_bAsk = run.m_answers.m_bAsk;
    fill.m_nResume = run.m_answers.m_nResume;
    fill.m_tick = run.m_tick;
    fill.m_levelPlies = run.m_levelPlies;
    fill.m_levelDone = [&](uint16_t level, uint64_t mates) {
        if (run.m_progress)
            run.m_progress(reg.GetTypeString() + ": #" + std::to_string(level) + ": " + std::to_string(mates) + " position(s)");
    };
    const int8_t result = FillDataLevelByLevel(reg, start, fill, error);
    manager.AddUse(reg.GetTypeString(), false);
    return result;
}

std::vector<std::string> SplitTypeList(const std::string& text)
{
    std::vector<std::string> out;
    std::string item;
    for (char c : text + ",") {
        if (c == ',' || c == ' ') {
            if (!item.empty())
                out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return out;
}

std::string RunPrecalculation(const TPrecalculateRun& run)
{
    if (run.m_types.empty())
        return "no position type given";
    std::vector<std::string> types;
    for (const std::string& t : run.m_types) {
        std::string letters, error;
        if (!NormalizeTypeText(t, letters, error))
            return "'" + t + "': " + error;
        types.push_back(letters);
    }
    // Asked once for the types and the smaller types they need.
    uint8_t packed = UseDataPackedForRandomAccess.load();
    bool disk = GlobalRegisterForceDiskAccess.load();
    if (!AskPrecalculationOptions(run, packed, disk))
        return "Cancelled";
    // The whole run holds the folder: a second generator waits for it.
    const TTableFolderLock lock(TablesFolder(), run.m_pCommand, run.m_progress);
    if (!lock.IsHeld())
        return "Cancelled";
    std::vector<std::string> done;
    const auto make = [&](const std::string& letters, bool bAsked) -> std::string {
        if (std::find(done.begin(), done.end(), letters) != done.end())
            return "";
        done.push_back(letters);
        TGlobalRegister probe(TypeNumberOfLetters(letters));
        const std::string A = probe.GetFileName(TTableFileKind::Plain, false, false);
        const std::string lz4 = probe.GetFileName(TTableFileKind::Lz4, false, false);
        // A finished table is one whose data file matches its check record;
        // anything else is a run to resume or to start.
        const bool bFinished = CheckTableFile(probe, A) == TTableCheck::Ok;
        if (bFinished && !bAsked)
            return "";
        if (bFinished) {
            for (const std::string& f : {A, lz4, A + ".packed.lzw"})
                RemoveTableFile(f);
            for (const std::string& f : {A + ".iter", A + ".BIT_DATA", A + ".details", SavedLevelFileName(A)})
                Remove(f);
        }
        std::string error;
        const int8_t r = PrecalculateTypeWith(letters, run, packed, disk, error);
        if (r < 0)
            return error.empty() ? "Cancelled" : error;
        if (r == 0)
            return letters + ": " + error;
        if (run.m_progress)
            run.m_progress(letters + ": finished " + A + ", longest mate #" + std::to_string(LongestMateOfType(letters)));
        return "";
    };
    for (const std::string& letters : types) {
        for (const std::string& sub : SubTypesOf(letters))
            if (std::string e = make(sub, false); !e.empty())
                return e;
        if (std::string e = make(letters, true); !e.empty())
            return e;
    }
    return "";
}
