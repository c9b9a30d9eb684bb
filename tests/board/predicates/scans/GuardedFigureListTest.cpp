// The guarded-figure list: what it admits, which knight it drops, and how a
// black move unblocks a listed figure.

#include <gtest/gtest.h>

#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(GuardedFigureList, WhatTheListAdmits)
{
    TRootPosition position("qrbnnbrq/ppp5/8/8/8/8/8/K6k w - - 0 1", 9);
    TChessboard& root = position.Root();
    const char* squares[] = {"a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(AddDontLetFigureUnblockSquareB(root, Sq(squares[i])), i);
    EXPECT_TRUE(root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(root.m_heurParams, ComputeHeurParams(root));
    // A square listed already, and a ninth square: refused, nothing changed.
    EXPECT_EQ(Unchanged(root, [&] { return AddDontLetFigureUnblockSquareB(root, Sq("c8")); }), 255);
    EXPECT_EQ(Unchanged(root, [&] { return AddDontLetFigureUnblockSquareB(root, Sq("a7")); }), 255);
    EXPECT_EQ(AddDontLetFigureUnblockSquareB(root, 255), 255);
}

TEST(GuardedFigureList, APawnNeedsAnAdmittedPawnFigure)
{
    TRootPosition position("r6k/p7/8/8/8/8/8/K7 w - - 0 1", 9);
    TChessboard* child = PlayMove(position.Root(), "a1b1");
    ASSERT_NE(child, nullptr);
    // Below the root, switched on already, no figure of pawn origin admitted.
    child->m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(AddDontLetFigureUnblockSquareB(*child, Sq("a7")), 255);
    EXPECT_EQ(AddDontLetFigureUnblockSquareB(*child, Sq("a8")), 0);
}

TEST(GuardedFigureList, TheFarthestKnightGoes)
{
    TRootPosition position("n5n1/8/8/3k4/8/8/8/K6n w - - 0 1", 9);
    TChessboard& node = position.Root();
    // a8 and g8 are both 3 from d5, h1 is 4 away.
    uint8_t list[8] = {static_cast<uint8_t>(Sq("a8")), static_cast<uint8_t>(Sq("g8")), static_cast<uint8_t>(Sq("h1"))};
    uint8_t count = 3;
    RemoveFarthestKnightFromFigureList(node, list, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], Sq("a8"));
    EXPECT_EQ(list[1], Sq("g8"));
    RemoveFarthestKnightFromFigureList(node, list, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], Sq("g8"));
    uint8_t none[2] = {static_cast<uint8_t>(Sq("a1")), static_cast<uint8_t>(Sq("d5"))};
    uint8_t two = 2;
    RemoveFarthestKnightFromFigureList(node, none, &two);
    EXPECT_EQ(two, 2);

    // The solving state's own list takes the node's list along.
    ASSERT_EQ(AddDontLetFigureUnblockSquareB(node, Sq("a8")), 0);
    ASSERT_EQ(AddDontLetFigureUnblockSquareB(node, Sq("h1")), 1);
    TGuardedFigureList& figures = node.m_pContext->Fields().m_guardedFigures;
    RemoveFarthestKnightFromFigureList(node, figures.m_currentSquares, &figures.m_nCount);
    EXPECT_EQ(figures.m_nCount, 1);
    EXPECT_EQ(node.m_dontLetFigureUnblockSquares[0], Sq("a8"));
}

TEST(GuardedFigureList, HowABlackMoveUnblocks)
{
    struct TCase {
        const char* fen;
        const char* figure;
        const char* from;
        const char* to;
        TFigureUnblocking expected;
    };
    const TCase cases[] = {
        // The knight on a8 has c7 only; the pawn leaving b6 opens a second way.
        {"n6k/8/1p6/8/8/8/8/K7 b - - 0 1", "a8", "b6", "b5", FIGURE_UNBLOCKED},
        // The rook on a8 behind its pawn: the pawn takes away and a6 is open.
        {"rb5k/p7/1P6/8/8/8/8/K7 b - - 0 1", "a8", "a7", "b6", FIGURE_UNBLOCKED},
        // ... and with a black man on a6 the rook only gets a7.
        {"rb5k/p7/nP6/8/8/8/8/K7 b - - 0 1", "a8", "a7", "b6", FIGURE_FREED_TOWARD_BLOCKED},
        // A move far from the figure.
        {"rb5k/p7/8/8/8/8/7p/K7 b - - 0 1", "a8", "h2", "h1", FIGURE_STAYS_BLOCKED},
        // A queen with two free lines is not hemmed in at all.
        {"7k/8/8/3q4/3p4/8/8/K7 b - - 0 1", "d5", "d4", "d3", FIGURE_STAYS_BLOCKED},
    };
    for (const TCase& c : cases) {
        TRootPosition position(c.fen, 10);
        TChessboard& node = position.Root();
        ASSERT_NE(AddDontLetFigureUnblockSquareB(node, Sq(c.figure)), 255) << c.fen;
        EXPECT_EQ(Unchanged(node, [&] { return TestBlockingFigures(node, Sq(c.from), Sq(c.to)); }), c.expected) << c.fen;
    }
}
