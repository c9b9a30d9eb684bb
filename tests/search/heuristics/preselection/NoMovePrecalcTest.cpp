#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include <map>
#include <memory>

#include "endgame/GlobalRegister.h"
#include "endgame/GlobalRegisterManager.h"
#include "search/heuristics/preselection/NoMovePrecalc.h"
#include "search/heuristics/preselection/SecondPass.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

namespace {

// Forgets the table and a failed load and takes `loader` (the file's when
// null) for the next attempt.
void ResetNoMoveTable(TNoMoveTableLoader loader)
{
    TNoMoveTableState& s = NoMoveTableState();
    std::lock_guard<std::mutex> lock(s.m_Mutex);
    s.m_pTable.store(nullptr, std::memory_order_release);
    s.m_bFailed.store(false, std::memory_order_release);
    s.m_pOwned.reset();
    s.m_pfnLoader = loader ? loader : LoadNoMoveTableFile;
}


// Black to move with White's rook on h1 and a pawn on h7 that the test takes
// off: Ka8 has a7 and b7 (Qd6 covers b8), each leaving king and queen
// against the king.
constexpr const char* kTwoReplies = "k7/7p/3Q4/8/8/8/8/2K4R b - - 0 1";

// A table answering by the black king's square.
class TKingSquareTable : public TGlobalRegister {
public:
    explicit TKingSquareTable(std::map<int, uint16_t> answers) : m_answers(std::move(answers)) {}
    uint16_t IsMateByIndex(const TChessboard& node) const override
    {
        const auto it = m_answers.find(node.BlackKingSquare());
        return it == m_answers.end() ? TABLE_NO_ANSWER : it->second;
    }

private:
    std::map<int, uint16_t> m_answers;
};

std::map<int, uint16_t> g_answers;
std::atomic<int> g_nLoads{0};

std::unique_ptr<TGlobalRegister> LoadFake(const TChessboard& position)
{
    ++g_nLoads;
    auto table = std::make_unique<TKingSquareTable>(g_answers);
    table->m_nTypeNumber = GetPositionTypeNumberSimple(position);
    return table;
}

std::unique_ptr<TGlobalRegister> LoadNothing(const TChessboard&)
{
    ++g_nLoads;
    return nullptr;
}

// King and queen, and king and bishop, against the king are covered by
// tables of the manager.
struct TCoveredFixture {
    TCoveredFixture()
    {
        for (const char* fen : {"k7/8/3Q4/8/8/8/8/2K5 w - - 0 1", "k7/8/3B4/8/8/8/8/2K5 w - - 0 1"}) {
            TSearchRoot covered(fen, 9);
            TGlobalRegisterManager::Instance().AddLoaded(GetPositionTypeNumberSimple(covered.Root()),
                                                         std::make_unique<TKingSquareTable>(std::map<int, uint16_t>{}));
        }
    }
    ~TCoveredFixture()
    {
        TGlobalRegisterManager::Instance().ReleaseAll(false);
        ResetNoMoveTable(nullptr);
    }
};

} // namespace

// The answer is the longest mate every reply leads to, when it fits the
// plies left plus two; the position is given back as it came.
TEST(NoMovePrecalc, LongestMateOfEveryReplyWithinThePlies)
{
    const struct {
        uint16_t a7, b7;
        uint16_t expected;
    } cases[] = {{3, 5, 5}, {3, 10, 10}, {3, 11, 0}, {0, 5, 0}, {3, TABLE_NO_ANSWER, 0}};
    for (const auto& c : cases) {
        TCoveredFixture covered;
        g_answers = {{SquareOf("a7"), c.a7}, {SquareOf("b7"), c.b7}};
        ResetNoMoveTable(LoadFake);
        TSearchRoot position(kTwoReplies, 8);
        TChessboard& node = position.Root();
        const TChessboard before = node;
        EXPECT_EQ(LoadNoMovePrecalc(node), c.expected) << c.a7 << " " << c.b7;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    }
}

// While White can still castle the replies are accepted without the
// table: its stored lengths know no castling.
TEST(NoMovePrecalc, ACastlingRightKeepsTheTableOut)
{
    TCoveredFixture covered;
    TSearchRoot rookCovered("k7/8/3Q4/8/8/8/8/4K2R w - - 0 1", 9);
    TGlobalRegisterManager::Instance().AddLoaded(GetPositionTypeNumberSimple(rookCovered.Root()),
                                                 std::make_unique<TKingSquareTable>(std::map<int, uint16_t>{}));
    g_answers = {{SquareOf("a7"), 3}, {SquareOf("b7"), 5}};
    ResetNoMoveTable(LoadFake);
    g_nLoads = 0;
    // Ra1 is taken off; Ke1 and Rh1 keep White's short castling.
    TSearchRoot position("k7/7p/3Q4/8/8/8/8/R3K2R b K - 0 1", 8);
    EXPECT_EQ(LoadNoMovePrecalc(position.Root()), 1);
    EXPECT_EQ(g_nLoads, 0);
}

TEST(NoMovePrecalc, FailsWithoutCoverOrWhenOnlyKingsRemain)
{
    g_answers = {{SquareOf("a7"), 3}, {SquareOf("b7"), 3}};
    ResetNoMoveTable(LoadFake);
    // No table covers the positions after the replies.
    TSearchRoot uncovered(kTwoReplies, 8);
    EXPECT_EQ(LoadNoMovePrecalc(uncovered.Root()), 0);
    // Kxb7 leaves the two kings.
    TCoveredFixture covered;
    g_answers = {{SquareOf("a7"), 3}, {SquareOf("b7"), 3}};
    ResetNoMoveTable(LoadFake);
    TSearchRoot kingTakes("k7/1Q5p/8/8/8/8/8/2K4R b - - 0 1", 8);
    EXPECT_EQ(LoadNoMovePrecalc(kingTakes.Root()), 0);
}

// A load that fails is not tried again; the file that does not ship fails.
TEST(NoMovePrecalc, AFailedLoadIsFinal)
{
    TCoveredFixture covered;
    g_nLoads = 0;
    ResetNoMoveTable(LoadNothing);
    TSearchRoot position(kTwoReplies, 8);
    EXPECT_EQ(LoadNoMovePrecalc(position.Root()), 0);
    EXPECT_EQ(LoadNoMovePrecalc(position.Root()), 0);
    EXPECT_EQ(g_nLoads, 1);
    ResetNoMoveTable(nullptr);
    EXPECT_EQ(LoadNoMovePrecalc(position.Root()), 0);
}

// The table is of the type of the first position that asks for it; a
// position of another type gets no answer from it.
TEST(NoMovePrecalc, ATableOfAnotherTypeGivesNoAnswer)
{
    TCoveredFixture covered;
    g_answers = {{SquareOf("a7"), 3}, {SquareOf("b7"), 3}, {SquareOf("b8"), 3}};
    ResetNoMoveTable(LoadFake);
    TSearchRoot bishop("k7/7p/3B4/8/8/8/8/2K4R b - - 0 1", 8);
    EXPECT_EQ(LoadNoMovePrecalc(bishop.Root()), 3);
    TSearchRoot queen(kTwoReplies, 8);
    EXPECT_EQ(LoadNoMovePrecalc(queen.Root()), 0);
}

// Workers asking at once load the table once and all read it.
TEST(NoMovePrecalcThreads, TheTableIsLoadedOnceForAllWorkers)
{
    TCoveredFixture covered;
    g_answers = {{SquareOf("a7"), 3}, {SquareOf("b7"), 5}};
    g_nLoads = 0;
    ResetNoMoveTable(LoadFake);
    std::vector<uint16_t> results(6, 0);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < results.size(); ++i)
        workers.emplace_back([&results, i] {
            TSearchRoot position(kTwoReplies, 8);
            results[i] = LoadNoMovePrecalc(position.Root());
        });
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(g_nLoads, 1);
    for (const uint16_t r : results)
        EXPECT_EQ(r, 5);
}
