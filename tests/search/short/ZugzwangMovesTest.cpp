// White moves that keep Black in zugzwang: the swing back and its
// repetition rule, the refill rule and stalemates, on short lines.

#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/texts/MoveText.h"
#include "board/movegen/SideMoves.h"
#include "search/runtime/SearchRoot.h"
#include "search/main/ZugzwangMovesQuick.h"
#include "search/short/ZugzwangMoves.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

using TKeeperList = uint8_t (*)(TChessboard&, TMove*);

std::vector<std::string> Keepers(TChessboard& node, TKeeperList list = ListWhiteMovesKeepingZugzwang)
{
    const TChessboard before = node;
    TMove out[MOVE_LIST_SIZE];
    const uint8_t n = list(node, out);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    std::vector<std::string> texts;
    for (uint8_t i = 0; i < n; ++i)
        texts.push_back(MoveToCoordinates(out[i]));
    return texts;
}

bool Has(const std::vector<std::string>& list, const std::string& move)
{
    return std::find(list.begin(), list.end(), move) != list.end();
}

// Plays the moves from the root; the last node.
TChessboard& Line(TSearchRoot& root, const std::vector<std::string>& moves)
{
    TChessboard* node = &root.Root();
    for (const std::string& m : moves) {
        uint8_t answer = 0;
        TChessboard* next = PlayMove(*node, m, &answer);
        EXPECT_NE(next, nullptr) << m << " " << int(answer);
        if (!next)
            break;
        node = next;
    }
    return *node;
}

} // namespace

struct TZugzwangCase {
    const char* fen;
    std::vector<std::string> line;
    const char* move;
    bool bKept;
    const char* why;
    uint8_t oneColour = 0; // one-colour play (Black may pass), White's moves onto one colour
};

TEST(ZugzwangMoves, SwingBackRefillAndStalemate)
{
    const TZugzwangCase cases[] = {
        // Kg8-h8, then Ra7 leaves only Kg8: the swing back, new to the line.
        {"6k1/8/5K2/8/8/8/8/R7 b - - 0 1", {"g8h8"}, "a1a7", true, "swing back only"},
        // The same swing back after Kg8-h8 Ra1 Kg8 repeats the position four
        // plies up; Kf8 would be mated by Ra8.
        {"6k1/R7/5K2/8/8/8/8/8 b - - 0 1", {"g8h8", "a7a1", "h8g8"}, "a1a7", false, "swing back repeats"},
        // After h7-h6, Rb8+ leaves Kh7 onto the pawn's square: no mate in
        // two, but after a pass Black would have no piece move at all.
        {"7k/6pp/8/7K/8/8/1R6/8 b - - 0 1", {"h7h6"}, "b2b8", true, "refill passed over"},
        // The same node reached by Kg8-h8: Kh7 refills nothing and escapes.
        {"6k1/6p1/7p/7K/8/8/1R6/8 b - - 0 1", {"g8h8"}, "b2b8", false, "no refill"},
        // A black knight that can move after a pass: the refill must be mated.
        {"7k/6pp/8/7K/8/8/1R6/n7 b - - 0 1", {"h7h6"}, "b2b8", false, "refill must be mated"},
        // After Kg8-h8 a waiting rook move leaves the swing back and two pawn
        // moves, each met by Ra8#.
        {"6k1/7p/6K1/8/8/8/8/R7 b - - 0 1", {"g8h8"}, "a1a2", true, "other replies mated"},
        // Qb6 stalemates: no reply refutes it.
        {"1k6/8/2K5/8/3Q4/8/8/8 b - - 0 1", {"b8a8"}, "d4b6", true, "stalemate"},
        // In one-colour play the boxed king can only pass: after a pass, a
        // second pass is the swing back, new to the line, and need not be
        // mated; White (dark squares only) has no mate in two anyway.
        {"7k/5K2/6P1/8/8/8/P7/8 b - - 0 1", {"h8h8"}, "a2a3", true, "pass after pass", 2},
        // At a fresh root there was no pass before (its empty last move
        // reads as a1-a1, the king's pass here): the pass must be mated.
        {"8/8/8/8/8/2N5/2K3P1/k7 w - - 0 1", {}, "g2g3", false, "no pass before the root", 2},
    };
    // The quick variant asks the node test for each reply's mate: the same
    // answers.
    for (const TKeeperList list : {TKeeperList{ListWhiteMovesKeepingZugzwang}, TKeeperList{ListWhiteMovesKeepingZugzwangQuick}})
        for (const TZugzwangCase& c : cases) {
            TSearchRoot root(c.fen, std::string(c.fen).find(" w ") != std::string::npos ? 7 : 8);
            root.Root().m_moveFlags = static_cast<uint8_t>(root.Root().m_moveFlags | c.oneColour);
            EXPECT_EQ(Has(Keepers(Line(root, c.line), list), c.move), c.bKept) << c.why;
        }
}

// At a root (no previous Black move, so no reply is passed over) a kept move
// mates or stalemates: every reply Black has is met by a mate within the
// plies left, by the exhaustive oracle.  Both variants.
TEST(ZugzwangMoves, KeptMovesAtARootAreMatesByTheOracle)
{
    std::mt19937 random(57);
    int kept = 0;
    for (int i = 0; i < 1500; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, i % 3, i % 2 == 0, true, 6);
        for (const TKeeperList list : {TKeeperList{ListWhiteMovesKeepingZugzwang}, TKeeperList{ListWhiteMovesKeepingZugzwangQuick}}) {
            TSearchRoot root(fen, 5);
            TMove out[MOVE_LIST_SIZE];
            const uint8_t n = list(root.Root(), out);
            for (uint8_t j = 0; j < n; ++j) {
                TChessboard* child = PlayMove(root.Root(), MoveToCoordinates(out[j]));
                ASSERT_NE(child, nullptr) << fen;
                const bool bStalemate = child->m_blackKingChecker < 0 && MovesAcceptedByMaker(*child).empty();
                EXPECT_TRUE(bStalemate || OracleAllRepliesMated(*child, 3)) << fen << " " << MoveToCoordinates(out[j]);
                ++kept;
            }
        }
    }
    EXPECT_GT(kept, 40);
}
