#include "registers/AutoSave.h"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "platform/PrivateProfile.h"
#include "platform/SafeFile.h"
#include "platform/ProgramDirectory.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"
#include "registers/RegisterFiles.h"
#include "registers/RegisterSettings.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"

namespace fs = std::filesystem;
using platform::WithSuffix;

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
    const fs::path target = GetAutoSaveTmpRegFileName();
    // The new autosave takes the name only once it is complete on the disk,
    // and the previous one keeps the backup name: at every moment one whole
    // autosave is there.  A description goes with a register that was saved.
    const uint8_t saved = SaveTemporaryRegisterData(reg, pProblem->m_wPlies, target, true, true,
                                                    static_cast<uint64_t>(nMB), WithSuffix(target, ".BAK"));
    pProblem->m_nLastCleanupTick.store(platform::GetTickCount());
    if (saved != SAVE_FAILED)
        WriteAutoSaveInfo(*pProblem, WithSuffix(target, ".ini"), folder / "AutoSave.cp");
}

bool WriteAutoSaveInfo(const TRegisterSettings& problem, const fs::path& iniFile, const fs::path& problemFile)
{
    const TChessboard* pBoard = problem.m_pStartBoard;
    const std::string fen = pBoard ? ToFen(*pBoard, false) : std::string();
    const int nMoves = pBoard ? pBoard->m_shPliesAtRoot / 2 + 1 : (problem.m_wPlies + 1) / 2;
    const int nHybrid = problem.m_byHybridPhase;
    const bool bBruteForce = problem.m_bBruteForce != 0;
    const bool bAllSolutions = bBruteForce || nHybrid > 1 || (problem.m_byMode & MODE_ALL_SOLUTIONS) != 0;

    const std::pair<std::string, std::string> values[] = {
        {"FEN", fen},
        {"Stipulation", std::to_string(nMoves)},
        {"Description", problem.GetDescription()},
        {"HybridBruteForce", std::to_string(nHybrid)},
        {"BruteForce", nHybrid != 0 || bBruteForce ? "1" : "0"},
        {"AllSolutions", bAllSolutions ? "1" : "0"},
        {"MaxMemRatioForPrecalculatedData", std::to_string(MaxMemRatioForPrecalculatedData.load())},
        {"MaxMemRatioPerProblem", std::to_string(MaxMemRatioForTempReg.load())},
        {"ProcessId", std::to_string(platform::GetCurrentProcessId())},
        {"ProcessFileName", platform::GetExecutablePath()},
    };
    // A value the format cannot hold (a description with line breaks) is
    // left out rather than cost the other keys.
    std::vector<std::pair<std::string, std::string>> storable;
    for (const auto& entry : values)
        if (platform::SetProfileValue("", "AutoSave", entry.first, entry.second))
            storable.push_back(entry);
    const bool bOk = platform::WritePrivateProfileStrings("AutoSave", storable, iniFile);

    if (problemFile.empty())
        return bOk;
    const char* pszMode = nHybrid != 0     ? "HybridBruteForce"
                          : bBruteForce    ? "BruteForce"
                          : bAllSolutions  ? "AllSolutions"
                                           : "";
    const std::string text = "1 #" + std::to_string(nMoves) + " " + pszMode + "\n{  FEN: " + fen + "\n}\n";
    return platform::ReplaceFileContents(problemFile, text) && bOk;
}
