// Black men bearing on squares and lines: the pin test and the guarding
// moves against slow twins in random play, and the listers' edge cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/movegen/BoardScratch.h"
#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/reach/ForcingMovePredicates.h"
#include "board/predicates/combined/WhiteMobility.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/movegen/AttackTests.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

std::vector<uint32_t> Words(const TMove* moves, int n)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < n; ++i)
        words.push_back(TMove{moves[i].m_from, moves[i].m_to, static_cast<uint8_t>(moves[i].m_flags & 0x1F), 0}.AsWord());
    std::sort(words.begin(), words.end());
    return words;
}

// After Black's move (made on the child), the man now on `to` could take a
// white man on `target`: its own generator lists the capture.
bool GuardsAfter(const TChessboard& child, int to, int target)
{
    TChessboard probe = child;
    probe.m_squares[target] = WHITE_KNIGHT;
    TMove moves[MOVE_LIST_SIZE];
    const int n = probe.GenerateBlackMovesFromSquare(to, moves);
    for (int i = 0; i < n; ++i)
        if (moves[i].m_to == target)
            return true;
    return false;
}

} // namespace

TEST(BlackLineMoves, AgreeWithSlowTwinsInRandomPlay)
{
    int nodes = 0, pinned = 0, listed = 0;
    uint32_t seed = 71;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 6, 50, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove() || node.m_blackKingChecker != NO_CHECK)
                return;
            ++nodes;
            const int king = node.BlackKingSquare();
            const std::vector<TMove> legal = MovesAcceptedByMaker(node);
            for (int from = 0; from < 64; ++from) {
                const TPieceCode code = node.m_squares[from];
                if (!IsBlackPiece(code))
                    continue;
                if (code != BLACK_KING) {
                    // Pinned: the king is attacked once the man is lifted.
                    bool bExposed;
                    {
                        board_scratch::TLiftedMan lifted(node, from);
                        bExposed = IsSquareAttackedByWhite(node, king & 7, king >> 3);
                    }
                    const int d = geometry::g_Direction[king][from];
                    const bool bAlong = d != geometry::DIR_NONE &&
                                        ((code & geometry::SliderBit(d)) == geometry::SliderBit(d) ||
                                         (code == BLACK_PAWN && (from & 7) == (king & 7) && node.m_squares[from - 8] == EMPTY));
                    EXPECT_EQ(Unchanged(node, [&] { return IsBlackKingLineBlocked(node, from & 7, from >> 3); }), bExposed && !bAlong)
                        << fen << " " << from;
                    pinned += bExposed && !bAlong;
                }
                for (int target = 0; target < 64; target += 3) {
                    if (target == king)
                        continue;
                    std::vector<TMove> expected;
                    for (const TMove& m : legal) {
                        if (m.m_from != from || m.m_to == target || m.m_from == m.m_to)
                            continue;
                        TChessboard& child = CopyToChildSlot(node);
                        TMove made = m;
                        if (child.MakeBlackMove(made, true) == BLACK_MOVE_REFUSED)
                            continue;
                        const bool bGuards = code == BLACK_KING
                                                 ? node.m_squares[m.m_to] == EMPTY && SquareDistance(m.m_to, target) == 1
                                                 : GuardsAfter(child, m.m_to, target);
                        if (bGuards)
                            expected.push_back(m);
                    }
                    TMove out[MOVE_LIST_SIZE];
                    const uint8_t n = Unchanged(node, [&] { return ListBlackMovesBlockingLine(node, from, target, out); });
                    EXPECT_EQ(Words(out, n), Words(expected.data(), static_cast<int>(expected.size())))
                        << fen << " " << from << " " << target;
                    listed += n;
                }
            }
        });
    }
    EXPECT_GT(nodes, 1000);
    EXPECT_GT(pinned, 0);
    EXPECT_GT(listed, 0);
}

TEST(BlackLineMoves, TakingTheMovingManAndTheFileLister)
{
    {
        // Rf1-f8 lands next to the king, which takes: the square is not
        // covered once the rook has left f1.
        TRootPosition position("6k1/8/8/8/8/8/8/K4R2 w - - 0 1", 9);
        EXPECT_TRUE(Unchanged(position.Root(), [&] { return CanBlackCaptureMovingPiece(position.Root(), 5, 7, Sq("f1")); }));
        // On h3 nobody takes.
        EXPECT_FALSE(CanBlackCaptureMovingPiece(position.Root(), 7, 2, Sq("f1")));
    }
    {
        // The knight takes on f6; in check from the bishop only the king
        // would count.
        TRootPosition free("6k1/3n4/8/8/8/8/8/K4R2 b - - 0 1", 10);
        EXPECT_TRUE(CanBlackCaptureMovingPiece(free.Root(), 5, 5, Sq("f1")));
        TRootPosition check("6k1/3n4/8/8/8/8/B7/K4R2 b - - 0 1", 10);
        EXPECT_FALSE(CanBlackCaptureMovingPiece(check.Root(), 5, 5, Sq("f1")));
    }
    {
        // d2-d4 beside the e4 pawn: taken en passant, unless the pawn is
        // pinned on the e-file.
        for (const auto& [fen, bTaken] : {std::pair{"4k3/8/8/8/4p3/8/3P4/5K1R w - - 0 1", true},
                                          std::pair{"4k3/8/8/8/4p3/8/3P4/4RK2 w - - 0 1", false}}) {
            TRootPosition position(fen, 11);
            TChessboard* child = PlayMove(position.Root(), "d2d4");
            ASSERT_NE(child, nullptr) << fen;
            EXPECT_EQ(CanBlackCaptureMovingPiece(*child, 3, 3, NO_SQUARE), bTaken) << fen;
        }
    }
    {
        // The black king next to the file: nothing written.
        TRootPosition near("8/8/8/8/8/8/8/KR5k w - - 0 1", 9);
        TMove out[MOVE_LIST_SIZE];
        EXPECT_EQ(ListWhiteMovesBetweenFiles(near.Root(), 6, out), 0);
        // The rook's moves onto files b to g that no black man can take:
        // b2-b8 and c1-g1.
        TRootPosition far("7k/8/8/8/8/8/8/KR6 w - - 0 1", 9);
        const uint8_t n = ListWhiteMovesBetweenFiles(far.Root(), 0, out);
        EXPECT_EQ(n, 12);
        for (uint8_t i = 0; i < n; ++i)
            EXPECT_TRUE((out[i].m_to & 7) > 0 && (out[i].m_to & 7) < 7) << MoveToCoordinates(out[i]);
    }
    {
        // The king always helps to cover; the pinned knight does not.
        TRootPosition position("4k3/8/2n5/8/B7/8/8/4K3 b - - 0 1", 10);
        TMove out[MOVE_LIST_SIZE];
        const uint8_t n = ListBlackMovesGuardingSquare(position.Root(), 3, 6, out, 255);
        for (uint8_t i = 0; i < n; ++i)
            EXPECT_EQ(out[i].m_from, Sq("e8")) << MoveToCoordinates(out[i]);
        EXPECT_GT(n, 0);
    }
}

// The single-move question (Black not in check) and the hemmed-in question
// against the moves the maker accepts.
TEST(BlackLineMoves, SingleMovesAndHemmedInMenAgreeWithTheMaker)
{
    int nodes = 0, singles = 0;
    uint32_t seed = 515;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 6, 50, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                return;
            ++nodes;
            int moves = 0;
            for (const TMove& m : MovesAcceptedByMaker(node))
                moves += m.m_from != m.m_to;
            if (node.m_blackKingChecker == NO_CHECK) {
                const bool bSingle = Unchanged(node, [&] { return node.HasSingleBlackLegalMove(); });
                EXPECT_EQ(bSingle, moves == 1) << fen;
                singles += bSingle;
            }
            // A man with no pseudo-legal move at all is hemmed in (the white
            // king diagonally below a pawn aside: the rule counts it as a
            // target).
            for (int s = 0; s < 64; ++s) {
                const TPieceCode code = node.m_squares[s];
                if (!IsBlackPiece(code) || code == BLACK_KING)
                    continue;
                TMove own[MOVE_LIST_SIZE];
                const bool bNoMove = node.GenerateBlackMovesFromSquare(s, own) == 0;
                const bool bKingBelow = code == BLACK_PAWN && SquareDistance(s, node.WhiteKingSquare()) == 1 &&
                                        (node.WhiteKingSquare() >> 3) == (s >> 3) - 1;
                if (!bKingBelow) {
                    EXPECT_EQ(IsBlackPieceHemmedIn(node, s & 7, s >> 3), bNoMove) << fen << " " << s;
                }
            }
        });
    }
    EXPECT_GT(nodes, 1000);
    EXPECT_GT(singles, 0);
}
