// The white king's approach moves added to a list, and the list kept to the
// officers near the black king.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/reach/KingApproachMoves.h"

namespace {

std::vector<std::string> Texts(const TMove* moves, uint8_t n)
{
    std::vector<std::string> texts;
    for (uint8_t i = 0; i < n; ++i)
        texts.push_back(MoveToCoordinates(moves[i]));
    return texts;
}

TMove Move(int from, int to) { return PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to)); }

} // namespace

TEST(KingApproachMoves, KingStepsAtDistanceTwoAddedOnce)
{
    // White Kd4, black Kd7: d4-c5, d4-d5 and d4-e5 end two squares away.
    TRootPosition root("8/3k4/8/8/3K4/8/8/8 w - - 0 1", 9);
    TMove moves[MOVE_LIST_SIZE] = {Move(27, 35)}; // d4-d5 already listed
    const uint8_t n = AddWhiteKingApproachMoves(root.Root(), moves, 1);
    EXPECT_EQ(Texts(moves, n), (std::vector<std::string>{"d4d5", "d4c5", "d4e5"}));
    // Entries appended by the call are not compared: a second call with the
    // first count appends the same moves again.
    const uint8_t again = AddWhiteKingApproachMoves(root.Root(), moves, 1);
    EXPECT_EQ(again, n);
}

TEST(KingApproachMoves, OnlyOfficersNearTheBlackKingKeepTheirMoves)
{
    // Black Kh8.  White: Kb1, Pa2, Bf6 (within two), Ra3 (its lines reach
    // no square next to h8), Rg1 (slides to g7), Qh1 (slides to h7), Nc3
    // (too far) and Ne6 (a knight near the king).
    TRootPosition root("7k/8/4NB2/8/8/R1N5/P7/1K4RQ w - - 0 1", 9);
    const TChessboard& b = root.Root();
    TMove moves[MOVE_LIST_SIZE] = {Move(1, 0),  Move(8, 16 + 8), Move(45, 54),  Move(16, 17), Move(6, 14),
                                   Move(7, 15), Move(18, 35),    Move(30, 31), Move(44, 34)};
    const uint8_t n = KeepMovesOfOfficersNearBlackKing(b, moves, 9);
    EXPECT_EQ(Texts(moves, n), (std::vector<std::string>{"f6g7", "g1g2", "h1h2", "e6c5"}));
    // King and pawn moves alone leave nothing.
    TMove kingAndPawn[MOVE_LIST_SIZE] = {Move(1, 2), Move(8, 16)};
    EXPECT_EQ(KeepMovesOfOfficersNearBlackKing(b, kingAndPawn, 2), 0);
}

TEST(KingApproachMoves, OnlyCapturesOfBlackDefendersOfTheKingZoneKept)
{
    // Black Kh8.  Black: Nf7 (near the king, though none of its jumps lands
    // next to it), Bd4 (free diagonal to g7), Rg2 (free file to g7), Qb2
    // (its diagonal blocked by d4), Nb3 and Ra4 (too far), Pa6 (a pawn).
    TRootPosition root("7k/5n2/p7/8/r2b4/1n6/1q4r1/2K5 w - - 0 1", 9);
    const TChessboard& b = root.Root();
    // Only the target squares matter: a6, f7, d4, b3, b2, g2, a4 and the
    // empty e5.
    TMove moves[MOVE_LIST_SIZE] = {Move(2, 40), Move(2, 53), Move(2, 27), Move(2, 17),
                                   Move(2, 9),  Move(2, 14), Move(2, 24), Move(2, 36)};
    const uint8_t n = KeepCapturesOfBlackKingDefenders(b, moves, 8);
    EXPECT_EQ(Texts(moves, n), (std::vector<std::string>{"c1f7", "c1d4", "c1g2"}));
}
