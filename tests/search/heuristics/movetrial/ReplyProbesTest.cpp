// Probes of Black's replies by the short mates: against the exhaustive
// oracle in random play, and the edge cases of mate, stalemate and the pass
// in check.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "board/texts/MoveText.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"
#include "support/BruteForce.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// The oracle's answer to "is the reply mated shortly" at the probes' depth:
// one move with one ply left, two up to three plies, three beyond.
bool OracleMatedShortly(TChessboard& child)
{
    const int r = child.m_shPliesLeft;
    return OracleMatesWithin(child, r == 1 ? 1 : r <= 3 ? 2 : 3);
}

// Every reply the maker accepts, made on the child slot: refused ones
// skipped, the visitor told whether it cut the line.
template <class F>
bool ForEachMadeReply(TChessboard& node, bool bPieceMovesOnly, int from, F&& visit)
{
    TMove moves[1024];
    const int n = GeneratePseudoLegalMoves(node, moves);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        if (from >= 0 && (moves[i].m_from != from || moves[i].m_from == moves[i].m_to))
            continue;
        if (bPieceMovesOnly && moves[i].m_from == moves[i].m_to)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove m = moves[i];
        const TBlackMoveResult made = child.MakeBlackMove(m, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        bMade = true;
        if (!visit(child, moves[i], made == BLACK_MOVE_REFUTES))
            break;
    }
    return bMade;
}

uint8_t OracleSingleDefence(TChessboard& node, TMove& reply)
{
    int escapes = 0;
    bool bCut = false;
    const bool bMade = ForEachMadeReply(node, false, -1, [&](TChessboard& child, const TMove& m, bool cut) {
        if (cut) {
            bCut = true;
            return false;
        }
        if (!OracleMatedShortly(child)) {
            ++escapes;
            reply = m;
        }
        return true;
    });
    if (bCut || escapes >= 2)
        return 0;
    if (escapes == 1)
        return 1;
    return bMade || node.m_blackKingChecker >= 0 ? 2 : 0;
}

bool OracleAllMatedInTwo(TChessboard& node)
{
    bool bAll = true;
    const bool bMade = ForEachMadeReply(node, false, -1, [&](TChessboard& child, const TMove&, bool cut) {
        bAll = !cut && OracleMatesWithin(child, child.m_shPliesLeft == 1 ? 1 : 2);
        return bAll;
    });
    return bAll && (bMade || node.m_blackKingChecker >= 0);
}

bool OracleMoveNotMatedInOne(TChessboard& node, int square)
{
    bool bFound = false;
    ForEachMadeReply(node, true, square, [&](TChessboard& child, const TMove&, bool cut) {
        bFound = cut || !OracleMatesWithin(child, 1);
        return !bFound;
    });
    return bFound;
}

int OracleMobileOfficers(TChessboard& node)
{
    int count = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (IsBlackPiece(code) && PieceKind(code) != KIND_KING && PieceKind(code) != KIND_PAWN &&
            OracleMoveNotMatedInOne(node, s))
            ++count;
    }
    return count;
}

} // namespace

TEST(ReplyProbes, AgreeWithTheOracleInRandomPlay)
{
    uint32_t seed = 932;
    int nodes = 0, singles = 0, none = 0, matedInTwo = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 8, 60, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove() || (node.m_lastMove.m_from == node.m_lastMove.m_to))
                return;
            const uint16_t plies = node.m_shPliesLeft;
            // Most nodes with one ply after the reply; every fourth with three.
            node.m_shPliesLeft = nodes % 4 == 3 ? 4 : 2;
            TMove reply{}, expected{};
            const uint8_t single = Unchanged(node, [&] { return FindSingleBlackDefence(node, &reply); });
            const uint8_t oracle = OracleSingleDefence(node, expected);
            EXPECT_EQ(single, oracle) << fen;
            if (single == 1 && oracle == 1) {
                EXPECT_EQ(MoveToCoordinates(reply), MoveToCoordinates(expected));
            }
            const bool all = Unchanged(node, [&] { return AllBlackRepliesAllowMateInTwo(node); });
            EXPECT_EQ(all, OracleAllMatedInTwo(node)) << fen;
            for (int s = 0; s < 64; ++s)
                if (IsBlackPiece(node.m_squares[s])) {
                    EXPECT_EQ(HasPieceReplyNotMatedInOne(node, s), OracleMoveNotMatedInOne(node, s)) << fen << " " << s;
                }
            const int mobile = OracleMobileOfficers(node);
            EXPECT_EQ(Unchanged(node, [&] { return CountMobileBlackPieces(node); }), mobile) << fen;
            EXPECT_EQ(HasMobileBlackPiece(node), mobile > 0) << fen;
            singles += single == 1;
            none += single == 2;
            matedInTwo += all;
            ++nodes;
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 2000);
    EXPECT_GT(singles, 0);
    EXPECT_GT(none, 0);
    EXPECT_GT(matedInTwo, 0);
}

TEST(ReplyProbes, MateStalemateAndTheSingleEscape)
{
    TMove reply{};
    {
        // Checkmated: no reply made, in check.
        TSearchRoot mated("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 4);
        EXPECT_EQ(FindSingleBlackDefence(mated.Root(), &reply), DEFENCE_NONE);
        EXPECT_TRUE(AllBlackRepliesAllowMateInTwo(mated.Root()));
    }
    {
        // Stalemated: no reply, not in check.
        TSearchRoot stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4);
        EXPECT_EQ(FindSingleBlackDefence(stalemate.Root(), &reply), DEFENCE_SEVERAL);
        EXPECT_FALSE(AllBlackRepliesAllowMateInTwo(stalemate.Root()));
    }
    {
        // In check from the rook: only Kxh8 is legal, and no mate follows
        // at once.
        TSearchRoot single("6kR/8/5K2/8/8/Q7/8/8 b - - 0 1", 2);
        EXPECT_EQ(FindSingleBlackDefence(single.Root(), &reply), DEFENCE_SINGLE);
        EXPECT_EQ(MoveToCoordinates(reply), "g8h8");
    }
}

TEST(ReplyProbes, SafeMovesMobilityAndThePassInCheck)
{
    {
        // Black's only man besides the king is a pawn that pushes safely:
        // a safe move, but no mobile officer.
        TSearchRoot position("7k/8/p5K1/8/8/8/8/6Q1 b - - 0 1", 4);
        EXPECT_TRUE(HasBlackPieceWithSafeMove(position.Root()));
        EXPECT_EQ(CountMobileBlackPieces(position.Root()), 0);
        EXPECT_FALSE(HasMobileBlackPiece(position.Root()));
    }
    {
        // White to move in check from the knight: after White's pass the
        // knight counts as mobile, and so does the bishop with a legal move.
        TSearchRoot position("7k/8/8/8/8/1n6/b7/K7 w - - 0 1", 5);
        TChessboard& node = position.Root();
        EXPECT_EQ(Unchanged(node, [&] { return CountMobileBlackPieces(node); }), 2);
        EXPECT_TRUE(HasMobileBlackPiece(node));
        EXPECT_TRUE(HasBlackPieceWithSafeMove(node));
    }
    {
        // White in check from the knight: after each way out the knight
        // keeps a move that allows no mate.
        TSearchRoot position("7k/8/8/8/8/1n6/8/K7 w - - 0 1", 5);
        EXPECT_TRUE(HasPieceReplyNotMatedInOne(position.Root(), Sq("b3")));
        EXPECT_FALSE(HasPieceReplyNotMatedInOne(position.Root(), Sq("d4")));
    }
    {
        // No plies for a pass, a reply and White's answer: the man is taken
        // to keep a reply, and nothing is played beyond the node's horizon.
        for (const int plies : {1, 2}) {
            TSearchRoot position("7k/8/8/8/8/1n6/8/K5R1 w - - 0 1", plies);
            EXPECT_TRUE(Unchanged(position.Root(), [&] { return HasPieceReplyNotMatedInOne(position.Root(), Sq("b3")); }));
        }
        // The knight on a1 can move, and Re8 mates after each of its moves:
        // with the plies for that mate it is not mobile.  At White's last ply
        // no mate can follow a pass and a knight move, so it is, and nothing
        // is played past the node's horizon.
        for (const auto& [plies, mobile] : {std::pair{3, 0}, std::pair{1, 1}}) {
            TSearchRoot position("7k/6pp/8/8/8/8/8/n3R1K1 w - - 0 1", plies);
            TChessboard& node = position.Root();
            EXPECT_EQ(Unchanged(node, [&] { return CountMobileBlackPieces(node); }), mobile) << plies << " plies";
            EXPECT_EQ(HasMobileBlackPiece(node), mobile > 0) << plies << " plies";
        }
        // At the last ply the man still needs a move it can make, and White's
        // only way out of check must not take it.
        struct {
            const char* fen;
            const char* square;
            bool expected;
        } cases[] = {
            {"7k/8/8/8/8/8/PPn5/KB6 w - - 0 1", "c2", false},  // Bxc2 is the only way out
            {"4k3/4n3/8/8/8/8/8/K3R3 w - - 0 1", "e7", false}, // the knight is pinned
            {"4k3/2n5/8/8/8/8/8/K3R3 w - - 0 1", "c7", true},
        };
        for (const auto& c : cases) {
            TSearchRoot position(c.fen, 1);
            EXPECT_EQ(Unchanged(position.Root(), [&] { return HasPieceReplyNotMatedInOne(position.Root(), Sq(c.square)); }),
                      c.expected)
                << c.fen;
        }
    }
}
