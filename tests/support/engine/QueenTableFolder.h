#pragma once
// Header only, beside the engine main: the tests that include it link the
// endgame library.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "endgame/GlobalRegister.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/Precalculate.h"
#include "endgame/TableType.h"
#include "platform/ProgramDirectory.h"
#include "support/BoardFixtures.h"

namespace test_support {

// The FEN placement of a table's placement.
inline std::string PlacementOf(const TTablePlacement& p)
{
    char board[64] = {};
    board[p.m_whiteKing] = 'K';
    board[p.m_blackKing] = 'k';
    for (int i = 0; i < p.m_nMen; ++i)
        board[p.m_square[i]] = LetterOfPieceCode(p.m_code[i]);
    return PlacementOf(board);
}

// The tables of the types generated into a data folder of its own, which is
// the program's data folder for the object's lifetime.
class TTableFolder {
public:
    explicit TTableFolder(const std::vector<std::string>& types)
        : m_dir(std::filesystem::temp_directory_path() / ("torvale-tables-" + std::to_string(::getpid()))),
          m_saved(platform::GetProgramDirectory())
    {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        platform::SetProgramDirectory(m_dir);
        TGlobalRegisterManager::Instance().ReleaseAll(false);
        TPrecalculateRun run;
        run.m_types = types;
        run.m_nThreads = 2;
        m_sError = RunPrecalculation(run);
        m_bReady = m_sError.empty();
    }
    ~TTableFolder()
    {
        TGlobalRegisterManager::Instance().ReleaseAll(false);
        platform::SetProgramDirectory(m_saved);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TTableFolder(const TTableFolder&) = delete;
    TTableFolder& operator=(const TTableFolder&) = delete;
    bool Ready() const { return m_bReady; }
    const std::string& Error() const { return m_sError; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_saved;
    std::string m_sError;
    bool m_bReady = false;
};

class TQueenTableFolder : public TTableFolder {
public:
    TQueenTableFolder() : TTableFolder({"Q"}) {}
};

} // namespace test_support
