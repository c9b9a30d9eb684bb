#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/checks/CheckingMoveScan.h"
#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/MateInOneCandidates.h"
#include "support/RandomPlay.h"

using namespace test_support;

namespace {

struct TBlockCounts {
    int m_checks = 0;
    int m_blocked = 0;
};

// The child is checkmate: in check, and no Black move that the maker accepts.
bool IsMateByMoves(TChessboard& child)
{
    if (child.m_blackKingChecker < 0)
        return false;
    // A child of a node with one ply left has none for Black's replies, and
    // the maker would count below zero: two more keep Black to move.
    if (child.m_shPliesLeft == 0)
        child.m_shPliesLeft = 2;
    TMove replies[1024];
    const int n = GeneratePseudoLegalMoves(child, replies);
    for (int i = 0; i < n; ++i) {
        TChessboard& g = board_scratch::CopyToChildSlot(child);
        TMove made = replies[i];
        if (g.MakeBlackMove(made, false) != BLACK_MOVE_REFUSED)
            return false;
    }
    return true;
}

// A black man other than the king steps between the king and its one
// distant line checker, found the slow way: every Black move of the child
// made with the maker's legality test.
bool CanBlackBlockByMoves(TChessboard& child)
{
    const int king = child.BlackKingSquare(), c = child.m_blackKingChecker;
    const uint64_t between = geometry::SquaresBetween(king, c, geometry::g_Direction[king][c]);
    TMove replies[1024];
    const int n = GeneratePseudoLegalMoves(child, replies);
    for (int i = 0; i < n; ++i) {
        const TMove& r = replies[i];
        const bool enPassant = (child.m_squares[r.m_from] & KIND_MASK) == KIND_PAWN && ((r.m_from ^ r.m_to) & 7);
        if (r.m_from == king || enPassant || !((between >> r.m_to) & 1))
            continue;
        TChessboard& g = board_scratch::CopyToChildSlot(child);
        TMove made = r;
        if (g.MakeBlackMove(made, false) != BLACK_MOVE_REFUSED)
            return true;
    }
    return false;
}

// Every checking candidate of the node: the refusals before making a move
// refuse no mate, and they refuse every legal move that checks along one
// line from afar and that Black answers by stepping between (castling and en
// passant aside, which are left to the full test).
void ExpectRefusalsAsByMoves(TChessboard& b, TBlockCounts& counts, const std::string& where)
{
    if (!b.IsWhiteToMove() || b.m_blackKingChecker >= 0 || b.m_whiteKingChecker >= 0)
        return;
    TFlightSquares flights;
    auto visit = [&](const TMove& m, bool) {
        const bool refused = mate_in_one::IsRefusedBeforeMaking(b, m, flights);
        const int kind = b.m_squares[m.m_from] & KIND_MASK;
        const bool castling = kind == KIND_KING && (m.m_to - m.m_from == 2 || m.m_from - m.m_to == 2);
        const bool enPassant = kind == KIND_PAWN && ((m.m_from ^ m.m_to) & 7) && b.m_squares[m.m_to] == EMPTY;
        TChessboard& child = board_scratch::CopyToChildSlot(b);
        TMove made = m;
        if (!child.MakeWhiteMove(made))
            return false; // an illegal move mates in no case, whatever the refusals say
        const int c = child.m_blackKingChecker, king = child.BlackKingSquare();
        bool expected = false;
        if (c >= 0 && c != DOUBLE_CHECK && (child.m_squares[c] & (KIND_BISHOP | KIND_ROOK)) && !geometry::IsAdjacent(c, king) &&
            !castling && !enPassant) {
            ++counts.m_checks;
            expected = CanBlackBlockByMoves(child);
        }
        counts.m_blocked += expected;
        if (expected) {
            EXPECT_TRUE(refused) << where << " " << ToFen(b, false) << " " << MoveToCoordinates(m);
        }
        if (refused) {
            EXPECT_FALSE(IsMateByMoves(child)) << where << " " << ToFen(b, false) << " " << MoveToCoordinates(m);
        }
        return false;
    };
    checking_moves::VisitCheckingMoves<true>(b, true, visit);
}

// The nodes of random play from `seed` on, then `nCrowded` crowded positions
// from `crowdSeed` with at least `officers` officers, each given to the check
// with where it comes from.
template <class F>
void OnRandomScanNodes(uint32_t seed, uint32_t crowdSeed, int nCrowded, int officers, F& check)
{
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 20, 80, seed++, [&](TChessboard& node) { check(node, "random play"); }, short_test::NewSearchStack);
    std::mt19937 random(crowdSeed);
    for (int i = 0; i < nCrowded; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, officers + i % 3, i % 2 == 0, i % 3 == 0);
        TSearchRoot position(fen, 1);
        check(position.Root(), fen);
    }
}

} // namespace

TEST(ShortMateInOneRefusals, RefuseNoMateAndEveryBlockInRandomPlay)
{
    TBlockCounts counts;
    uint32_t seed = 5;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 20, 80, seed++, [&](TChessboard& node) { ExpectRefusalsAsByMoves(node, counts, "random play"); },
                        short_test::NewSearchStack);
    EXPECT_GT(counts.m_checks, 1000);
    EXPECT_GT(counts.m_blocked, 300);
}

// Crowds of black men round the king, with queens and officers for White:
// pawn steps and double steps, knights and line pieces between, pinned
// blockers, and blockers pinned by the very man that unmasks the check.
TEST(ShortMateInOneRefusals, RefuseNoMateAndEveryBlockAroundCrowdedKings)
{
    std::mt19937 random(41);
    TBlockCounts counts;
    for (int i = 0; i < 20000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, true, i % 3 == 0);
        TSearchRoot position(fen, 3); // the Black replies are made two plies down
        ExpectRefusalsAsByMoves(position.Root(), counts, fen);
    }
    EXPECT_GT(counts.m_checks, 2000);
    EXPECT_GT(counts.m_blocked, 500);
}

// The leaf scan, which asks a pawn with no direct check for its discovered
// checks only, offers the board scan's candidates in its order, each tagged
// alike, for both scopes of direct checks.
TEST(ShortMateInOneScan, OffersTheBoardScansCandidatesInItsOrder)
{
    using TOffer = std::pair<std::string, bool>;
    int pawnDirect = 0, offers = 0;
    auto expectSameScan = [&](const TChessboard& b, const std::string& where) {
        if (!b.IsWhiteToMove() || b.m_blackKingChecker >= 0)
            return;
        for (const bool bAllKinds : {true, false}) {
            std::vector<TOffer> board, leaf;
            auto toBoard = [&](const TMove& m, bool bDirect) {
                board.emplace_back(MoveToCoordinates(m), bDirect);
                pawnDirect += bDirect && (b.m_squares[m.m_from] & KIND_MASK) == KIND_PAWN;
                return false;
            };
            auto toLeaf = [&](const TMove& m, bool bDirect) {
                leaf.emplace_back(MoveToCoordinates(m), bDirect);
                return false;
            };
            checking_moves::VisitCheckingMoves<true>(b, bAllKinds, toBoard);
            mate_in_one::VisitWhiteCheckingMoves(b, bAllKinds, toLeaf);
            ASSERT_EQ(leaf, board) << where << " " << ToFen(b, false);
            offers += static_cast<int>(board.size());
        }
    };
    // The edges of the pawns' box: captures that check from two files aside,
    // and an en passant far from the king that opens the rook's rank.
    for (const char* fen : {"8/8/2k5/3n4/4P3/8/8/K7 w - - 0 1", "8/8/5k2/4n3/3P4/8/8/K7 w - - 0 1",
                            "8/8/8/k2pP2R/8/8/8/4K3 w - d6 0 1"}) {
        const int before = pawnDirect;
        TSearchRoot position(fen, 1);
        expectSameScan(position.Root(), fen);
        EXPECT_GT(pawnDirect, before) << fen;
    }
    OnRandomScanNodes(9, 43, 5000, 0, expectSameScan);
    EXPECT_GT(offers, 10000);
    EXPECT_GT(pawnDirect, 200);
}

// The men that the leaf scan passes over for the king's free squares have no
// mating move: every move of theirs is made and Black's replies tried.
TEST(ShortMateInOneScan, PassesOverNoManWithAMate)
{
    int passed = 0;
    auto expectNoMateOfPassedMen = [&](TChessboard& b, const std::string& where) {
        if (!b.IsWhiteToMove() || b.m_blackKingChecker >= 0 || b.m_whiteKingChecker >= 0)
            return;
        TFlightSquares flights;
        flights.Find(b);
        const uint64_t men = mate_in_one::MenLeavingFlightSquare(b, geometry::SquaresWithBit(b.m_squares, COLOR_WHITE), flights);
        if (!men)
            return;
        TMove moves[1024];
        const int n = GeneratePseudoLegalMoves(b, moves);
        for (int i = 0; i < n; ++i) {
            if (!((men >> moves[i].m_from) & 1))
                continue;
            ++passed;
            TChessboard& child = board_scratch::CopyToChildSlot(b);
            TMove made = moves[i];
            if (child.MakeWhiteMove(made)) {
                EXPECT_FALSE(IsMateByMoves(child)) << where << " " << ToFen(b, false) << " " << MoveToCoordinates(moves[i]);
            }
        }
    };
    // The free squares g8 and h7: a knight and a dark bishop that reach
    // neither are passed over, a knight that reaches h7 and the king are not.
    {
        TSearchRoot position("7k/8/5K2/8/4N3/8/8/1NB5 w - - 0 1", 1);
        TChessboard& b = position.Root();
        TFlightSquares flights;
        flights.Find(b);
        const uint64_t men = mate_in_one::MenLeavingFlightSquare(b, geometry::SquaresWithBit(b.m_squares, COLOR_WHITE), flights);
        EXPECT_EQ(flights.m_set, (uint64_t{1} << 62) | (uint64_t{1} << 55));
        EXPECT_EQ(men, (uint64_t{1} << 1) | (uint64_t{1} << 2)) << ToFen(b, false);
    }
    OnRandomScanNodes(13, 47, 20000, 1, expectNoMateOfPassedMen);
    EXPECT_GT(passed, 5000);
}
