#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// The LZW coding of one block of a packed table.  Every block is coded alone
// from the same initial dictionary, which grows while the block is coded and
// is never reset inside it; the stream has no clear code, no end code and no
// length, since the reader knows how many elements the block holds.  Codes
// are written least significant bit first, each as wide as the bit length of
// the dictionary's entry count.  Stored files are read back by every later
// run of the program: each rule here binds both directions.
namespace RandomAccessLZWBuffer {

template <class TElement, uint32_t nBlockElements>
struct TLZWLimits {
    static_assert(std::is_same_v<TElement, uint8_t> || std::is_same_v<TElement, uint16_t>);
    static_assert(nBlockElements == 8192 || nBlockElements == 16384);
    static constexpr uint32_t kEntries = nBlockElements == 8192 ? 2048 : 4096;
    // Pool elements: bytes, or 16-bit words.
    static constexpr uint32_t kPool = nBlockElements == 8192 ? 32768 : 65536;
    // An entry in the pool: its length, its code (u16), then its string.
    static constexpr uint32_t kHeader = sizeof(TElement) == 1 ? 3 : 2;
    static constexpr uint32_t kLongest = sizeof(TElement) == 1 ? 255 : 0xFFFF;
    static constexpr TElement kFill = static_cast<TElement>(~TElement{0});
};

// The dictionary of one coder.  Decoding keeps the offsets in code order;
// the encoder keeps them sorted by content, each entry holding its code.
template <class TElement, uint32_t nBlockElements>
struct TLZWDictionary {
    using L = TLZWLimits<TElement, nBlockElements>;

    uint32_t m_nEntries = 0;
    uint32_t m_Offsets[L::kEntries];
    TElement m_Pool[L::kPool];
    uint32_t m_nPoolLength = 0;
    uint32_t m_nCodeWidth = 0;
    uint32_t m_nThreshold = 1;

    uint32_t Length(uint32_t off) const { return m_Pool[off]; }
    uint16_t Code(uint32_t off) const
    {
        if constexpr (sizeof(TElement) == 1)
            return static_cast<uint16_t>(m_Pool[off + 1] | (m_Pool[off + 2] << 8));
        else
            return m_Pool[off + 1];
    }
    const TElement* String(uint32_t off) const { return m_Pool + off + L::kHeader; }

    // Whether an entry of the length may be added: room for one more code,
    // the pool length plus the string below the pool less one header, and no
    // longer than the length field holds.  Blocks of at most 16384 elements
    // never reach the pool or length limit, but coder and decoder must apply
    // the same one.
    bool CanAdd(uint32_t length) const
    {
        return m_nEntries < L::kEntries && m_nPoolLength + length < L::kPool - L::kHeader && length <= L::kLongest;
    }

    // Writes the string as a new entry under the next code (the count before
    // the addition) and returns its pool offset; the caller files the offset.
    // The caller has checked CanAdd.
    uint32_t AppendEntry(const TElement* pHead, uint32_t nHead, TElement last)
    {
        const uint32_t off = m_nPoolLength;
        const uint32_t length = nHead + 1;
        const uint16_t code = static_cast<uint16_t>(m_nEntries);
        m_Pool[off] = static_cast<TElement>(length);
        if constexpr (sizeof(TElement) == 1) {
            m_Pool[off + 1] = static_cast<TElement>(code & 0xFF);
            m_Pool[off + 2] = static_cast<TElement>(code >> 8);
        } else {
            m_Pool[off + 1] = code;
        }
        if (nHead != 0)
            std::memmove(m_Pool + off + L::kHeader, pHead, nHead * sizeof(TElement));
        m_Pool[off + L::kHeader + nHead] = last;
        m_nPoolLength += L::kHeader + length;
        if (++m_nEntries == m_nThreshold) {
            ++m_nCodeWidth;
            m_nThreshold <<= 1;
        }
        return off;
    }

    // Empties the dictionary before it is built.
    void Clear()
    {
        m_nEntries = 0;
        m_nPoolLength = 0;
        m_nCodeWidth = 0;
        m_nThreshold = 1;
    }
    // The width and threshold of the entries now held.
    void SetWidthFromCount()
    {
        m_nCodeWidth = static_cast<uint32_t>(std::bit_width(m_nEntries));
        m_nThreshold = 1u << m_nCodeWidth;
    }
    // The state every block starts from.
    void CopyFrom(const TLZWDictionary& initial)
    {
        m_nEntries = initial.m_nEntries;
        std::memcpy(m_Offsets, initial.m_Offsets, initial.m_nEntries * sizeof(uint32_t));
        std::memcpy(m_Pool, initial.m_Pool, initial.m_nPoolLength * sizeof(TElement));
        m_nPoolLength = initial.m_nPoolLength;
        m_nCodeWidth = initial.m_nCodeWidth;
        m_nThreshold = initial.m_nThreshold;
    }
};

// Content order: element by element, bytes unsigned and 16-bit words signed;
// a prefix before the longer string.
template <class TElement>
inline int CompareLZWStrings(const TElement* a, uint32_t na, const TElement* b, uint32_t nb)
{
    using TKey = std::conditional_t<sizeof(TElement) == 1, uint8_t, int16_t>;
    const uint32_t n = std::min(na, nb);
    for (uint32_t i = 0; i < n; ++i) {
        const TKey x = static_cast<TKey>(a[i]), y = static_cast<TKey>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// Binary search of the encoder's content-ordered offsets: whether the string
// is an entry, and its place, or the place it would take.
template <class TElement, uint32_t nBlockElements>
std::pair<bool, uint32_t> FindDictionaryString(const TLZWDictionary<TElement, nBlockElements>& dictionary,
                                               const TElement* pString, uint32_t nLength)
{
    uint32_t lo = 0, hi = dictionary.m_nEntries;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t off = dictionary.m_Offsets[mid];
        const int c = CompareLZWStrings(dictionary.String(off), dictionary.Length(off), pString, nLength);
        if (c == 0)
            return {true, mid};
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return {false, lo};
}

// One single-element entry per value 0 .. highest (255 or 1023), code = value.
template <class TElement, uint32_t nBlockElements>
void BuildPlainDictionary(TLZWDictionary<TElement, nBlockElements>& dictionary, uint32_t highest)
{
    dictionary.Clear();
    for (uint32_t v = 0; v <= highest; ++v) {
        const uint32_t code = dictionary.m_nEntries;
        dictionary.m_Offsets[code] = dictionary.AppendEntry(nullptr, 0, static_cast<TElement>(v));
    }
    dictionary.SetWidthFromCount();
}

// The dictionary that suits tables mostly filled with one value F (0xFF or
// 0xFFFF, the value of positions not generated): every single value, each
// small value followed by F, and runs of F up to 128.  Codes are the
// entries' places in content order, so the same table serves the encoder
// and the decoder.
template <class TElement, uint32_t nBlockElements>
void BuildTemplateDictionary(TLZWDictionary<TElement, nBlockElements>& dictionary, TElement fill)
{
    dictionary.Clear();
    TElement run[128];
    std::fill(std::begin(run), std::end(run), fill);
    auto add = [&](const TElement* pHead, uint32_t nHead, TElement last) {
        if (!dictionary.CanAdd(nHead + 1))
            return;
        const uint32_t code = dictionary.m_nEntries;
        dictionary.m_Offsets[code] = dictionary.AppendEntry(pHead, nHead, last);
    };
    auto addValue = [&](uint32_t v) {
        const TElement e = static_cast<TElement>(v);
        add(nullptr, 0, e);
        if (v >= 1 && v <= 20)
            add(&e, 1, fill);
    };
    if constexpr (sizeof(TElement) == 1) {
        for (uint32_t v = 0; v <= 255; ++v)
            addValue(v);
        for (uint32_t n = 2; n <= 128; ++n)
            add(run, n - 1, fill);
    } else {
        // F is -1 in content order: its runs come first.
        for (uint32_t n = 1; n <= 128; ++n)
            add(run, n - 1, fill);
        for (uint32_t v = 0; v <= 1023; ++v)
            addValue(v);
    }
    dictionary.SetWidthFromCount();
}

namespace lzw_detail {

// Appends the code's low nWidth bits to a zeroed output, least significant
// bit first.
inline void PutBits(uint8_t* pOut, uint64_t& nBits, uint32_t code, uint32_t nWidth)
{
    while (nWidth != 0) {
        const uint32_t shift = static_cast<uint32_t>(nBits & 7);
        const uint32_t take = std::min(8 - shift, nWidth);
        pOut[nBits >> 3] = static_cast<uint8_t>(pOut[nBits >> 3] | ((code & ((1u << take) - 1)) << shift));
        code >>= take;
        nBits += take;
        nWidth -= take;
    }
}

inline uint32_t GetBits(const uint8_t* pIn, uint64_t& nBits, uint32_t nWidth)
{
    uint32_t code = 0, done = 0;
    while (done < nWidth) {
        const uint32_t shift = static_cast<uint32_t>(nBits & 7);
        const uint32_t take = std::min(8 - shift, nWidth - done);
        code |= ((static_cast<uint32_t>(pIn[nBits >> 3]) >> shift) & ((1u << take) - 1)) << done;
        nBits += take;
        done += take;
    }
    return code;
}

} // namespace lzw_detail

// Packs nElements elements into the zeroed output of nCapacity bytes; the
// byte length of the block, or 0 when the output is too small or an element
// has no entry of its own (a 16-bit value outside the dictionary's range).
template <class TElement, uint32_t nBlockElements>
uint32_t PackBlock(TLZWDictionary<TElement, nBlockElements>& work, const TLZWDictionary<TElement, nBlockElements>& initial,
                   uint8_t* pOut, uint64_t nCapacity, const TElement* pElements, uint32_t nElements)
{
    work.CopyFrom(initial);
    const uint64_t nLimit = std::min<uint64_t>(nCapacity * 8, 0xFFFFFFFEull);
    uint64_t nBits = 0;
    auto emit = [&](uint32_t place) {
        if (nBits + work.m_nCodeWidth > nLimit)
            return false;
        lzw_detail::PutBits(pOut, nBits, work.Code(work.m_Offsets[place]), work.m_nCodeWidth);
        return true;
    };
    uint32_t start = 0;
    while (start < nElements) {
        auto [bFound, place] = FindDictionaryString(work, pElements + start, 1);
        if (!bFound)
            return 0;
        uint32_t length = 1;
        bool bEnded = true;
        while (start + length < nElements) {
            const auto [bLonger, at] = FindDictionaryString(work, pElements + start, length + 1);
            if (!bLonger) {
                if (!emit(place))
                    return 0;
                if (work.CanAdd(length + 1)) {
                    const uint32_t off = work.AppendEntry(pElements + start, length, pElements[start + length]);
                    const uint32_t n = work.m_nEntries - 1;
                    std::memmove(work.m_Offsets + at + 1, work.m_Offsets + at, (n - at) * sizeof(uint32_t));
                    work.m_Offsets[at] = off;
                }
                bEnded = false;
                break;
            }
            place = at;
            ++length;
        }
        if (bEnded && !emit(place))
            return 0;
        start += length;
    }
    return static_cast<uint32_t>((nBits + 7) / 8);
}

// Decodes a block stream of nInBytes bytes until at least nWanted elements
// are written (the last string may run on, never past nBlockLength, the
// block's full length, which the output must hold).  Returns the elements
// written; fewer than wanted when the stream is damaged (a code beyond the
// dictionary, a stream that ends early, a string past the block's end): the
// decoder then stops without reading or writing outside its areas.
template <class TElement, uint32_t nBlockElements>
uint32_t UnpackBlock(TLZWDictionary<TElement, nBlockElements>& work, const TLZWDictionary<TElement, nBlockElements>& initial,
                     const uint8_t* pIn, uint64_t nInBytes, uint32_t nWanted, TElement* pOut, uint32_t nBlockLength)
{
    work.CopyFrom(initial);
    const uint64_t nTotalBits = nInBytes * 8;
    uint64_t nBits = 0;
    uint32_t written = 0;
    if (nWanted == 0 || work.m_nCodeWidth > nTotalBits)
        return 0;
    uint32_t code = lzw_detail::GetBits(pIn, nBits, work.m_nCodeWidth);
    if (code >= work.m_nEntries)
        return 0;
    uint32_t prev = work.m_Offsets[code];
    if (work.Length(prev) > nBlockLength)
        return 0;
    std::memcpy(pOut, work.String(prev), work.Length(prev) * sizeof(TElement));
    written = work.Length(prev);
    while (written < nWanted) {
        // The encoder holds the entry this code completes already; its width
        // counts that entry whenever the entry fits.
        const uint32_t prevLength = work.Length(prev);
        const bool bAdd = work.CanAdd(prevLength + 1);
        const uint32_t width = static_cast<uint32_t>(std::bit_width(work.m_nEntries + (bAdd ? 1u : 0u)));
        if (nBits + width > nTotalBits)
            break;
        code = lzw_detail::GetBits(pIn, nBits, width);
        TElement first;
        if (code < work.m_nEntries)
            first = work.String(work.m_Offsets[code])[0];
        else if (code == work.m_nEntries && bAdd)
            first = work.String(prev)[0];
        else
            break;
        if (bAdd) {
            const uint32_t n = work.m_nEntries;
            work.m_Offsets[n] = work.AppendEntry(work.String(prev), prevLength, first);
        }
        const uint32_t cur = work.m_Offsets[code];
        const uint32_t length = work.Length(cur);
        if (written + length > nBlockLength)
            break;
        std::memcpy(pOut + written, work.String(cur), length * sizeof(TElement));
        written += length;
        prev = cur;
    }
    return written;
}

} // namespace RandomAccessLZWBuffer
