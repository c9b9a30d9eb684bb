#include "endgame/TableData.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

} // namespace

uint8_t TTableData::LongestMate() const
{
    uint8_t best = 0;
    for (size_t i = 1; i < m_values.size(); ++i)
        if (m_values[i] != UNKNOWN)
            best = std::max(best, m_values[i]);
    return best;
}

bool TTableData::Save(const std::string& path, std::string& error) const
{
    const std::string temp = path + ".part";
    {
        TFile f(std::fopen(temp.c_str(), "wb"));
        if (!f) {
            error = "Cannot open file to write: " + temp;
            return false;
        }
        if (std::fwrite(m_values.data(), 1, m_values.size(), f.get()) != m_values.size() || std::fflush(f.get()) != 0) {
            f.reset();
            std::remove(temp.c_str());
            error = "Error writing to file: " + temp;
            return false;
        }
        if (std::fclose(f.release()) != 0) {
            std::remove(temp.c_str());
            error = "Error writing to file: " + temp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        error = "Cannot rename " + temp + " to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

bool TTableData::Load(const std::string& path, std::string& error)
{
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "Cannot read " + path + ": " + ec.message();
        return false;
    }
    if (size != m_index.Count()) {
        error = "Data file size and/or its header seems improper:\n\n" + path;
        return false;
    }
    std::vector<uint8_t> values(size);
    TFile f(std::fopen(path.c_str(), "rb"));
    if (!f || std::fread(values.data(), 1, values.size(), f.get()) != values.size()) {
        error = "Cannot read " + path;
        return false;
    }
    const uint8_t expected = m_index.HasPawns() ? FLAG_PAWNS_ON_48 : 0;
    if (values.empty() || values[0] != expected) {
        error = "Data file size and/or its header seems improper:\n\n" + path;
        return false;
    }
    m_values = std::move(values);
    return true;
}
