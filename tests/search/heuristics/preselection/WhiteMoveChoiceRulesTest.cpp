// Rules of the White-move choice that lean on shared predicates: each case
// shows the predicate deciding, so a rule that stops asking it fails here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/movegen/BoardScratch.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/movetrial/HeavyPieceLines.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/heuristics/preselection/FirstPassReach.h"
#include "search/heuristics/preselection/SecondPass.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/selection/MobilityProbes.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/nodetests/WinningWhitePieces.h"

using namespace test_support;

namespace {

struct TRuleNode {
    TSearchRoot position;
    TSearchProblem problem;
    explicit TRuleNode(const std::string& fen, int plies = 13) : position(fen, plies) { Root().m_pProblem = &problem; }
    TChessboard& Root() { return position.Root(); }
};

} // namespace

// A black rook with one safe way out and a black figure beside it is caught;
// with more ways out, with none, or with the figure gone, it is not.
TEST(WhiteMoveChoiceRules, BlackRookCaughtByItsSafeWaysOut)
{
    struct TCase {
        const char* fen;
        const char* rook;
        bool bCaught;
    };
    for (const TCase& c : {TCase {"rn5k/8/8/8/8/8/8/4K3 w - - 0 1", "a8", true},
                           TCase {"r6k/8/8/8/8/8/8/4K3 w - - 0 1", "a8", false},
                           TCase {"7k/8/8/2nr4/8/8/8/4K3 w - - 0 1", "d5", false},
                           TCase {"rn5k/p7/8/8/8/8/8/4K3 w - - 0 1", "a8", false}}) {
        TRuleNode n(c.fen);
        EXPECT_EQ(IsBlackRookCaught(n.Root(), SquareOf(c.rook)), c.bCaught) << c.fen;
    }
}

// A white figure move after which Black has nothing that holds (here: a
// mate) makes that figure free; where every figure move lets Black hold,
// none is.
TEST(WhiteMoveChoiceRules, FreeWhiteFigureMoveAsksWhetherBlackHolds)
{
    TRuleNode mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 9);
    EXPECT_TRUE(HasFreeWhiteFigureMove(mate.Root()));
    TRuleNode open("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 9);
    EXPECT_FALSE(HasFreeWhiteFigureMove(open.Root()));
}

// Two passed black pawns on the kept files: a move in front of both of them
// from outside their files is searched early (base score 22 lower); a move
// that already stood in front of both, one beside the files, or a node
// without the mark, gains nothing.
TEST(WhiteMoveChoiceRules, MoveInFrontOfThePassedPawnPair)
{
    struct TCase {
        const char* move;
        bool bMarked;
        int delta;
    };
    const char* fen = "4k3/8/2pp4/8/8/8/8/1K6 w - - 0 1";
    const char* inside = "4k3/8/2pp4/8/8/8/8/2K5 w - - 0 1";
    auto baseScore = [](const char* position, const char* text, bool bMarked) {
        TRuleNode n(position);
        if (bMarked) {
            n.Root().m_nodeFlags |= 0x0040;
            n.Root().m_pContext->Fields().m_byPassedPawnPairFile = 2;
        }
        TChessboard* child = PlayMove(n.Root(), text);
        EXPECT_NE(child, nullptr) << text;
        if (!child)
            return 0;
        TSecondPassNode v;
        TSecondPassMove m;
        m.move = MoveOf(text);
        m.movedPiece = WHITE_KING;
        ScoreSecondPassPatterns(n.Root(), *child, v, m);
        return m.baseScore;
    };
    for (const TCase& c : {TCase {"b1c2", true, -22}, TCase {"b1c2", false, 0}, TCase {"b1a2", true, 0}}) {
        EXPECT_EQ(baseScore(fen, c.move, c.bMarked) - baseScore(fen, c.move, false), c.delta) << c.move << c.bMarked;
    }
    EXPECT_EQ(baseScore(inside, "c1c2", true), baseScore(inside, "c1c2", false));
    EXPECT_EQ(baseScore(inside, "c1d2", true), baseScore(inside, "c1d2", false));
}

// The lines of White's rooks and queens that reach the black king's
// neighbourhood (black king on e5): a file or rank path that a man blocks
// no longer counts, a queen adds its diagonal.
TEST(WhiteMoveChoiceRules, HeavyPieceLinesAtTheBlackKing)
{
    struct TCase {
        const char* fen;
        int lines;
    };
    for (const TCase& c : {TCase {"7K/8/8/4k3/8/8/8/4R3 w - - 0 1", 1}, TCase {"7K/8/8/4k3/8/4P3/8/4R3 w - - 0 1", 0},
                           TCase {"7K/8/8/R3k3/8/8/8/8 w - - 0 1", 1}, TCase {"7K/8/8/R1N1k3/8/8/8/8 w - - 0 1", 0},
                           TCase {"7K/8/8/R3k3/8/8/8/4R3 w - - 0 1", 2}, TCase {"7K/8/8/4k3/8/8/8/R7 w - - 0 1", 0},
                           TCase {"7K/8/8/4k3/8/3Q4/8/8 w - - 0 1", 2}, TCase {"7K/8/8/4k3/8/8/8/Q7 w - - 0 1", 1},
                           TCase {"7K/8/8/4k3/8/2P5/8/Q7 w - - 0 1", 0}, TCase {"7K/8/8/4k3/8/8/8/4B3 w - - 0 1", 0}}) {
        TRuleNode n(c.fen);
        EXPECT_EQ(CountHeavyPieceLinesAtBlackKing(n.Root()), c.lines) << c.fen;
    }
}

// A capture near the black king that Black cannot take back at once: the
// king only when White does not cover the square, any other man always.
TEST(WhiteMoveChoiceRules, SafeCaptureNearTheBlackKing)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool bSafe;
    };
    for (const TCase& c : {TCase {"4k3/8/4p3/8/8/8/8/4R2K w - - 0 1", "e1e6", true},
                           TCase {"4k3/6n1/4p3/8/8/8/8/4R2K w - - 0 1", "e1e6", false},
                           TCase {"k7/8/4p3/8/8/8/8/4R2K w - - 0 1", "e1e6", false},
                           TCase {"8/4k3/4p3/8/8/8/8/4R2K w - - 0 1", "e1e6", false},
                           TCase {"8/4k3/4p3/3P4/8/8/8/4R2K w - - 0 1", "e1e6", true},
                           TCase {"4k3/8/8/8/8/8/8/4R2K w - - 0 1", "e1e6", false}}) {
        TRuleNode n(c.fen);
        TChessboard* child = PlayMove(n.Root(), c.move);
        ASSERT_NE(child, nullptr) << c.fen;
        EXPECT_EQ(IsLastCaptureNearBlackKingSafe(*child), c.bSafe) << c.fen;
    }
}

// The black king's region after one of its steps, measured on the node with
// the king shifted, against the region measured after the move maker made
// the step on a copy: the same width, and the node as it was.  Castling
// moves a rook too and is no step of this kind.
TEST(WhiteMoveChoiceRules, RegionWidthAfterAKingMoveAgreesWithTheMadeMove)
{
    uint32_t seed = 51;
    int moves = 0, changed = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 4, 60, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove() || node.m_blackKingChecker >= 0)
                return;
            const uint8_t before = GetBlackKingRegionWidth(node);
            const int K = node.BlackKingSquare();
            TMove kingMoves[MOVE_LIST_SIZE];
            const uint8_t n = node.GenerateBlackMovesFromSquare(K, kingMoves);
            for (uint8_t i = 0; i < n; ++i) {
                if (std::abs(SquareFile(kingMoves[i].m_to) - SquareFile(K)) > 1)
                    continue;
                TChessboard& child = board_scratch::CopyToChildSlot(node);
                TMove made = kingMoves[i];
                if (child.MakeBlackMove(made, false) != BLACK_MOVE_MADE)
                    continue;
                const TChessboard copy = node;
                const uint8_t shifted = GetBlackKingRegionWidthAfterMove(node, kingMoves[i].m_from, kingMoves[i].m_to);
                EXPECT_EQ(std::memcmp(&copy, &node, sizeof copy), 0) << fen;
                EXPECT_EQ(shifted, GetBlackKingRegionWidth(child)) << fen;
                changed += shifted != before;
                ++moves;
            }
        });
    }
    EXPECT_GT(moves, 200);
    EXPECT_GT(changed, 0);
}

// Black to move keeps a man when it can step it to a square no white pawn
// takes and the white king does not touch, or take the man attacking it; a
// pinned knight with neither is lost.
TEST(WhiteMoveChoiceRules, BlackKeepsAManByAStepOrByTakingTheAttacker)
{
    struct TCase {
        const char* fen;
        const char* man;
        bool bKept;
    };
    for (const TCase& c : {TCase {"4k3/8/8/3n4/8/8/3Q4/4K3 b - - 0 1", "d5", true},
                           TCase {"4k3/4n3/8/8/8/8/4Q3/4K3 b - - 0 1", "e7", false},
                           TCase {"4k3/4n3/8/8/8/8/r3Q3/4K3 b - - 0 1", "e7", true}}) {
        TRuleNode n(c.fen);
        const int man = SquareOf(c.man);
        EXPECT_EQ(CanBlackSavePieceOn(n.Root(), man & 7, man >> 3), c.bKept) << c.fen;
    }
}

// The lone queen against an unattacked black minor piece: a queen move that
// pins it to its king from a safe square, with no way for Black to keep it,
// comes earlier (bonus 5 lower); a queen move that pins nothing does not.
TEST(WhiteMoveChoiceRules, LoneQueenPinsTheLooseMinorPiece)
{
    auto bonus = [](const char* text, bool bUnattacked) {
        TRuleNode n("4k3/4n3/8/8/8/8/8/Q3K3 w - - 0 1");
        TChessboard* child = PlayMove(n.Root(), text);
        EXPECT_NE(child, nullptr) << text;
        if (!child)
            return 0;
        TSecondPassNode v;
        v.nLoneQueenClass = 1;
        v.blackMinorSquare = static_cast<uint8_t>(SquareOf("e7"));
        v.bBlackMinorUnattacked = bUnattacked;
        TSecondPassMove m;
        m.move = MoveOf(text);
        m.movedPiece = WHITE_QUEEN;
        ScoreSecondPassPatterns(n.Root(), *child, v, m);
        return m.bonusCount;
    };
    EXPECT_EQ(bonus("a1e5", true) - bonus("a1e5", false), -5);
    EXPECT_EQ(bonus("a1a2", true), bonus("a1a2", false));
}
