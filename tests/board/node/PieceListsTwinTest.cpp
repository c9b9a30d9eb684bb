// The pin-aware reach lists and the marked attacker list against the moves
// the move makers accept, in random play.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// The white reach list follows the tracked squares, which hold at most one
// queen and two of each other officer.
bool TrackedSquaresHoldEveryWhiteOfficer(const TChessboard& b)
{
    return b.m_nWhiteQueens <= 1 && b.m_nWhiteRooks <= 2 && b.m_nWhiteBishops <= 2 && b.m_nWhiteKnights <= 2;
}

} // namespace

TEST(PieceListsTwin, ReachListsAndMarkedAttackers)
{
    uint32_t seed = 4211;
    int checked = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 6, 60, seed++, [&](TChessboard& node) {
            const bool white = node.IsWhiteToMove();
            if ((white ? node.m_whiteKingChecker : node.m_blackKingChecker) >= 0)
                return;
            if (white && (!TrackedSquaresHoldEveryWhiteOfficer(node) || MayRefuseForMaterial(node)))
                return;
            const int king = white ? node.WhiteKingSquare() : node.BlackKingSquare();
            const std::vector<TMove> legal = MovesAcceptedByMaker(node);
            for (int t = 0; t < 64; ++t) {
                const int f = t & 7, r = t >> 3;
                if (node.m_squares[t] == EMPTY) {
                    std::set<std::pair<int, int>> expected;
                    for (const TMove& m : legal) {
                        const bool bEnPassant = (node.m_squares[m.m_from] & KIND_MASK) == KIND_PAWN && (m.m_from & 7) != (m.m_to & 7);
                        if (m.m_to == t && m.m_from != king && !bEnPassant)
                            expected.insert({m.m_from & 7, m.m_from >> 3});
                    }
                    TAttackerSquare list[MAX_ATTACKERS + 2];
                    const int n = white ? node.ListWhitePiecesReachingEmptySquare(f, r, list) : node.ListBlackPiecesReachingEmptySquare(f, r, list);
                    std::set<std::pair<int, int>> got;
                    for (int i = 0; i < n; ++i)
                        got.insert({list[i].m_file, list[i].m_rank});
                    ASSERT_EQ(got, expected) << fen << " square " << t;
                    ++checked;
                } else if (white && (node.m_squares[t] & COLOR_BLACK) && node.m_squares[t] != BLACK_KING) {
                    // Unmarked entries are the legal capturers other than the king.
                    std::set<int> expected;
                    for (const TMove& m : legal)
                        if (m.m_to == t && m.m_from != king)
                            expected.insert(m.m_from);
                    uint8_t marked[64];
                    const int n = node.ListWhitePiecesAttackingSquareExceptKing(f, r, marked);
                    std::set<int> unmarked;
                    for (int i = 0; i < n; ++i)
                        if (!(marked[i] & TChessboard::ATTACKER_PINNED))
                            unmarked.insert(marked[i] & 0x3F);
                    ASSERT_EQ(unmarked, expected) << fen << " square " << t;
                }
            }
        });
    }
    EXPECT_GT(checked, 10000);
}

// The pin rule's cases: a rook pinned on the e-file captures along the file
// only; a pinned white bishop is listed with its mark off the pin line.
TEST(PieceListsTwin, PinRuleCases)
{
    TRootPosition pinned("4k3/8/8/4r3/8/8/8/4R1K1 b - - 0 1");
    uint8_t list[64];
    int n = pinned.Root().ListBlackPiecesAbleToCapture(4, 0, list); // e1
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0], SquareOf("e5"));
    EXPECT_EQ(pinned.Root().ListBlackPiecesAbleToCapture(3, 4, list), 0); // d5
    TRootPosition pinnedWhite("7k/6b1/8/8/8/8/1B6/K7 w - - 0 1");
    n = pinnedWhite.Root().ListWhitePiecesAttackingSquareExceptKing(0, 2, list); // a3, off the line
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0], SquareOf("b2") + TChessboard::ATTACKER_PINNED);
    n = pinnedWhite.Root().ListWhitePiecesAttackingSquareExceptKing(3, 3, list); // d4, on the line
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0], SquareOf("b2"));
}
