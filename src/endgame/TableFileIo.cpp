#include "endgame/TableFileIo.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/Ticks.h"
#include "platform/SafeFile.h"

namespace {
std::atomic<uint64_t> g_readLimit{0};
}

void SetTableReadLimitForTests(uint64_t nBytes)
{
    g_readLimit.store(nBytes);
}

bool ReadStreamBytes(std::FILE* f, uint8_t* p, uint64_t n)
{
    const uint64_t limit = g_readLimit.load();
    const uint64_t want = limit != 0 ? std::min(n, limit) : n;
    return std::fread(p, 1, static_cast<size_t>(want), f) == want && want == n;
}

bool ReadFileBytes(const std::string& name, uint8_t* p, uint64_t n, bool bWhole)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return false;
    const bool bOk = ReadStreamBytes(f, p, n) && (!bWhole || std::fgetc(f) == EOF);
    std::fclose(f);
    return bOk;
}

bool WriteFileBytes(const std::string& name, const uint8_t* p, uint64_t n, bool* pShortWrite)
{
    platform::TSafeFileWriter writer;
    bool bOk = writer.Open(name);
    bool bWritten = true;
    for (uint64_t done = 0; done < n && bOk;) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(n - done, 0x8000000));
        bOk = bWritten = writer.Write(p + done, piece);
        done += piece;
    }
    if (pShortWrite)
        *pShortWrite = !bWritten;
    return bOk && writer.Commit();
}

bool RenameWithRetry(const std::string& from, const std::string& to)
{
    for (uint32_t wait : {0u, 100u, 200u, 0u}) {
        if (std::rename(from.c_str(), to.c_str()) == 0)
            return true;
        platform::SleepMs(wait);
    }
    return false;
}
