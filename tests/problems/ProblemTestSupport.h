#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "board/node/ChessException.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemFile.h"
#include "problems/ProblemParser.h"
#include "settings/Options.h"

namespace problem_test {

// The entries of all move numbers together.
inline size_t CountEntries(const TSortIndications& indications)
{
    size_t n = 0;
    for (const auto& [number, entries] : indications.m_Entries)
        n += entries.size();
    return n;
}

// A fresh folder under the system's temporary folder, removed with its content.
class TTempFolder {
public:
    TTempFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "torvale-problems-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_path = name;
    }
    ~TTempFolder()
    {
        std::error_code error;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string DataFile(const std::string& name)
{
    return std::string(TORVALE_TEST_DATA) + "/" + name;
}

// Sets a setting for the life of the object.
template <class T, class V>
class TScopedSetting {
public:
    TScopedSetting(std::atomic<T>& setting, V value) : m_setting(setting), m_saved(setting.load())
    {
        setting.store(static_cast<T>(value));
    }
    ~TScopedSetting() { m_setting.store(m_saved); }

private:
    std::atomic<T>& m_setting;
    T m_saved;
};

// The loader's diagnostic lines are dropped while it lives.
class TQuietLoader {
public:
    TQuietLoader() { SetProblemFileDiagnostics({}); }
    ~TQuietLoader()
    {
        SetProblemFileDiagnostics([](const std::string& line) { std::fputs(line.c_str(), stdout); });
    }
};

// The message of the ChessException the call throws; empty when it throws
// nothing.  Any other exception goes on to fail the test.
template <class F>
std::string ErrorOf(F&& f)
{
    try {
        f();
    } catch (const ChessException& e) {
        return e.Message();
    }
    return std::string();
}

// One problem parsed from text (UTF-8 free text, no defaults).
inline std::unique_ptr<TChessProblem> Parse(const std::string& text, const TDefaultOptions& defaults = {})
{
    auto problem = std::make_unique<TChessProblem>();
    ParseProblem(*problem, text.c_str(), true, defaults);
    return problem;
}

} // namespace problem_test
