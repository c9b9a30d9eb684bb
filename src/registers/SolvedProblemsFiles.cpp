#include "registers/SolvedProblemsFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "board/node/PieceCodes.h"
#include "platform/FileCheck.h"
#include "platform/MessageBox.h"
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

// The check records of the two files name their kind and the root position
// they belong to, so that a file put in the place of another is refused.
constexpr std::string_view RECORD_CHECK_HEAD = "Torvale solved-problems check 1";
constexpr uint16_t RECORD_VERSION = 993;
constexpr int16_t MOST_PLIES = 599;
constexpr int32_t MOST_ROOT_MOVES = 255;
constexpr size_t ROOT_HEADER_BYTES = sizeof(TSolvedProblemRecord);

std::string RegisterFileType(const TChessboardRegister& reg)
{
    return "solved positions of " + reg.m_rootId.ToAlphanum6();
}

std::string RootFileType(const TChessboardRegister& reg)
{
    return "solved problem " + reg.m_rootId.ToAlphanum6();
}

// A damaged file is not used, and said with why, once per run for each
// file and fault.
void RefuseFile(const std::string& file, const std::string& reason)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    const std::string text = "The solved-problems file " + file + " is not used: " + reason + ".";
    {
        std::lock_guard lock(mutex);
        if (!said.insert(text).second)
            return;
    }
    platform::ShowMessageBox(text, "Warning", platform::MB_ICONWARNING);
}

// A file that cannot be written keeps nothing of the result: said once per
// run for each file and cause.  The text goes to *pNotice, for the caller to
// show once it holds no lock (the window's box waits for the user).
bool SayUnwritten(const std::filesystem::path& file, const std::string& cause, std::string* pNotice)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    const std::string text = "The solved-problems file " + file.string() + " cannot be written (" + cause +
                             "): the result is not kept.";
    std::lock_guard lock(mutex);
    if (said.insert(text).second)
        *pNotice = text;
    return false;
}

// Records are written by the analysis threads: none of them waits for the user.
void ShowNotice(const std::string& notice)
{
    if (!notice.empty())
        platform::PostMessageBox(notice, "Warning", platform::MB_ICONWARNING);
}

// Writes a file of the two kinds with its check record; why not, into *pNotice.
bool WriteRecordFile(const std::filesystem::path& path, const std::string& type, std::string_view bytes,
                     std::string* pNotice)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    platform::TSafeFileWriter writer;
    std::filesystem::path backup = path;
    backup += ".BAK";
    if (!writer.Open(path) || !writer.Write(bytes) || !writer.Commit(backup))
        return SayUnwritten(path, writer.ErrorText(), pNotice);
    if (!platform::WriteFileCheck(path.string(), RECORD_CHECK_HEAD, type, bytes)) {
        const int nError = errno;
        // The old record would refuse the new file; without one the file is
        // taken once it reads as a sound file.
        platform::RemoveFileCheck(path.string());
        return SayUnwritten(platform::FileCheckName(path.string()), std::strerror(nError), pNotice);
    }
    return true;
}

enum class TRecordRead : uint8_t { Missing, Checked, Unchecked, Refused };

// The whole file when it is a regular file of at most nMostBytes; its check
// record says whether it is the file that was written.  A refusal is said.
TRecordRead ReadRecordFile(const std::string& file, const std::string& type, uint64_t nMostBytes, std::string& bytes)
{
    bytes.clear();
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(st))
        return TRecordRead::Missing;
    if (!std::filesystem::is_regular_file(st)) {
        RefuseFile(file, "it is not a regular file");
        return TRecordRead::Refused;
    }
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > nMostBytes) {
        RefuseFile(file, ec ? ec.message() : std::to_string(size) + " bytes is more than such a file holds");
        return TRecordRead::Refused;
    }
    TFile f(std::fopen(file.c_str(), "rb"));
    if (!f)
        return TRecordRead::Missing;
    bytes.resize(size);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    const platform::EFileCheck check = platform::CheckFileBytes(file, RECORD_CHECK_HEAD, type, bytes);
    if (check == platform::EFileCheck::Ok)
        return TRecordRead::Checked;
    if (check == platform::EFileCheck::NoRecord)
        return TRecordRead::Unchecked;
    RefuseFile(file, platform::FileCheckText(check));
    return TRecordRead::Refused;
}

bool IsPieceCode(uint8_t code)
{
    if (code == EMPTY)
        return true;
    const uint8_t color = code & (COLOR_WHITE | COLOR_BLACK);
    const uint8_t kind = code & ~(COLOR_WHITE | COLOR_BLACK);
    return (color == COLOR_WHITE || color == COLOR_BLACK) &&
           (kind == KIND_KING || kind == KIND_PAWN || kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN ||
            kind == KIND_KNIGHT);
}

bool IsSquarePair(uint8_t from, uint8_t to) { return from < 64 && to < 64; }

// Whether a register-file record is one the program writes: a position with
// one king a side, a depth a search can hold, the version mark, a move on
// the board or none, a mate flag, zero padding.
bool IsRegisterRecord(const uint8_t* r)
{
    int kings[2] = {0, 0};
    for (int i = 0; i < 64; ++i) {
        if (!IsPieceCode(r[i]))
            return false;
        if ((r[i] & ~(COLOR_WHITE | COLOR_BLACK)) == KIND_KING)
            ++kings[(r[i] & COLOR_WHITE) ? 0 : 1];
    }
    const uint16_t depth = static_cast<uint16_t>(GetLittleEndian(r + 64, 2));
    const bool bNoMove = GetLittleEndian(r + 68, 4) == 0;
    return kings[0] == 1 && kings[1] == 1 && depth >= 1 && depth <= MOST_PLIES &&
           GetLittleEndian(r + 66, 2) == RECORD_VERSION && (bNoMove || IsSquarePair(r[68], r[69])) && r[72] <= 1 &&
           r[73] == 0 && r[74] == 0 && r[75] == 0;
}

// Whether a root record is one the program writes.
bool IsRootRecord(const TSolvedProblemRecord& r)
{
    return r.m_shDepth >= 1 && r.m_shDepth <= MOST_PLIES && r.m_bNoMate <= 1 && r.m_bMate <= 1 &&
           (!r.m_bNoMate || r.m_noMateResult[3] == RECORD_VERSION) && (!r.m_bMate || r.m_mateResult[3] == RECORD_VERSION) &&
           (r.m_nMoveFlag == 0 || (r.m_nMoveFlag == 1 && IsSquarePair(r.m_move.m_from, r.m_move.m_to))) &&
           r.m_nMoves >= 0 && r.m_nMoves <= MOST_ROOT_MOVES;
}

// The check record of a file just written, or of an older file found sound
// (which is then accepted from now on as it stands).
bool WriteRecordCheck(const std::string& file, const std::string& type, std::string_view bytes)
{
    return platform::WriteFileCheck(file, RECORD_CHECK_HEAD, type, bytes);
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

bool WriteSolvedProblemsRegisterFile(const TChessboardRegister& reg, std::string* pNotice)
{
    if (reg.m_bTemporary || reg.m_sRegisterFileName.empty())
        return false;
    const std::filesystem::path path = reg.m_sRegisterFileName;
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
    return WriteRecordFile(path, RegisterFileType(reg),
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), pNotice) &&
           bComplete;
}

bool TChessboardRegister::WriteFile()
{
    if (m_bTemporary)
        return false;
    std::string notice;
    bool bWritten = false;
    {
        TExclusiveSpinLockGuard guard(&m_lock);
        bWritten = WriteSolvedProblemsRegisterFile(*this, &notice);
    }
    ShowNotice(notice);
    return bWritten;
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
    std::string bytes;
    const TRecordRead read = ReadRecordFile(m_sRegisterFileName, RegisterFileType(*this),
                                            uint64_t(MAX_SOLVED_PROBLEMS_RECORDS) * SOLVED_PROBLEMS_RECORD_SIZE, bytes);
    if (read == TRecordRead::Missing || read == TRecordRead::Refused)
        return false;
    const size_t nWhole = bytes.size() / SOLVED_PROBLEMS_RECORD_SIZE;
    const auto* pRecords = reinterpret_cast<const uint8_t*>(bytes.data());
    // A file of an older program has no check record: it is taken when every
    // record is one the program writes, and checked from then on.
    if (read == TRecordRead::Unchecked) {
        for (size_t i = 0; i < nWhole; ++i)
            if (!IsRegisterRecord(pRecords + i * SOLVED_PROBLEMS_RECORD_SIZE)) {
                RefuseFile(m_sRegisterFileName, "record " + std::to_string(i + 1) + " is no solved position");
                return false;
            }
        if (bytes.size() % SOLVED_PROBLEMS_RECORD_SIZE == 0)
            WriteRecordCheck(m_sRegisterFileName, RegisterFileType(*this), bytes);
    }
    // Records of a file are not pruned against each other: the file holds
    // what the register held when it was written.
    {
        TExclusiveSpinLockGuard guard(&m_lock);
        m_bLoaded = 0;
    }
    // A trailing record without its last 12 bytes ends the reading.
    bool bWhole = bytes.size() % SOLVED_PROBLEMS_RECORD_SIZE == 0 ||
                  bytes.size() % SOLVED_PROBLEMS_RECORD_SIZE < 64;
    try {
        for (size_t i = 0; i < nWhole; ++i) {
            const uint8_t* record = pRecords + i * SOLVED_PROBLEMS_RECORD_SIZE;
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
    std::string bytes;
    const TRecordRead read = ReadRecordFile(m_sIndexFileName, RootFileType(*this),
                                            ROOT_HEADER_BYTES + 4 * uint64_t(MOST_ROOT_MOVES), bytes);
    if (read == TRecordRead::Missing || read == TRecordRead::Refused || bytes.size() < ROOT_HEADER_BYTES)
        return false;
    TSolvedProblemRecord record;
    ReadRecordHeader(reinterpret_cast<const uint8_t*>(bytes.data()), record);
    if (read == TRecordRead::Unchecked) {
        if (!IsRootRecord(record)) {
            RefuseFile(m_sIndexFileName, "it holds no solved-problem record");
            return false;
        }
        WriteRecordCheck(m_sIndexFileName, RootFileType(*this), bytes);
    }
    m_rootRecord = record;
    const int32_t nMoves = m_rootRecord.m_nMoves;
    if (nMoves < 1) {
        m_rootMoves.clear();
        return true;
    }
    // A count beyond what a root file can hold is damage, not a list.
    if (nMoves > MOST_ROOT_MOVES) {
        m_rootMoves.clear();
        return false;
    }
    m_rootMoves.assign(static_cast<size_t>(nMoves), TMove{});
    const size_t nListed = std::min((bytes.size() - ROOT_HEADER_BYTES) / 4, m_rootMoves.size());
    for (size_t i = 0; i < nListed; ++i)
        m_rootMoves[i] = TMove::FromWord(
            GetLittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()) + ROOT_HEADER_BYTES + 4 * i, 4));
    if (nListed == m_rootMoves.size())
        return true;
    // A file cut short: a mate's half list, or moves read in part, mean
    // nothing; a no-mate record keeps its list of empty moves.
    if (m_rootRecord.m_bMate || nListed > 0)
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
    std::string notice;
    const bool bWritten = WriteRecordFile(GetSolvedProblemsDBFileName2(reg.m_rootId), RootFileType(reg),
                                          SolvedProblemFileBytes(reg.m_rootRecord, reg.m_rootMoves), &notice);
    ShowNotice(notice);
    return bWritten;
}
