// Speed of the registers of solved positions and of the LZ4-format codec.
//
//   registers [MiB [FILE...]]
//
// prints stores and look-ups per second on one thread and on 15 (stores into
// fresh memory, then again after a clear), then the codec's figures on a
// register dump of MiB (default 64) megabytes, beside the reference
// library's on the same data, then the codec's match finder
// beside a bounded one (the bytes it writes and its speed, one block on one
// thread, both formats) on that dump and on each FILE (a table file, say).
#include <lz4.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <random>
#include <thread>
#include <vector>

#include "endgame/EngineWiring.h"
#include "registers/Lz4BlockEncoding.h"
#include "registers/Lz4Codec.h"
#include "registers/TemporaryRegister.h"

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point from) { return std::chrono::duration<double>(TClock::now() - from).count(); }

// Positions of one search: a few pieces that wander, depths of both kinds.
struct TPositionSource {
    std::mt19937 m_rng;
    uint8_t m_board[64] = {};

    explicit TPositionSource(uint32_t seed) : m_rng(seed)
    {
        m_board[4] = 0x41;
        m_board[60] = 0x81;
        m_board[12] = 0x42;
        m_board[50] = 0x82;
        m_board[0] = 0x48;
        m_board[63] = 0x8C;
    }
    void Next(uint8_t* squares)
    {
        static constexpr uint8_t pieces[] = {0x42, 0x82, 0x44, 0x48, 0x4C, 0x50, 0x84, 0x88, 0x8C, 0x90};
        const int from = m_rng() % 64;
        const int to = m_rng() % 64;
        if (m_board[from] != 0x41 && m_board[from] != 0x81 && m_board[to] != 0x41 && m_board[to] != 0x81) {
            m_board[to] = m_board[from] ? m_board[from] : pieces[m_rng() % 10];
            m_board[from] = (m_rng() % 3 == 0) ? pieces[m_rng() % 10] : 0;
        }
        std::memcpy(squares, m_board, 64);
    }
};

// A stream as a saved register holds it: records of two depths and 64
// squares, with a section marker now and then.
std::vector<uint8_t> MakeRegisterDump(size_t nBytes)
{
    std::vector<uint8_t> v;
    v.reserve(nBytes + 80);
    TPositionSource source(7);
    std::mt19937 rng(8);
    while (v.size() < nBytes) {
        if (rng() % 500 == 0) {
            const uint8_t marker[12] = {0xFF, 0xFF, 0xFF, 0xFF, static_cast<uint8_t>(rng()), 2, 0, 0, 1, 0, 0, 0};
            v.insert(v.end(), marker, marker + 12);
        }
        uint8_t rec[68];
        const uint16_t depth = static_cast<uint16_t>(1 + 2 * (rng() % 9));
        const uint16_t mate = (rng() & 1) ? depth : 0;
        const uint16_t noMate = mate ? 0 : depth;
        std::memcpy(rec, &mate, 2);
        std::memcpy(rec + 2, &noMate, 2);
        source.Next(rec + 4);
        v.insert(v.end(), rec, rec + 68);
    }
    v.resize(nBytes);
    return v;
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// Stores, then look-ups of the same positions, on nThreads threads.  Beside
// the rates by the wall clock, the look-ups' rate by the threads' own
// processor time: on a machine that other work shares, threads wait for a
// processor, and this rate times the thread count is what an idle machine
// would give.  With more than one thread the look-ups are also run on one
// thread against the same (larger) table, which tells the cost of the larger
// table apart from that of the threads; and so are the stores, one thread's
// after the others' in the cleared table.
void BenchRegister(unsigned nThreads)
{
    constexpr uint32_t PER_THREAD = 400000;
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashTableSize(0x400000, false);

    std::vector<std::vector<uint8_t>> positions(nThreads);
    for (unsigned t = 0; t < nThreads; ++t) {
        TPositionSource source(100 + t);
        positions[t].resize(size_t{PER_THREAD} * 64);
        for (uint32_t i = 0; i < PER_THREAD; ++i)
            source.Next(positions[t].data() + size_t{i} * 64);
    }

    struct TRun {
        double m_wall;
        double m_cpu;
        uint64_t m_hits;
    };
    auto run = [&](bool bStore, unsigned nRunThreads, unsigned nFirst = 0) {
        std::atomic<uint64_t> nHits{0};
        std::atomic<uint64_t> nCpuNs{0};
        const auto t0 = TClock::now();
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < nRunThreads; ++t) {
            threads.emplace_back([&, t = nFirst + t]() {
                const double c0 = ThreadCpuSeconds();
                uint64_t hits = 0;
                for (uint32_t i = 0; i < PER_THREAD; ++i) {
                    const uint8_t* squares = positions[t].data() + size_t{i} * 64;
                    const uint16_t depth = static_cast<uint16_t>(3 + 2 * (i % 7));
                    if (bStore)
                        reg.StoreSquares(depth, squares, (i & 1) != 0, 2);
                    else
                        hits += reg.LookUp(depth, squares, 0, 0) != REGISTER_UNKNOWN;
                }
                nHits += hits;
                nCpuNs += static_cast<uint64_t>(1e9 * (ThreadCpuSeconds() - c0));
            });
        }
        for (auto& th : threads)
            th.join();
        return TRun{Seconds(t0), 1e-9 * double(nCpuNs.load()), nHits.load()};
    };
    const TRun store = run(true, nThreads);
    const TRun look = run(false, nThreads);
    const double n = double(PER_THREAD) * nThreads;
    std::printf("register %u thread%s: stores/s %.0f look-ups/s %.0f (%llu entries, %.0f%% found); "
                "look-ups per processor second %.0f, stores %.0f\n",
                nThreads, nThreads == 1 ? "" : "s", n / store.m_wall, n / look.m_wall,
                static_cast<unsigned long long>(reg.GetElementsCount()), 100.0 * double(look.m_hits) / n,
                n / look.m_cpu, n / store.m_cpu);
    // The same stores once more after the main table was cleared: the
    // buckets now come back from the pool, as in a register that refills
    // after an emptying or the next problem's, and the kernel's zeroing of
    // fresh pages, which more threads do not speed up, is left out.
    reg.Clear(1, true);
    const TRun again = run(true, nThreads);
    std::printf("register %u thread%s after a clear: stores/s %.0f; stores per processor second %.0f\n", nThreads,
                nThreads == 1 ? "" : "s", n / again.m_wall, n / again.m_cpu);
    if (nThreads > 1) {
        const TRun one = run(false, 1);
        std::printf("register 1 thread on the same table: look-ups/s %.0f; look-ups per processor second %.0f\n",
                    PER_THREAD / one.m_wall, PER_THREAD / one.m_cpu);
        // The same for stores: the others' stores fill the cleared table,
        // then the last thread's go in alone.  Beside the many threads'
        // rate per processor second, this tells what the threads cost one
        // another apart from what the larger table costs.
        reg.Clear(1, true);
        run(true, nThreads - 1);
        const TRun oneStore = run(true, 1, nThreads - 1);
        std::printf("register 1 thread into the same table after a clear: stores/s %.0f; stores per processor second %.0f\n",
                    PER_THREAD / oneStore.m_wall, PER_THREAD / oneStore.m_cpu);
    }
}

template <class F>
double BestOf(int nRuns, F&& f)
{
    double best = 1e30;
    for (int i = 0; i < nRuns; ++i) {
        const auto t0 = TClock::now();
        f();
        best = std::min(best, Seconds(t0));
    }
    return best;
}

void BenchCodec(size_t nBytes)
{
    const std::vector<uint8_t> dump = MakeRegisterDump(nBytes);
    const double mb = double(nBytes) / 1e6;

    // Ours: the container the register files use, and one block.
    uint8_t* multi = nullptr;
    size_t nMulti = 0;
    const double oursCompress = BestOf(3, [&]() {
        std::free(multi);
        multi = nullptr;
        if (!Lz4CompressAdaptive(dump.data(), dump.size(), &multi, nMulti))
            std::abort();
    });
    uint8_t* single = nullptr;
    size_t nSingle = 0;
    const double oursSingleCompress = BestOf(3, [&]() {
        std::free(single);
        single = nullptr;
        if (!Lz4Compress(dump.data(), dump.size(), &single, nSingle))
            std::abort();
    });

    // The reference library on the same data.
    std::vector<char> ref(LZ4_compressBound(static_cast<int>(nBytes)));
    int nRef = 0;
    const double refCompress = BestOf(3, [&]() {
        nRef = LZ4_compress_default(reinterpret_cast<const char*>(dump.data()), ref.data(),
                                    static_cast<int>(nBytes), static_cast<int>(ref.size()));
        if (nRef <= 0)
            std::abort();
    });

    std::vector<uint8_t> out(nBytes + 32);
    auto decodeOurs = [&](const uint8_t* c, size_t n) {
        uint8_t* p = out.data();
        size_t cap = out.size();
        if (!LZ4Block::Decode(c, n, &p, cap) || cap != nBytes || p != out.data())
            std::abort();
    };
    const double oursDecompress = BestOf(5, [&]() { decodeOurs(single, nSingle); });
    const double oursMultiDecompress = BestOf(5, [&]() { decodeOurs(multi, nMulti); });
    const double refDecompress = BestOf(5, [&]() {
        if (LZ4_decompress_safe(ref.data(), reinterpret_cast<char*>(out.data()), nRef, static_cast<int>(nBytes)) !=
            static_cast<int>(nBytes))
            std::abort();
    });
    if (std::memcmp(out.data(), dump.data(), nBytes) != 0)
        std::abort();
    // Our decoder on the reference library's stream.
    std::vector<uint8_t> refContainer(16 + nRef);
    std::memcpy(refContainer.data(), "LZ4 ", 4);
    const uint32_t sizes[3] = {static_cast<uint32_t>(nBytes), static_cast<uint32_t>(refContainer.size()), 0};
    std::memcpy(refContainer.data() + 4, sizes, 12);
    std::memcpy(refContainer.data() + 16, ref.data(), nRef);
    const double oursOnRef = BestOf(5, [&]() { decodeOurs(refContainer.data(), refContainer.size()); });

    std::printf("codec data: register dump %.1f MB; ours %.1f MB (multi-block \"lz4 \"), %.1f MB (\"LZ4 \"); liblz4 %.1f MB\n",
                mb, nMulti / 1e6, nSingle / 1e6, nRef / 1e6);
    std::printf("codec decompress MB/s %.0f liblz4 %.0f\n", mb / oursDecompress, mb / refDecompress);
    std::printf("codec compress MB/s %.0f liblz4 %.0f\n", mb / oursCompress, mb / refCompress);
    std::printf("codec decompress MB/s, multi-block %.0f, ours on the liblz4 stream %.0f\n", mb / oursMultiDecompress,
                mb / oursOnRef);
    std::printf("codec compress MB/s, one block on one thread %.1f\n", mb / oursSingleCompress);
    std::free(multi);
    std::free(single);
}

// A bounded match finder for comparison with the codec's: the newest
// position of each hash of four bytes and, per position, the distance back
// to the previous one of the same hash, followed for four steps after the
// offsets of the last four matches; a match is extended back into its
// literals, positions inside matches stay out of the table, and the step
// grows through data without matches.  Its streams follow the same rules,
// so the codec's decoder reads them.
template <bool bExtended>
uint8_t* WriteBoundedChainSequences(const uint8_t* in, size_t n, uint8_t* op)
{
    using lz4_block::ReadLE32;
    constexpr size_t WINDOW = bExtended ? 16777215 : 65535;
    constexpr unsigned HASH_BITS = 16;
    constexpr unsigned MAX_STEPS = 4;
    constexpr size_t GOOD_ENOUGH = 64;
    constexpr size_t RECENT_OFFSETS = 4;
    constexpr size_t SKIP_TRIGGER = 6;
    constexpr size_t MAX_SKIP = 16;
    const size_t nChainMask = std::bit_ceil(std::clamp<size_t>(n, 1, WINDOW + 1)) - 1;
    std::unique_ptr<uint32_t[]> heads(new (std::nothrow) uint32_t[size_t{1} << HASH_BITS]());
    std::unique_ptr<uint32_t[]> deltas(new (std::nothrow) uint32_t[nChainMask + 1]);
    if (!heads || !deltas)
        return nullptr;
    const auto hashOf = [](uint32_t v) { return (v * 2654435761u) >> (32 - HASH_BITS); };

    const size_t nLastSearchable = n >= 4 ? n - 3 : 0;
    size_t p = 0;
    size_t anchor = 0;
    size_t recent[RECENT_OFFSETS] = {};
    size_t misses = 0;
    while (p < nLastSearchable) {
        const size_t remaining = n - p;
        const uint32_t v = ReadLE32(in + p);
        const uint32_t nHash = hashOf(v);
        size_t best = 0;
        size_t bestOffset = 0;
        auto backwards = [&](size_t d, size_t nWanted) {
            size_t k = 0;
            while (k < nWanted && p - k > anchor && p - k > d && in[p - k - 1] == in[p - k - 1 - d])
                ++k;
            return k;
        };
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
            const size_t len = 4 + lz4_block::CommonPrefix(c + 4, in + p + 4, limit - 4);
            if (len <= best || (bFar && len < 19 && len + backwards(d, 19 - len) < 19))
                return;
            best = len;
            bestOffset = d;
        };
        for (const size_t d : recent)
            consider(d);
        size_t c = size_t{heads[nHash]} - 1;
        for (unsigned nStep = 0; nStep < MAX_STEPS && c != SIZE_MAX && best < GOOD_ENOUGH && best < remaining; ++nStep) {
            const size_t d = p - c;
            if (d > WINDOW)
                break;
            consider(d);
            const size_t nDelta = deltas[c & nChainMask];
            if (nDelta == 0)
                break;
            c -= nDelta;
        }
        const size_t nPrevious = heads[nHash];
        const size_t nDelta = p + 1 - nPrevious;
        deltas[p & nChainMask] = static_cast<uint32_t>(nPrevious != 0 && nDelta <= WINDOW ? nDelta : 0);
        heads[nHash] = static_cast<uint32_t>(p + 1);

        if (best == 0) {
            p += 1 + std::min(misses++ >> SKIP_TRIGGER, MAX_SKIP - 1);
            continue;
        }
        misses = 0;
        const size_t end = p + best;
        const size_t nBack = backwards(bestOffset, bestOffset >= 16 ? SIZE_MAX : bestOffset - best);
        p -= nBack;
        best += nBack;
        op = lz4_block::WriteSequence<bExtended>(op, in + anchor, p - anchor, best, bestOffset);
        p = end;
        anchor = p;
        size_t r = 0;
        while (r + 1 < RECENT_OFFSETS && recent[r] != bestOffset)
            ++r;
        for (; r > 0; --r)
            recent[r] = recent[r - 1];
        recent[0] = bestOffset;
    }
    return lz4_block::WriteSequence<bExtended>(op, in + anchor, n - anchor, 0, 0);
}

// One line per finder and format: the container's bytes, the speed of one
// block on one thread (one run), and a check that the codec's decoder gives
// the data back.
void BenchMatchFinders(const char* pName, const std::vector<uint8_t>& data)
{
    const double mb = double(data.size()) / 1e6;
    auto line = [&](const char* pFinder, const char* pFormat, auto encode) {
        uint8_t* c = nullptr;
        size_t nC = 0;
        const double s = BestOf(1, [&]() {
            std::free(c);
            c = nullptr;
            if (!encode(&c, nC))
                std::abort();
        });
        uint8_t* back = nullptr;
        size_t nBack = 0;
        if (!LZ4Block::Decode(c, nC, &back, nBack) || nBack != data.size() || std::memcmp(back, data.data(), nBack) != 0)
            std::abort();
        std::free(back);
        std::free(c);
        std::printf("match finder %-14s %s on %s %.1f MB: %.3f MB, %.1f MB/s\n", pFinder, pFormat, pName, mb, nC / 1e6,
                    mb / s);
    };
    const uint8_t* in = data.data();
    const size_t n = data.size();
    line("codec's chains", "\"LZ4 \"", [&](uint8_t** pp, size_t& k) { return Lz4Compress(in, n, pp, k); });
    line("bounded chains", "\"LZ4 \"", [&](uint8_t** pp, size_t& k) {
        return lz4_block::EncodeSingleBlock<false>(in, n, pp, k, true, WriteBoundedChainSequences<false>);
    });
    line("codec's chains", "\"LZ4e\"", [&](uint8_t** pp, size_t& k) { return Lz4eCompress(in, n, pp, k); });
    line("bounded chains", "\"LZ4e\"", [&](uint8_t** pp, size_t& k) {
        return lz4_block::EncodeSingleBlock<true>(in, n, pp, k, true, WriteBoundedChainSequences<true>);
    });
}

} // namespace

int main(int argc, char** argv)
{
    WireEngine();
    const size_t nMiB = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    BenchRegister(1);
    BenchRegister(15);
    BenchCodec(nMiB << 20);
    // A quarter of the dump: the extended search is slow on it.
    BenchMatchFinders("register dump", MakeRegisterDump(std::max<size_t>(nMiB << 18, 1 << 20)));
    for (int i = 2; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file.is_open()) {
            std::fprintf(stderr, "registers: cannot read %s\n", argv[i]);
            return 2;
        }
        BenchMatchFinders(argv[i], std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
    return 0;
}
