#include "endgame/TablebaseCacheFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "board/texts/Fen.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseAnswerCheck.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLog.h"
#include "platform/SafeFile.h"
#include "registers/ChessboardId.h"
#include "registers/SolvedProblemsFiles.h"
#include "settings/Options.h"

namespace {

std::atomic<bool> g_bReadOnly{false};
// Keeps any two readers and writers of cache files apart.
std::mutex g_FileMutex;
// The last path that could not be written, said once.
std::string g_sLastFailedPath; // under g_FileMutex

constexpr size_t kMoveBytes = 8;

void PutI16(std::vector<uint8_t>& out, int16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
}

int16_t GetI16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

std::filesystem::path PathOfStart(const uint8_t* pStartSquares)
{
    TChessboardId id;
    id.FromSquares(pStartSquares);
    return GetLichessCachePath(id);
}

bool IsResult(int8_t r)
{
    return r >= -2 && r <= 1;
}

// Whether the key names a position: "_" stands for the FEN's blanks.
bool IsPositionKey(std::string key)
{
    std::replace(key.begin(), key.end(), '_', ' ');
    return IsValidFen(key);
}

bool Refuse(const std::filesystem::path& path)
{
    platform::ShowMessageBox("Error reading file " + path.string(), "Error", platform::MB_ICONINFORMATION);
    return false;
}

} // namespace

std::filesystem::path GetLichessCachePath(const TChessboardId& id)
{
    const std::string text = id.ToAlphanum6();
    return std::filesystem::path("SavedTmpSyzygyData") / (text + "." + MakeRegisterFileName(text) + ".lichess");
}

void SetTablebaseCacheFilesReadOnly(bool bReadOnly)
{
    g_bReadOnly.store(bReadOnly);
}

namespace {

// A record of the file: its two head bytes, its key and the answer.
void AppendRecord(std::vector<uint8_t>& out, const std::string& key, const TTablebaseAnswer& answer)
{
    const uint8_t n = static_cast<uint8_t>(answer.m_moves.size());
    out.push_back(static_cast<uint8_t>(key.size()));
    out.push_back(n);
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(static_cast<uint8_t>(answer.m_result));
    PutI16(out, answer.m_dtm);
    out.push_back(answer.m_dtz);
    PutI16(out, static_cast<int16_t>(n));
    for (const TTablebaseMove& m : answer.m_moves) {
        out.push_back(m.m_from);
        out.push_back(m.m_to);
        out.push_back(m.m_promotion);
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(m.m_result));
        PutI16(out, m.m_dtm);
        out.push_back(m.m_dtz);
    }
}

// The key of the record that names a service: no position's key begins so.
constexpr char kServiceMark = '@';

} // namespace

bool WriteLichessCacheFile(const std::string& address, const std::string& key, const TTablebaseAnswer& answer,
                           const uint8_t* pStartSquares)
{
    if (g_bReadOnly.load() || key.empty() || key.size() > 255 || answer.m_moves.size() > 255 || address.empty() ||
        address.size() > 254)
        return false;
    const std::filesystem::path path = PathOfStart(pStartSquares);
    // The answer goes with the record of its service, in one write.
    std::vector<uint8_t> record;
    AppendRecord(record, kServiceMark + address, TTablebaseAnswer{});
    AppendRecord(record, key, answer);
    std::lock_guard lock(g_FileMutex);
    std::FILE* f = platform::OpenStreamForWriting(path, platform::EWriteOpen::Append);
    if (!f) {
        if (path.string() != g_sLastFailedPath) {
            g_sLastFailedPath = path.string();
            std::error_code ec;
            platform::ShowMessageBox("Error writing do file " + path.string() + "\n\nCurrent directory = " +
                                         std::filesystem::current_path(ec).string(),
                                     "", platform::MB_ICONINFORMATION);
        }
        return false;
    }
    const bool bWritten = std::fwrite(record.data(), 1, record.size(), f) == record.size();
    return std::fclose(f) == 0 && bWritten;
}

bool ReadLichessCacheFile(const uint8_t* pStartSquares, bool bValidate)
{
    const std::string address = GetTablebaseAddress();
    if (address.empty())
        return false;
    const std::filesystem::path path = PathOfStart(pStartSquares);
    std::lock_guard lock(g_FileMutex);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // Each record is read whole before it is looked at: a record cut by the
    // file's end is a damaged file, never a short answer.
    std::vector<uint8_t> body;
    bool bOk = true;
    // The file without the records dropped, for writing it anew: each kept
    // answer after the record of its service.
    std::vector<uint8_t> kept, service;
    std::string sService; // the service of the records read now; "" for none known
    bool bServiceKept = false, bDropped = false;
    for (;;) {
        uint8_t head[2];
        const size_t got = std::fread(head, 1, 2, f);
        if (got == 0)
            break;
        const size_t nKey = head[0], nMoves = head[1];
        body.resize(nKey + 6 + kMoveBytes * nMoves);
        if (got != 2 || nKey == 0 || std::fread(body.data(), 1, body.size(), f) != body.size()) {
            bOk = false;
            break;
        }
        std::vector<uint8_t> raw(head, head + 2);
        raw.insert(raw.end(), body.begin(), body.end());
        const std::string key(reinterpret_cast<const char*>(body.data()), nKey);
        const uint8_t* p = body.data() + nKey;
        TTablebaseAnswer answer;
        answer.m_result = static_cast<int8_t>(p[0]);
        answer.m_dtm = GetI16(p + 1);
        answer.m_dtz = p[3];
        const int16_t count = GetI16(p + 4);
        if (key[0] == kServiceMark) {
            if (nMoves != 0 || count != 0) {
                bOk = false;
                break;
            }
            sService = key.substr(1);
            service = std::move(raw);
            bServiceKept = false;
            continue;
        }
        if (count != static_cast<int16_t>(nMoves) || (bValidate && (!IsResult(answer.m_result) || !IsPositionKey(key)))) {
            bOk = false;
            break;
        }
        for (size_t i = 0; i < nMoves; ++i) {
            const uint8_t* m = p + 6 + kMoveBytes * i;
            TTablebaseMove move;
            move.m_from = m[0];
            move.m_to = m[1];
            move.m_promotion = m[2];
            move.m_result = static_cast<int8_t>(m[4]);
            move.m_dtm = GetI16(m + 5);
            move.m_dtz = m[7];
            answer.m_moves.push_back(move);
        }
        if (bValidate && !std::all_of(answer.m_moves.begin(), answer.m_moves.end(), [](const TTablebaseMove& m) {
                return IsResult(m.m_result) && m.m_from != m.m_to && m.m_from < 64 && m.m_to < 64;
            })) {
            bOk = false;
            break;
        }
        // A well-formed record whose answer cannot be true of its position
        // (kept by an earlier version, or written by hand) is left out, and
        // out of the file.
        std::string reason;
        if (bValidate && CheckTablebaseAnswer(key, answer, &reason) != TTablebaseAnswerCheck::Consistent) {
            platform::WriteProgramLog("Tablebase answer for " + key + " in " + path.string() + " dropped: " + reason);
            bDropped = true;
            continue;
        }
        if (!bServiceKept)
            kept.insert(kept.end(), service.begin(), service.end());
        bServiceKept = true;
        kept.insert(kept.end(), raw.begin(), raw.end());
        if (sService != address)
            continue;
        const TTablebaseMerge merge = MergeTablebaseAnswer(key, answer);
        if (merge != TTablebaseMerge::New && WarningOnLichessDataRepetition.load())
            platform::ShowMessageBox("Duplicate entry " + key + "\nwhile reading file " + path.string() +
                                         (merge == TTablebaseMerge::Same ? "\n\nBoth entries are the same"
                                                                         : "\n\nEntries differ"),
                                     "Warning", platform::MB_ICONINFORMATION);
    }
    std::fclose(f);
    // A file read whole loses the answers that cannot be true; a damaged one
    // stays as it is, for its message names it.
    if (bOk && bDropped && !g_bReadOnly.load()) {
        platform::ESafeFileStep step = platform::ESafeFileStep::None;
        int error = 0;
        if (!platform::ReplaceFileContents(
                path, std::string_view(reinterpret_cast<const char*>(kept.data()), kept.size()), &step, &error))
            platform::WriteProgramLog("The tablebase cache file " + path.string() +
                                      " cannot be written without its dropped answers: " + std::strerror(error));
    }
    return bOk || Refuse(path);
}
