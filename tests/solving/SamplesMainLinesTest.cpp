// The main lines of the sample problems, as the test data keeps them, are
// right: the key mates in the stipulated moves, every Black move is a
// longest resistance, every later White move a quickest mate, and the line
// ends in mate.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SolvingFixtures.h"
#include "problems/MoveNotation.h"
#include "support/MateOracle.h"

using namespace solving_test;
using namespace test_support;

namespace {

struct TSampleLine {
    std::string number, placement, line;
    int moves = 0;
};

std::vector<TSampleLine> SampleLines()
{
    std::ifstream in(std::string(TORVALE_TEST_DATA_DIR) + "/samples_main_lines.txt");
    std::vector<TSampleLine> out;
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        std::stringstream ss(row);
        TSampleLine l;
        std::string moves;
        std::getline(ss, l.number, '|');
        std::getline(ss, moves, '|');
        std::getline(ss, l.placement, '|');
        std::getline(ss, l.line);
        l.moves = std::stoi(moves);
        out.push_back(l);
    }
    return out;
}

bool Holds(const std::vector<TMove>& moves, const TMove& m)
{
    for (const TMove& x : moves)
        if (x.m_from == m.m_from && x.m_to == m.m_to && (x.m_flags & 0x1F) == (m.m_flags & 0x1F))
            return true;
    return false;
}

} // namespace

TEST(SamplesMainLines, EveryLineIsKeyLongestResistanceAndQuickestMate)
{
    const std::vector<TSampleLine> lines = SampleLines();
    ASSERT_EQ(lines.size(), 12u);
    for (const TSampleLine& l : lines) {
        TProblemCollection collection;
        LoadText(collection, "UTF-8\n1 #" + std::to_string(l.moves) + "\n{\n  FEN: " + l.placement + "\n}\n");
        TChessboard* node = &PreparedStart(collection, 1);
        std::stringstream words(l.line);
        std::string w;
        int ply = 0;
        while (words >> w) {
            if (!w.empty() && w.back() == '.')
                continue;
            // The lines carry a solution text's check and mate marks, which
            // are no part of a move.
            while (!w.empty() && (w.back() == '+' || w.back() == '#'))
                w.pop_back();
            const int left = (node->m_shPliesLeft + 1) / 2;
            const TMove m = ParseMove(*node, w);
            // The oracle uses the node's child slots: the move is made after it.
            if (ply % 2 == 0) {
                // The key mates in the stipulation; later moves mate fastest.
                const int fastest = ply == 0 ? l.moves : OracleShortestMate(*node, left);
                ASSERT_GT(fastest, 0) << l.number;
                EXPECT_TRUE(Holds(OracleMatingKeys(*node, fastest), m)) << l.number << ": " << w;
            } else {
                std::vector<TMove> longest;
                OracleLongestResistance(*node, left, longest);
                EXPECT_TRUE(Holds(longest, m)) << l.number << ": " << w;
            }
            TChessboard* next = Play(*node, m, ply % 2 == 0);
            ASSERT_NE(next, nullptr) << l.number << ": " << w;
            node = next;
            ++ply;
        }
        EXPECT_EQ(ply, 2 * l.moves - 1) << l.number;
        TMove replies[MOVE_LIST_SIZE];
        EXPECT_EQ(node->GenerateBlackMoves(replies), 0) << l.number << " ends in mate";
        EXPECT_GE(node->m_blackKingChecker, 0) << l.number << " ends in mate";
    }
}
