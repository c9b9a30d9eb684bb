// The display and table-look-ahead move makers against the checked maker on
// random play: the same moves are legal, and a made move leaves the same
// position, checkers and last move whichever maker made it.
#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/MoveText.h"
#include "board/node/NodeStack.h"
#include "support/RandomPlay.h"

namespace {

// What every maker must agree on once a move is made.
void ExpectSamePosition(const TChessboard& a, const TChessboard& b, const char* maker)
{
    SCOPED_TRACE(maker);
    EXPECT_EQ(std::memcmp(a.m_squares, b.m_squares, sizeof a.m_squares), 0);
    EXPECT_EQ(a.m_shPliesLeft, b.m_shPliesLeft);
    EXPECT_EQ(a.m_blackKingChecker, b.m_blackKingChecker);
    EXPECT_EQ(a.m_whiteKingChecker, b.m_whiteKingChecker);
    EXPECT_TRUE(a.m_lastMove == b.m_lastMove && a.m_lastMove.m_score == b.m_lastMove.m_score);
    EXPECT_EQ(a.m_nWhitePawns + a.m_nWhiteKnights + a.m_nWhiteBishops + a.m_nWhiteRooks + a.m_nWhiteQueens,
              b.m_nWhitePawns + b.m_nWhiteKnights + b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens);
    EXPECT_EQ(a.m_nBlackPawns + a.m_nBlackKnights + a.m_nBlackBishops + a.m_nBlackRooks + a.m_nBlackQueens,
              b.m_nBlackPawns + b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens);
}

} // namespace

TEST(MoveMakerVariants, AgreeWithTheCheckedMakerOnRandomPlay)
{
    int nMade = 0, nRegisterCuts = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 4, 40, 71, [&](TChessboard& node) {
            if (node.m_shPliesLeft == 0)
                return;
            const bool bWhite = node.IsWhiteToMove();
            TChessboard checked, display, reg;
            for (int s = 0; s < 64; ++s) {
                if (bWhite ? !IsWhitePiece(node.m_squares[s]) : !IsBlackPiece(node.m_squares[s]))
                    continue;
                TMove moves[MOVE_LIST_SIZE];
                const int n = bWhite ? node.GenerateWhiteMovesFromSquare(s, moves) : node.GenerateBlackMovesFromSquare(s, moves);
                for (int i = 0; i < n; ++i) {
                    auto make = [&](TChessboard& child, auto&& maker) {
                        child = node;
                        child.m_pParent = &node;
                        TMove m = moves[i];
                        return maker(child, m);
                    };
                    const bool bChecked = make(checked, [](TChessboard& c, TMove& m) { return c.MakeMoveChecked(m); });
                    const bool bDisplay = make(display, [](TChessboard& c, TMove& m) { return c.MakeMoveForDisplay(m); });
                    const int nRegister = make(reg, [&](TChessboard& c, TMove& m) {
                        return bWhite ? int{c.ApplyWhiteMoveForGlobalRegister(m)} : int{c.ApplyBlackMoveForGlobalRegister(m)};
                    });
                    ASSERT_EQ(bDisplay, bChecked) << MoveToCoordinates(moves[i]);
                    if (!bChecked) {
                        // A refused move is illegal for every maker.
                        EXPECT_EQ(nRegister, 0) << MoveToCoordinates(moves[i]);
                        continue;
                    }
                    ++nMade;
                    ExpectSamePosition(display, checked, "display");
                    if (nRegister == 1)
                        ExpectSamePosition(reg, checked, "register");
                    else
                        ++nRegisterCuts; // a knights-only or minor-piece ending
                }
            }
        });
    }
    EXPECT_GT(nMade, 5000);
    EXPECT_LT(nRegisterCuts, nMade / 10);
}
