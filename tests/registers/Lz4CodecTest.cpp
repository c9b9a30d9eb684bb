#include <gtest/gtest.h>
#include <lz4.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestData.h"
#include "registers/Lz4Codec.h"

using namespace registers_test;

namespace {

enum class EContainer { Plain, Extended, Multi, MultiExtended };

uint32_t Le32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutLe32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

std::vector<uint8_t> TakeBuffer(uint8_t* p, size_t n)
{
    std::vector<uint8_t> v(p, p + n);
    std::free(p);
    return v;
}

// "lz4e" is only read, never written: its blocks are "LZ4e" containers,
// compressed here side by side.
std::vector<uint8_t> BuildMultiExtended(const std::vector<uint8_t>& in, size_t nBlocks)
{
    nBlocks = std::max<size_t>(nBlocks, 1);
    const size_t nBlockSize = std::max<size_t>((in.size() + nBlocks - 1) / nBlocks, 1);
    const size_t nCount = in.empty() ? 1 : (in.size() + nBlockSize - 1) / nBlockSize;
    std::vector<std::vector<uint8_t>> parts(nCount);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < nCount; ++i) {
        threads.emplace_back([&, i]() {
            const size_t pos = i * nBlockSize;
            const size_t n = std::min(nBlockSize, in.size() - pos);
            uint8_t* out = nullptr;
            size_t nOut = 0;
            if (Lz4eCompress(in.data() + pos, n, &out, nOut))
                parts[i].assign(out, out + nOut);
            std::free(out);
        });
    }
    for (auto& t : threads)
        t.join();
    size_t nBytes = 0;
    for (const auto& p : parts) {
        EXPECT_FALSE(p.empty());
        nBytes += p.size();
    }
    std::vector<uint8_t> c(32 + nBytes, 0);
    std::memcpy(c.data(), "lz4e", 4);
    PutLe32(c.data() + 4, static_cast<uint32_t>(in.size()));
    PutLe32(c.data() + 8, static_cast<uint32_t>(nBytes));
    PutLe32(c.data() + 12, static_cast<uint32_t>(nCount));
    size_t pos = 32;
    for (const auto& p : parts) {
        std::copy(p.begin(), p.end(), c.begin() + static_cast<std::ptrdiff_t>(pos));
        pos += p.size();
    }
    return c;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& in, EContainer kind, uint32_t nBlocks = 4)
{
    uint8_t* out = nullptr;
    size_t nOut = 0;
    bool ok = false;
    switch (kind) {
    case EContainer::Plain: ok = Lz4Compress(in.data(), in.size(), &out, nOut); break;
    case EContainer::Extended: ok = Lz4eCompress(in.data(), in.size(), &out, nOut); break;
    case EContainer::Multi: ok = Lz4CompressMultiBlock(in.data(), in.size(), &out, nOut, nBlocks); break;
    case EContainer::MultiExtended: return BuildMultiExtended(in, nBlocks);
    }
    EXPECT_TRUE(ok);
    if (!ok)
        return {};
    return TakeBuffer(out, nOut);
}

bool Decode(const std::vector<uint8_t>& c, std::vector<uint8_t>& result)
{
    uint8_t* out = nullptr;
    size_t nOut = 0;
    if (!LZ4Block::Decode(c.data(), c.size(), &out, nOut)) {
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(nOut, 0u);
        return false;
    }
    result = TakeBuffer(out, nOut);
    return true;
}

// One sequence of a stream, as the tests inspect it.
struct TSequence {
    size_t m_nOutPos; // output position of the literals
    size_t m_nLiterals;
    size_t m_nLength; // 0: final sequence
    size_t m_nOffset;
    bool m_bLongOffset;
};

// Parses a valid stream (no checks beyond what a valid stream needs).
std::vector<TSequence> ParseStream(const std::vector<uint8_t>& c)
{
    const bool bExtended = c[3] == 'e';
    std::vector<TSequence> seqs;
    size_t ip = 16;
    size_t op = 0;
    auto ext = [&](size_t& len) {
        uint8_t b;
        do {
            b = c[ip++];
            len += b;
        } while (b == 255);
    };
    while (ip < c.size()) {
        TSequence s{op, 0, 0, 0, false};
        const uint8_t token = c[ip++];
        s.m_nLiterals = token >> 4;
        if (s.m_nLiterals == 15)
            ext(s.m_nLiterals);
        ip += s.m_nLiterals;
        op += s.m_nLiterals;
        if (ip >= c.size()) {
            seqs.push_back(s);
            break;
        }
        const unsigned nibble = token & 15;
        if (!bExtended || nibble < 15) {
            s.m_nOffset = c[ip] | (c[ip + 1] << 8);
            ip += 2;
            s.m_nLength = nibble;
            if (nibble == 15)
                ext(s.m_nLength);
            s.m_nLength += 4;
        } else {
            const uint8_t x = c[ip++];
            s.m_nLength = 19 + (x & 0x7F);
            if ((x & 0x7F) == 127)
                ext(s.m_nLength);
            s.m_bLongOffset = (x & 0x80) != 0;
            s.m_nOffset = c[ip] | (c[ip + 1] << 8);
            if (s.m_bLongOffset)
                s.m_nOffset |= static_cast<size_t>(c[ip + 2]) << 16;
            ip += s.m_bLongOffset ? 3 : 2;
        }
        op += s.m_nLength;
        seqs.push_back(s);
    }
    return seqs;
}

// The three rules of our streams that the published format does not have.
void ExpectOwnStreamRules(const std::vector<uint8_t>& c, size_t nInput)
{
    const auto seqs = ParseStream(c);
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.back().m_nLength, 0u) << "the stream ends with a literal-only sequence";
    for (const TSequence& s : seqs) {
        if (s.m_nLength == 0)
            continue;
        const size_t matchPos = s.m_nOutPos + s.m_nLiterals;
        EXPECT_LE(matchPos + 4, nInput) << "the last three bytes never start a match";
        EXPECT_GE(s.m_nOffset, 4u);
        if (s.m_nOffset < 16) {
            EXPECT_LE(s.m_nLength, s.m_nOffset);
        }
        if (c[3] != 'e') {
            EXPECT_LE(s.m_nOffset, 65535u);
        }
        if (s.m_nOffset > 65535) {
            EXPECT_GE(s.m_nLength, 19u);
        }
    }
}

using TGenerator = std::function<std::vector<uint8_t>(size_t, uint32_t)>;

struct TDataKind {
    const char* m_pName;
    TGenerator m_make;
};

const TDataKind g_dataKinds[] = {
    {"random", RandomBytes},
    {"register", RegisterDump},
    {"text", TextLike},
    {"zeros", [](size_t n, uint32_t) { return std::vector<uint8_t>(n, 0); }},
    {"period7", [](size_t n, uint32_t) {
         std::vector<uint8_t> v(n);
         for (size_t i = 0; i < n; ++i)
             v[i] = static_cast<uint8_t>("abcdefg"[i % 7]);
         return v;
     }},
};

void RoundTrip(const std::vector<uint8_t>& in, EContainer kind, uint32_t nBlocks, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::vector<uint8_t> c = Encode(in, kind, nBlocks);
    ASSERT_FALSE(c.empty());
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(c, out));
    ASSERT_EQ(out.size(), in.size());
    EXPECT_TRUE(out == in);
    if (kind == EContainer::Plain || kind == EContainer::Extended) {
        EXPECT_EQ(Le32(c.data() + 8), c.size());
        EXPECT_EQ(Le32(c.data() + 4), in.size());
        ExpectOwnStreamRules(c, in.size());
    }
}

} // namespace

TEST(Lz4Codec, EmptyInputGivesHeaderAndOneZeroToken)
{
    for (EContainer kind : {EContainer::Plain, EContainer::Extended}) {
        const std::vector<uint8_t> c = Encode({}, kind);
        ASSERT_EQ(c.size(), 17u);
        EXPECT_EQ(std::string(c.begin(), c.begin() + 4), kind == EContainer::Plain ? "LZ4 " : "LZ4e");
        EXPECT_EQ(Le32(c.data() + 4), 0u);
        EXPECT_EQ(Le32(c.data() + 8), 17u);
        EXPECT_EQ(Le32(c.data() + 12), 0u);
        EXPECT_EQ(c[16], 0);
        std::vector<uint8_t> out{1, 2, 3};
        ASSERT_TRUE(Decode(c, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(Lz4Codec, EncoderOutputIsPinned)
{
    // 24 equal bytes.  Every earlier position is a candidate, those inside
    // matches too, and the longest wins: four literals, then the nearest
    // match that the short offset rule allows (4 at offset 4); from position
    // 8 the candidate 8 back is the longest (8 bytes); from 16 the position 8,
    // inside the match just written, reaches the end.
    const std::vector<uint8_t> in(24, 'a');
    const std::vector<uint8_t> expected = {0x40, 'a', 'a', 'a', 'a', 0x04, 0x00, // 4 literals, match 4 at offset 4
                                           0x04, 0x08, 0x00,                      // match 8 at offset 8
                                           0x04, 0x08, 0x00,                      // match 8 at offset 8
                                           0x00};
    for (EContainer kind : {EContainer::Plain, EContainer::Extended}) {
        const std::vector<uint8_t> c = Encode(in, kind);
        ASSERT_EQ(c.size(), 16 + expected.size());
        EXPECT_EQ(std::vector<uint8_t>(c.begin() + 16, c.end()), expected);
    }

    // Of two equally long matches the nearer is taken: at the third "abcd"
    // both earlier ones give 4 bytes; the one 5 back wins over the one 10 back.
    const std::string tie = "abcdQabcdRabcdS";
    const auto seqs = ParseStream(Encode(std::vector<uint8_t>(tie.begin(), tie.end()), EContainer::Plain));
    ASSERT_EQ(seqs.size(), 3u);
    EXPECT_EQ(seqs[1].m_nOutPos + seqs[1].m_nLiterals, 10u);
    EXPECT_EQ(seqs[1].m_nLength, 4u);
    EXPECT_EQ(seqs[1].m_nOffset, 5u);

    // 1 to 3 bytes are one literal run.
    for (size_t n = 1; n <= 3; ++n) {
        const std::vector<uint8_t> small(n, 'x');
        const std::vector<uint8_t> cs = Encode(small, EContainer::Plain);
        ASSERT_EQ(cs.size(), 17 + n);
        EXPECT_EQ(cs[16], n << 4);
    }
}

TEST(Lz4Codec, LengthExtensionsAtFifteenLiteralsAndNineteenMatchBytes)
{
    // Exactly 15 literals: nibble 15 and one extension byte of 0.
    const std::vector<uint8_t> fifteen = RandomBytes(15, 1);
    const std::vector<uint8_t> c15 = Encode(fifteen, EContainer::Plain);
    ASSERT_EQ(c15.size(), 16 + 1 + 1 + 15u);
    EXPECT_EQ(c15[16], 0xF0);
    EXPECT_EQ(c15[17], 0);

    // 16 random bytes, then 19 bytes repeating them from offset 16.
    std::vector<uint8_t> in = RandomBytes(16, 2);
    for (int i = 0; i < 19; ++i)
        in.push_back(in[i % 16]);
    const std::vector<uint8_t> plain = Encode(in, EContainer::Plain);
    // token, literal extension 1, 16 literals, offset, match extension 0, final token
    ASSERT_EQ(plain.size(), 16 + 1 + 1 + 16 + 2 + 1 + 1u);
    EXPECT_EQ(plain[16], 0xFF);
    EXPECT_EQ(plain[17], 1);
    EXPECT_EQ(plain[34], 16);
    EXPECT_EQ(plain[35], 0);
    EXPECT_EQ(plain[36], 0);
    EXPECT_EQ(plain[37], 0);

    const std::vector<uint8_t> ext = Encode(in, EContainer::Extended);
    // token, literal extension, literals, X = 0, 2-byte offset, final token
    ASSERT_EQ(ext.size(), 16 + 1 + 1 + 16 + 1 + 2 + 1u);
    EXPECT_EQ(ext[34], 0x00);
    EXPECT_EQ(ext[35], 16);
    EXPECT_EQ(ext[36], 0);

    // The same 19 bytes 65,536 or more bytes back: X = 0x80 and a 3-byte offset.
    std::vector<uint8_t> far = RandomBytes(19, 3);
    const std::vector<uint8_t> gap = RandomBytes(70000, 4);
    far.insert(far.end(), gap.begin(), gap.end());
    far.insert(far.end(), far.begin(), far.begin() + 19);
    const std::vector<uint8_t> cfar = Encode(far, EContainer::Extended);
    const auto seqs = ParseStream(cfar);
    ASSERT_GE(seqs.size(), 2u);
    const TSequence& m = seqs[seqs.size() - 2];
    EXPECT_TRUE(m.m_bLongOffset);
    EXPECT_EQ(m.m_nOffset, 70019u);
    EXPECT_EQ(m.m_nLength, 19u);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(cfar, out));
    EXPECT_TRUE(out == far);
}

TEST(Lz4Codec, ExtendedNeverTakesAShortMatchFromFarBack)
{
    // 18 repeated bytes 70,000 bytes back are too short for a long offset.
    std::vector<uint8_t> in = RandomBytes(18, 5);
    const std::vector<uint8_t> gap = RandomBytes(70000, 6);
    in.insert(in.end(), gap.begin(), gap.end());
    in.insert(in.end(), in.begin(), in.begin() + 18);
    const std::vector<uint8_t> c = Encode(in, EContainer::Extended);
    for (const TSequence& s : ParseStream(c))
        EXPECT_LE(s.m_nOffset, 65535u);
    ExpectOwnStreamRules(c, in.size());
}

TEST(Lz4Codec, RunsOfOneByteKeepShortOffsetMatchesWithinTheirOffset)
{
    for (size_t n : {5u, 17u, 40u, 1000u, 70000u}) {
        const std::vector<uint8_t> in(n, 0x5A);
        for (EContainer kind : {EContainer::Plain, EContainer::Extended})
            RoundTrip(in, kind, 1, "run of " + std::to_string(n));
    }
}

TEST(Lz4Codec, RoundTripsEveryContainerAndDataKind)
{
    const size_t sizes[] = {0, 1, 2, 3, 4, 5, 15, 16, 17, 19, 20, 255, 256, 270, 4095, 65535, 65536, 65537, 200000,
                            1 << 20};
    for (const TDataKind& data : g_dataKinds) {
        for (size_t n : sizes) {
            const std::vector<uint8_t> in = data.m_make(n, static_cast<uint32_t>(n));
            for (EContainer kind :
                 {EContainer::Plain, EContainer::Extended, EContainer::Multi, EContainer::MultiExtended})
                RoundTrip(in, kind, 5, std::string(data.m_pName) + " " + std::to_string(n) + " kind " +
                                           std::to_string(static_cast<int>(kind)));
        }
    }
}

TEST(Lz4Codec, MultiBlockCoversEveryByte)
{
    // 4 x 4096 bytes in 4 blocks: the last block is as large as the others.
    const std::vector<uint8_t> in = RegisterDump(4 * 4096, 7);
    const std::vector<uint8_t> c = Encode(in, EContainer::Multi, 4);
    ASSERT_EQ(std::string(c.begin(), c.begin() + 4), "lz4 ");
    EXPECT_EQ(Le32(c.data() + 4), in.size());
    EXPECT_EQ(Le32(c.data() + 8), c.size() - 32);
    ASSERT_EQ(Le32(c.data() + 12), 4u);
    size_t pos = 32;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::string(c.begin() + pos, c.begin() + pos + 4), "LZ4 ");
        EXPECT_EQ(Le32(c.data() + pos + 4), 4096u);
        pos += Le32(c.data() + pos + 8);
    }
    EXPECT_EQ(pos, c.size());

    // Block sizes are multiples of 16; a small input gets fewer blocks.
    const std::vector<uint8_t> small = TextLike(100, 8);
    const std::vector<uint8_t> cs = Encode(small, EContainer::Multi, 15);
    EXPECT_EQ(Le32(cs.data() + 12), 7u);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(cs, out));
    EXPECT_TRUE(out == small);

    // The adaptive encoder picks the multi-block container only for big inputs.
    uint8_t* p = nullptr;
    size_t n = 0;
    ASSERT_TRUE(Lz4CompressAdaptive(small.data(), small.size(), &p, n));
    EXPECT_EQ(std::memcmp(p, "LZ4 ", 4), 0);
    std::free(p);
}

TEST(Lz4Codec, ReferenceLibraryStreamsDecode)
{
    for (const TDataKind& data : g_dataKinds) {
        for (size_t n : {0u, 1u, 13u, 100u, 65536u, 300000u, 2u << 20}) {
            const std::vector<uint8_t> in = data.m_make(n, 11);
            for (int acceleration : {1, 8}) {
                std::vector<uint8_t> c(16 + LZ4_compressBound(static_cast<int>(n)));
                const int k = LZ4_compress_fast(reinterpret_cast<const char*>(in.data()),
                                                reinterpret_cast<char*>(c.data() + 16), static_cast<int>(n),
                                                static_cast<int>(c.size() - 16), acceleration);
                ASSERT_GT(k, 0);
                c.resize(16 + k);
                std::memcpy(c.data(), "LZ4 ", 4);
                PutLe32(c.data() + 4, static_cast<uint32_t>(n));
                PutLe32(c.data() + 8, static_cast<uint32_t>(c.size()));
                PutLe32(c.data() + 12, 0);
                std::vector<uint8_t> out;
                ASSERT_TRUE(Decode(c, out)) << data.m_pName << " " << n;
                EXPECT_TRUE(out == in) << data.m_pName << " " << n;
            }
        }
    }
}

TEST(Lz4Codec, OurStreamsDecodeWithTheReferenceLibraryWhereTheFormatsAgree)
{
    // Where the input ends in bytes that nothing matches, our end of stream
    // also meets the published end-of-block rules.
    for (const TDataKind& data : g_dataKinds) {
        for (size_t n : {0u, 100u, 65536u, 300000u, 2u << 20}) {
            std::vector<uint8_t> in = data.m_make(n, 12);
            const std::vector<uint8_t> tail = RandomBytes(64, static_cast<uint32_t>(n) + 99);
            in.insert(in.end(), tail.begin(), tail.end());
            const std::vector<uint8_t> c = Encode(in, EContainer::Plain);
            std::vector<uint8_t> out(in.size());
            const int k = LZ4_decompress_safe(reinterpret_cast<const char*>(c.data() + 16),
                                              reinterpret_cast<char*>(out.data()), static_cast<int>(c.size() - 16),
                                              static_cast<int>(out.size()));
            ASSERT_EQ(k, static_cast<int>(in.size())) << data.m_pName << " " << n;
            EXPECT_TRUE(out == in) << data.m_pName << " " << n;
        }
    }
}

TEST(Lz4Codec, MatchFindingKeepsUpWithTheReferenceFastEncoder)
{
    // A fast search may miss matches, but a register compresses at least as
    // well as with the reference library's default.
    for (const TDataKind& data : {g_dataKinds[1], g_dataKinds[2]}) {
        const std::vector<uint8_t> in = data.m_make(1u << 20, 13);
        std::vector<char> ref(LZ4_compressBound(static_cast<int>(in.size())));
        const int k = LZ4_compress_default(reinterpret_cast<const char*>(in.data()), ref.data(),
                                           static_cast<int>(in.size()), static_cast<int>(ref.size()));
        ASSERT_GT(k, 0);
        EXPECT_LE(Encode(in, EContainer::Plain).size(), 16 + static_cast<size_t>(k)) << data.m_pName;
    }
}

namespace {

std::vector<uint8_t> Container(const char* magic, const std::vector<uint8_t>& stream, uint32_t nDeclared)
{
    std::vector<uint8_t> c(16 + stream.size(), 0);
    std::memcpy(c.data(), magic, 4);
    PutLe32(c.data() + 4, nDeclared);
    std::copy(stream.begin(), stream.end(), c.begin() + 16);
    PutLe32(c.data() + 8, static_cast<uint32_t>(c.size()));
    return c;
}

int ReferenceDecode(const std::vector<uint8_t>& c, size_t nExpected)
{
    std::vector<uint8_t> out(nExpected + 64);
    return LZ4_decompress_safe(reinterpret_cast<const char*>(c.data() + 16), reinterpret_cast<char*>(out.data()),
                               static_cast<int>(c.size() - 16), static_cast<int>(nExpected));
}

} // namespace

TEST(Lz4Codec, FinalLiteralRunMayBeEmptyAfterAMatchThatReachesTheEnd)
{
    // "abcd", then 8 bytes from offset 4 up to the end, then an empty final run.
    const std::vector<uint8_t> c = Container("LZ4 ", {0x44, 'a', 'b', 'c', 'd', 4, 0, 0x00}, 12);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(c, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcdabcdabcd");
    // The published rules want the last bytes as literals.
    EXPECT_LT(ReferenceDecode(c, 12), 0);

    // Our encoder writes such streams itself.
    const std::vector<uint8_t> in(std::begin("abcdabcdabcdabcdabcd"), std::end("abcdabcdabcdabcdabcd") - 1);
    const auto seqs = ParseStream(Encode(in, EContainer::Plain));
    ASSERT_GE(seqs.size(), 2u);
    EXPECT_EQ(seqs.back().m_nLiterals, 0u);
    EXPECT_EQ(seqs[seqs.size() - 2].m_nOutPos + seqs[seqs.size() - 2].m_nLiterals + seqs[seqs.size() - 2].m_nLength,
              in.size());
}

TEST(Lz4Codec, ShortOffsetsAndOverlappingMatchesDecodeExactly)
{
    // Our rule: offset below 16, length at most the offset.
    const std::vector<uint8_t> own = Container("LZ4 ", {0x50, 1, 2, 3, 4, 5, 5, 0, 0x10, 'x'}, 10);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(own, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 'x'}));
    // Published streams may overlap (offset 1, 40 bytes; offset 3, 22 bytes)
    // and are decoded as the reference library decodes them.
    std::vector<uint8_t> stream = {0x1F, 'z', 1, 0, 21, 0x3F, 'a', 'b', 'c', 3, 0, 3, 0xC0};
    stream.insert(stream.end(), 12, '!');
    const std::vector<uint8_t> overlap = Container("LZ4 ", stream, 1 + 40 + 3 + 22 + 12);
    ASSERT_TRUE(Decode(overlap, out));
    const std::string expected = "z" + std::string(40, 'z') + "abc" + "abcabcabcabcabcabcabca" + std::string(12, '!');
    EXPECT_EQ(std::string(out.begin(), out.end()), expected);
    EXPECT_EQ(ReferenceDecode(overlap, expected.size()), static_cast<int>(expected.size()));
}

TEST(Lz4Codec, OffsetsRunFromOneTo65535)
{
    std::vector<uint8_t> lits = RandomBytes(65535, 21);
    std::vector<uint8_t> stream = {0xF0};
    size_t rest = lits.size() - 15;
    while (rest >= 255) {
        stream.push_back(255);
        rest -= 255;
    }
    stream.push_back(static_cast<uint8_t>(rest));
    stream.insert(stream.end(), lits.begin(), lits.end());
    const size_t nOffsetAt = stream.size();
    stream.insert(stream.end(), {0xFF, 0xFF, 0x00}); // 4 bytes at offset 65535, empty final run
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(Container("LZ4 ", stream, 65539), out));
    EXPECT_TRUE(std::equal(out.begin() + 65535, out.end(), lits.begin()));

    stream[nOffsetAt] = 0;
    stream[nOffsetAt + 1] = 0; // offset 0
    EXPECT_FALSE(Decode(Container("LZ4 ", stream, 65539), out));
}

TEST(Lz4Codec, RefusesBadMagicsAndSizesThatDoNotFit)
{
    const std::vector<uint8_t> in = TextLike(5000, 31);
    const std::vector<uint8_t> good = Encode(in, EContainer::Plain);
    std::vector<uint8_t> out;
    for (const char* magic : {"XZ4 ", "Lz4 ", "lZ4 ", "LZ5 ", "lz5 ", "\0\0\0\0"}) {
        std::vector<uint8_t> c = good;
        std::memcpy(c.data(), magic, 4);
        EXPECT_FALSE(Decode(c, out)) << magic;
    }
    EXPECT_FALSE(Decode({}, out));
    EXPECT_FALSE(Decode({'L', 'Z', '4'}, out));

    std::vector<uint8_t> c = good;
    PutLe32(c.data() + 4, static_cast<uint32_t>(in.size() + 1)); // declared size too large
    EXPECT_FALSE(Decode(c, out));
    PutLe32(c.data() + 4, static_cast<uint32_t>(in.size() - 1)); // too small
    EXPECT_FALSE(Decode(c, out));
    PutLe32(c.data() + 4, 0xFFFFFFFF); // more than the stream can give: refused before allocating
    EXPECT_FALSE(Decode(c, out));
    c = good;
    PutLe32(c.data() + 8, static_cast<uint32_t>(good.size() + 1)); // container larger than the data
    EXPECT_FALSE(Decode(c, out));
    PutLe32(c.data() + 8, 15);
    EXPECT_FALSE(Decode(c, out));

    // A match reaching before the start of the output.
    EXPECT_FALSE(Decode(Container("LZ4 ", {0x20, 'a', 'b', 3, 0, 0x00}, 6), out));
    EXPECT_FALSE(Decode(Container("LZ4e", {0x2F, 'a', 'b', 0x80, 0, 0, 1, 0x00}, 21), out));

    // Multi-block: a block count, a block size or a block magic that does not fit.
    const std::vector<uint8_t> multi = Encode(in, EContainer::Multi, 3);
    ASSERT_TRUE(Decode(multi, out));
    std::vector<uint8_t> m = multi;
    PutLe32(m.data() + 12, 4);
    EXPECT_FALSE(Decode(m, out));
    m = multi;
    PutLe32(m.data() + 12, 2);
    EXPECT_FALSE(Decode(m, out));
    m = multi;
    PutLe32(m.data() + 8, Le32(m.data() + 8) + 1);
    EXPECT_FALSE(Decode(m, out));
    m = multi;
    PutLe32(m.data() + 4, Le32(m.data() + 4) - 1);
    EXPECT_FALSE(Decode(m, out));
    m = multi;
    m[32] = 'l';
    EXPECT_FALSE(Decode(m, out));
}

TEST(Lz4Codec, TruncatedAndCorruptContainersFailWithoutTouchingOutsideMemory)
{
    const std::vector<uint8_t> in = RegisterDump(3000, 41);
    for (EContainer kind : {EContainer::Plain, EContainer::Extended, EContainer::Multi, EContainer::MultiExtended}) {
        const std::vector<uint8_t> good = Encode(in, kind, 3);
        std::vector<uint8_t> out;
        for (size_t n = 0; n < good.size(); ++n) {
            // Cut as a short file, and cut with the size fields made to agree.
            std::vector<uint8_t> cut(good.begin(), good.begin() + n);
            EXPECT_FALSE(Decode(cut, out)) << n;
            if (n >= 16 && (kind == EContainer::Plain || kind == EContainer::Extended)) {
                // Only the empty final token may go without losing data.
                PutLe32(cut.data() + 8, static_cast<uint32_t>(n));
                if (Decode(cut, out)) {
                    EXPECT_EQ(n + 1, good.size());
                    EXPECT_TRUE(out == in);
                }
            }
        }
        std::mt19937 rng(static_cast<uint32_t>(kind));
        for (int i = 0; i < 3000; ++i) {
            std::vector<uint8_t> bad = good;
            for (int k = 1 + rng() % 4; k > 0; --k)
                bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            // Without a checksum a flipped size field and a flipped length
            // can make another valid container; it must then give what its
            // header declares.
            if (Decode(bad, out)) {
                const bool bSizeAt12 = bad[0] == 'L' && bad[3] == '2';
                EXPECT_EQ(out.size(), Le32(bad.data() + (bSizeAt12 ? 12 : 4)));
            }
        }
    }
}

TEST(Lz4Codec, CallerBuffers)
{
    const std::vector<uint8_t> in = TextLike(10000, 51);
    const std::vector<uint8_t> c = Encode(in, EContainer::Plain);

    // A single-block buffer too small for the data is refused and left alone.
    auto* small = static_cast<uint8_t*>(std::malloc(100));
    uint8_t* p = small;
    size_t n = 100;
    EXPECT_FALSE(LZ4Block::Decode(c.data(), c.size(), &p, n));
    EXPECT_EQ(p, small);
    std::free(small);

    // An exact buffer: no copy runs past it.
    std::vector<uint8_t> exact(in.size());
    p = exact.data();
    n = exact.size();
    ASSERT_TRUE(LZ4Block::Decode(c.data(), c.size(), &p, n));
    EXPECT_EQ(p, exact.data());
    EXPECT_TRUE(exact == in);

    // A multi-block buffer below total + 16 is reallocated.
    const std::vector<uint8_t> m = Encode(in, EContainer::Multi, 4);
    p = static_cast<uint8_t*>(std::malloc(16));
    n = 16;
    ASSERT_TRUE(LZ4Block::Decode(m.data(), m.size(), &p, n));
    EXPECT_EQ(n, in.size());
    EXPECT_EQ(std::memcmp(p, in.data(), in.size()), 0);
    std::free(p);

    // An encoder writes into a worst-case buffer and keeps it unshrunk.
    p = static_cast<uint8_t*>(std::malloc(Lz4WorstCaseSize(in.size())));
    uint8_t* given = p;
    ASSERT_TRUE(Lz4eCompressNoShrink(in.data(), in.size(), &p, n));
    EXPECT_EQ(p, given);
    std::vector<uint8_t> round;
    ASSERT_TRUE(Decode(std::vector<uint8_t>(p, p + n), round));
    EXPECT_TRUE(round == in);
    std::free(p);

    // Tiny inputs fit the worst-case buffer, which is larger than the literal-only stream.
    for (size_t k = 0; k < 64; ++k)
        EXPECT_GE(Lz4WorstCaseSize(k), 16 + 1 + k + (k >= 15 ? 1 + (k - 15) / 255 : 0));
}

TEST(Lz4Codec, LongRoundTripsUpTo64MiB)
{
    const size_t n = 64u << 20;
    for (const TDataKind& data : {g_dataKinds[0], g_dataKinds[1], g_dataKinds[2]}) {
        const std::vector<uint8_t> in = data.m_make(n, 64);
        RoundTrip(in, EContainer::Plain, 1, std::string(data.m_pName) + " single");
        RoundTrip(in, EContainer::Multi, 15, std::string(data.m_pName) + " multi");
        RoundTrip(in, EContainer::MultiExtended, 15, std::string(data.m_pName) + " multi extended");
    }
    const std::vector<uint8_t> in = RegisterDump(8u << 20, 65);
    RoundTrip(in, EContainer::Extended, 1, "register extended single");
}

TEST(Lz4Codec, LongReferenceLibraryBothWaysAt64MiB)
{
    std::vector<uint8_t> in = RegisterDump(64u << 20, 66);
    const std::vector<uint8_t> tail = RandomBytes(64, 67);
    in.insert(in.end(), tail.begin(), tail.end());
    const std::vector<uint8_t> c = Encode(in, EContainer::Plain);
    EXPECT_EQ(ReferenceDecode(c, in.size()), static_cast<int>(in.size()));

    std::vector<uint8_t> ref(16 + LZ4_compressBound(static_cast<int>(in.size())));
    const int k = LZ4_compress_default(reinterpret_cast<const char*>(in.data()),
                                       reinterpret_cast<char*>(ref.data() + 16), static_cast<int>(in.size()),
                                       static_cast<int>(ref.size() - 16));
    ASSERT_GT(k, 0);
    ref.resize(16 + k);
    std::memcpy(ref.data(), "LZ4 ", 4);
    PutLe32(ref.data() + 4, static_cast<uint32_t>(in.size()));
    PutLe32(ref.data() + 8, static_cast<uint32_t>(ref.size()));
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(ref, out));
    EXPECT_TRUE(out == in);
}

namespace {

// The encoder as a plain reading of its rules: 65,536 lists of positions
// chosen by v ^ (v >> 15) of the four bytes, each capped and pruned as the
// format's window asks; every position before the current one is in them,
// and each search scans its list from the newest entry, taking a candidate
// only when it is strictly longer.
template <bool bExtended>
std::vector<uint8_t> ReferenceEncode(const std::vector<uint8_t>& in)
{
    const size_t window = bExtended ? 16777215 : 65535;
    const size_t cap = bExtended ? 4096 : 2048;
    const size_t keep = bExtended ? 4064 : 2032;
    const size_t period = bExtended ? 16777216 : 65536;
    const size_t n = in.size();
    std::vector<std::vector<size_t>> chains(65536);
    auto value = [&](size_t pos) { return Le32(in.data() + pos); };
    auto chainOf = [](uint32_t v) { return (v ^ (v >> 15)) & 0xFFFF; };
    std::vector<uint8_t> out(16, 0);
    std::memcpy(out.data(), bExtended ? "LZ4e" : "LZ4 ", 4);
    PutLe32(out.data() + 4, static_cast<uint32_t>(n));
    auto ext = [&](size_t rest) {
        while (rest >= 255) {
            out.push_back(255);
            rest -= 255;
        }
        out.push_back(static_cast<uint8_t>(rest));
    };
    auto sequence = [&](size_t from, size_t lits, size_t len, size_t off) {
        const size_t nibble = len ? std::min<size_t>(len - 4, 15) : 0;
        out.push_back(static_cast<uint8_t>((std::min<size_t>(lits, 15) << 4) | nibble));
        if (lits >= 15)
            ext(lits - 15);
        out.insert(out.end(), in.begin() + from, in.begin() + from + lits);
        if (!len)
            return;
        if (bExtended && len >= 19) {
            out.push_back(static_cast<uint8_t>(std::min<size_t>(len - 19, 127) | (off > 65535 ? 0x80 : 0)));
            if (len - 19 >= 127)
                ext(len - 19 - 127);
        }
        out.push_back(static_cast<uint8_t>(off));
        out.push_back(static_cast<uint8_t>(off >> 8));
        if (bExtended && off > 65535)
            out.push_back(static_cast<uint8_t>(off >> 16));
        if (!bExtended && len >= 19)
            ext(len - 19);
    };
    size_t p = 0, anchor = 0, inserted = 0, pruned = 0;
    while (p + 4 <= n) {
        for (; inserted < p; ++inserted) {
            std::vector<size_t>& chain = chains[chainOf(value(inserted))];
            if (chain.size() == cap)
                chain.erase(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(cap - keep));
            chain.push_back(inserted);
        }
        if (p - pruned >= period) {
            for (std::vector<size_t>& chain : chains)
                std::erase_if(chain, [&](size_t c) { return p - c >= window; });
            pruned = p;
        }
        size_t best = 0, bestOff = 0;
        const std::vector<size_t>& chain = chains[chainOf(value(p))];
        for (size_t i = chain.size(); i-- > 0;) {
            const size_t d = p - chain[i];
            if (d > window)
                break;
            if (d < 4 || value(chain[i]) != value(p))
                continue;
            size_t len = 0;
            while (p + len < n && in[p + len] == in[chain[i] + len])
                ++len;
            if (d < 16)
                len = std::min(len, d);
            if (bExtended && d > 65535 && len < 19)
                continue;
            if (len > best) {
                best = len;
                bestOff = d;
            }
        }
        if (!best) {
            ++p;
            continue;
        }
        sequence(anchor, p - anchor, best, bestOff);
        p += best;
        anchor = p;
    }
    sequence(anchor, n - anchor, 0, 0);
    PutLe32(out.data() + 8, static_cast<uint32_t>(out.size()));
    return out;
}

} // namespace

TEST(Lz4Codec, EncoderMatchesAPlainReadingOfItsRules)
{
    // Long enough for the chains to pass the window.
    for (const TDataKind& data : g_dataKinds) {
        for (size_t n : {0u, 7u, 1000u, 140000u}) {
            const std::vector<uint8_t> in = data.m_make(n, 71);
            EXPECT_TRUE(Encode(in, EContainer::Plain) == ReferenceEncode<false>(in)) << data.m_pName << " " << n;
            EXPECT_TRUE(Encode(in, EContainer::Extended) == ReferenceEncode<true>(in)) << data.m_pName << " " << n;
        }
    }
    // Far repeats for the extended format's long offsets.
    std::vector<uint8_t> far = RandomBytes(90000, 72);
    far.insert(far.end(), far.begin(), far.begin() + 30000);
    EXPECT_TRUE(Encode(far, EContainer::Extended) == ReferenceEncode<true>(far));
    EXPECT_TRUE(Encode(far, EContainer::Plain) == ReferenceEncode<false>(far));
}
