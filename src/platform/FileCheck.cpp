#include "platform/FileCheck.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/SafeFile.h"

namespace platform {

bool ReadShortFile(const std::string& name, size_t nMost, std::string& text)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return false;
    text.resize(nMost);
    const size_t n = std::fread(text.data(), 1, nMost, f);
    std::fclose(f);
    text.resize(n);
    return n < nMost;
}

uint64_t Checksum64(const void* pData, size_t n, uint64_t h)
{
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
    const auto* p = static_cast<const uint8_t*>(pData);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * K;
        h ^= h >> 29;
    }
    for (; i < n; ++i) {
        h = (h ^ p[i]) * K;
        h ^= h >> 29;
    }
    return h;
}

std::string FileCheckName(const std::string& file)
{
    return file + ".check";
}

namespace {

std::string CheckText(std::string_view head, const std::string& type, uint64_t bytes, uint64_t sum)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, sum);
    return std::string(head) + "\ntype " + type + "\nbytes " + std::to_string(bytes) + "\nchecksum " + text + "\n";
}

bool ParseNumber(const std::string& text, int base, uint64_t& out)
{
    if (text.empty() || text.size() > 20 || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text.c_str(), &end, base);
    return errno == 0 && end == text.c_str() + text.size();
}

// False for a record that is missing (bMissing) or cannot be read.
bool ReadCheck(const std::string& file, std::string_view head, TFileCheck& out, bool& bMissing)
{
    std::string text;
    errno = 0;
    if (!ReadShortFile(FileCheckName(file), 1024, text)) {
        bMissing = errno == ENOENT;
        return false;
    }
    std::istringstream in(text);
    std::string line, bytes, sum;
    const auto field = [&](const char* key, std::string& value) {
        const std::string prefix = std::string(key) + " ";
        if (!std::getline(in, line) || line.rfind(prefix, 0) != 0)
            return false;
        value = line.substr(prefix.size());
        return true;
    };
    return std::getline(in, line) && line == head && field("type", out.m_sType) && field("bytes", bytes) &&
           field("checksum", sum) && ParseNumber(bytes, 10, out.m_nBytes) && sum.size() == 16 &&
           ParseNumber(sum, 16, out.m_nChecksum);
}

} // namespace

bool WriteFileCheck(const std::string& file, std::string_view head, const std::string& type, std::string_view bytes)
{
    return ReplaceFileContents(FileCheckName(file), CheckText(head, type, bytes.size(), Checksum64(bytes.data(), bytes.size())));
}

void RemoveFileCheck(const std::string& file)
{
    std::error_code ec;
    std::filesystem::remove(FileCheckName(file), ec);
}

EFileCheck CheckFileBytes(const std::string& file, std::string_view head, const std::string& type, std::string_view bytes)
{
    TFileCheck check;
    bool bMissing = false;
    if (!ReadCheck(file, head, check, bMissing))
        return bMissing ? EFileCheck::NoRecord : EFileCheck::BadRecord;
    if (check.m_sType != type)
        return EFileCheck::OtherType;
    if (check.m_nBytes != bytes.size())
        return EFileCheck::OtherSize;
    if (check.m_nChecksum != Checksum64(bytes.data(), bytes.size()))
        return EFileCheck::BadChecksum;
    return EFileCheck::Ok;
}

std::string FileCheckText(EFileCheck check)
{
    switch (check) {
    case EFileCheck::Ok: return "whole";
    case EFileCheck::NoRecord: return "it has no check record";
    case EFileCheck::BadRecord: return "its check record cannot be read";
    case EFileCheck::OtherType: return "it is not the file its name says (its check record names another)";
    case EFileCheck::OtherSize: return "it was cut short or has grown since it was written";
    case EFileCheck::BadChecksum: return "its bytes are damaged";
    }
    return "unknown";
}

} // namespace platform
