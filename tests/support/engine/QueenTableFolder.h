#pragma once
// Header only, beside the engine main: the tests that include it link the
// endgame library.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "endgame/GlobalRegisterManager.h"
#include "endgame/Precalculate.h"
#include "platform/ProgramDirectory.h"

namespace test_support {

// The queen's table generated into a data folder of its own, which is the
// program's data folder for the object's lifetime.
class TQueenTableFolder {
public:
    TQueenTableFolder()
        : m_dir(std::filesystem::temp_directory_path() / ("torvale-queen-table-" + std::to_string(::getpid()))),
          m_saved(platform::GetProgramDirectory())
    {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        platform::SetProgramDirectory(m_dir);
        TGlobalRegisterManager::Instance().ReleaseAll(false);
        TPrecalculateRun run;
        run.m_types = {"Q"};
        run.m_nThreads = 2;
        m_sError = RunPrecalculation(run);
        m_bReady = m_sError.empty();
    }
    ~TQueenTableFolder()
    {
        TGlobalRegisterManager::Instance().ReleaseAll(false);
        platform::SetProgramDirectory(m_saved);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TQueenTableFolder(const TQueenTableFolder&) = delete;
    TQueenTableFolder& operator=(const TQueenTableFolder&) = delete;
    bool Ready() const { return m_bReady; }
    const std::string& Error() const { return m_sError; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_saved;
    std::string m_sError;
    bool m_bReady = false;
};

} // namespace test_support
