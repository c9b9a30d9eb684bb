#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

// A fresh folder under the system's temporary folder, removed with its content.
class TTestTempDirectory {
public:
    TTestTempDirectory()
    {
        std::string name = (std::filesystem::temp_directory_path() / "torvale-test-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_path = name;
    }
    ~TTestTempDirectory()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TTestTempDirectory(const TTestTempDirectory&) = delete;
    TTestTempDirectory& operator=(const TTestTempDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A fresh temporary folder made the working folder for the object's life,
// for code that writes its files into the working folder.
class TTestWorkingDirectory {
public:
    TTestWorkingDirectory() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(m_dir.Path()); }
    ~TTestWorkingDirectory()
    {
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
    }
    TTestWorkingDirectory(const TTestWorkingDirectory&) = delete;
    TTestWorkingDirectory& operator=(const TTestWorkingDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_dir.Path(); }

private:
    std::filesystem::path m_previous;
    TTestTempDirectory m_dir;
};

inline void WriteTextFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

inline std::string ReadTextFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in the folder (files, folders and links alike).
inline size_t CountFolderEntries(const std::filesystem::path& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}
