#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "board/node/Chessboard.h"
#include "platform/MessageBox.h"
#include "registers/RegisterPool.h"
#include "registers/RegisterSettings.h"
#include "registers/TemporaryRegister.h"
#include "platform/TestTempDirectory.h"
#include "settings/Options.h"
#include "support/PageAdvice.h"

namespace {

struct TPosition {
    uint8_t m_squares[64] = {};
};

TPosition MakePosition(int i)
{
    TPosition p;
    p.m_squares[4] = WHITE_KING;
    p.m_squares[62] = BLACK_KING;
    p.m_squares[8 + i % 40] = WHITE_QUEEN;
    p.m_squares[48 + (i / 40) % 12] = BLACK_PAWN;
    return p;
}

struct Register : ::testing::Test {
    TAggregatedTemporaryChessboardRegister reg;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        reg.SetHashTableSize(1024, false);
        reg.m_nMaxElements.store(1u << 30); // room for every store of a test
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned) {
            boxes.push_back(caption + ": " + text);
            return platform::IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler(nullptr);
        CheckTempRegCoherency.store(false);
    }

    bool Store(int i, uint16_t d, bool bMate, uint8_t nPass = 1)
    {
        return reg.StoreSquares(d, MakePosition(i).m_squares, bMate, nPass);
    }
    TRegisterDepthWord Word(int i) { return reg.GetDepthWord(MakePosition(i).m_squares); }
    uint8_t LookUp(int i, uint16_t d, uint32_t mask = 0, uint32_t hp = 0)
    {
        return reg.LookUp(d, MakePosition(i).m_squares, mask, hp);
    }
    TSubRegister* Sub(uint32_t mask, uint32_t hp) { return reg.FindSubregister(HeuristicsKey(mask, hp)); }
};

} // namespace

TEST_F(Register, MainStoreKeepsTheShortestMateAndTheLongestNoMate)
{
    struct TCase {
        std::vector<std::pair<uint16_t, bool>> stores;
        uint16_t mate;
        uint16_t noMate;
    };
    const TCase cases[] = {
        {{{7, true}, {5, true}}, 5, 0},
        {{{5, true}, {7, true}}, 5, 0},
        {{{9, false}, {7, false}}, 0, 9},
        {{{7, false}, {9, false}}, 0, 9},
        {{{5, false}, {9, true}}, 9, 5},
        // No mate within 7 against a mate within 5, in a pass with heuristics: repaired.
        {{{5, true}, {7, false}}, 5, 3},
        {{{1, true}, {3, false}}, 1, 0},
    };
    int i = 0;
    for (const TCase& c : cases) {
        ++i;
        bool bFirst = true;
        for (const auto& [d, bMate] : c.stores) {
            EXPECT_EQ(Store(i, d, bMate), bFirst) << i;
            bFirst = false;
        }
        EXPECT_EQ(Word(i), MakeDepthWord(c.mate, c.noMate)) << i;
    }
    EXPECT_EQ(reg.GetElementsCount(), 7u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Register, IncoherenceOutsideTheHeuristicPassesIsKeptAndReportedWithNoLockHeld)
{
    CheckTempRegCoherency.store(true);
    bool bFree = false;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned) {
        // The box waits for the user: no bucket or table lock may be held meanwhile.
        const TPosition p = MakePosition(1);
        bFree = (reg.m_hashTable.BucketFor(GetRegisterHash(p.m_squares)).m_word.load() &
                 TRegisterBucketWord::SPIN_BIT) == 0 &&
                reg.m_tableLock.m_nShared.load() == 0;
        boxes.push_back(caption + ": " + text);
        return platform::IDOK;
    });
    Store(1, 5, true, 2);
    Store(1, 7, false, 2); // the pass without heuristics
    EXPECT_EQ(Word(1), MakeDepthWord(5, 7));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(bFree);
    EXPECT_EQ(boxes[0], "Error: 6k1/p7/8/8/8/8/1Q6/4K3\n\nnMoves=7, bThereIsMate=0\nMovesMate=5, MovesNoMate=7");

    // A problem in safe mode keeps the entry as well, with the option off silently.
    CheckTempRegCoherency.store(false);
    TRegisterSettings problem;
    problem.m_bSafeMode = 1;
    reg.StoreSquares(5, MakePosition(2).m_squares, true, 1, &problem);
    reg.StoreSquares(9, MakePosition(2).m_squares, false, 1, &problem);
    EXPECT_EQ(Word(2), MakeDepthWord(5, 9));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Register, ShortResultsNeedTheKeepFlag)
{
    reg.m_bKeepShortResults.store(0);
    EXPECT_FALSE(Store(1, 3, true));
    EXPECT_EQ(Word(1), 0u);
    reg.StoreUnderHeuristics(3, MakePosition(1).m_squares, 4, 0);
    EXPECT_EQ(Sub(4, 0), nullptr);
    EXPECT_TRUE(Store(1, 5, true));
    reg.m_bKeepShortResults.store(1);
    EXPECT_TRUE(Store(2, 3, true));
    EXPECT_EQ(Word(2), MakeDepthWord(3, 0));
}

TEST_F(Register, LookUpAnswers)
{
    Store(1, 7, true);
    EXPECT_EQ(LookUp(1, 5), REGISTER_UNKNOWN);
    EXPECT_EQ(LookUp(1, 7), REGISTER_MATE);
    EXPECT_EQ(LookUp(1, 9), REGISTER_MATE);
    Store(2, 5, false);
    EXPECT_EQ(LookUp(2, 5), REGISTER_NO_MATE);
    EXPECT_EQ(LookUp(2, 3), REGISTER_NO_MATE);
    EXPECT_EQ(LookUp(2, 7, 0x4, 9), REGISTER_UNKNOWN);
    reg.StoreUnderHeuristics(7, MakePosition(2).m_squares, 0x4, 9);
    EXPECT_EQ(LookUp(2, 7, 0x4, 9), REGISTER_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(LookUp(2, 9, 0x4, 9), REGISTER_UNKNOWN);
    EXPECT_EQ(LookUp(2, 7, 0x4, 8), REGISTER_UNKNOWN) << "another key";
    EXPECT_EQ(LookUp(3, 7), REGISTER_UNKNOWN);
    // A no-mate kept under the empty mask is never read as one.
    reg.StoreUnderHeuristics(7, MakePosition(3).m_squares, 0, 9);
    EXPECT_EQ(LookUp(3, 7, 0, 9), REGISTER_UNKNOWN);

    // The shortest known mate, rounded up to the asked parity.
    Store(4, 5, true);
    Store(5, 6, true);
    EXPECT_EQ(reg.FindShortestMateDepth(9, MakePosition(4).m_squares, 0, 0), 5);
    EXPECT_EQ(reg.FindShortestMateDepth(9, MakePosition(5).m_squares, 0, 0), 7);
    EXPECT_EQ(reg.FindShortestMateDepth(3, MakePosition(4).m_squares, 0, 0), static_cast<int8_t>(REGISTER_UNKNOWN));
    EXPECT_EQ(reg.FindShortestMateDepth(5, MakePosition(2).m_squares, 0, 0), 0);

    // A longer mate is accepted from d2 on.
    EXPECT_EQ(reg.LookUpWithLongerMate(5, 3, MakePosition(1).m_squares, 0, 0), REGISTER_LONGER_MATE);
    EXPECT_EQ(reg.LookUpWithLongerMate(5, 7, MakePosition(1).m_squares, 0, 0), REGISTER_UNKNOWN);
    EXPECT_EQ(reg.LookUpWithLongerMate(7, 9, MakePosition(1).m_squares, 0, 0), REGISTER_MATE);
    EXPECT_EQ(reg.LookUpWithLongerMate(7, 9, MakePosition(2).m_squares, 0x4, 9), REGISTER_NO_MATE_UNDER_HEURISTICS);

    // The sub-register alone.
    EXPECT_EQ(reg.LookUpSubregister(7, 1, MakePosition(2).m_squares, 0x4, 9), 0);
    EXPECT_EQ(reg.LookUpSubregister(9, 1, MakePosition(2).m_squares, 0x4, 9), 0);
    EXPECT_EQ(reg.LookUpSubregister(7, 1, MakePosition(1).m_squares, 0x4, 9), REGISTER_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(reg.LookUpSubregister(7, 1, MakePosition(2).m_squares, 0x5, 9), REGISTER_NO_MATE_UNDER_HEURISTICS);
}

TEST_F(Register, SharedLookupsOfOneTable)
{
    // The main register's probe with a longer mate.
    const TPosition q = MakePosition(2);
    const uint32_t hq = GetRegisterHash(q.m_squares);
    EXPECT_EQ(reg.LookupSharedWithLongerMate(1, 1, q.m_squares, hq), REGISTER_UNKNOWN);
    Store(2, 5, true);
    EXPECT_EQ(reg.LookupSharedWithLongerMate(5, 9, q.m_squares, hq), 1);
    EXPECT_EQ(reg.LookupSharedWithLongerMate(3, 3, q.m_squares, hq), 2);
    EXPECT_EQ(reg.LookupSharedWithLongerMate(3, 4, q.m_squares, hq), REGISTER_UNKNOWN);

    // A heuristics sub-register's two probes.
    const TPosition p = MakePosition(1);
    const uint32_t h = GetRegisterHash(p.m_squares);
    reg.InsertSection(10, p.m_squares, 0x10, 2, true);
    reg.InsertSection(5, q.m_squares, 0x10, 2, false);
    TSubRegister* pSub = Sub(0x10, 2);
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub->LookupShared(1, 1, MakePosition(3).m_squares, GetRegisterHash(MakePosition(3).m_squares)),
              REGISTER_UNKNOWN);
    EXPECT_EQ(pSub->LookupSharedNoMate(10, p.m_squares, h), 0);
    EXPECT_EQ(pSub->LookupSharedNoMate(11, p.m_squares, h), REGISTER_UNKNOWN);
    EXPECT_EQ(pSub->LookupShared(10, 1, p.m_squares, h), 0);
    EXPECT_EQ(pSub->LookupShared(1, 5, q.m_squares, hq), 1);
    EXPECT_EQ(pSub->LookupShared(1, 6, q.m_squares, hq), 0);
}

// Without a limit the register keeps exact results only: a no-mate found
// under heuristics is dropped then, while a mate, an exact no-mate and a
// register file's heuristics section are still kept.
TEST_F(Register, ALimitOfZeroKeepsNoNoMateUnderHeuristics)
{
    for (uint32_t nMax : {0u, 100u}) {
        TAggregatedTemporaryChessboardRegister r;
        r.SetHashTableSize(1024, false);
        r.m_nMaxElements.store(nMax);
        r.StoreUnderHeuristics(7, MakePosition(1).m_squares, 0x4, 16);
        r.InsertSection(5, MakePosition(2).m_squares, 0x4, 16, true);
        EXPECT_TRUE(r.StoreSquares(7, MakePosition(3).m_squares, true, 1));
        EXPECT_TRUE(r.StoreSquares(5, MakePosition(4).m_squares, false, 1));
        EXPECT_EQ(r.LookUp(7, MakePosition(1).m_squares, 0x4, 16),
                  nMax == 0 ? REGISTER_UNKNOWN : REGISTER_NO_MATE_UNDER_HEURISTICS)
            << nMax;
        EXPECT_EQ(r.GetSecondaryCount(), nMax == 0 ? 1u : 2u) << nMax;
        EXPECT_EQ(r.LookUp(5, MakePosition(2).m_squares, 0x4, 16), REGISTER_NO_MATE_UNDER_HEURISTICS) << nMax;
        EXPECT_EQ(r.LookUp(7, MakePosition(3).m_squares, 0, 0), REGISTER_MATE) << nMax;
        EXPECT_EQ(r.LookUp(5, MakePosition(4).m_squares, 0, 0), REGISTER_NO_MATE) << nMax;
    }
}

// The limit test answers as the count does, at every count a store on one
// thread or many leaves: the table's, a sub-register's and their sum.
TEST_F(Register, TheLimitTestAnswersAsTheCountDoes)
{
    auto expectAgrees = [this](const char* when) {
        const uint32_t nCount = reg.GetElementsCount();
        for (uint32_t n = nCount > 5000 ? nCount - 5000 : 0; n <= nCount + 5000; ++n)
            ASSERT_EQ(reg.HoldsAtLeast(n), nCount >= n) << when << ", count " << nCount << ", n " << n;
    };
    expectAgrees("empty");
    for (int i = 0; i < 300; ++i) {
        Store(i, static_cast<uint16_t>(5 + i % 3), i % 2 == 0);
        reg.InsertSection(7, MakePosition(i).m_squares, 0x10, 2, true);
        const uint32_t nCount = reg.GetElementsCount();
        ASSERT_FALSE(reg.HoldsAtLeast(nCount + 1)) << i;
        ASSERT_TRUE(reg.HoldsAtLeast(nCount)) << i;
    }
    expectAgrees("one thread");
    const uint32_t nBefore = reg.GetElementsCount();
    static constexpr int kBlackRookSquares[3] = {60, 61, 63};
    std::vector<std::thread> threads;
    for (int t = 0; t < 15; ++t)
        threads.emplace_back([this, t]() {
            for (int i = 0; i < 600; ++i) {
                const int k = t * 600 + i;
                // Two rooks on squares the position's other men never take
                // (a1-d1, f1-h1; e8, f8, h8 beside the king on g8) make
                // every k a position of its own.
                TPosition p = MakePosition(k);
                p.m_squares[(k / 480) % 7 + ((k / 480) % 7 >= 4)] = WHITE_ROOK;
                p.m_squares[kBlackRookSquares[(k / 3360) % 3]] = BLACK_ROOK;
                reg.StoreSquares(7, p.m_squares, true, 1);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(reg.GetElementsCount(), nBefore + 15u * 600u);
    expectAgrees("fifteen threads");
    reg.RemoveNMovers(7);
    expectAgrees("after a removal");
}

TEST_F(Register, SubRegisterKeepsTheLongestAndCountsItsEntries)
{
    reg.InsertSection(7, MakePosition(1).m_squares, 0x10, 2, false);
    reg.InsertSection(5, MakePosition(1).m_squares, 0x10, 2, false);
    reg.InsertSection(5, MakePosition(1).m_squares, 0x10, 2, true);
    reg.InsertSection(3, MakePosition(1).m_squares, 0x10, 2, true);
    reg.StoreUnderHeuristics(9, MakePosition(2).m_squares, 0x10, 2);
    TSubRegister* pSub = Sub(0x10, 2);
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub->GetDepthWord(MakePosition(1).m_squares), MakeDepthWord(7, 5));
    EXPECT_EQ(pSub->GetDepthWord(MakePosition(2).m_squares), MakeDepthWord(0, 9));
    EXPECT_EQ(reg.GetSecondaryCount(), 2u);
    EXPECT_EQ(reg.GetElementsCount(), 2u);
    EXPECT_EQ(pSub->m_pOwner, &reg);
}

TEST_F(Register, RemoveNMoversKeepsDoubtfulNoMatesTwoPliesLonger)
{
    Store(1, 5, true);
    Store(2, 5, false);
    Store(3, 7, false);
    reg.StoreUnderHeuristics(4, MakePosition(4).m_squares, 1, 0);
    reg.StoreUnderHeuristics(3, MakePosition(5).m_squares, 1, 0);
    EXPECT_EQ(reg.RemoveNMovers(5), 3u);
    EXPECT_EQ(Word(1), 0u);
    EXPECT_EQ(Word(2), 0u);
    EXPECT_EQ(Word(3), MakeDepthWord(0, 7));
    EXPECT_EQ(Sub(1, 0)->GetDepthWord(MakePosition(4).m_squares), MakeDepthWord(0, 4));
    EXPECT_EQ(Sub(1, 0)->GetDepthWord(MakePosition(5).m_squares), 0u);
    EXPECT_EQ(reg.GetElementsCount(), 2u);
    EXPECT_EQ(reg.GetSecondaryCount(), 1u);
}

TEST_F(Register, DoubtCountsDecideWhenASubRegisterIsEmptied)
{
    for (int i = 0; i < 5; ++i)
        reg.StoreUnderHeuristics(9, MakePosition(i).m_squares, 0x20, 1);
    reg.StoreUnderHeuristics(9, MakePosition(0).m_squares, 0x40, 1);
    reg.AddDoubtfulUse(0x20, 1);
    reg.AddDoubtfulUse(0x20, 1);
    EXPECT_EQ(reg.RemoveDoubtful(0x20, 1), 0u);
    EXPECT_EQ(reg.RemoveDoubtful(0x20, 1), 0u);
    EXPECT_EQ(reg.GetSecondaryCount(), 6u);
    EXPECT_EQ(reg.RemoveDoubtful(0x20, 1), 5u);
    EXPECT_EQ(reg.GetSecondaryCount(), 1u);
    ASSERT_NE(Sub(0x20, 1), nullptr) << "emptied in place";
    EXPECT_EQ(Sub(0x20, 1)->GetElementsCount(), 0u);

    // Only keys with a doubt count of 0 are freed; 0x40 never had one.
    reg.StoreUnderHeuristics(9, MakePosition(1).m_squares, 0x20, 1);
    EXPECT_EQ(reg.FreeUnusedSubregisters(), 1u);
    EXPECT_EQ(Sub(0x40, 1)->GetElementsCount(), 1u);
}

TEST_F(Register, ClearByPart)
{
    Store(1, 5, true);
    reg.StoreUnderHeuristics(9, MakePosition(1).m_squares, 0x20, 1);
    reg.AddDoubtfulUse(0x20, 1);
    reg.Clear(static_cast<int8_t>(255), true); // the sub-registers only
    EXPECT_EQ(Word(1), MakeDepthWord(5, 0));
    EXPECT_TRUE(reg.m_subregisters.empty());
    EXPECT_EQ(reg.GetElementsCount(), 1u);
    EXPECT_EQ(reg.m_doubtCounts.size(), 1u) << "doubt counts stay";

    reg.StoreUnderHeuristics(9, MakePosition(1).m_squares, 0x20, 1);
    reg.Clear(1, true); // the main table only, its array kept
    EXPECT_EQ(Word(1), 0u);
    EXPECT_TRUE(reg.m_hashTable.HasBuckets());
    EXPECT_EQ(reg.GetElementsCount(), 1u);
    reg.Clear(0, true);
    EXPECT_FALSE(reg.m_hashTable.HasBuckets());
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    EXPECT_FALSE(Store(1, 5, true)) << "no table, no store";
}

// A table that was never stored into is cleared without a walk over its
// buckets; one stored into, however it came by its entries (stores, a
// resize that moves them, an exchange with another register), is emptied by
// every clear, and again after it is stored into anew.
TEST_F(Register, EveryClearEmptiesWhatWasStoredSinceTheLast)
{
    TAggregatedTemporaryChessboardRegister other;
    other.SetHashTableSize(1024, false);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 40; ++i)
            Store(i, 7, true);
        if (round == 1)
            reg.SetHashTableSize(2048, true);
        if (round == 2)
            reg.Swap(other);
        TAggregatedTemporaryChessboardRegister& holder = round == 2 ? other : reg;
        EXPECT_EQ(holder.m_hashTable.CountEntries(), 40u);
        EXPECT_EQ(holder.LookUp(7, MakePosition(39).m_squares, 0, 0), REGISTER_MATE);
        holder.Clear(1, true);
        EXPECT_EQ(holder.m_hashTable.CountEntries(), 0u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(holder.GetDepthWord(MakePosition(i).m_squares), 0u) << i;
        if (round == 2)
            reg.Swap(other);
    }
    EXPECT_EQ(reg.m_hashTable.CountEntries(), 0u);
    EXPECT_EQ(other.m_hashTable.CountEntries(), 0u);
}

// While the program closes, a clear that keeps the tables still empties them;
// one that frees them gives them up whole, and the register is empty all the
// same: nothing found, nothing stored, and an empty table once sized again.
TEST_F(Register, ClearsWhileTheProgramClosesLeaveTheRegisterEmpty)
{
    struct TClosing {
        TClosing() { SetRegisterPoolClosing(true); }
        ~TClosing() { SetRegisterPoolClosing(false); }
    };
    auto fill = [this] {
        for (int i = 0; i < 40; ++i)
            Store(i, 7, true);
        reg.StoreUnderHeuristics(9, MakePosition(1).m_squares, 0x20, 1);
    };
    fill();
    {
        const TClosing closing;
        reg.Clear(1, true);
        EXPECT_TRUE(reg.m_hashTable.HasBuckets());
        EXPECT_EQ(reg.m_hashTable.CountEntries(), 0u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(Word(i), 0u) << i;
        fill();
        reg.Clear(0, true);
        EXPECT_FALSE(reg.m_hashTable.HasBuckets());
        EXPECT_TRUE(reg.m_subregisters.empty());
        EXPECT_EQ(reg.GetElementsCount(), 0u);
        EXPECT_EQ(LookUp(3, 7), REGISTER_UNKNOWN);
        EXPECT_FALSE(Store(1, 5, true)) << "no table, no store";
    }
    reg.SetHashTableSize(1024, false);
    EXPECT_EQ(reg.m_hashTable.CountEntries(), 0u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(Word(i), 0u) << i;
    EXPECT_TRUE(Store(2, 7, true));
    EXPECT_EQ(LookUp(2, 7), REGISTER_MATE);
}

TEST_F(Register, SizingKeepsEntriesOfEveryTable)
{
    for (int i = 0; i < 300; ++i) {
        Store(i, 7, true);
        reg.StoreUnderHeuristics(9, MakePosition(i).m_squares, 0x20, 1);
    }
    reg.SetHashTableSize(0x4000, true);
    EXPECT_EQ(reg.m_hashTable.m_nBuckets, 0x4000u);
    EXPECT_EQ(Sub(0x20, 1)->m_hashTable.m_nBuckets, 0x4000u);
    EXPECT_EQ(reg.GetElementsCount(), 600u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(LookUp(i, 7), REGISTER_MATE);
        EXPECT_EQ(Sub(0x20, 1)->GetDepthWord(MakePosition(i).m_squares), MakeDepthWord(0, 9));
    }
    reg.SetHashTableSize(0x4000, false);
    EXPECT_EQ(reg.GetElementsCount(), 0u);
}

// Sizing runs while another thread's stores create sub-registers with the
// size it sets: nothing stored is lost, and no field is shared unguarded.
TEST_F(Register, SizingWhileStoresCreateSubRegisters)
{
    std::atomic<bool> bDone{false};
    std::thread sizer([&] {
        for (uint32_t n = 0; !bDone.load(); ++n)
            reg.SetHashTableSize(n % 2 ? 2048 : 1024, true);
    });
    for (int i = 0; i < 200; ++i)
        reg.StoreUnderHeuristics(9, MakePosition(i).m_squares, 0x40 + i % 8, 1);
    bDone.store(true);
    sizer.join();
    for (int i = 0; i < 200; ++i) {
        TSubRegister* pSub = Sub(0x40 + i % 8, 1);
        ASSERT_NE(pSub, nullptr);
        EXPECT_EQ(pSub->GetDepthWord(MakePosition(i).m_squares), MakeDepthWord(0, 9)) << i;
    }
}

TEST(RegisterLimits, MemoryLimitsFromTheAllowance)
{
    TChessboardRegister reg;
    reg.SetMemoryLimits(16ull << 30, 1024);
    EXPECT_EQ(reg.m_nMemoryTotal, 1073741824u);
    EXPECT_EQ(reg.m_nByteLimit, 783831531u);
    EXPECT_EQ(reg.m_nMaxElements.load(), 8164911u);
    reg.SetMemoryLimits(1ull << 30, 4096); // the machine's memory bounds it
    EXPECT_EQ(reg.m_nMemoryTotal, 1ull << 30);
}

TEST(RegisterKey, PassMarker)
{
    uint8_t squares[64] = {};
    squares[1] = WHITE_KING;
    EXPECT_EQ(PlacePassMarker(squares, 0), 255);
    EXPECT_EQ(PlacePassMarker(squares, 3), 255);
    EXPECT_EQ(PlacePassMarker(squares, 1), 3);
    EXPECT_EQ(squares[3], BLACK_BISHOP);
    EXPECT_EQ(PlacePassMarker(squares, 2), 0);

    TChessboard node;
    node.m_squares[0] = WHITE_KING;
    node.m_moveFlags = 2;
    {
        TPassMarkerGuard guard(node);
        EXPECT_EQ(node.m_squares[2], BLACK_BISHOP);
    }
    EXPECT_EQ(node.m_squares[2], EMPTY);
}

// Every square of the marker's parity taken: nothing is written past the
// board, and the node is not a register key.
TEST(RegisterKey, PassMarkerWithoutRoom)
{
    TChessboard node;
    for (int s = 1; s < 64; s += 2)
        node.m_squares[s] = BLACK_PAWN;
    node.m_moveFlags = 1;
    const TChessboard before = node;
    {
        TPassMarkerGuard guard(node);
        EXPECT_FALSE(guard.IsKeyComplete());
    }
    EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    uint8_t squares[64];
    std::memcpy(squares, node.m_squares, 64);
    EXPECT_EQ(PlacePassMarker(squares, 1), PASS_MARKER_NO_ROOM);
    node.m_moveFlags = 2; // the even squares are free
    TPassMarkerGuard guard(node);
    EXPECT_TRUE(guard.IsKeyComplete());
}

TEST(RegisterStatsText, Texts)
{
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashTableSize(16, false);
    reg.m_nMaxElements.store(1000);
    TRegisterStats empty = reg.GetStats();
    EXPECT_EQ(empty.ToString(),
              "Elements count = 0\nMax. elements count = 1000\n\nMate elements = 0\n\nNo mate elements = 0\n\n"
              "Doubtful elements = 0\n\nNot doubtful elements = 0\n\n");

    uint8_t a[64] = {};
    a[0] = WHITE_KING;
    uint8_t b[64] = {};
    b[1] = WHITE_KING;
    reg.StoreSquares(5, a, true, 1);
    reg.StoreSquares(3, a, false, 1);
    reg.StoreSquares(5, b, true, 1);
    reg.StoreUnderHeuristics(7, a, 1, 0);
    const TRegisterStats stats = reg.GetStats();
    EXPECT_EQ(stats.m_nElements, 3u);
    EXPECT_EQ(stats.ToString(),
              "Elements count = 3\nCurrent capacity = " + std::to_string(stats.m_nCapacity) + " (" +
                  std::to_string(stats.m_nCapacity * 100 / 3) + "%)\nMax. elements count = 1000\n\n"
                  "Mate elements = 2 (#3 2)\n\nNo mate elements = 1 (#2 1)\n\nDoubtful elements = 1 (#4 1)\n\n"
                  "Not doubtful elements = 0\n\n");

    // With buckets emptied the capacity stays and no percentage is printed.
    reg.Clear(0, true);
    reg.SetHashTableSize(16, false);
    reg.StoreSquares(5, a, true, 1);
    reg.RemoveNMovers(5);
    const TRegisterStats left = reg.GetStats();
    EXPECT_EQ(left.ToString().substr(0, 41), "Elements count = 0\nCurrent capacity = 8\nM");

    TPositionSetStats none;
    EXPECT_EQ(none.ToString(), "Total number of positions: 0\n#n range: #32768-#1\nTotal number of 'mate' positions: 0\n"
                               "Total number of 'no mate' positions: 0\nTotal number of 'mate doubtful' positions: 0\n"
                               "Total number of 'mate not doubtful' positions: 0");
}

// The board-level test

// The register's debug log in the working folder is not written through a
// link planted at its name.
TEST_F(Register, TheInfoLogDoesNotFollowALink)
{
    TTestWorkingDirectory dir;
    WriteTextFile(dir.Path() / "victim", "keep\n");
    std::filesystem::create_symlink(dir.Path() / "victim", dir.Path() / "registerInfo.log");
    const bool bWas = RegisterInfoLog.exchange(true);
    reg.LogRegisterInfo("a message", 1, 2);
    RegisterInfoLog.store(bWas);
    EXPECT_EQ(ReadTextFile(dir.Path() / "victim"), "keep\n");
}

// The main table fills up and asks for large pages; a heuristics
// sub-register, sized like it but holding a few of its entries, asks for
// ordinary ones, which a first store does not have to clear two megabytes
// of.  So it stays when the register is sized anew with its entries kept.
TEST_F(Register, OnlyTheMainTableAsksForLargePages)
{
    if (!test_support::IsPageAdviceRecorded())
        GTEST_SKIP() << "the system does not record page advice";
    for (const uint32_t nBuckets : {1u << 19, 1u << 20}) {
        SCOPED_TRACE(nBuckets);
        reg.SetHashTableSize(nBuckets, true);
        reg.InsertSection(10, MakePosition(1).m_squares, 0x10, 2, true);
        TSubRegister* pSub = Sub(0x10, 2);
        ASSERT_NE(pSub, nullptr);
        const std::string main = test_support::MappingFlags(reg.m_hashTable.m_pBuckets);
        const std::string sub = test_support::MappingFlags(pSub->m_hashTable.m_pBuckets);
        EXPECT_NE(main.find(" hg"), std::string::npos) << main;
        EXPECT_NE(sub.find(" nh"), std::string::npos) << sub;
        EXPECT_EQ(sub.find(" hg"), std::string::npos) << sub;
        EXPECT_EQ(LookUp(1, 10, 0x10, 2), REGISTER_NO_MATE_UNDER_HEURISTICS);
    }
}
