// Loading a type's table from its files into one of the storage modes, within
// the memory quota of the loaded tables, and the packed copies of a table.

#include "endgame/GlobalRegisterManager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

#include "endgame/RandomAccessLZWBuffer.h"
#include "endgame/TableFileIo.h"
#include "endgame/TableIntegrity.h"
#include "platform/FileQueries.h"
#include "platform/KeyboardState.h"
#include "platform/MessageBox.h"
#include "platform/SafeFile.h"
#include "platform/SystemInfo.h"
#include "registers/Lz4Codec.h"
#include "settings/LangText.h"
#include "settings/Options.h"

namespace {

using namespace RandomAccessLZWBuffer;

bool IsFile(const std::string& name)
{
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// The memory one table may take: three quarters of the machine while a tool
// runs, else half.
uint64_t TableBudget()
{
    const uint64_t total = platform::GetTotalPhysicalMemory();
    return TGlobalRegisterManager::Instance().GetBusyCount() != 0 ? total / 4 * 3 : total / 2;
}

uint64_t GetU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

std::unique_ptr<CRandomAccessPackedBufferBase> MakeBuffer(bool bTwoBytes, uint32_t blockLength, bool bPlain)
{
    if (bTwoBytes)
        return blockLength == 8192 ? std::unique_ptr<CRandomAccessPackedBufferBase>(new CLZWBuffer16x8192(bPlain))
                                   : std::unique_ptr<CRandomAccessPackedBufferBase>(new CLZWBuffer16x16384(bPlain));
    return blockLength == 8192 ? std::unique_ptr<CRandomAccessPackedBufferBase>(new CLZWBuffer8x8192(bPlain))
                               : std::unique_ptr<CRandomAccessPackedBufferBase>(new CLZWBuffer8x16384(bPlain));
}

void SayImproperSize(const std::string& file, int64_t size, uint64_t expected)
{
    platform::ShowMessageBox("Data file size and/or its header seems improper:\n\n" + file + "\n\nFile size=" +
                                 std::to_string(size) + "\nExpected file size=" + std::to_string(expected),
                             CaptionWarningText(), platform::MB_OK | platform::MB_ICONWARNING);
}

// Types whose "not completely generated" warning was shown.
std::mutex g_warnedMutex;
std::set<std::string> g_warned;

} // namespace

bool TGlobalRegister::LoadLz4File(const std::string& fileName)
{
    const uint64_t n = m_nElementCount * m_nElementSize;
    if (n > TableBudget() || !ReserveGlobalRegisterMemory(n, m_nTypeNumber))
        return false;
    std::string container;
    if (!platform::ReadFileIntoBuffer(fileName, container))
        return false;
    uint8_t* pOut = nullptr;
    size_t nOut = 0;
    if (!LZ4Block::Decode(reinterpret_cast<const uint8_t*>(container.data()), container.size(), &pOut, nOut))
        return false;
    // A copy that does not hold exactly the type's table is no table of it.
    if (nOut != n) {
        std::free(pOut);
        return false;
    }
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[nOut]);
    if (!data) {
        std::free(pOut);
        return false;
    }
    std::memcpy(data.get(), pOut, nOut);
    std::free(pOut);
    m_b2Bit = 0;
    if (m_pDiskFile)
        std::fclose(m_pDiskFile), m_pDiskFile = nullptr;
    AttachPlainData(std::move(data), nOut);
    OfferRecompression(fileName, 0);
    // A customized build writes the table out unpacked on request (both
    // keys held while it loads).
    if (CustomizedVersion.load(std::memory_order_relaxed) && platform::AreControlAndShiftHeld()) {
        platform::TSafeFileWriter out;
        if (!(out.Open(fileName + ".unpacked") && out.Write(PlainData(), nOut) && out.Commit()))
            out.Abandon();
    }
    return true;
}

bool TGlobalRegister::LoadPackedFile(const std::string& fileName, bool bDisk, bool bNoQuota)
{
    uint8_t header[32];
    {
        std::FILE* f = std::fopen(fileName.c_str(), "rb");
        if (!f)
            return false;
        const bool bRead = std::fread(header, 1, sizeof header, f) == sizeof header;
        std::fclose(f);
        if (!bRead)
            return false;
    }
    const uint64_t sizeField = GetU64(header);
    const bool bPlain = (sizeField >> 63) != 0;
    const uint64_t imageSize = sizeField & ~(uint64_t{1} << 63);
    const uint64_t count = GetU64(header + 8);
    const uint32_t blockLength = static_cast<uint32_t>(GetU64(header + 16) & 0xFFFFFFFF);
    const uint16_t flags = static_cast<uint16_t>(header[24] | header[25] << 8);
    if ((flags & TABLE_FLAG_COMBINATIONS) && !SetCombinations(true))
        return false;
    m_nElementSize = (flags & TABLE_FLAG_TWO_BYTES) && m_nLetters >= 4 ? 2 : 1;
    // An image of another size than the type's would be read beyond its end.
    if (count != m_nElementCount)
        return false;
    auto buffer = MakeBuffer(m_nElementSize == 2, blockLength, bPlain);
    const bool bDiskAccess = bDisk || imageSize > GetPrecalcMemoryQuota() / 4;
    if (!buffer->Load(fileName, bDiskAccess, flags))
        return false;
    if (!bNoQuota && !ReserveGlobalRegisterMemory(buffer->GetMemoryUsed(), m_nTypeNumber))
        return false;
    m_pPacked = std::move(buffer);
    m_b2Bit = 0;
    m_nStorage = TTableStorage::Packed;
    return true;
}

bool TGlobalRegister::LoadPlainFile(const std::string& fileName, bool bTools, bool* pShortRead)
{
    if (pShortRead)
        *pShortRead = false;
    const int64_t size = platform::GetFileSize64(fileName);
    if (size < 0 || static_cast<uint64_t>(size) != m_nElementCount * m_nElementSize)
        return false;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!data)
        return false;
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f)
        return false;
    const bool bRead = ReadStreamBytes(f, data.get(), static_cast<uint64_t>(size));
    std::fclose(f);
    if (!bRead) {
        if (pShortRead)
            *pShortRead = true;
        return false;
    }
    if (!bTools && m_nElementSize == 1) {
        // A table still holding a position not generated is said once.
        if (std::find(data.get() + 1, data.get() + size, TABLE_NOT_GENERATED) != data.get() + size) {
            std::lock_guard lock(g_warnedMutex);
            if (g_warned.insert(m_sType).second)
                platform::ShowMessageBox("Dane dla pozycji typu " + m_sType + " wyglądają na nie do końca wygenerowane.",
                                         CaptionWarningText(), platform::MB_OK | platform::MB_ICONINFORMATION);
        }
    }
    if (m_bHasPawns && size > 0)
        m_bPawnsOn48 = data[0] & TABLE_FLAG_PAWNS_ON_48;
    m_b2Bit = 0;
    AttachPlainData(std::move(data), static_cast<uint64_t>(size));
    return true;
}

bool TGlobalRegister::Load(bool bTools, bool bShortcut)
{
    if (m_sType.empty())
        return false;
    const auto name = [&](TTableFileKind kind, bool bExtra) { return GetFileName(kind, false, bExtra); };
    const std::string N0 = name(TTableFileKind::Plain, false), N1 = name(TTableFileKind::Lz4, false),
                      N2 = name(TTableFileKind::PackedLzw, false), N3 = name(TTableFileKind::PackedLz4, false);
    const std::string X0 = name(TTableFileKind::Plain, true), X1 = name(TTableFileKind::Lz4, true),
                      X2 = name(TTableFileKind::PackedLzw, true), X3 = name(TTableFileKind::PackedLz4, true);
    const uint64_t n = m_nElementCount;
    const uint64_t quota = GetPrecalcMemoryQuota();
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();

    // F: no plain table in memory.
    bool F;
    if (GlobalRegisterForceDiskAccess.load(std::memory_order_relaxed) && !bShortcut) {
        F = true;
    } else if (bTools) {
        F = false;
    } else if (n >= quota) {
        F = true;
    } else {
        std::lock_guard<platform::TCriticalSection> mapLock(manager.MapLock());
        manager.SetPendingSize(m_nTypeNumber, n);
        const uint64_t used = manager.GetMemoryInUse(m_nTypeNumber);
        F = !FitsMemoryQuota(quota, used, n, platform::GetProcessWorkingSet());
    }
    // Only a file that is whole and of this type is read (its check record);
    // one that fails is said once and passed over.  A file named outright
    // (the no-move table of the move preselection, which only orders moves
    // and is put there by hand) is taken as it is.
    std::map<std::string, bool> checked;
    const auto usable = [&](const std::string& file) {
        if (!IsFile(file))
            return false;
        if (!m_sFileName.empty())
            return true;
        const auto [it, bNew] = checked.emplace(file, false);
        if (bNew)
            it->second = AcceptTableFile(*this, file);
        return it->second;
    };
    const auto tryLz4 = [&] {
        for (const std::string* p : {&N1, &X1})
            if (usable(*p)) {
                if (LoadLz4File(*p))
                    return true;
                F = true;
            }
        return false;
    };
    const auto firstPlain = [&] { return usable(X0) ? X0 : usable(N0) ? N0 : std::string(); };
    std::string plain;
    const uint8_t packedSetting = UseDataPackedForRandomAccess.load(std::memory_order_relaxed);
    if (!F) {
        if (tryLz4())
            return true;
        plain = firstPlain();
    }
    if (plain.empty()) {
        if (packedSetting > 1) {
            if (usable(X2))
                return LoadPackedFile(X2, F, false);
            if (usable(N2))
                return LoadPackedFile(N2, F, false);
        }
        if (packedSetting > 2 && (IsFile(X3) || IsFile(N3)))
            return false;
        if (F) {
            if (tryLz4())
                return true;
            plain = firstPlain();
        }
    }
    if (!plain.empty())
        return LoadPlain(plain, F, bTools);
    // Without room for a plain table only a tool may unpack a whole image.
    if (packedSetting >= 2 || (F && !(bTools && !m_b2Bit)))
        return false;
    return LoadUnpackedLzw(usable(X2) ? X2 : "", usable(N2) ? N2 : "", N0, F, bTools);
}

bool TGlobalRegister::LoadFile(const std::string& fileName, TTableFileKind kind)
{
    switch (kind) {
    case TTableFileKind::Lz4: return LoadLz4File(fileName);
    case TTableFileKind::PackedLzw: return LoadPackedFile(fileName, false, true);
    case TTableFileKind::Plain: return TakePlainHeader(fileName) && LoadPlainFile(fileName, true);
    default: return false;
    }
}

bool TGlobalRegister::TakePlainHeader(const std::string& plain)
{
    // The first byte of a plain table is its flags byte: combination mode and
    // the element width, for the types of four letters or more that are not
    // custom (the others keep their one-byte form).
    const uint32_t h = ReadFileFirstByte(plain);
    const bool bFlagged = m_nLetters >= 4 && !IsCustom();
    if (bFlagged && !SetCombinations(h != 0xFFFFFFFF && (h & TABLE_FLAG_COMBINATIONS)))
        return false;
    m_nElementSize = bFlagged && h != 0xFFFFFFFF && (h & TABLE_FLAG_TWO_BYTES) ? 2 : 1;
    return true;
}

bool TGlobalRegister::LoadPlain(const std::string& plain, bool F, bool bTools)
{
    if (!TakePlainHeader(plain))
        return false;
    const int64_t size = platform::GetFileSize64(plain);
    // Two bits an index: the table of a bit-data generation, whose lengths
    // are in its details file.
    if (size >= 0 && static_cast<uint64_t>(size) == TwoBitBytes(m_nElementCount) &&
        static_cast<uint64_t>(size) != m_nElementCount * m_nElementSize)
        return LoadTwoBitFile(plain);
    // A table of another size than its type's would be read wrongly or
    // beyond its end.
    if (size < 0 || static_cast<uint64_t>(size) != m_nElementCount * m_nElementSize) {
        SayImproperSize(plain, size, m_nElementCount * m_nElementSize);
        return false;
    }
    const uint64_t quota = GetPrecalcMemoryQuota();
    const uint64_t s = static_cast<uint64_t>(size);
    if ((s < quota / 4 || s == 0 || bTools) && !F && s <= TableBudget() && ReserveGlobalRegisterMemory(s, m_nTypeNumber)) {
        bool bShortRead = false;
        if (LoadPlainFile(plain, bTools, &bShortRead)) {
            OfferRecompression(plain, 0);
            return true;
        }
        // Only a lack of memory sends the table to the disk: a file that
        // could not be read whole would be read no better there.
        if (bShortRead)
            return false;
    }
    m_pDiskFile = std::fopen(plain.c_str(), "rb");
    if (!m_pDiskFile)
        return false;
    m_b2Bit = 0;
    OfferRecompression(plain, 3);
    return true;
}

bool TGlobalRegister::LoadTwoBitFile(const std::string& plain)
{
    // The lengths come from the details file: only one that is whole and of
    // this type is taken (a file named outright is taken as it is).
    const std::string details = plain + ".details";
    if (!m_sFileName.empty() ? !IsFile(details) : !AcceptTableFile(*this, details))
        return false;
    if (m_pGenFile)
        std::fclose(m_pGenFile), m_pGenFile = nullptr;
    std::FILE* pDetails = std::fopen(details.c_str(), "rb");
    if (!pDetails)
        return false;
    const int first = std::fgetc(pDetails);
    if (first == EOF) {
        std::fclose(pDetails);
        return false;
    }
    m_nElementSize = (first & TABLE_FLAG_TWO_BYTES) && m_nLetters >= 4 ? 2 : 1;
    // Details of another width or count than the type's would give lengths
    // of other positions.
    const int64_t detailsSize = platform::GetFileSize64(details);
    if (detailsSize < 0 || static_cast<uint64_t>(detailsSize) != m_nElementCount * m_nElementSize) {
        std::fclose(pDetails);
        SayImproperSize(details, detailsSize, m_nElementCount * m_nElementSize);
        return false;
    }
    const uint64_t nBytes = TwoBitBytes(m_nElementCount);
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[nBytes]);
    std::FILE* f = bits ? std::fopen(plain.c_str(), "rb") : nullptr;
    const bool bRead = f && ReadStreamBytes(f, bits.get(), nBytes);
    if (f)
        std::fclose(f);
    if (!bRead) {
        std::fclose(pDetails);
        return false;
    }
    if (m_pDiskFile)
        std::fclose(m_pDiskFile), m_pDiskFile = nullptr;
    if (m_bHasPawns)
        m_bPawnsOn48 = bits[0] & TABLE_FLAG_PAWNS_ON_48;
    m_pGenFile = pDetails;
    m_nGenFilePos = 1;
    m_b2Bit = 1;
    m_bTwoBitLengths = 1;
    AttachPlainData(std::move(bits), nBytes);
    return true;
}

bool TGlobalRegister::LoadUnpackedLzw(const std::string& X2, const std::string& N2, const std::string& N0, bool F,
                                      bool bTools)
{
    if (UseDataPackedForRandomAccess.load(std::memory_order_relaxed) >= 2)
        return false;
    bool bAttached = false;
    if (IsFile(X2))
        bAttached = LoadPackedFile(X2, F, false);
    else if (IsFile(N2))
        bAttached = LoadPackedFile(N2, F, bTools);
    if (!bAttached)
        return false;
    uint64_t nBytes = 0;
    std::unique_ptr<uint8_t[]> table = m_pPacked->UnpackAll(nBytes);
    if (table && nBytes == m_nElementCount * m_nElementSize) {
        if (AskIfSaveAfterDecompressAllToMem.load(std::memory_order_relaxed))
            OfferToSaveUnpacked(table.get(), nBytes, N0);
        m_pPacked.reset();
        AttachPlainData(std::move(table), nBytes);
        return true;
    }
    if (!bTools)
        return false;
    // Without the memory a tool may read the packed table as it is.
    static std::atomic<int> decision{0}; // 0 ask, 1 yes, 2 no
    int d = decision.load();
    if (d == 0) {
        const int answer = platform::ShowMessageBox(
            "Not enough memory to load all the data unpacked.\n\nLet program use some data from disk and decompress?",
            CaptionInformationText(), platform::MB_YESNO | platform::MB_ICONQUESTION);
        d = answer == platform::IDYES ? 1 : 2;
        decision.store(d);
    }
    return d == 1;
}

void TGlobalRegister::OfferRecompression(const std::string& fileName, int kind)
{
    const uint8_t setting = std::min(AskForGlobalRegisterRecompression.load(std::memory_order_relaxed),
                                     UseDataPackedForRandomAccess.load(std::memory_order_relaxed));
    if (setting == 0 || kind == 0)
        return;
    const auto ask = [](const std::string& text) {
        return platform::ShowMessageBox(text, CaptionQuestionText(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
               platform::IDYES;
    };
    const auto failed = [](const char* text) {
        platform::ShowMessageBox(text, CaptionInformationText(), platform::MB_OK | platform::MB_ICONINFORMATION);
    };
    if (m_nLetters == 3 &&
        ask(std::string(GetLangText("Czy przygotować spakowaną wersję (simple for random access) danych pliku ",
                                    "Should prepare a compressed version (simple for random access) of file ",
                                    "Should prepare a compressed version (simple for random access) of file ")) +
            fileName) &&
        PackSimple(fileName))
        platform::ShowMessageBox(GetLangText("Gotowe", "Done", "Done"), CaptionInformationText(),
                                 platform::MB_OK | platform::MB_ICONINFORMATION);
    const uint16_t flags = static_cast<uint16_t>((m_bCombinations ? TABLE_FLAG_COMBINATIONS : 0) |
                                                 (m_nElementSize == 2 ? TABLE_FLAG_TWO_BYTES : 0));
    if (m_nStorage == TTableStorage::Plain && setting > 1 && kind > 1 && m_nLetters > 2 && m_pDiskFile &&
        ask(std::string(GetLangText("Czy przygotować spakowaną wersję (LZW for random access) danych pliku ",
                                    "Should prepare a compressed version (LZW for random access) of file",
                                    "Should prepare a compressed version (LZW for random access) of file")) +
            fileName)) {
        std::unique_ptr<CRandomAccessPackedBufferBase> packer;
        if (m_nElementSize == 2)
            packer = std::make_unique<CLZWPacker16>();
        else
            packer = std::make_unique<CLZWPacker8>();
        std::string packedName;
        std::rewind(m_pDiskFile);
        if (!MakePackedFileName(fileName, true, packedName) ||
            !packer->PackFile(packedName, m_pDiskFile, m_nElementCount, flags) || !WriteTableCheck(*this, packedName))
            failed("An error occurred.");
    }
    if (setting > 2 && kind > 2 && m_nLetters > 2 && m_pDiskFile &&
        ask("Czy przygotować spakowaną wersję (LZ4e for random access) danych pliku " + fileName)) {
        std::string packedName;
        std::rewind(m_pDiskFile);
        if (!MakePackedFileName(fileName, false, packedName) ||
            !PackFileToLz4eBuckets(packedName, m_pDiskFile, m_nElementCount, flags))
            failed(GetLangText("Wystąpił błąd.", "An error occurred.", "An error occurred."));
    }
}

void TGlobalRegister::OfferToSaveUnpacked(const uint8_t* pTable, uint64_t nBytes, const std::string& plainName)
{
    const std::string question = "Save full decompressed data file " + plainName + "?";
    if (platform::ShowMessageBox(question, CaptionQuestionText(), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return;
    platform::TSafeFileWriter out;
    if (out.Open(plainName) && out.Write(pTable, nBytes) && out.Commit())
        platform::ShowMessageBox("File saved.", "Info", platform::MB_OK | platform::MB_ICONINFORMATION);
    else
        platform::ShowMessageBox("Error saving file " + plainName, CaptionInformationText(),
                                 platform::MB_OK | platform::MB_ICONINFORMATION);
}
