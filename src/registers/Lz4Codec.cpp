#include "registers/Lz4Codec.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/Thread.h"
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
inline uint32_t ReadLE32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t ReadLE64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void WriteLE32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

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

// The match finder of the reference high-compression encoder: a table of
// the newest position for each hash of four bytes, and for every position the
// distance back to the previous position of the same hash.  A search follows
// that chain for a bounded number of steps, so its cost does not grow with
// how often a pattern recurs (runs of empty squares recur everywhere in a
// register).
template <bool bExtended>
class TLz4MatchFinder {
public:
    static constexpr size_t WINDOW = bExtended ? 16777215 : 65535;
    using TDelta = std::conditional_t<bExtended, uint32_t, uint16_t>;

    // A window's worth of distances, fewer for a smaller input.
    explicit TLz4MatchFinder(size_t nInput)
        : m_nChainMask(std::bit_ceil(std::clamp<size_t>(nInput, 1, WINDOW + 1)) - 1)
    {
    }

    bool Init()
    {
        m_pHeads.reset(new (std::nothrow) uint32_t[HEADS]());
        m_pDeltas.reset(new (std::nothrow) TDelta[m_nChainMask + 1]);
        return m_pHeads && m_pDeltas;
    }

    static uint32_t HashOf(uint32_t v) { return (v * 2654435761u) >> (32 - HASH_BITS); }

    void Insert(uint32_t nHash, size_t nPos)
    {
        // Heads hold position + 1, so that the zeroed table means "none".
        const size_t nPrevious = m_pHeads[nHash];
        const size_t nDelta = nPos + 1 - nPrevious;
        m_pDeltas[nPos & m_nChainMask] = static_cast<TDelta>(nPrevious != 0 && nDelta <= WINDOW ? nDelta : 0);
        m_pHeads[nHash] = static_cast<uint32_t>(nPos + 1);
    }

    // The newest position of the hash, or SIZE_MAX.
    size_t Head(uint32_t nHash) const { return size_t{m_pHeads[nHash]} - 1; }
    // Distance from nPos to the previous position of its hash, 0 for none.
    size_t Delta(size_t nPos) const { return m_pDeltas[nPos & m_nChainMask]; }

private:
    static constexpr unsigned HASH_BITS = 16;
    static constexpr size_t HEADS = size_t{1} << HASH_BITS;
    std::unique_ptr<uint32_t[]> m_pHeads;
    std::unique_ptr<TDelta[]> m_pDeltas;
    size_t m_nChainMask;
};

// Length of the common prefix of a and b, at most nMax bytes.
inline size_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t nMax)
{
    size_t n = 0;
    while (n + 8 <= nMax) {
        const uint64_t x = ReadLE64(a + n) ^ ReadLE64(b + n);
        if (x != 0)
            return n + (std::countr_zero(x) >> 3);
        n += 8;
    }
    while (n < nMax && a[n] == b[n])
        ++n;
    return n;
}

inline uint8_t* WriteLengthExtension(uint8_t* op, size_t rest)
{
    while (rest >= 255) {
        *op++ = 255;
        rest -= 255;
    }
    *op++ = static_cast<uint8_t>(rest);
    return op;
}

// One sequence: the literals, then a match of nLength bytes at nOffset (none
// when nLength is 0).
template <bool bExtended>
uint8_t* WriteSequence(uint8_t* op, const uint8_t* pLiterals, size_t nLiterals, size_t nLength, size_t nOffset)
{
    uint8_t* pToken = op++;
    unsigned token = static_cast<unsigned>(std::min<size_t>(nLiterals, 15)) << 4;
    if (nLiterals >= 15)
        op = WriteLengthExtension(op, nLiterals - 15);
    if (nLiterals != 0)
        std::memcpy(op, pLiterals, nLiterals);
    op += nLiterals;
    if (nLength != 0) {
        token |= static_cast<unsigned>(std::min<size_t>(nLength - 4, 15));
        if constexpr (!bExtended) {
            *op++ = static_cast<uint8_t>(nOffset);
            *op++ = static_cast<uint8_t>(nOffset >> 8);
            if (nLength >= 19)
                op = WriteLengthExtension(op, nLength - 19);
        } else {
            if (nLength >= 19) {
                const size_t rest = nLength - 19;
                *op++ = static_cast<uint8_t>(std::min<size_t>(rest, 127) | (nOffset > 65535 ? 0x80 : 0));
                if (rest >= 127)
                    op = WriteLengthExtension(op, rest - 127);
            }
            *op++ = static_cast<uint8_t>(nOffset);
            *op++ = static_cast<uint8_t>(nOffset >> 8);
            if (nOffset > 65535)
                *op++ = static_cast<uint8_t>(nOffset >> 16);
        }
    }
    *pToken = static_cast<uint8_t>(token);
    return op;
}

template <bool bExtended>
bool EncodeBlock(const uint8_t* in, size_t n, uint8_t** ppOutput, size_t& nOutputSize, bool bShrink)
{
    using TFinder = TLz4MatchFinder<bExtended>;
    constexpr size_t WINDOW = TFinder::WINDOW;
    // Chain steps of a search, and a length that ends it early.
    constexpr unsigned MAX_STEPS = 4;
    constexpr size_t GOOD_ENOUGH = 64;
    // The offsets of the last matches, tried before the chain: the records of a
    // register repeat at a few distances, the previous record's above all.
    constexpr size_t RECENT_OFFSETS = 4;
    // After 64 searches without a match the step grows by one every 64 more,
    // as in the reference fast encoder, so that data without repeats passes
    // quickly.  The cap keeps every stretch of 16 bytes searched at least once.
    constexpr size_t SKIP_TRIGGER = 6;
    constexpr size_t MAX_SKIP = 16;

    if (n > MAX_SOURCE_SIZE)
        return false;
    uint8_t* out = *ppOutput;
    const bool bAllocated = out == nullptr;
    if (bAllocated) {
        out = static_cast<uint8_t*>(std::malloc(Lz4WorstCaseSize(n)));
        if (!out)
            return false;
    }
    auto fail = [&]() {
        if (bAllocated)
            std::free(out);
        return false;
    };

    TFinder finder(n);
    if (!finder.Init())
        return fail();

    std::memcpy(out, bExtended ? "LZ4e" : "LZ4 ", 4);
    WriteLE32(out + 4, static_cast<uint32_t>(n));
    WriteLE32(out + 8, 0);
    WriteLE32(out + 12, 0);
    uint8_t* op = out + LZ4_SINGLE_HEADER_SIZE;

    // Positions with fewer than four bytes behind them are never searched for.
    const size_t nLastSearchable = n >= 4 ? n - 3 : 0;
    size_t p = 0;
    size_t anchor = 0;
    size_t recent[RECENT_OFFSETS] = {};
    size_t misses = 0;
    while (p < nLastSearchable) {
        const size_t remaining = n - p;
        const uint32_t v = ReadLE32(in + p);
        const uint32_t nHash = TFinder::HashOf(v);
        size_t best = 0;
        size_t bestOffset = 0;
        // The bytes a match at offset d reaches back into the pending
        // literals, up to nWanted.
        auto backwards = [&](size_t d, size_t nWanted) {
            size_t k = 0;
            while (k < nWanted && p - k > anchor && p - k > d && in[p - k - 1] == in[p - k - 1 - d])
                ++k;
            return k;
        };
        // Only a strictly longer match counts, so a candidate must agree at
        // index best; on equal lengths the one tried first stays.  A far
        // match needs 19 bytes, those it reaches back included.
        auto consider = [&](size_t d) {
            if (d < 4 || d > p)
                return;
            const bool bFar = bExtended && d > 65535;
            const size_t limit = (d < 16 && d < remaining) ? d : remaining;
            if (limit <= best || (bFar && limit + (p - anchor) < 19))
                return;
            const uint8_t* c = in + p - d;
            if (c[best] != in[p + best] || ReadLE32(c) != v)
                return;
            const size_t len = 4 + CommonPrefix(c + 4, in + p + 4, limit - 4);
            if (len <= best || (bFar && len < 19 && len + backwards(d, 19 - len) < 19))
                return;
            best = len;
            bestOffset = d;
        };
        for (const size_t d : recent)
            consider(d);
        size_t c = finder.Head(nHash);
        for (unsigned nStep = 0; nStep < MAX_STEPS && c != SIZE_MAX && best < GOOD_ENOUGH && best < remaining;
             ++nStep) {
            const size_t d = p - c;
            if (d > WINDOW)
                break;
            consider(d);
            const size_t nDelta = finder.Delta(c);
            if (nDelta == 0)
                break;
            c -= nDelta;
        }
        finder.Insert(nHash, p);

        if (best == 0) {
            p += 1 + std::min(misses++ >> SKIP_TRIGGER, MAX_SKIP - 1);
            continue;
        }
        misses = 0;
        // The match may begin among the literals before it.
        const size_t end = p + best;
        const size_t nBack = backwards(bestOffset, bestOffset >= 16 ? SIZE_MAX : bestOffset - best);
        p -= nBack;
        best += nBack;
        op = WriteSequence<bExtended>(op, in + anchor, p - anchor, best, bestOffset);
        // The positions inside a match stay out of the table: with few chain
        // steps they would crowd out the older, longer candidates, and the
        // register's repeats are found through the recent offsets.
        p = end;
        anchor = p;
        // Most recent first; an offset used again moves to the front.
        size_t r = 0;
        while (r + 1 < RECENT_OFFSETS && recent[r] != bestOffset)
            ++r;
        for (; r > 0; --r)
            recent[r] = recent[r - 1];
        recent[0] = bestOffset;
    }
    op = WriteSequence<bExtended>(op, in + anchor, n - anchor, 0, 0);

    const size_t nSize = static_cast<size_t>(op - out);
    if (nSize > 0xFFFFFFFFu)
        return fail();
    WriteLE32(out + 8, static_cast<uint32_t>(nSize));
    if (bShrink) {
        if (void* p2 = std::realloc(out, nSize))
            out = static_cast<uint8_t*>(p2);
    }
    *ppOutput = out;
    nOutputSize = nSize;
    return true;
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
