#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/Fen.h"
#include "board/texts/RootPosition.h"
#include "board/checks/UncapturableCheck.h"
#include "support/RandomPlay.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// Some legal check of the man on `from` after which no legal black move
// lands on the checking move's square.
bool HasLegalUncapturableCheck(TChessboard& node, int from)
{
    for (TMove m : test_support::MovesAcceptedByMaker(node)) {
        if (m.m_from != from)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(m) || child.m_blackKingChecker == NO_CHECK)
            continue;
        bool bTaken = false;
        for (const TMove& reply : test_support::MovesAcceptedByMaker(child))
            bTaken |= reply.m_to == m.m_to;
        if (!bTaken)
            return true;
    }
    return false;
}

} // namespace

// Every claim is borne out by a legal check that no legal reply takes.
TEST(UncapturableCheck, ClaimsAreBorneOutByTheLegalMoves)
{
    int nClaims = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 6, 40, 29, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhitePawns == 0)
                return;
            const TChessboard before = node;
            for (int s = 0; s < 64; ++s) {
                if (!IsWhitePiece(node.m_squares[s]))
                    continue;
                if (CanPieceGiveUncapturableCheck(node, s)) {
                    ++nClaims;
                    EXPECT_TRUE(HasLegalUncapturableCheck(node, s)) << ToFen(node, false) << " man on " << s;
                }
            }
            EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
        });
    }
    EXPECT_GT(nClaims, 50);
}

TEST(UncapturableCheck, EdgeCases)
{
    struct {
        const char* fen;
        const char* square;
        bool bAnswer;
    } cases[] = {
        // Knight checks from f6 (covered by the g7 pawn) or c7 (covered by
        // nothing; with a rook on c8, covered too).
        {"4k3/6p1/8/3N4/8/8/8/K7 w - - 0 1", "d5", true},
        {"2r1k3/6p1/8/3N4/8/8/8/K7 w - - 0 1", "d5", false},
        // A black man or an empty square answers false.
        {"4k3/6p1/8/3N4/8/8/8/K7 w - - 0 1", "g7", false},
        {"4k3/6p1/8/3N4/8/8/8/K7 w - - 0 1", "e4", false},
        // Black to move: asked after a pass.
        {"4k3/6p1/8/3N4/8/8/8/K7 b - - 0 1", "d5", true},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        EXPECT_EQ(CanPieceGiveUncapturableCheck(p.Root(), Sq(c.square)), c.bAnswer) << c.fen;
    }
}
