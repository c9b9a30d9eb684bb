// The check of a tablebase answer against its position, compared with the
// exhaustive mate oracle: the answer the oracle gives holds, and each single
// lie told about it is found.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/NodeStack.h"
#include "board/RootPosition.h"
#include "board/SideMoves.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseAnswerCheck.h"
#include "support/MateOracle.h"

namespace {

using C = TTablebaseAnswerCheck;

// The answer a tablebase gives for a White-to-move position, from the
// oracle: a move after which White mates within n moves gets Black's loss
// and its distance in plies; of the others nothing is known.
TTablebaseAnswer OracleAnswer(const std::string& fen, int n)
{
    TRootPosition root(fen, 2 * n + 1);
    TChessboard& node = root.Root();
    TMove moves[MOVE_LIST_SIZE];
    const int count = GenerateWhiteMovesBySquare(node, moves);
    TTablebaseAnswer a;
    int shortest = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove made = moves[i];
        if (!child.MakeMoveChecked(made))
            continue;
        TTablebaseMove m{moves[i].m_from, moves[i].m_to, moves[i].PromotionKind()};
        for (int j = 1; j <= n; ++j)
            if (test_support::OracleAllRepliesMated(child, j)) {
                m.m_result = -1;
                m.m_dtm = static_cast<int16_t>(-2 * (j - 1));
                shortest = shortest == 0 ? j : std::min(shortest, j);
                break;
            }
        a.m_moves.push_back(m);
    }
    a.m_result = shortest ? 1 : -2;
    a.m_dtm = shortest ? static_cast<int16_t>(2 * shortest - 1) : -32768;
    return a;
}

TTablebaseMove* FindMove(TTablebaseAnswer& a, bool (*pick)(const TTablebaseMove&))
{
    for (TTablebaseMove& m : a.m_moves)
        if (pick(m))
            return &m;
    return nullptr;
}

} // namespace

TEST(TablebaseAnswerCheck, TheOraclesAnswerHoldsAndEachLieIsFound)
{
    // Mates in one, two and three; rook, queen and a promotion.
    const char* const positions[] = {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "k7/8/2K5/8/8/8/8/7R w - - 0 1",
                                     "7k/8/5K2/8/8/8/8/Q7 w - - 0 1", "k7/4P3/1K6/8/8/8/8/8 w - - 0 1"};
    for (const char* fen : positions) {
        const TTablebaseAnswer truth = OracleAnswer(fen, 3);
        ASSERT_EQ(truth.m_result, 1) << fen;
        std::string reason;
        EXPECT_EQ(CheckTablebaseAnswer(fen, truth, &reason), C::Consistent) << fen << ": " << reason;
        const auto mating = [](const TTablebaseMove& m) { return m.m_result == -1; };
        const auto unknown = [](const TTablebaseMove& m) { return m.m_result == -2; };

        struct TLie {
            const char* name;
            void (*tell)(TTablebaseAnswer&);
            C expected;
        };
        const TLie lies[] = {
            {"a move from an empty square", [](TTablebaseAnswer& a) { a.m_moves.push_back({20, 28, 0, -1, -2, 1}); }, C::IllegalMove},
            {"a move of Black's king", [](TTablebaseAnswer& a) { a.m_moves.push_back({56, 57, 0, -1, -2, 1}); }, C::IllegalMove},
            {"a legal move left out", [](TTablebaseAnswer& a) { a.m_moves.pop_back(); }, C::MissingMove},
            {"a move twice", [](TTablebaseAnswer& a) { a.m_moves.push_back(a.m_moves.front()); }, C::MissingMove},
            {"the position a draw", [](TTablebaseAnswer& a) { a.m_result = 0, a.m_dtm = -32768; }, C::Inconsistent},
            {"a mate two plies longer", [](TTablebaseAnswer& a) { a.m_dtm = static_cast<int16_t>(a.m_dtm + 2); }, C::Inconsistent},
            {"a mate of even length", [](TTablebaseAnswer& a) { a.m_dtm = static_cast<int16_t>(a.m_dtm + 1); }, C::Inconsistent},
            {"nothing known", [](TTablebaseAnswer& a) { a.m_result = -2, a.m_dtm = -32768; }, C::Inconsistent},
        };
        for (const TLie& lie : lies) {
            TTablebaseAnswer told = truth;
            lie.tell(told);
            EXPECT_EQ(CheckTablebaseAnswer(fen, told), lie.expected) << fen << ": " << lie.name;
        }
        // The mate at once said to draw, a longer one said to mate at once,
        // or to lose; a move the oracle could not settle said to mate at once.
        TTablebaseAnswer told = truth;
        if (TTablebaseMove* m = FindMove(told, [](const TTablebaseMove& m) { return m.m_result == -1 && m.m_dtm == 0; })) {
            m->m_result = 0;
            EXPECT_EQ(CheckTablebaseAnswer(fen, told), C::Inconsistent) << fen << ": the mate a draw";
        }
        if (truth.m_dtm > 1) {
            told = truth;
            FindMove(told, mating)->m_dtm = 0;
            EXPECT_EQ(CheckTablebaseAnswer(fen, told), C::Inconsistent) << fen << ": a mate at once";
        } else {
            told = truth;
            FindMove(told, mating)->m_result = 1;
            FindMove(told, mating)->m_dtm = 1;
            EXPECT_EQ(CheckTablebaseAnswer(fen, told), C::Inconsistent) << fen << ": the mate a win for Black";
        }
        told = truth;
        if (TTablebaseMove* other = FindMove(told, unknown)) {
            other->m_result = -1;
            other->m_dtm = 0;
            EXPECT_EQ(CheckTablebaseAnswer(fen, told), C::Inconsistent) << fen << ": a false mate at once";
        }
    }
}

// Answers whose every move is settled: the distances must add up exactly.
TEST(TablebaseAnswerCheck, SettledAnswersAddUpExactly)
{
    // Black's one move, Ka8-b8, walks into Rh8 mate.
    const std::string fen = "k7/8/1K6/8/8/8/8/7R b - - 0 1";
    TTablebaseAnswer loss;
    loss.m_result = -1;
    loss.m_dtm = -2;
    loss.m_moves = {{56, 57, 0, 1, 1, 1}};
    EXPECT_EQ(CheckTablebaseAnswer(fen, loss), C::Consistent);
    EXPECT_EQ(CheckTablebaseAnswer(fen.substr(0, fen.find(' ')) + "_b_-_-_0_64", loss), C::Consistent) << "a cache key";
    const struct {
        const char* name;
        int8_t result;
        int16_t dtm, moveDtm;
    } cases[] = {
        {"the loss put off longer than its move allows", -1, -4, 1},
        {"the loss of an odd count", -1, -3, 1},
        {"a loss called a win", 1, 3, 1},
        {"the move's win of an even count", -1, -3, 2},
        {"the move's win a loss", -1, -2, -2},
    };
    for (const auto& c : cases) {
        TTablebaseAnswer told = loss;
        told.m_result = c.result;
        told.m_dtm = c.dtm;
        told.m_moves[0].m_dtm = c.moveDtm;
        if (c.moveDtm <= 0)
            told.m_moves[0].m_result = -1;
        EXPECT_EQ(CheckTablebaseAnswer(fen, told), C::Inconsistent) << c.name;
    }

    // No moves: mated is a loss at distance 0, stalemated a draw.
    TTablebaseAnswer none;
    none.m_result = -1;
    none.m_dtm = 0;
    EXPECT_EQ(CheckTablebaseAnswer("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", none), C::Consistent);
    EXPECT_EQ(CheckTablebaseAnswer("k7/8/1QK5/8/8/8/8/8 b - - 0 1", none), C::Inconsistent);
    none.m_result = 0;
    none.m_dtm = -32768;
    EXPECT_EQ(CheckTablebaseAnswer("k7/8/1QK5/8/8/8/8/8 b - - 0 1", none), C::Consistent);
    EXPECT_EQ(CheckTablebaseAnswer("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", none), C::Inconsistent);

    std::string reason;
    EXPECT_EQ(CheckTablebaseAnswer("9/8/8/8/8/8/8/8 w - - 0 1", none, &reason), C::NoPosition);
    EXPECT_FALSE(reason.empty());
}

// The moves the FEN's fields allow are moves of the position: an answer
// must list the en-passant capture and the castling (as the service writes
// them), and an answer listing them where the FEN withholds them is refused.
TEST(TablebaseAnswerCheck, TheFensEnPassantAndCastlingAreMoves)
{
    const struct {
        const char* with;
        const char* without;
        TTablebaseMove move;
    } cases[] = {
        {"8/8/8/3pP3/8/8/k7/7K w - d6 0 1", "8/8/8/3pP3/8/8/k7/7K w - - 0 1", {36, 43}},
        {"8/8/8/8/8/8/k7/4K2R w K - 0 1", "8/8/8/8/8/8/k7/4K2R w - - 0 1", {4, 6}},
    };
    for (const auto& c : cases) {
        TRootPosition root(c.with);
        TMove moves[MOVE_LIST_SIZE];
        const int n = GenerateWhiteMovesBySquare(root.Root(), moves);
        // Every move listed, nothing known of any: a win of unknown length.
        TTablebaseAnswer a;
        a.m_result = 1;
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyToChildSlot(root.Root());
            TMove made = moves[i];
            if (child.MakeMoveChecked(made))
                a.m_moves.push_back({moves[i].m_from, moves[i].m_to, moves[i].PromotionKind()});
        }
        std::string reason;
        EXPECT_EQ(CheckTablebaseAnswer(c.with, a, &reason), C::Consistent) << c.with << ": " << reason;
        const auto it = std::find_if(a.m_moves.begin(), a.m_moves.end(), [&](const TTablebaseMove& m) {
            return m.m_from == c.move.m_from && m.m_to == c.move.m_to;
        });
        ASSERT_NE(it, a.m_moves.end()) << c.with;
        EXPECT_EQ(CheckTablebaseAnswer(c.without, a), C::IllegalMove) << c.without;
        a.m_moves.erase(it);
        EXPECT_EQ(CheckTablebaseAnswer(c.with, a), C::MissingMove) << c.with;
    }
}
