// Longest mates of a table, their cache files, and the browse steps over the
// positions that hold them.

#include "endgame/MaxMate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "board/node/Chessboard.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/RandomAccessLZWBuffer.h"
#include "endgame/TableType.h"
#include "platform/ProgramDirectory.h"
#include "platform/SafeFile.h"

namespace {

constexpr size_t CACHE_GROUP = 2048;
constexpr size_t BROWSE_LIMIT = 2048;

// Keeps the largest value and the first indexes holding it, at most
// `allowed` of them.
struct TMaxCollector {
    size_t allowed = 0;
    int32_t best = 0;
    std::vector<uint64_t> candidates;

    void Offer(uint64_t index, int32_t v)
    {
        if (v > best) {
            best = v;
            candidates.clear();
        }
        if (v == best && v > 0 && candidates.size() < allowed)
            candidates.push_back(index);
    }
};

} // namespace

std::string TGlobalRegister::GetMaxMateCacheFileName() const
{
    return (platform::GetProgramDirectory() / "MaxMateIndexesCache" / (MakeFileSafePattern(m_sType) + ".idx")).string();
}

bool TGlobalRegister::WriteMaxMateCache(int16_t value, const std::set<uint64_t>& indexes) const
{
    const std::string name = GetMaxMateCacheFileName();
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::path(name).parent_path(), ec))
        return false; // the folder is the user's choice to have a cache
    platform::TSafeFileWriter writer;
    if (!writer.Open(name))
        return false;
    std::vector<uint64_t> words{static_cast<uint64_t>(static_cast<int64_t>(value))};
    words.insert(words.end(), indexes.begin(), indexes.end());
    bool bOk = true;
    for (size_t at = 0; at < words.size() && bOk; at += CACHE_GROUP) {
        const size_t n = std::min(CACHE_GROUP, words.size() - at);
        bOk = writer.Write(words.data() + at, n * sizeof(uint64_t));
    }
    return bOk && writer.Commit();
}

int16_t TGlobalRegister::ReadMaxMateCache(std::set<uint64_t>& out) const
{
    std::FILE* f = std::fopen(GetMaxMateCacheFileName().c_str(), "rb");
    if (!f)
        return -1;
    uint64_t value = 0;
    if (std::fread(&value, sizeof value, 1, f) != 1) {
        std::fclose(f);
        return -1;
    }
    std::vector<uint64_t> group(CACHE_GROUP);
    for (size_t got; (got = std::fread(group.data(), sizeof(uint64_t), CACHE_GROUP, f)) > 0;) {
        for (size_t k = 0; k < got; ++k)
            if (group[k] < m_nElementCount)
                out.insert(group[k]);
        if (got < CACHE_GROUP)
            break;
    }
    std::fclose(f);
    return static_cast<int16_t>(value & 0xFFFF);
}

int16_t TGlobalRegister::FindMaxMate(std::set<uint64_t>& out, size_t limit, bool bUseCache) const
{
    if (bUseCache) {
        const int16_t cached = ReadMaxMateCache(out);
        if (cached != -1)
            return cached;
        out.clear();
    }
    // The bits of a generation give no lengths; a loaded 2-bit table's
    // details file does.
    if (m_b2Bit && !m_pDiskFile && !m_bTwoBitLengths)
        return 0;
    const uint64_t n = m_nElementCount;
    if (n < 2)
        return 0;
    // Equal men indexed one by one give a placement several indexes.
    const bool bDuplicates = HasRepeatedPiece() && !m_bCombinations;
    const size_t wanted = bUseCache ? SIZE_MAX : limit;
    TMaxCollector collect;
    collect.allowed = bDuplicates && wanted != SIZE_MAX ? wanted * 8 : wanted;
    const auto offer = [&](uint64_t i, uint32_t v) {
        if (m_nElementSize == 1 && v == TABLE_NOT_GENERATED)
            return;
        collect.Offer(i, static_cast<int32_t>(v));
    };
    if (m_pPacked && !m_pDiskFile) {
        std::set<uint64_t> found;
        collect.best = m_pPacked->FindMax(found, collect.allowed);
        collect.candidates.assign(found.begin(), found.end());
    } else if (m_pDiskFile) {
        // The file read in pieces; index 0 is the flags byte.
        std::lock_guard lock(RandomAccessLZWBuffer::DiskReadLock());
        std::vector<uint8_t> piece(262144);
        const uint64_t total = n * m_nElementSize;
        for (uint64_t at = 0; at < total;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), total - at));
            const ssize_t got = ::pread(fileno(m_pDiskFile), piece.data(), want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            for (ssize_t k = 0; k + m_nElementSize <= got; k += m_nElementSize) {
                const uint64_t i = (at + static_cast<uint64_t>(k)) / m_nElementSize;
                const uint32_t v = m_nElementSize == 2 ? piece[k] | piece[k + 1] << 8 : piece[k];
                if (i != 0)
                    offer(i, v);
            }
            at += static_cast<uint64_t>(got);
        }
    } else {
        for (uint64_t i = 1; i < n; ++i) {
            const uint32_t v = GetStoredValue(i);
            if (v != 0xFFFFFFFF)
                offer(i, v);
        }
    }
    std::set<uint64_t> placements; // the placements met, by the index encoding gives them
    for (uint64_t i : collect.candidates) {
        if (out.size() >= limit)
            break;
        if (bDuplicates) {
            TTablePlacement p;
            uint8_t squares[64] = {};
            if (!PlacementOfIndex(i, p))
                continue;
            squares[p.m_whiteKing] = 0x41;
            squares[p.m_blackKing] = 0x81;
            for (int k = 0; k < p.m_nMen; ++k)
                squares[p.m_square[k]] = p.m_code[k];
            uint64_t canonical = i;
            TryIndexOfSquares(squares, p.m_whiteKing, p.m_blackKing, canonical);
            if (!placements.insert(canonical).second)
                continue;
        }
        out.insert(i);
    }
    // The cache spares the scan of a table read from disk or packed; one
    // held plainly in memory is scanned again at little cost.
    if (bUseCache && !out.empty() && (m_pDiskFile || m_pPacked))
        WriteMaxMateCache(static_cast<int16_t>(collect.best), out);
    return static_cast<int16_t>(collect.best);
}

uint16_t GetMaxMateOfType(const std::string& letters)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    const uint64_t t = TypeNumberOfLetters(letters);
    if (t == 0)
        return 0;
    const bool bWasLoaded = manager.FindForType(t) != nullptr;
    uint16_t best = 0;
    {
        TGlobalRegisterUse use = manager.Request(t, false);
        if (!use)
            return 0;
        std::set<uint64_t> none;
        best = static_cast<uint16_t>(std::max<int16_t>(0, use->FindMaxMate(none, 0, false)));
    }
    if (!bWasLoaded)
        manager.Unload(t);
    return best;
}

bool NextCombination(int n, int k, int* c)
{
    int i = k - 1;
    while (i >= 0 && c[i] == n - k + i)
        --i;
    if (i < 0)
        return false;
    ++c[i];
    for (int j = i + 1; j < k; ++j)
        c[j] = c[j - 1] + 1;
    return true;
}

uint16_t GetMaxMateOfSubTypes(const std::string& letters)
{
    uint16_t best = 0;
    const auto consider = [&](const std::string& raw) {
        std::string normal, error;
        if (!raw.empty() && NormalizeTypeText(raw, normal, error))
            best = std::max(best, GetMaxMateOfType(normal));
    };
    for (const auto& [pawn, promotions] : {std::pair<char, const char*>{'P', "BRQN"}, {'p', "brqn"}}) {
        const size_t at = letters.find(pawn);
        if (at == std::string::npos)
            continue;
        for (const char* p = promotions; *p; ++p) {
            std::string s = letters;
            s[at] = *p;
            consider(s);
        }
    }
    const int n = static_cast<int>(letters.size());
    if (n >= 2) {
        std::vector<int> c(static_cast<size_t>(n - 1));
        for (int i = 0; i < n - 1; ++i)
            c[static_cast<size_t>(i)] = i;
        do {
            std::string s;
            for (int i : c)
                s += letters[static_cast<size_t>(i)];
            consider(s);
        } while (NextCombination(n, n - 1, c.data()));
    }
    return best;
}

namespace {

struct TBrowseState {
    std::mutex mutex;
    const TGlobalRegister* table = nullptr;
    std::vector<uint64_t> indexes;
    size_t cursor = 0;
};

TBrowseState& Browse()
{
    static TBrowseState state;
    return state;
}

bool PassesFilter(const TChessboard& board, const std::set<uint8_t>* pFilter)
{
    if (!pFilter)
        return true;
    for (uint8_t s : *pFilter)
        if ((board.m_squares[s] & ~0x20) != 0x82)
            return false;
    return true;
}

uint16_t MovesOfStored(const TGlobalRegister& reg, uint64_t index)
{
    const uint16_t plies = reg.IsMateByIndexValue(index);
    if (plies == 0)
        return 0;
    if (plies == TABLE_NO_ANSWER)
        return 1;
    return static_cast<uint16_t>(plies / 2 + 1);
}

void FillBrowse(TBrowseState& b, const TGlobalRegister& reg, bool bForward)
{
    if (b.table != &reg || b.indexes.empty()) {
        std::set<uint64_t> found;
        reg.FindMaxMate(found, BROWSE_LIMIT, true);
        b.indexes.assign(found.begin(), found.end());
        if (b.indexes.size() > BROWSE_LIMIT)
            b.indexes.resize(BROWSE_LIMIT);
        b.table = &reg;
        b.cursor = bForward ? 0 : b.indexes.size();
    }
}

} // namespace

namespace {

uint16_t BrowseStep(const TGlobalRegister& reg, TChessboard& board, const std::set<uint8_t>* pFilter, size_t* pSkipped,
                    bool bForward)
{
    TBrowseState& b = Browse();
    std::lock_guard lock(b.mutex);
    FillBrowse(b, reg, bForward);
    while (bForward ? b.cursor < b.indexes.size() : b.cursor > 0) {
        const uint64_t index = bForward ? b.indexes[b.cursor++] : b.indexes[--b.cursor];
        TChessboard scratch = board;
        if (!reg.SetPositionFromIndex(index, scratch) || !PassesFilter(scratch, pFilter)) {
            if (pSkipped)
                ++*pSkipped;
            continue;
        }
        board = scratch;
        return MovesOfStored(reg, index);
    }
    return bForward ? 0 : 65535;
}

} // namespace

uint16_t NextMaxMatePosition(const TGlobalRegister& reg, TChessboard& board, const std::set<uint8_t>* pFilter,
                             size_t* pSkipped)
{
    return BrowseStep(reg, board, pFilter, pSkipped, true);
}

uint16_t PreviousMaxMatePosition(const TGlobalRegister& reg, TChessboard& board, const std::set<uint8_t>* pFilter,
                                 size_t* pSkipped)
{
    return BrowseStep(reg, board, pFilter, pSkipped, false);
}

void ResetMaxMateBrowse()
{
    TBrowseState& b = Browse();
    std::lock_guard lock(b.mutex);
    b.table = nullptr;
    b.indexes.clear();
    b.cursor = 0;
}

const TGlobalRegister* MaxMateBrowseTable()
{
    std::lock_guard lock(Browse().mutex);
    return Browse().table;
}

size_t MaxMateBrowseSize()
{
    std::lock_guard lock(Browse().mutex);
    return Browse().indexes.size();
}

size_t MaxMateBrowsePosition()
{
    std::lock_guard lock(Browse().mutex);
    return Browse().cursor;
}
