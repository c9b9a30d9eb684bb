// The size of a table: its index space by the type text, and the memory its
// data holds by the way it is stored.

#include <algorithm>
#include <cstring>

#include "endgame/GlobalRegisterManager.h"

namespace {

bool IsPawnLetter(char c) { return c == 'p' || c == 'P'; }

} // namespace

uint64_t TGlobalRegister::GetIndexCount() const
{
    const std::string type = m_strType.substr(0, m_strType.find('+'));
    if (!m_SquareMap.empty()) {
        const auto inMap = [&](int s) { return std::find(m_SquareMap.begin(), m_SquareMap.end(), s) != m_SquareMap.end(); };
        uint64_t count = 1;
        for (size_t i = 0; i < type.size(); ++i) {
            if (i + 3 < type.size() && type[i + 1] == '(') {
                // A man bound to a file below a fixed square: the free
                // squares down the file until a fixed one.
                const int x = static_cast<uint8_t>(type[i + 2]), y = static_cast<uint8_t>(type[i + 3]);
                uint64_t factor = 1;
                for (int8_t s = static_cast<int8_t>(y * 8 + x + 15); s > 0 && !inMap(s); s = static_cast<int8_t>(s - 8))
                    ++factor;
                count *= factor;
                i += 3;
                continue;
            }
            count *= 64 - m_SquareMap.size();
        }
        return count;
    }
    const bool bWildcard = type.find_first_of("xX") != std::string::npos;
    const bool bPawns = type.find_first_of("pP") != std::string::npos;
    uint64_t count = bPawns || bWildcard ? 32 : 10;
    for (size_t i = 1; i < type.size(); ++i)
        count *= 64;
    if (m_bPawnReduction)
        for (char c : type)
            if (IsPawnLetter(c))
                count = (count * 3) >> 2;
    return bWildcard ? count / 8 : count;
}

uint64_t TGlobalRegister::GetMemoryUsage() const
{
    if (m_bNotPresent || m_bNotPresentOnDisk)
        return 0;
    const size_t men = m_strType.substr(0, m_strType.find('+')).size();
    if (men > 4 && m_SquareMap.empty()) {
        switch (m_Storage) {
        case TStorage::PlainArray: return m_bTwoBitsPerPosition ? GetIndexCount() / 4 : GetIndexCount();
        case TStorage::ByteCounted: return m_nStoredBytes;
        case TStorage::Packed: {
            const auto* buffer = GetPackedBuffer();
            return buffer ? buffer->GetMemoryUsed() : 0;
        }
        }
    }
    return GetIndexCount();
}
