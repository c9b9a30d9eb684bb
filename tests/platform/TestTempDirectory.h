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
