#pragma once
// What an LZ4-format block encoder writes whatever finds its matches: the
// sequences of both formats and the single-block container around them
// (Lz4Codec.h describes both).  The codec's encoders find matches through
// its chains; the codec benchmark puts other match finders beside them on
// the same writer.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "registers/Lz4Codec.h"

namespace lz4_block {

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

// Length of the common prefix of a and b, at most nMax bytes, eight bytes
// at a time.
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

// A single-block container of [in, in + n): the header, then the sequences
// that writeSequences(in, n, op) writes from op on, returning their end (null
// when it fails).  The output is allocated when *ppOutput is null; the
// shrinking form then fits the buffer to the container.  False for inputs
// above 0xFFFFFFFF bytes, a failed allocation, a failed writer and a
// container that would reach 2^32 bytes; an output allocated here is freed
// then.
template <bool bExtended, class TWriteSequences>
bool EncodeSingleBlock(const uint8_t* in, size_t n, uint8_t** ppOutput, size_t& nOutputSize, bool bShrink,
                       TWriteSequences writeSequences)
{
    if (n > 0xFFFFFFFFu)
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

    std::memcpy(out, bExtended ? "LZ4e" : "LZ4 ", 4);
    WriteLE32(out + 4, static_cast<uint32_t>(n));
    WriteLE32(out + 8, 0);
    WriteLE32(out + 12, 0);
    const uint8_t* op = writeSequences(in, n, out + LZ4_SINGLE_HEADER_SIZE);
    if (!op)
        return fail();

    const size_t nSize = static_cast<size_t>(op - out);
    if (nSize > 0xFFFFFFFFu)
        return fail();
    WriteLE32(out + 8, static_cast<uint32_t>(nSize));
    if (bShrink) {
        if (void* p = std::realloc(out, nSize))
            out = static_cast<uint8_t*>(p);
    }
    *ppOutput = out;
    nOutputSize = nSize;
    return true;
}

} // namespace lz4_block
