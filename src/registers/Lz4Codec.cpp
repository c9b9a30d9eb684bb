#include "registers/Lz4Codec.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/Thread.h"
#include "registers/Lz4BlockEncoding.h"
#include "settings/ProcessorCounts.h"

static_assert(std::endian::native == std::endian::little, "the containers are read and written in place");

namespace {

constexpr size_t MAX_SOURCE_SIZE = 0xFFFFFFFFu;
// A byte of a stream never yields more than 255 bytes of output.
constexpr uint64_t MAX_EXPANSION = 255;

inline uint16_t ReadLE16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
using lz4_block::ReadLE32;
using lz4_block::WriteLE32;

// Decoding

// Reads the extension bytes of a length: each is added, 255 announces one more.
inline bool ReadLengthExtension(const uint8_t*& ip, const uint8_t* iend, size_t& length)
{
    unsigned b;
    do {
        if (ip >= iend)
            return false;
        b = *ip++;
        length += b;
    } while (b == 255);
    return true;
}

// A match whose offset is below its length repeats a short pattern; the copy
// doubles the periodic stretch behind it so that no copy overlaps itself.
inline void CopyOverlappingMatch(uint8_t* op, size_t offset, size_t length)
{
    const uint8_t* src = op - offset;
    size_t done = 0;
    while (done < length) {
        const size_t n = std::min(offset + done, length - done);
        std::memcpy(op + done, src, n);
        done += n;
    }
}

// Decodes the sequences [ip, iend) into [op0, op0 + nDeclared).  The buffer
// holds nCapacity >= nDeclared bytes; copies run in 16-byte steps where the
// capacity and the input allow it, byte-exact elsewhere.
template <bool bExtended>
bool DecodeSequences(const uint8_t* ip, const uint8_t* const iend, uint8_t* const op0, size_t nDeclared,
                     size_t nCapacity)
{
    uint8_t* op = op0;
    uint8_t* const oend = op0 + nDeclared;
    uint8_t* const ocap = op0 + nCapacity;

    while (ip < iend) {
        const unsigned token = *ip++;
        size_t lit = token >> 4;
        if (lit == 15 && !ReadLengthExtension(ip, iend, lit))
            return false;
        if (lit > static_cast<size_t>(iend - ip) || lit > static_cast<size_t>(oend - op))
            return false;
        if (lit <= 16 && iend - ip >= 16 && ocap - op >= 16)
            std::memcpy(op, ip, 16);
        else
            std::memcpy(op, ip, lit);
        op += lit;
        ip += lit;
        if (ip >= iend)
            break; // the final, literal-only sequence

        size_t offset;
        size_t length;
        if constexpr (!bExtended) {
            if (iend - ip < 2)
                return false;
            offset = ReadLE16(ip);
            ip += 2;
            length = token & 15;
            if (length == 15 && !ReadLengthExtension(ip, iend, length))
                return false;
            length += 4;
        } else {
            const unsigned nibble = token & 15;
            if (nibble < 15) {
                if (iend - ip < 2)
                    return false;
                offset = ReadLE16(ip);
                ip += 2;
                length = nibble + 4;
            } else {
                if (ip >= iend)
                    return false;
                const unsigned x = *ip++;
                length = 19 + (x & 0x7F);
                if ((x & 0x7F) == 127 && !ReadLengthExtension(ip, iend, length))
                    return false;
                if (x & 0x80) {
                    if (iend - ip < 3)
                        return false;
                    offset = ip[0] | (ip[1] << 8) | (static_cast<size_t>(ip[2]) << 16);
                    ip += 3;
                } else {
                    if (iend - ip < 2)
                        return false;
                    offset = ReadLE16(ip);
                    ip += 2;
                }
            }
        }
        if (offset == 0 || offset > static_cast<size_t>(op - op0) || length > static_cast<size_t>(oend - op))
            return false;

        const uint8_t* match = op - offset;
        if (offset >= 16) {
            if (static_cast<size_t>(ocap - op) >= length + 15) {
                // Each 16-byte step reads only bytes that are already final.
                for (size_t i = 0; i < length; i += 16)
                    std::memcpy(op + i, match + i, 16);
            } else if (offset >= length) {
                std::memcpy(op, match, length);
            } else {
                CopyOverlappingMatch(op, offset, length);
            }
        } else if (length <= offset && ocap - op >= 16) {
            // The bytes read past the match land beyond it and are rewritten later.
            uint8_t tmp[16];
            std::memcpy(tmp, match, 16);
            std::memcpy(op, tmp, 16);
        } else {
            CopyOverlappingMatch(op, offset, length);
        }
        op += length;
    }
    return op == oend;
}

bool HasSingleMagic(const uint8_t* p) { return p[0] == 'L' && p[1] == 'Z' && p[2] == '4'; }
bool HasMultiMagic(const uint8_t* p) { return p[0] == 'l' && p[1] == 'z' && p[2] == '4'; }

// Checks a single-block header against the bytes available and gives the
// declared size and the end of the sequences.
bool ReadSingleHeader(const uint8_t* pContainer, size_t nAvailable, size_t& nDeclared, size_t& nEnd)
{
    if (nAvailable < LZ4_SINGLE_HEADER_SIZE || !HasSingleMagic(pContainer))
        return false;
    nDeclared = ReadLE32(pContainer + (pContainer[3] == '2' ? 12 : 4));
    const size_t nStated = ReadLE32(pContainer + 8);
    if (nStated < LZ4_SINGLE_HEADER_SIZE || nStated > nAvailable)
        return false;
    nEnd = nStated;
    return nDeclared <= MAX_EXPANSION * (nEnd - LZ4_SINGLE_HEADER_SIZE);
}

bool DecodeSingleInto(const uint8_t* pContainer, size_t nEnd, uint8_t* pOut, size_t nDeclared, size_t nCapacity)
{
    const uint8_t* ip = pContainer + LZ4_SINGLE_HEADER_SIZE;
    const uint8_t* iend = pContainer + nEnd;
    if (pContainer[3] == 'e')
        return DecodeSequences<true>(ip, iend, pOut, nDeclared, nCapacity);
    return DecodeSequences<false>(ip, iend, pOut, nDeclared, nCapacity);
}

bool DecodeSingle(const uint8_t* pContainer, size_t nContainerSize, uint8_t** ppOutput, size_t& nOutputSize)
{
    size_t nDeclared = 0;
    size_t nEnd = 0;
    if (!ReadSingleHeader(pContainer, nContainerSize, nDeclared, nEnd)) {
        nOutputSize = 0;
        return false;
    }
    uint8_t* pOut = *ppOutput;
    size_t nCapacity = nOutputSize;
    const bool bAllocated = pOut == nullptr;
    if (bAllocated) {
        nCapacity = nDeclared + 32;
        pOut = static_cast<uint8_t*>(std::malloc(nCapacity));
        if (!pOut) {
            nOutputSize = 0;
            return false;
        }
    } else if (nCapacity < nDeclared) {
        nOutputSize = 0;
        return false;
    }
    if (!DecodeSingleInto(pContainer, nEnd, pOut, nDeclared, nCapacity)) {
        if (bAllocated) {
            std::free(pOut);
            *ppOutput = nullptr;
        }
        nOutputSize = 0;
        return false;
    }
    *ppOutput = pOut;
    nOutputSize = nDeclared;
    return true;
}

bool DecodeMulti(const uint8_t* pContainer, size_t nContainerSize, uint8_t** ppOutput, size_t& nOutputSize)
{
    auto fail = [&]() {
        std::free(*ppOutput);
        *ppOutput = nullptr;
        nOutputSize = 0;
        return false;
    };
    if (nContainerSize < LZ4_MULTI_HEADER_SIZE)
        return fail();
    const size_t nTotal = ReadLE32(pContainer + 4);
    const size_t nBlockBytes = ReadLE32(pContainer + 8);
    const uint32_t nBlocks = ReadLE32(pContainer + 12);
    if (nBlockBytes > nContainerSize - LZ4_MULTI_HEADER_SIZE || nTotal > MAX_EXPANSION * nBlockBytes)
        return fail();

    const size_t nCapacity = nTotal + 16;
    if (*ppOutput == nullptr || nOutputSize < nCapacity) {
        void* p = std::realloc(*ppOutput, nCapacity);
        if (!p)
            return fail();
        *ppOutput = static_cast<uint8_t*>(p);
    }
    uint8_t* pOut = *ppOutput;

    const size_t nEnd = LZ4_MULTI_HEADER_SIZE + nBlockBytes;
    size_t nPos = LZ4_MULTI_HEADER_SIZE;
    size_t nOut = 0;
    for (uint32_t i = 0; i < nBlocks; ++i) {
        size_t nDeclared = 0;
        size_t nBlockEnd = 0;
        if (!ReadSingleHeader(pContainer + nPos, nEnd - nPos, nDeclared, nBlockEnd) || nDeclared > nTotal - nOut)
            return fail();
        // The capacity includes the slack, so fast copies may run into the
        // region of the next block, which that block then overwrites.
        if (!DecodeSingleInto(pContainer + nPos, nBlockEnd, pOut + nOut, nDeclared, nCapacity - nOut))
            return fail();
        nOut += nDeclared;
        nPos += nBlockEnd;
    }
    if (nPos != nEnd || nOut != nTotal)
        return fail();
    nOutputSize = nTotal;
    return true;
}

// Encoding

template <bool bExtended>
struct TLz4Format {
    static constexpr size_t WINDOW = bExtended ? 16777215 : 65535;
    static constexpr uint32_t CHAIN_CAP = bExtended ? 4096 : 2048;
    static constexpr uint32_t CHAIN_KEEP = bExtended ? 4064 : 2032;
    static constexpr size_t PRUNE_PERIOD = bExtended ? 16777216 : 65536;
};

// The match finder: 65,536 chains of input positions in increasing order,
// chosen by the four bytes at the position.  A chain is a ring with a
// power-of-two capacity that grows up to the cap; at the cap its oldest
// entries go in one step.  Each entry keeps the four bytes of its position
// beside it, so that a search passes over other values without reading the
// input.
class TLz4MatchChains {
public:
    struct TEntry {
        uint32_t m_nPos;
        uint32_t m_nValue;
    };
    struct TChain {
        TEntry* m_pData = nullptr;
        uint32_t m_nCapacity = 0;
        uint32_t m_nBegin = 0;
        uint32_t m_nCount = 0;

        const TEntry& operator[](uint32_t i) const { return m_pData[(m_nBegin + i) & (m_nCapacity - 1)]; }
    };

    TLz4MatchChains(uint32_t nCap, uint32_t nKeep) : m_nCap(nCap), m_nDrop(nCap - nKeep) {}
    ~TLz4MatchChains()
    {
        if (m_pChains)
            for (uint32_t i = 0; i < CHAINS; ++i)
                std::free(m_pChains[i].m_pData);
    }
    TLz4MatchChains(const TLz4MatchChains&) = delete;
    TLz4MatchChains& operator=(const TLz4MatchChains&) = delete;

    bool Init()
    {
        m_pChains.reset(new (std::nothrow) TChain[CHAINS]);
        return m_pChains != nullptr;
    }

    static uint32_t ChainOf(uint32_t v) { return (v ^ (v >> 15)) & 0xFFFF; }

    bool Insert(uint32_t v, uint32_t nPos)
    {
        TChain& c = m_pChains[ChainOf(v)];
        if (c.m_nCount == c.m_nCapacity) {
            if (c.m_nCapacity < m_nCap) {
                const uint32_t nNew = c.m_nCapacity ? c.m_nCapacity * 2 : 4;
                auto* p = static_cast<TEntry*>(std::malloc(size_t{nNew} * sizeof(TEntry)));
                if (!p)
                    return false;
                for (uint32_t i = 0; i < c.m_nCount; ++i)
                    p[i] = c[i];
                std::free(c.m_pData);
                c.m_pData = p;
                c.m_nCapacity = nNew;
                c.m_nBegin = 0;
            } else {
                c.m_nBegin = (c.m_nBegin + m_nDrop) & (m_nCap - 1);
                c.m_nCount -= m_nDrop;
            }
        }
        c.m_pData[(c.m_nBegin + c.m_nCount) & (c.m_nCapacity - 1)] = TEntry{nPos, v};
        ++c.m_nCount;
        return true;
    }

    // Drops every position below nMinPos.
    void DropBefore(uint32_t nMinPos)
    {
        for (uint32_t i = 0; i < CHAINS; ++i) {
            TChain& c = m_pChains[i];
            while (c.m_nCount != 0 && c.m_pData[c.m_nBegin].m_nPos < nMinPos) {
                c.m_nBegin = (c.m_nBegin + 1) & (c.m_nCapacity - 1);
                --c.m_nCount;
            }
        }
    }

    const TChain& Chain(uint32_t v) const { return m_pChains[ChainOf(v)]; }

private:
    static constexpr uint32_t CHAINS = 65536;
    std::unique_ptr<TChain[]> m_pChains;
    uint32_t m_nCap;
    uint32_t m_nDrop;
};

// The sequences of [in, in + n) from op on; null when the match table
// cannot be had.  Every position before the current one is in the chains,
// those inside matches too; a search takes the longest candidate, the
// nearest of equally long ones.
template <bool bExtended>
uint8_t* WriteChainSequences(const uint8_t* in, size_t n, uint8_t* op)
{
    using TFormat = TLz4Format<bExtended>;
    constexpr size_t WINDOW = TFormat::WINDOW;
    TLz4MatchChains chains(TFormat::CHAIN_CAP, TFormat::CHAIN_KEEP);
    if (!chains.Init())
        return nullptr;

    // Positions with fewer than four bytes behind them hold no value.
    const size_t nLastSearchable = n >= 4 ? n - 3 : 0;
    size_t p = 0;
    size_t anchor = 0;
    size_t nextInsert = 0;
    size_t lastPrune = 0;
    while (p < nLastSearchable) {
        for (; nextInsert < p; ++nextInsert)
            if (!chains.Insert(ReadLE32(in + nextInsert), static_cast<uint32_t>(nextInsert)))
                return nullptr;
        if (p - lastPrune >= TFormat::PRUNE_PERIOD) {
            chains.DropBefore(p >= WINDOW ? static_cast<uint32_t>(p - WINDOW + 1) : 0);
            lastPrune = p;
        }

        const size_t remaining = n - p;
        const uint32_t v = ReadLE32(in + p);
        const TLz4MatchChains::TChain& chain = chains.Chain(v);
        size_t best = 0;
        size_t bestOffset = 0;
        for (uint32_t i = chain.m_nCount; i-- > 0;) {
            const TLz4MatchChains::TEntry& e = chain[i];
            const size_t d = p - e.m_nPos;
            if (d > WINDOW)
                break;
            if (e.m_nValue != v || d < 4)
                continue;
            const size_t limit = (d < 16 && d < remaining) ? d : remaining;
            const bool bFar = bExtended && d > 65535;
            if (limit <= best || (bFar && limit < 19))
                continue;
            // Only a strictly longer match counts, so it must agree at index best.
            const uint8_t* c = in + e.m_nPos;
            if (c[best] != in[p + best])
                continue;
            const size_t len = 4 + lz4_block::CommonPrefix(c + 4, in + p + 4, limit - 4);
            if (len <= best || (bFar && len < 19))
                continue;
            best = len;
            bestOffset = d;
            if (best == remaining)
                break;
        }
        if (best == 0) {
            ++p;
            continue;
        }
        op = lz4_block::WriteSequence<bExtended>(op, in + anchor, p - anchor, best, bestOffset);
        p += best;
        anchor = p;
    }
    return lz4_block::WriteSequence<bExtended>(op, in + anchor, n - anchor, 0, 0);
}

template <bool bExtended>
bool EncodeBlock(const uint8_t* in, size_t n, uint8_t** ppOutput, size_t& nOutputSize, bool bShrink)
{
    return lz4_block::EncodeSingleBlock<bExtended>(in, n, ppOutput, nOutputSize, bShrink, WriteChainSequences<bExtended>);
}

} // namespace

size_t Lz4WorstCaseSize(size_t nSize)
{
    // A literal-only stream: header, token, literals and their extension bytes.
    const size_t nLiteralOnly = LZ4_SINGLE_HEADER_SIZE + nSize + nSize / 255 + 16;
    const size_t nUsual = nSize / 100 * 105 + nSize % 100 * 105 / 100 + 16;
    return std::max(nLiteralOnly, nUsual);
}

bool LZ4Block::Decode(const uint8_t* pContainer, size_t nContainerSize, uint8_t** ppOutput, size_t& nOutputSize)
{
    if (!ppOutput)
        return false;
    if (!pContainer || nContainerSize < 4) {
        nOutputSize = 0;
        return false;
    }
    if (HasSingleMagic(pContainer))
        return DecodeSingle(pContainer, nContainerSize, ppOutput, nOutputSize);
    if (HasMultiMagic(pContainer))
        return DecodeMulti(pContainer, nContainerSize, ppOutput, nOutputSize);
    nOutputSize = 0;
    return false;
}

bool Lz4Compress(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize)
{
    return EncodeBlock<false>(pData, nSize, ppOutput, nOutputSize, true);
}

bool Lz4eCompress(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize)
{
    return EncodeBlock<true>(pData, nSize, ppOutput, nOutputSize, true);
}

bool Lz4eCompressNoShrink(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize)
{
    return EncodeBlock<true>(pData, nSize, ppOutput, nOutputSize, false);
}

bool CompressBlockDispatch(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize,
                           bool bExtended)
{
    return bExtended ? Lz4eCompress(pData, nSize, ppOutput, nOutputSize)
                     : Lz4Compress(pData, nSize, ppOutput, nOutputSize);
}

bool Lz4CompressMultiBlock(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize,
                           uint32_t nBlocks)
{
    if (nSize > MAX_SOURCE_SIZE)
        return false;
    nBlocks = std::max<uint32_t>(nBlocks, 1);
    size_t nBlockSize = (nSize + nBlocks - 1) / nBlocks;
    nBlockSize = std::max<size_t>((nBlockSize + 15) & ~size_t{15}, 16);
    // Small inputs would leave the last blocks nothing; they get fewer blocks.
    const size_t nUsed = nSize == 0 ? 1 : std::min<size_t>(nBlocks, (nSize + nBlockSize - 1) / nBlockSize);

    struct TBlock {
        uint8_t* m_pOut = nullptr;
        size_t m_nOut = 0;
        bool m_bOk = false;
    };
    std::vector<TBlock> blocks(nUsed);
    auto compress = [&](size_t i) {
        const size_t nBegin = i * nBlockSize;
        const size_t nEnd = i + 1 == nUsed ? nSize : nBegin + nBlockSize;
        TBlock& b = blocks[i];
        b.m_bOk = CompressBlockDispatch(pData + nBegin, nEnd - nBegin, &b.m_pOut, b.m_nOut, false);
    };
    {
        std::vector<platform::TThread> threads(nUsed);
        for (size_t i = 0; i < nUsed; ++i) {
            // A block whose thread cannot be made is compressed here.
            if (!threads[i].Start([&compress, i]() { compress(i); }))
                compress(i);
        }
        for (auto& t : threads)
            if (t.IsStarted())
                t.Join();
    }

    uint64_t nSum = 0;
    bool bOk = true;
    for (const TBlock& b : blocks) {
        bOk = bOk && b.m_bOk && b.m_pOut && b.m_nOut != 0;
        nSum += b.m_nOut;
    }
    auto freeBlocks = [&]() {
        for (TBlock& b : blocks)
            std::free(b.m_pOut);
    };
    if (!bOk || nSum > 0xFFFFFFFFu) {
        freeBlocks();
        return false;
    }

    const size_t nTotal = LZ4_MULTI_HEADER_SIZE + nSum;
    uint8_t* out = *ppOutput;
    if (!out || nOutputSize < nTotal) {
        out = static_cast<uint8_t*>(std::realloc(out, nTotal));
        if (!out) {
            freeBlocks();
            return false;
        }
        *ppOutput = out;
    }
    std::memset(out, 0, LZ4_MULTI_HEADER_SIZE);
    std::memcpy(out, "lz4 ", 4);
    WriteLE32(out + 4, static_cast<uint32_t>(nSize));
    WriteLE32(out + 8, static_cast<uint32_t>(nSum));
    WriteLE32(out + 12, static_cast<uint32_t>(nUsed));
    size_t nPos = LZ4_MULTI_HEADER_SIZE;
    for (const TBlock& b : blocks) {
        std::memcpy(out + nPos, b.m_pOut, b.m_nOut);
        nPos += b.m_nOut;
    }
    freeBlocks();
    nOutputSize = nTotal;
    return true;
}

bool Lz4CompressMultiBlock(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize)
{
    return Lz4CompressMultiBlock(pData, nSize, ppOutput, nOutputSize, GetProcessorCoreCount(false, true));
}

bool Lz4CompressAdaptive(const uint8_t* pData, size_t nSize, uint8_t** ppOutput, size_t& nOutputSize)
{
    if (nSize > 0x1FFFFF && GetProcessorCoreCount(false, true) > 1)
        return Lz4CompressMultiBlock(pData, nSize, ppOutput, nOutputSize);
    return Lz4Compress(pData, nSize, ppOutput, nOutputSize);
}
