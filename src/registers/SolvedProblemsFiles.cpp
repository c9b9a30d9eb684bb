#include "registers/SolvedProblemsFiles.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/SafeFile.h"
#include "registers/TemporaryRegister.h"

namespace {

std::mutex g_folderMutex;
std::filesystem::path g_solvedProblemsFolder = "SolvedProblemsDB";

std::string SolvedProblemsName(const TChessboardId& id, const char* pszExtension)
{
    const std::string text = id.ToAlphanum6();
    return (GetSolvedProblemsFolder() / (text + "." + MakeRegisterFileName(text) + pszExtension)).string();
}

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

void PutLittleEndian(uint8_t* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLittleEndian(const uint8_t* in, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}

// The 12 bytes that follow a position in the register file.
void PutInfo(uint8_t* out, const TSubproblemRegisterInfo& info)
{
    PutLittleEndian(out, info.m_wDepth, 2);
    PutLittleEndian(out + 2, info.m_wMarker, 2);
    std::memcpy(out + 4, &info.m_move, 4);
    out[8] = info.m_bResult;
    out[9] = out[10] = out[11] = 0;
}

void ReadRecordHeader(const uint8_t* in, TSolvedProblemRecord& r)
{
    r.m_shDepth = static_cast<int16_t>(GetLittleEndian(in, 2));
    r.m_bNoMate = in[2];
    r.m_bMate = in[3];
    for (int i = 0; i < 4; ++i)
        r.m_noMateResult[i] = static_cast<int32_t>(GetLittleEndian(in + 4 + 4 * i, 4));
    r.m_nMoveFlag = static_cast<int32_t>(GetLittleEndian(in + 20, 4));
    std::memcpy(&r.m_move, in + 24, 4);
    // The two highest bits of the kind byte are marks of the session that
    // wrote the file, not part of the move.
    r.m_move.m_flags &= 0x3F;
    for (int i = 0; i < 4; ++i)
        r.m_mateResult[i] = static_cast<int32_t>(GetLittleEndian(in + 28 + 4 * i, 4));
    r.m_nMoves = static_cast<int32_t>(GetLittleEndian(in + 44, 4));
}

void PutRecordHeader(uint8_t* out, const TSolvedProblemRecord& r)
{
    PutLittleEndian(out, static_cast<uint16_t>(r.m_shDepth), 2);
    out[2] = r.m_bNoMate;
    out[3] = r.m_bMate;
    for (int i = 0; i < 4; ++i)
        PutLittleEndian(out + 4 + 4 * i, static_cast<uint32_t>(r.m_noMateResult[i]), 4);
    PutLittleEndian(out + 20, static_cast<uint32_t>(r.m_nMoveFlag), 4);
    out[24] = r.m_move.m_from;
    out[25] = r.m_move.m_to;
    out[26] = r.m_move.m_flags & MOVE_PROMOTION_MASK;
    out[27] = 0;
    for (int i = 0; i < 4; ++i)
        PutLittleEndian(out + 28 + 4 * i, static_cast<uint32_t>(r.m_mateResult[i]), 4);
    PutLittleEndian(out + 44, static_cast<uint32_t>(r.m_nMoves), 4);
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string ToAlphanum5(std::span<const uint8_t> bits, uint16_t count)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    const auto bit = [&](size_t k) -> unsigned {
        const size_t byte = k / 8;
        return byte < bits.size() ? (bits[byte] >> (k % 8)) & 1u : 0u;
    };
    std::string out;
    for (size_t first = 0; first < count; first += 5) {
        unsigned value = 0;
        for (unsigned j = 0; j < 5; ++j)
            value |= bit(first + j) << j;
        out += kDigits[value];
    }
    return out;
}

std::string MakeRegisterFileName(std::string_view text)
{
    std::vector<uint8_t> bits((text.size() + 7) / 8 + 1, 0);
    uint16_t count = 0;
    for (char c : text) {
        if (!IsLetter(c))
            continue;
        if (c >= 'A' && c <= 'Z')
            bits[count / 8] = static_cast<uint8_t>(bits[count / 8] | (1u << (count % 8)));
        if (++count == UINT16_MAX)
            break;
    }
    return ToAlphanum5(bits, count);
}

void SetSolvedProblemsFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(g_folderMutex);
    g_solvedProblemsFolder = folder;
}

std::filesystem::path GetSolvedProblemsFolder()
{
    std::lock_guard lock(g_folderMutex);
    return g_solvedProblemsFolder;
}

std::string GetSolvedProblemsDBFileName(const TChessboardId& id)
{
    return SolvedProblemsName(id, ".cspdb");
}

std::string GetSolvedProblemsDBFileName2(const TChessboardId& id)
{
    return SolvedProblemsName(id, ".cpdb");
}

bool WriteSolvedProblemsRegisterFile(const TChessboardRegister& reg)
{
    if (reg.m_bTemporary || reg.m_sRegisterFileName.empty())
        return false;
    const std::filesystem::path path = reg.m_sRegisterFileName;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    platform::TSafeFileWriter writer;
    if (!writer.Open(path))
        return false;
    std::vector<uint8_t> bytes;
    uint32_t nRecords = 0;
    bool bComplete = true;
    for (const auto& [d, positions] : reg.m_depthMap) {
        for (const auto& [position, info] : positions) {
            const size_t at = bytes.size();
            bytes.resize(at + SOLVED_PROBLEMS_RECORD_SIZE);
            std::memcpy(&bytes[at], position.m_squares, 64);
            PutInfo(&bytes[at + 64], info);
            // A full file reports itself so even when nothing was left out:
            // the next record would have no room.
            if (++nRecords == MAX_SOLVED_PROBLEMS_RECORDS) {
                bComplete = false;
                break;
            }
        }
        if (!bComplete)
            break;
    }
    std::filesystem::path backup = path;
    backup += ".BAK";
    if (!writer.Write(bytes.data(), bytes.size()) || !writer.Commit(backup))
        return false;
    return bComplete;
}

bool TChessboardRegister::WriteFile()
{
    if (m_bTemporary)
        return false;
    TExclusiveSpinLockGuard guard(&m_lock);
    return WriteSolvedProblemsRegisterFile(*this);
}

bool TChessboardRegister::ReadFile()
{
    if (m_bTemporary)
        return false;
    // The depth map and the loaded flag change under the register lock: the
    // analysis threads may be inserting meanwhile.
    {
        TExclusiveSpinLockGuard guard(&m_lock);
        ResetContents();
    }
    TFile file(std::fopen(m_sRegisterFileName.c_str(), "rb"));
    if (!file)
        return false;
    // Records of a file are not pruned against each other: the file holds
    // what the register held when it was written.
    {
        TExclusiveSpinLockGuard guard(&m_lock);
        m_bLoaded = 0;
    }
    bool bWhole = true;
    uint8_t record[SOLVED_PROBLEMS_RECORD_SIZE];
    try {
        while (std::fread(record, 1, 64, file.get()) == 64) {
            if (std::fread(record + 64, 1, 12, file.get()) != 12) {
                bWhole = false;
                break;
            }
            const uint16_t d = static_cast<uint16_t>(GetLittleEndian(record + 64, 2));
            TMove move;
            std::memcpy(&move, record + 68, 4);
            const bool bMate = record[72] != 0;
            if (d & 1)
                Insert(d, record, bMate, &move, false);
            else
                InsertDefence(d, record, bMate, &move, false);
        }
    } catch (const std::exception&) {
        // A file contradicting itself is a broken file, not a result.
        bWhole = false;
    }
    {
        TExclusiveSpinLockGuard guard(&m_lock);
        m_bLoaded = 1;
    }
    return bWhole;
}

bool TChessboardRegister::ReadIndexFile()
{
    if (m_bTemporary)
        return false;
    TFile file(std::fopen(m_sIndexFileName.c_str(), "rb"));
    if (!file)
        return false;
    uint8_t header[sizeof(TSolvedProblemRecord)];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header)
        return false;
    ReadRecordHeader(header, m_rootRecord);
    m_rootMoves.clear();
    const int32_t nMoves = m_rootRecord.m_nMoves;
    if (nMoves < 1)
        return true;
    // Read move by move instead of sizing the list from the count first: a
    // damaged count must not ask for gigabytes.
    uint8_t word[4];
    while (static_cast<int32_t>(m_rootMoves.size()) < nMoves && std::fread(word, 1, 4, file.get()) == 4)
        m_rootMoves.push_back(TMove::FromWord(GetLittleEndian(word, 4)));
    if (static_cast<int32_t>(m_rootMoves.size()) == nMoves)
        return true;
    m_rootMoves.clear();
    return false;
}

std::string SolvedProblemFileBytes(const TSolvedProblemRecord& r, const std::vector<TMove>& moves)
{
    uint8_t header[sizeof(TSolvedProblemRecord)];
    PutRecordHeader(header, r);
    std::string out(reinterpret_cast<const char*>(header), sizeof header);
    if (r.m_bMate) {
        for (const TMove& m : moves) {
            uint8_t word[4];
            PutLittleEndian(word, m.AsWord(), 4);
            out.append(reinterpret_cast<const char*>(word), 4);
        }
    }
    return out;
}

bool WriteSolvedProblemFile(const TChessboardRegister& reg)
{
    if (reg.m_bTemporary || reg.m_rootId.GetBitCount() == 0)
        return false;
    const std::filesystem::path path = GetSolvedProblemsDBFileName2(reg.m_rootId);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    platform::TSafeFileWriter writer;
    if (!writer.Open(path) || !writer.Write(SolvedProblemFileBytes(reg.m_rootRecord, reg.m_rootMoves)))
        return false;
    std::filesystem::path backup = path;
    backup += ".BAK";
    return writer.Commit(backup);
}
