#include "registers/AutoSave.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "board/Chessboard.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramDirectory.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"
#include "registers/RegisterFiles.h"
#include "registers/RegisterSettings.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"

namespace fs = std::filesystem;

namespace {

std::atomic<TRegisterFenWriter> g_pFenWriter{nullptr};

// A FEN from the squares: castling wherever king and rook stand at home.
std::string FenFromSquares(const TChessboard& board)
{
    const TPieceCode* sq = board.m_squares;
    std::string castling;
    if (sq[4] == WHITE_KING) {
        if (sq[7] == WHITE_ROOK)
            castling += 'K';
        if (sq[0] == WHITE_ROOK)
            castling += 'Q';
    }
    if (sq[60] == BLACK_KING) {
        if (sq[63] == BLACK_ROOK)
            castling += 'k';
        if (sq[56] == BLACK_ROOK)
            castling += 'q';
    }
    std::string fen = SquaresToFenPlacement(sq);
    fen += board.IsWhiteToMove() ? " w " : " b ";
    fen += castling.empty() ? std::string("-") : castling;
    fen += " - 0 1";
    return fen;
}

// Renames, retrying after the i-th failure with a pause of i * 100 ms.
bool RenameWithRetry(const fs::path& from, const fs::path& to, int nRetries)
{
    for (int i = 0;; ++i) {
        std::error_code error;
        fs::rename(from, to, error);
        if (!error)
            return true;
        if (i >= nRetries)
            return false;
        platform::SleepMs(static_cast<uint32_t>((i + 1) * 100));
    }
}

std::string ProcessFileName()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

fs::path WithSuffix(const fs::path& file, const char* suffix)
{
    fs::path p = file;
    p += suffix;
    return p;
}

} // namespace

void SetRegisterFenWriter(TRegisterFenWriter writer)
{
    g_pFenWriter.store(writer);
}

std::string GetRegisterFen(const TChessboard& board)
{
    if (TRegisterFenWriter writer = g_pFenWriter.load())
        return writer(board);
    return FenFromSquares(board);
}

fs::path GetAutoSaveFolder()
{
    return platform::GetProgramDirectory() / "SavedTmpRegisterData";
}

fs::path GetAutoSaveTmpRegFileName()
{
    return GetAutoSaveFolder() / "AutoSave.tmpReg";
}

void RunAutoSaveCheck(TAggregatedTemporaryChessboardRegister& reg)
{
    TRegisterSettings* pProblem = reg.m_pProblem;
    const int32_t nMinutes = AutoSaveMinutes.load();
    const int32_t nMB = AutoSaveMB.load();
    if (!pProblem || nMinutes <= 0 || nMB <= 0 || !pProblem->m_bSolveRunning.load())
        return;
    const uint32_t nNow = platform::GetTickCount();
    if (nNow - pProblem->m_nLastCleanupTick.load() <= static_cast<uint32_t>(nMinutes) * 60000u)
        return;

    const fs::path folder = GetAutoSaveFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path pending = folder / "AutoSavePending.tmp";
    const fs::path target = GetAutoSaveTmpRegFileName();
    const uint8_t saved =
        SaveTemporaryRegisterData(reg, pProblem->m_wPlies, pending, true, true, static_cast<uint64_t>(nMB));
    if (saved != SAVE_FAILED) {
        // The previous autosave becomes the backup.
        if (fs::exists(target, error)) {
            const fs::path backup = WithSuffix(target, ".BAK");
            fs::remove(backup, error);
            RenameWithRetry(target, backup, 10);
        }
        RenameWithRetry(pending, target, 10);
    }
    pProblem->m_nLastCleanupTick.store(platform::GetTickCount());
    WriteAutoSaveInfo(*pProblem, WithSuffix(target, ".ini"), folder / "AutoSave.cp");
}

void WriteAutoSaveInfo(const TRegisterSettings& problem, const fs::path& iniFile, const fs::path& problemFile)
{
    const TChessboard* pBoard = problem.m_pStartBoard;
    const std::string fen = pBoard ? GetRegisterFen(*pBoard) : std::string();
    const int nMoves = pBoard ? pBoard->m_shPliesAtRoot / 2 + 1 : (problem.m_wPlies + 1) / 2;
    const int nHybrid = problem.m_byHybridPhase;
    const bool bBruteForce = problem.m_bBruteForce != 0;
    const bool bAllSolutions = bBruteForce || nHybrid > 1 || (problem.m_byMode & MODE_ALL_SOLUTIONS) != 0;

    const std::vector<std::pair<std::string, std::string>> values = {
        {"FEN", fen},
        {"Stipulation", std::to_string(nMoves)},
        {"Description", problem.m_sDescription},
        {"HybridBruteForce", std::to_string(nHybrid)},
        {"BruteForce", nHybrid != 0 || bBruteForce ? "1" : "0"},
        {"AllSolutions", bAllSolutions ? "1" : "0"},
        {"MaxMemRatioForPrecalculatedData", std::to_string(MaxMemRatioForPrecalculatedData.load())},
        {"MaxMemRatioPerProblem", std::to_string(MaxMemRatioForTempReg.load())},
        {"ProcessId", std::to_string(platform::GetCurrentProcessId())},
        {"ProcessFileName", ProcessFileName()},
    };
    // A value the format cannot hold (a description with line breaks) must
    // not cost the other keys.
    if (!platform::WritePrivateProfileStrings("AutoSave", values, iniFile))
        for (const auto& [key, value] : values)
            platform::WritePrivateProfileString("AutoSave", key, value, iniFile);

    if (problemFile.empty())
        return;
    std::FILE* f = std::fopen(problemFile.c_str(), "w");
    if (!f)
        return;
    const char* pszMode = nHybrid != 0     ? "HybridBruteForce"
                          : bBruteForce    ? "BruteForce"
                          : bAllSolutions  ? "AllSolutions"
                                           : "";
    std::fprintf(f, "1 #%d %s\n{  FEN: %s\n}\n", nMoves, pszMode, fen.c_str());
    std::fclose(f);
}
