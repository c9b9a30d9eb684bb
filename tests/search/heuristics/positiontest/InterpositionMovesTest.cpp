// Black's interpositions against a line check, against the legal replies
// that land between checker and king.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/texts/MoveText.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchRoot.h"
#include "support/RandomPlay.h"

using namespace test_support;

namespace {

bool IsBetween(int s, int a, int b)
{
    const int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
    const int sf = (s & 7) - (a & 7), sr = (s >> 3) - (a >> 3);
    if (sf * dr != sr * df || s == a || s == b)
        return false;
    return std::min(a & 7, b & 7) <= (s & 7) && (s & 7) <= std::max(a & 7, b & 7) && std::min(a >> 3, b >> 3) <= (s >> 3) &&
           (s >> 3) <= std::max(a >> 3, b >> 3);
}

std::vector<std::string> Texts(const TMove* moves, int n)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(MoveToCoordinates(moves[i]));
    return texts;
}

} // namespace

TEST(InterpositionMoves, APawnOnTheFirstRankPromotesFourWays)
{
    TSearchRoot root("8/8/8/8/8/8/5p2/R3K2k b - - 0 1", 6);
    TChessboard& node = root.Root();
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = ListInterpositionMoves(node, 0, 7, moves);
    EXPECT_EQ(Texts(moves, n), (std::vector<std::string>{"f2f1q", "f2f1r", "f2f1b", "f2f1n"}));
}

TEST(InterpositionMoves, AreTheLegalRepliesBetweenCheckerAndKing)
{
    uint32_t seed = 9203;
    int checks = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 6, 80, seed++, [&](TChessboard& node) {
            const int c = node.m_blackKingChecker, k = node.BlackKingSquare();
            if (node.IsWhiteToMove() || c < 0 || c >= 64 || PieceKind(node.m_squares[c]) == KIND_KNIGHT ||
                PieceKind(node.m_squares[c]) == KIND_PAWN)
                return;
            ++checks;
            TMove moves[MOVE_LIST_SIZE];
            std::vector<std::string> listed = Texts(moves, ListInterpositionMoves(node, c, k, moves));
            std::vector<std::string> legal;
            for (const TMove& m : MovesAcceptedByMaker(node)) {
                // Steps onto an empty square between; an en-passant capture
                // is no interposition.
                const TPieceCode mover = node.m_squares[m.m_from];
                const bool bEnPassant = PieceKind(mover) == KIND_PAWN && ((m.m_from ^ m.m_to) & 7) != 0;
                if (mover != BLACK_KING && node.m_squares[m.m_to] == EMPTY && !bEnPassant && IsBetween(m.m_to, c, k))
                    legal.push_back(MoveToCoordinates(m));
            }
            std::sort(listed.begin(), listed.end());
            std::sort(legal.begin(), legal.end());
            EXPECT_EQ(listed, legal) << fen;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(checks, 20);
}
