#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>
#include <unistd.h>

#include "board/node/Chessboard.h"
#include "endgame/CustomFilling.h"
#include "endgame/CustomType.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/Precalculate.h"
#include "endgame/TableIntegrity.h"
#include "endgame/TableType.h"
#include "platform/ProgramDirectory.h"
#include "settings/Options.h"

namespace table_tests {

// A data folder of its own for a test: the tables go to its "Precalc"
// folder.  The manager forgets every table when it goes.
class TDataFolder {
public:
    explicit TDataFolder(const std::string& name)
        : m_dir(std::filesystem::temp_directory_path() / ("torvale-" + name + "-" + std::to_string(::getpid()))),
          m_saved(platform::GetProgramDirectory())
    {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        platform::SetProgramDirectory(m_dir);
        TGlobalRegisterManager::Instance().ReleaseAll(false);
    }
    ~TDataFolder()
    {
        TGlobalRegisterManager::Instance().ReleaseAll(false);
        platform::SetProgramDirectory(m_saved);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::filesystem::path& Dir() const { return m_dir; }
    std::string Precalc(const std::string& file) const { return (m_dir / "Precalc" / file).string(); }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_saved;
};

// Generates the types (and what they need) in the current data folder;
// "" or the reason it failed.
inline std::string Generate(const std::vector<std::string>& types, TGenerationMode mode = TGenerationMode::Auto,
                            unsigned threads = 0)
{
    TPrecalculateRun run;
    run.m_types = types;
    run.m_mode = mode;
    run.m_nThreads = threads;
    return RunPrecalculation(run);
}

// The loaded table of a type (the loads of a search's defaults: from disk
// or packed), with one use held.
inline TGlobalRegisterUse TableOf(const std::string& letters)
{
    return TGlobalRegisterManager::Instance().Request(TypeNumberOfLetters(letters), false);
}

inline void Unload(const char* type)
{
    TGlobalRegisterManager::Instance().Unload(TypeNumberOfLetters(type));
}

// The values of the loaded table of a type, or empty when none is loaded.
inline std::vector<uint16_t> LoadedValues(const char* type)
{
    std::vector<uint16_t> values;
    TGlobalRegisterUse use = TableOf(type);
    if (use)
        for (uint64_t i = 0; i < use->GetElementCount(); ++i)
            values.push_back(use->IsMateByIndexValue(i));
    return values;
}

// Copies a file of the data folder's "Precalc" folder over another.
inline void Copy(const TDataFolder& f, const char* from, const char* to)
{
    std::filesystem::copy_file(f.Precalc(from), f.Precalc(to), std::filesystem::copy_options::overwrite_existing);
}

// Gives a table file put in place by hand the check record that makes the
// loads take it.
inline void Seal(const std::string& letters, const std::string& file)
{
    const TGlobalRegister reg(TypeNumberOfLetters(letters));
    WriteTableCheck(reg, file);
}

// Fills the custom type of a board of fixed men in the current data folder;
// "" or the reason it failed.
inline std::string FillCustomTypeOf(const TChessboard& board)
{
    TCustomTypeLists lists = CollectCustomTypeLists(board);
    const uint64_t number = GetCustomPositionTypeNumber(board, lists);
    if ((number & 1) == 0)
        return "no custom type";
    TGlobalRegister reg(number, board, lists.m_fixed, false);
    TFillRun run;
    run.m_blockedPawns = lists.m_blockedPawns;
    std::string error;
    return FillDataLevelByLevel(reg, board, run, error) == 1 ? "" : "filling failed: " + error;
}

inline std::vector<uint8_t> FileBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace table_tests
