#include "registers/RegisterFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "board/node/ChessException.h"
#include "board/node/PieceCodes.h"
#include "platform/LogFile.h"
#include "platform/MessageBox.h"
#include "platform/SystemInfo.h"
#include "registers/Lz4Codec.h"
#include "registers/RegisterSettings.h"
#include "registers/TemporaryRegister.h"
#include "settings/LangText.h"
#include "settings/Options.h"

namespace {

constexpr size_t RECORD_BYTES = 68;
constexpr size_t MARKER_BYTES = 12;

// Marker 0 is the exact table's: what a sub-register of the empty key holds
// was judged, and must not come back as exact results.
bool IsSubregisterSaved(uint64_t nKey) { return nKey != 0; }

struct TFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using TMallocBuffer = std::unique_ptr<uint8_t, TFreeDeleter>;

uint16_t ReadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool IsMarker(const uint8_t* p)
{
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0xFF;
}

void PutMarker(uint8_t* p, uint32_t nMask, uint32_t nHeurParams)
{
    std::memset(p, 0xFF, 4);
    std::memcpy(p + 4, &nMask, 4);
    std::memcpy(p + 8, &nHeurParams, 4);
}

void PutRecord(uint8_t* p, const uint8_t* squares, TRegisterDepthWord w)
{
    const uint16_t wMate = MateDepth(w);
    const uint16_t wNoMate = NoMateDepth(w);
    std::memcpy(p, &wMate, 2);
    std::memcpy(p + 2, &wNoMate, 2);
    std::memcpy(p + 4, squares, 64);
}

uint16_t LargerDepth(TRegisterDepthWord w)
{
    return std::max(MateDepth(w), NoMateDepth(w));
}

// The record stream of a file, read in large pieces, or of a decoded buffer.
class TRecordSource {
public:
    TRecordSource(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nEnd(nSize) {}
    explicit TRecordSource(std::FILE* pFile) : m_pFile(pFile), m_buffer(4u << 20) { m_pData = m_buffer.data(); }

    // At least n bytes at Data() unless the stream ends first; the number there.
    size_t Ensure(size_t n)
    {
        if (m_pFile && m_nEnd - m_nPos < n && !m_bEof) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_nPos, m_nEnd - m_nPos);
            m_nEnd -= m_nPos;
            m_nPos = 0;
            while (m_nEnd < n && !m_bEof) {
                const size_t nRead = std::fread(m_buffer.data() + m_nEnd, 1, m_buffer.size() - m_nEnd, m_pFile);
                m_nEnd += nRead;
                if (nRead == 0) {
                    if (std::ferror(m_pFile))
                        throw ChessException("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
                    m_bEof = true;
                }
            }
        }
        return m_nEnd - m_nPos;
    }
    const uint8_t* Data() const { return m_pData + m_nPos; }
    void Skip(size_t n) { m_nPos += n; }
    bool AtStart() const { return m_nConsumedBefore == 0 && m_nPos == 0; }

private:
    std::FILE* m_pFile = nullptr;
    std::vector<uint8_t> m_buffer;
    const uint8_t* m_pData = nullptr;
    size_t m_nPos = 0;
    size_t m_nEnd = 0;
    size_t m_nConsumedBefore = 0;
    bool m_bEof = false;
};

bool IsValidRecord(const uint8_t* p)
{
    if (static_cast<int16_t>(ReadU16(p)) < 0)
        return false;
    for (int i = 0; i < 64; ++i)
        if (!IsValidPieceCode(p[4 + i]))
            return false;
    return true;
}

// Stores one main-table result of a file, emptying a full register first.
void StoreMainRecord(TAggregatedTemporaryChessboardRegister& reg, uint16_t wDepth, const uint8_t* squares, bool bMate)
{
    if (MakeRoomForStore(reg))
        reg.StoreLoaded(wDepth, squares, bMate);
}

bool LoadRecords(TAggregatedTemporaryChessboardRegister& reg, TRecordSource& source, TPositionSetStats& stats, bool bLog)
{
    bool bValid = true;
    uint32_t nMask = 0;
    uint32_t nHeurParams = 0;
    bool bFirst = true;
    // With the header read, the stream must end with its end marker.
    bool bHeader = false;
    bool bWhole = false;
    uint64_t nBodyBytes = 0;
    for (;;) {
        const size_t nAvailable = source.Ensure(RECORD_BYTES);
        if (nAvailable == 0)
            break;
        const uint8_t* p = source.Data();
        if (nAvailable >= 4 && IsMarker(p)) {
            if (nAvailable < MARKER_BYTES)
                break;
            const uint32_t nMarkerMask = ReadU32(p + 4);
            const uint32_t nMarkerParams = ReadU32(p + 8);
            if (bFirst && nMarkerMask == REGISTER_FILE_HEADER_TAG) {
                if (nMarkerParams != REGISTER_FILE_VERSION)
                    throw ChessException("Unknown version of the register file.");
                source.Skip(MARKER_BYTES);
                bFirst = false;
                bHeader = true;
                continue;
            }
            source.Skip(MARKER_BYTES);
            // A section whose mask happens to be the end tag is told apart by
            // its place and its count.
            if (bHeader && nMarkerMask == REGISTER_FILE_END_TAG &&
                nMarkerParams == static_cast<uint32_t>(nBodyBytes) && source.Ensure(1) == 0) {
                bWhole = true;
                break;
            }
            nBodyBytes += MARKER_BYTES;
            nMask = nMarkerMask;
            nHeurParams = nMarkerParams;
            bFirst = false;
            continue;
        }
        if (nAvailable < RECORD_BYTES) {
            // The data ends inside a record.
            ++stats.m_nInvalidRecords;
            bValid = false;
            break;
        }
        source.Skip(RECORD_BYTES);
        nBodyBytes += RECORD_BYTES;
        if (bFirst) {
            bFirst = false;
            if (std::all_of(p, p + 66, [](uint8_t b) { return b == 0; }))
                continue;
        }
        if (!IsValidRecord(p)) {
            ++stats.m_nInvalidRecords;
            bValid = false;
            continue;
        }
        const uint16_t wMate = ReadU16(p);
        const uint16_t wNoMate = ReadU16(p + 2);
        const uint8_t* squares = p + 4;
        ++stats.m_nRecords;
        const uint16_t v = std::max(wMate, wNoMate);
        if (v != 0) {
            stats.m_wSmallestDepth = std::min(stats.m_wSmallestDepth, v);
            stats.m_wLargestDepth = std::max(stats.m_wLargestDepth, v);
        }
        const bool bSection = nMask != 0 || nHeurParams != 0;
        if (wMate != 0) {
            if (bSection) {
                ++stats.m_nSectionMate;
                reg.InsertSection(wMate, squares, nMask, nHeurParams, false);
            } else {
                ++stats.m_nMainMate;
                StoreMainRecord(reg, wMate, squares, true);
            }
        }
        if (wNoMate != 0) {
            if (bSection) {
                ++stats.m_nSectionNoMate;
                reg.InsertSection(wNoMate, squares, nMask, nHeurParams, true);
            } else {
                ++stats.m_nMainNoMate;
                StoreMainRecord(reg, wNoMate, squares, false);
            }
        }
        if (bLog)
            WriteTmpRegLoadLog(wMate, wNoMate, nMask, nHeurParams, squares);
    }
    if (bHeader && !bWhole) {
        stats.m_bCut = true;
        bValid = false;
    }
    return bValid;
}

bool IsContainerMagic(const uint8_t* p)
{
    return (p[0] == 'L' && p[1] == 'Z' && p[2] == '4' && (p[3] == ' ' || p[3] == 'e')) ||
           (p[0] == 'l' && p[1] == 'z' && p[2] == '4' && (p[3] == ' ' || p[3] == 'e'));
}

bool LoadFile(TAggregatedTemporaryChessboardRegister& reg, std::FILE* pFile, uint32_t nHashSize, uint64_t nFileLength,
              TPositionSetStats& stats, bool bLog)
{
    reg.SetHashTableSize(nHashSize, true);
    uint8_t magic[4];
    if (std::fread(magic, 1, 4, pFile) < 4)
        throw ChessException("Error - data file is empty.");
    if (!IsContainerMagic(magic)) {
        if (std::fseek(pFile, 0, SEEK_SET) != 0)
            throw ChessException("Error reading file");
        TRecordSource source(pFile);
        return LoadRecords(reg, source, stats, bLog);
    }

    if (nFileLength < 4 || nFileLength > 0xFFFFFFFFull + LZ4_MULTI_HEADER_SIZE)
        throw ChessException("An error occurred during LZ4 decompression.");
    TMallocBuffer input(static_cast<uint8_t*>(std::malloc(nFileLength + 16)));
    if (!input)
        throw ChessException("Error allocating memory");
    std::memcpy(input.get(), magic, 4);
    if (std::fread(input.get() + 4, 1, nFileLength - 4, pFile) != nFileLength - 4)
        throw ChessException("Error reading file");
    uint8_t* pDecoded = nullptr;
    size_t nDecoded = 0;
    const bool bDecoded = LZ4Block::Decode(input.get(), nFileLength, &pDecoded, nDecoded);
    TMallocBuffer decoded(pDecoded);
    input.reset();
    if (!bDecoded)
        throw ChessException("An error occurred during LZ4 decompression.");
    if (bLog) {
        if (std::FILE* f = platform::OpenLogFile("UncompressedTmpRegLoadData.tmpReg", false)) {
            std::fwrite(decoded.get(), 1, nDecoded, f);
            std::fclose(f);
        }
    }
    TRecordSource source(decoded.get(), nDecoded);
    return LoadRecords(reg, source, stats, bLog);
}

void ShowInformation(const std::string& text)
{
    platform::ShowMessageBox(text, CaptionInformationText(),
                             platform::MB_OK | platform::MB_ICONINFORMATION);
}

void ShowCompressionSkipped(bool bSilent)
{
    if (!bSilent)
        platform::ShowMessageBox("Compression will be skipped - not enough memory to allocate buffer.",
                                 GetLangText("Ostrzeżenie", "Warning", "Увага"),
                                 platform::MB_OK | platform::MB_ICONWARNING);
}

} // namespace

bool TAggregatedTemporaryChessboardRegister::Load(std::FILE* pFile, uint32_t nHashSize, uint64_t nFileLength,
                                                  TPositionSetStats& stats)
{
    return LoadFile(*this, pFile, nHashSize, nFileLength, stats, true);
}

bool TAggregatedTemporaryChessboardRegister::LoadNoLog(std::FILE* pFile, uint32_t nHashSize, uint64_t nFileLength,
                                                       TPositionSetStats& stats)
{
    return LoadFile(*this, pFile, nHashSize, nFileLength, stats, false);
}

bool TRecordWriter::Write(const uint8_t* pData, size_t nBytes)
{
    while (nBytes != 0) {
        if (m_nUsed == m_buffer.size() && !Flush())
            return false;
        const size_t n = std::min(nBytes, m_buffer.size() - m_nUsed);
        std::memcpy(m_buffer.data() + m_nUsed, pData, n);
        m_nUsed += n;
        pData += n;
        nBytes -= n;
    }
    return true;
}

bool TRecordWriter::Flush()
{
    const bool bOk = m_file.Write(m_buffer.data(), m_nUsed);
    m_nUsed = 0;
    return bOk;
}

bool SaveTableExact(const THashedRegister& table, TRecordWriter& writer, uint64_t nByteLimit, uint64_t& nCount,
                    uint16_t wDepth)
{
    bool bLimit = false;
    bool bWriteFailed = false;
    table.ForEachEntry([&](const uint8_t* squares, TRegisterDepthWord w) {
        if (LargerDepth(w) != wDepth)
            return true;
        if (nCount + RECORD_BYTES > nByteLimit) {
            bLimit = true;
            return false;
        }
        uint8_t record[RECORD_BYTES];
        PutRecord(record, squares, w);
        if (!writer.Write(record, RECORD_BYTES)) {
            bWriteFailed = true;
            return false;
        }
        nCount += RECORD_BYTES;
        return true;
    });
    // Thrown with the bucket released.
    if (bWriteFailed)
        throw ChessException("Cannot write to file in TRegisterCombinedMap::SaveExact");
    return !bLimit;
}

bool SaveTableExactToMemory(const THashedRegister& table, uint8_t* pBuffer, uint64_t nBufferSize, uint64_t& nUsed,
                            uint16_t wDepth)
{
    return table.ForEachEntry([&](const uint8_t* squares, TRegisterDepthWord w) {
        if (LargerDepth(w) != wDepth)
            return true;
        if (nUsed + RECORD_BYTES > nBufferSize)
            return false;
        PutRecord(pBuffer + nUsed, squares, w);
        nUsed += RECORD_BYTES;
        return true;
    });
}

bool TAggregatedTemporaryChessboardRegister::SaveExact(TRecordWriter& writer, uint64_t nByteLimit, uint64_t& nCount,
                                                       uint16_t wDepth)
{
    auto writeMarker = [&](uint64_t nKey) {
        uint8_t marker[MARKER_BYTES];
        PutMarker(marker, static_cast<uint32_t>(nKey), static_cast<uint32_t>(nKey >> 32));
        if (!writer.Write(marker, MARKER_BYTES))
            throw ChessException("Cannot write in TAggregatedTemporaryChessboardRegister::SaveExact");
        nCount += MARKER_BYTES;
    };
    writeMarker(0);
    {
        TSharedSpinLockGuard table(&m_tableLock);
        if (!SaveTableExact(m_hashTable, writer, nByteLimit, nCount, wDepth))
            return false;
    }
    // Search threads may add sub-registers meanwhile: the map is walked under the register lock.
    TSharedSpinLockGuard guard(&m_lock);
    for (auto& [key, pSub] : m_subregisters) {
        if (!IsSubregisterSaved(key))
            continue;
        writeMarker(key);
        TSharedSpinLockGuard table(&pSub->m_tableLock);
        if (!SaveTableExact(pSub->m_hashTable, writer, nByteLimit, nCount, wDepth))
            return false;
    }
    return true;
}

bool TAggregatedTemporaryChessboardRegister::SaveExactToMemory(uint8_t* pBuffer, uint64_t nBufferSize, uint64_t& nUsed,
                                                               uint16_t wDepth)
{
    auto putMarker = [&](uint64_t nKey) {
        if (nUsed + MARKER_BYTES > nBufferSize)
            return false;
        PutMarker(pBuffer + nUsed, static_cast<uint32_t>(nKey), static_cast<uint32_t>(nKey >> 32));
        nUsed += MARKER_BYTES;
        return true;
    };
    if (!putMarker(0))
        return false;
    {
        TSharedSpinLockGuard table(&m_tableLock);
        if (!SaveTableExactToMemory(m_hashTable, pBuffer, nBufferSize, nUsed, wDepth))
            return false;
    }
    TSharedSpinLockGuard guard(&m_lock);
    for (auto& [key, pSub] : m_subregisters) {
        if (!IsSubregisterSaved(key))
            continue;
        if (!putMarker(key))
            return false;
        TSharedSpinLockGuard table(&pSub->m_tableLock);
        if (!SaveTableExactToMemory(pSub->m_hashTable, pBuffer, nBufferSize, nUsed, wDepth))
            return false;
    }
    return true;
}

uint8_t SaveTemporaryRegisterData(TAggregatedTemporaryChessboardRegister& reg, uint16_t wPlies,
                                  const std::filesystem::path& file, bool bCompress, bool bSilent, uint64_t nLimitMB,
                                  const std::filesystem::path& backup)
{
    const std::string name = file.string();
    platform::TSafeFileWriter out;
    if (!out.Open(file)) {
        if (!bSilent)
            ShowInformation(GetLangText("Błąd otwarcia pliku ", "Error opening file ", "Помилка відкриття файлу ") + name);
        return SAVE_FAILED;
    }
    const int nFirstDepth = 2 * ((wPlies + 1) / 2) - 1;
    uint8_t result = SAVE_DONE;
    int nIncompleteDepth = -1;
    // The header and the end marker count against the size limit too.
    uint8_t header[MARKER_BYTES];
    PutMarker(header, REGISTER_FILE_HEADER_TAG, REGISTER_FILE_VERSION);
    auto putEnd = [](uint8_t* p, uint64_t nBodyBytes) {
        PutMarker(p, REGISTER_FILE_END_TAG, static_cast<uint32_t>(nBodyBytes));
    };
    try {
        bool bRaw = !bCompress;
        if (bCompress) {
            const uint64_t nImageSize =
                std::min<uint64_t>(platform::GetTotalPhysicalMemory() / 4, nLimitMB * 5 * (uint64_t{1} << 20));
            TMallocBuffer image(nImageSize > 2 * MARKER_BYTES ? static_cast<uint8_t*>(std::malloc(nImageSize))
                                                              : nullptr);
            if (!image) {
                result = SAVE_DONE_UNCOMPRESSED;
                ShowCompressionSkipped(bSilent);
                bRaw = true;
            } else {
                std::memcpy(image.get(), header, MARKER_BYTES);
                uint64_t nUsed = MARKER_BYTES;
                for (int d = nFirstDepth; d >= 1; d -= 2) {
                    if (!reg.SaveExactToMemory(image.get(), nImageSize - MARKER_BYTES, nUsed,
                                               static_cast<uint16_t>(d))) {
                        nIncompleteDepth = d;
                        break;
                    }
                }
                putEnd(image.get() + nUsed, nUsed - MARKER_BYTES);
                nUsed += MARKER_BYTES;
                uint8_t* pPacked = nullptr;
                size_t nPacked = 0;
                if (Lz4CompressAdaptive(image.get(), nUsed, &pPacked, nPacked)) {
                    TMallocBuffer packed(pPacked);
                    image.reset();
                    if (!out.Write(packed.get(), nPacked))
                        throw ChessException("Error writing");
                } else {
                    result = SAVE_DONE_UNCOMPRESSED;
                    ShowCompressionSkipped(bSilent);
                    bRaw = true;
                }
            }
        }
        if (bRaw) {
            nIncompleteDepth = -1;
            TRecordWriter records(out);
            const uint64_t nByteLimit = nLimitMB << 20;
            const uint64_t nBodyLimit = nByteLimit > 2 * MARKER_BYTES ? nByteLimit - 2 * MARKER_BYTES : 0;
            uint64_t nCount = 0;
            if (!records.Write(header, MARKER_BYTES))
                throw ChessException("Error writing");
            for (int d = nFirstDepth; d >= 1; d -= 2) {
                if (!reg.SaveExact(records, nBodyLimit, nCount, static_cast<uint16_t>(d))) {
                    nIncompleteDepth = d;
                    break;
                }
            }
            uint8_t end[MARKER_BYTES];
            putEnd(end, nCount);
            if (!records.Write(end, MARKER_BYTES) || !records.Flush())
                throw ChessException("Error writing");
        }
        if (!out.Commit(backup))
            throw ChessException("Error writing");
    } catch (const ChessException&) {
        out.Abandon();
        if (!bSilent)
            ShowInformation(GetLangText("Błąd zapisu do pliku ", "Error writing to file ", "Помилка запису файлу ") + name +
                            (out.Error() ? " (" + out.ErrorText() + ")" : std::string()));
        return SAVE_FAILED;
    }
    if (!bSilent) {
        std::string text = GetLangText("Plik utworzony: ", "File created: ", "Створений файл: ") + name;
        if (nIncompleteDepth >= 0) {
            text += GetLangText("\n\nW zadanym rozmiarze pliku zmieściły się pozycje od #",
                                "\n\nPositions that fitted in the required size start from #",
                                "\n\nЗазначений розмір файлу відповідає шаховим позиціям від #");
            text += std::to_string(nIncompleteDepth / 2 + 1) + GetLangText(" do #", " to #", " до #") +
                    std::to_string((wPlies + 1) / 2) + ".";
        }
        ShowInformation(text);
    }
    return result;
}

uint8_t SaveTemporaryRegisterData(void*, TAggregatedTemporaryChessboardRegister* pRegister,
                                  const std::filesystem::path& file, bool bCompress, bool bSilent, uint32_t nLimitMB)
{
    if (!pRegister || !pRegister->m_pProblem)
        return SAVE_FAILED;
    const int32_t nMB = bSilent ? AutoSaveMB.load() : static_cast<int32_t>(nLimitMB);
    return SaveTemporaryRegisterData(*pRegister, pRegister->m_pProblem->m_wPlies, file, bCompress, bSilent,
                                     static_cast<uint64_t>(std::max<int32_t>(nMB, 0)));
}

void WriteTmpRegLoadLog(int nMate, int nNoMate, uint32_t nMask, uint32_t nHeurParams, const uint8_t* squares)
{
    static std::mutex mutex;
    static std::FILE* pLog = nullptr;
    static uint64_t nLines = 0;
    static bool bHeaderWritten = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!pLog) {
        pLog = platform::OpenLogFile("TmpRegLoad.log", true);
        if (!pLog)
            return;
        if (!bHeaderWritten) {
            std::fputs("nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n", pLog);
            bHeaderWritten = true;
        }
    }
    std::fprintf(pLog, "%d,%d,%d,%d,%s\n", nMate, nNoMate, static_cast<int>(nMask), static_cast<int>(nHeurParams),
                 SquaresToFenPlacement(squares).c_str());
    std::fflush(pLog);
    if (++nLines % 65536 == 0) {
        std::fclose(pLog);
        pLog = nullptr;
    }
}

std::string RegisterFileReadText(const std::string& fileName, const std::string& statsText, bool bValid, bool bCut)
{
    std::string text = bValid ? GetLangText("Plik wczytany: ", "File has been read: ", "Файл прочитано: ")
                              : GetLangText("Plik wczytany z błędami: ", "File has been read with errors: ",
                                            "Файл прочитано з помилками: ");
    text += fileName;
    if (!bValid && !bCut)
        text += GetLangText("\n\nUWAGA: wykryte zostały błędne pozycje - nieprawidłowe dane?",
                            "\n\nNOTE: invalid positions were detected - invalid data?",
                            "\n\nПРИМІТКА. Виявлено неправильні елементи – неправильні дані?");
    if (bCut)
        text += GetLangText("\n\nUWAGA: plik jest niekompletny - jego zapis został przerwany; wczytano tylko pozycje "
                            "sprzed miejsca przerwania.",
                            "\n\nNOTE: the file is incomplete - its save was cut short; only the positions before "
                            "the cut were read.",
                            "\n\nПРИМІТКА. Файл неповний – його збереження було перервано; прочитано лише позиції "
                            "до місця обриву.");
    text += "\n\n" + statsText;
    return text;
}

std::string RegisterFileErrorText(const std::string& fileName, const std::string& message)
{
    return GetLangText("Błąd odczytu pliku ", "Error reading file ", "Помилка читання файлу ") + fileName +
           (message.empty() ? std::string() : "\n\n" + message);
}
