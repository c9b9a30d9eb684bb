// The preselection's small searches: the white king's route, the material
// gain searches, the queen manoeuvre tree, the king's approach square and the
// safe shifts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/CapturedMan.h"
#include "board/node/Chessboard.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "board/predicates/reach/BlackCaptureValue.h"
#include "search/short/BlackReplyProbes.h"
#include "support/MateCorpus.h"
#include "search/heuristics/preselection/WhiteKingRoute.h"
#include "search/heuristics/seasnake/SafeShifts.h"
#include "search/heuristics/preselection/QueenManoeuvreTree.h"
#include "search/heuristics/preselection/MaterialGainSearches.h"
#include "search/heuristics/seasnake/KingApproachSquare.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(WhiteKingRouteSearch, RoutesAndForbiddenSquares)
{
    uint8_t route[64];
    {
        // The target next to the start: start, target, target.
        TSearchRoot position("7k/8/8/8/8/8/8/K7 w - - 0 1", 41);
        ASSERT_TRUE(Unchanged(position.Root(), [&] { return FindWhiteKingRoute(position.Root(), Sq("a1"), Sq("b2"), route, nullptr); }));
        EXPECT_EQ(route[0], Sq("a1"));
        EXPECT_EQ(route[1], Sq("b2"));
        EXPECT_EQ(route[2], Sq("b2"));
    }
    {
        // Black's rooks on the b- and c-files leave the a-file as the only
        // way up; forbidding a3 closes it.
        TSearchRoot position("1r5k/2r5/8/8/8/8/8/K7 w - - 0 1", 41);
        TChessboard& node = position.Root();
        ASSERT_TRUE(FindWhiteKingRoute(node, Sq("a1"), Sq("a6"), route, nullptr));
        EXPECT_EQ(route[1], Sq("a2"));
        uint8_t forbidden[65] = {};
        forbidden[0] = static_cast<uint8_t>(Sq("a3"));
        forbidden[64] = 1;
        EXPECT_FALSE(Unchanged(node, [&] { return FindWhiteKingRoute(node, Sq("a1"), Sq("a6"), route, forbidden); }));
    }
    {
        // The rook above the king attacks a3 through the king's own square:
        // the king is lifted for the test, so the way down is closed.
        TSearchRoot position("rr5k/8/8/8/K7/8/8/8 w - - 0 1", 41);
        EXPECT_FALSE(FindWhiteKingRoute(position.Root(), Sq("a4"), Sq("a1"), route, nullptr));
    }
    {
        TSearchRoot position("7k/8/8/8/8/8/8/K7 w - - 0 1", 41);
        EXPECT_FALSE(FindWhiteKingRoute(position.Root(), 255, Sq("b2"), route, nullptr));
    }
}

TEST(MaterialGainSearches, MateAndStalemateAtBlacksTurn)
{
    // Qb8 mates at once: the Black node has no reply and is in check.
    TSearchRoot mate("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 9);
    EXPECT_TRUE(Unchanged(mate.Root(), [&] { return CanWhiteForceMaterialGain(mate.Root(), 3, 9, 0); }));
    EXPECT_TRUE(CanWhiteForceGainWithKingBox(mate.Root(), 3, 9, 0, -1));
    // No capture, no mate at the first ply: nothing is gained.
    TSearchRoot quiet("7k/8/8/8/8/8/8/K5Q1 w - - 0 1", 9);
    EXPECT_FALSE(CanWhiteForceMaterialGain(quiet.Root(), 1, 9, 0));
    // Black to move and stalemated: the line fails; mated: it holds.
    TSearchRoot stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 8);
    EXPECT_FALSE(CanWhiteForceMaterialGain(stalemate.Root(), 2, 9, 0));
    TSearchRoot mated("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 8);
    EXPECT_TRUE(CanWhiteForceMaterialGain(mated.Root(), 2, 9, 0));
}

TEST(MaterialGainSearches, BlacksEnPassantCostsThePawn)
{
    // After e3 or a king step Nxh7 gains the pawn; exd3 e.p. has taken one
    // first, so the balance is back at 0 and the line fails.
    TSearchRoot position("k4N2/7p/7P/8/3Pp3/8/8/6K1 b - d3 0 1", 8);
    TChessboard& node = position.Root();
    EXPECT_FALSE(Unchanged(node, [&] { return CanWhiteForceMaterialGain(node, 2, 1, 0); }));
    EXPECT_TRUE(CanWhiteForceMaterialGain(node, 2, 0, 0));
}

TEST(MaterialGainSearches, TheKingBoxLeavesOutStepsTowardTheEdge)
{
    // Black in check, every way out a step toward the edge: with the box
    // those steps are not tried and Black counts as mated; without it they
    // are, and White gains nothing after them.
    TSearchRoot position("2R5/8/8/4B3/8/2k5/8/K7 b - - 0 1", 8);
    TChessboard& node = position.Root();
    ASSERT_GE(node.m_blackKingChecker, 0);
    EXPECT_FALSE(CanWhiteForceGainWithKingBox(node, 2, 9, 0, -1));
    EXPECT_TRUE(Unchanged(node, [&] { return CanWhiteForceGainWithKingBox(node, 2, 9, 0, 4); }));
}

TEST(KingApproachSquare, BadSquaresAndTheKnightFallback)
{
    TSearchRoot position("7k/8/8/3n4/8/8/8/K7 w - - 0 1", 15);
    TChessboard& node = position.Root();
    TSeaSnakeRecord record;
    record.m_sqKeyFigure = static_cast<uint8_t>(Sq("d5"));
    record.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("c7"));
    record.m_pcKeyFigure = BLACK_KNIGHT;
    // The knight on the first square and no approach qualifying: none, and
    // no fallback for a knight.
    EXPECT_EQ(Unchanged(node, [&] { return FindWhiteKingApproachSquare(node, Sq("d5"), Sq("c7"), record); }), 255);
    // Squares off the board, and a record whose figure stands on neither square.
    EXPECT_EQ(FindWhiteKingApproachSquare(node, 255, Sq("c7"), record), 255);
    TSeaSnakeRecord astray = record;
    astray.m_sqKeyFigure = static_cast<uint8_t>(Sq("e5"));
    EXPECT_EQ(Unchanged(node, [&] { return FindWhiteKingApproachSquare(node, Sq("d5"), Sq("c7"), astray); }), 255);
    TSeaSnakeRecord unset = record;
    unset.m_sqKeyFigureTarget = 255;
    EXPECT_EQ(FindWhiteKingApproachSquare(node, Sq("d5"), Sq("c7"), unset), 255);
}

TEST(KingApproachSquare, TheFallbackBesideAGuardOfTheKing)
{
    // The bishop on g7 guards the black king and White attacks it; the king
    // on f7 already stands beside it, on a square Black does not attack.
    TSearchRoot position("7k/5Kb1/8/8/8/8/1B6/8 w - - 0 1", 15);
    TChessboard& node = position.Root();
    TSeaSnakeRecord record;
    record.m_sqKeyFigure = static_cast<uint8_t>(Sq("g7"));
    record.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("h6"));
    record.m_pcKeyFigure = BLACK_BISHOP;
    EXPECT_EQ(Unchanged(node, [&] { return FindWhiteKingApproachSquare(node, Sq("h6"), Sq("h6"), record); }), Sq("f7"));
}

// A square next to the key square that only the key figure covers is
// usable for the king's walk when, with the figure on its second square and
// the king there, no Black move escapes the sea-snake mate tests.  The white
// pawn holds a3, which the square test opens otherwise: then a3 wins the tie
// at distance one, met before b3.  With two queens the squares the rook
// attacks pass and open the walk to b3; with one queen Black escapes and no
// square qualifies.
TEST(KingApproachSquare, SquaresTheEscapeTestProvesOpenTheWalk)
{
    struct {
        const char* fen;
        const char* shifted; // the rook on its second square
        int escape;          // the escape test's answer on a4, b3 and c4
        const char* approach;
    } cases[] = {
        {"8/7k/Q4Q2/8/1r6/P7/1K6/8 w - - 0 1", "8/7k/Q4Q2/8/8/P7/1K6/1r6 w - - 0 1", 1, "b3"},
        {"8/7k/Q7/8/1r6/P7/1K6/8 w - - 0 1", "8/7k/Q7/8/8/P7/1K6/1r6 w - - 0 1", 0, nullptr},
        {"8/7k/Q4Q2/8/1r6/8/1K6/8 w - - 0 1", "8/7k/Q4Q2/8/8/8/1K6/1r6 w - - 0 1", 1, "a3"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        TChessboard& node = position.Root();
        TSeaSnakeRecord record;
        record.m_sqKeyFigure = static_cast<uint8_t>(Sq("b4"));
        record.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("b1"));
        record.m_pcKeyFigure = BLACK_ROOK;
        for (const char* square : {"a4", "b3", "c4"}) {
            TSearchRoot shifted(c.shifted, 7);
            TSquareList list;
            const int s = Sq(square);
            EXPECT_EQ(SearchBlackKingEscape<SEA_SNAKE_0>(shifted.Root(), s & 7, s >> 3, record, list, false, nullptr), c.escape)
                << c.fen << " " << square;
        }
        const int approach = Unchanged(node, [&] { return FindWhiteKingApproachSquare(node, Sq("b4"), Sq("b1"), record); });
        EXPECT_EQ(approach, c.approach ? Sq(c.approach) : 255) << c.fen;
    }
}

TEST(QueenManoeuvreTree, ForcedReturnsAndFailedLines)
{
    {
        // Qg6+ leaves only Kh8, which gives the reference back.
        TSearchRoot reference("7k/8/6Q1/5K2/8/8/8/8 b - - 0 1", 8);
        TSearchRoot position("8/7k/8/5KQ1/8/8/8/8 w - - 0 1", 9);
        TMoveTree tree;
        EXPECT_TRUE(Unchanged(position.Root(), [&] {
            return BuildQueenManoeuvreTree(position.Root(), 1, tree, reference.Root(), false);
        }));
    }
    {
        // The reference itself: true without a move.
        TSearchRoot position("8/7k/8/5KQ1/8/8/8/8 w - - 0 1", 9);
        TMoveTree tree;
        EXPECT_TRUE(BuildQueenManoeuvreTree(position.Root(), 3, tree, position.Root(), false));
        EXPECT_TRUE(tree.empty());
    }
    {
        // Black's king cannot move: the king-only step is met at once.
        TSearchRoot position("6rk/6pp/8/8/8/8/8/K6Q b - - 0 1", 8);
        TSearchRoot reference("7k/8/8/8/8/8/8/K7 w - - 0 1", 9);
        TMoveTree tree;
        EXPECT_TRUE(BuildQueenManoeuvreTree(position.Root(), 2, tree, reference.Root(), false));
    }
    {
        // Nothing forces the reference back: false, and no failed line stays.
        TSearchRoot position("3r3k/8/8/8/3Q4/8/8/K7 w - - 0 1", 9);
        TSearchRoot reference("7k/8/8/8/8/8/8/K7 w - - 0 1", 9);
        TMoveTree tree;
        EXPECT_FALSE(Unchanged(position.Root(), [&] {
            return BuildQueenManoeuvreTree(position.Root(), 3, tree, reference.Root(), false);
        }));
        EXPECT_TRUE(tree.empty());
    }
    {
        TMoveTree tree;
        AppendMoveTreeEntry(tree, PackMove(12, 20));
        TMoveTree& under = AppendMoveTreeEntry(tree, PackMove(12, 28));
        AppendMoveTreeEntry(under, PackMove(60, 59));
        RemoveMoveTreeEntry(tree, PackMove(12, 28));
        ASSERT_EQ(tree.size(), 1u);
        EXPECT_EQ(tree[0].m_move.m_to, 20);
    }
}

TEST(SafeShifts, CheapestGuardAndLines)
{
    TSearchRoot position("7k/8/8/8/r7/2N5/1B6/K2Q4 w - - 0 1", 9);
    const TChessboard& node = position.Root();
    const uint8_t queenKnight[2] = {static_cast<uint8_t>(Sq("d1")), static_cast<uint8_t>(Sq("c3"))};
    EXPECT_EQ(SelectCheapestPiece(node, 2, queenKnight, -1), Sq("c3"));
    const uint8_t bishopKnight[2] = {static_cast<uint8_t>(Sq("b2")), static_cast<uint8_t>(Sq("c3"))};
    EXPECT_EQ(SelectCheapestPiece(node, 2, bishopKnight, -1), Sq("b2"));
    const uint8_t pinned[1] = {static_cast<uint8_t>(Sq("c3") + 64)};
    EXPECT_EQ(SelectCheapestPiece(node, 1, pinned, -1), 255);
    EXPECT_EQ(SelectCheapestPiece(node, 0, pinned, -1), 255);

    // A white rook on the line: true at once, the guard list as it was.
    TSearchRoot rook("7k/8/8/8/R2r4/8/8/K7 w - - 0 1", 9);
    TSquareList guards;
    guards.m_squares[0] = 5;
    guards.m_nCount = 1;
    EXPECT_TRUE(Unchanged(rook.Root(), [&] { return HasSafeShiftOnLines(rook.Root(), Sq("d4"), Sq("d4"), guards); }));
    EXPECT_EQ(guards.m_nCount, 1);
    EXPECT_EQ(guards.m_squares[0], 5);
}

// A shift goes onto an empty square or takes a man of the other side; a king's
// square or one of the piece's own men is no shift and never a safe square.
TEST(SafeShifts, NoShiftOntoAKingOrAnOwnMan)
{
    struct TCase {
        const char* fen;
        const char* to;
        bool bSafe;
    } cases[] = {
        {"7k/8/8/8/8/8/r7/4K2N w - - 0 1", "h1", true},  // takes the loose knight
        {"7k/8/8/8/8/8/r7/4K2N w - - 0 1", "e1", false}, // the white king
        {"7k/8/8/8/8/8/r7/4K2N w - - 0 1", "h8", false}, // the black king
        {"7k/8/8/8/8/8/r5p1/4K2N w - - 0 1", "g2", false}, // its own pawn
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, 9);
        const TSquareList excluded;
        TSquareList guards;
        EXPECT_EQ(Unchanged(position.Root(), [&] { return IsShiftSafe(position.Root(), Sq(c.to), Sq("a2"), excluded); }),
                  c.bSafe)
            << c.fen << " " << c.to;
        EXPECT_EQ(Unchanged(position.Root(), [&] { return IsShiftSafeNoting(position.Root(), Sq(c.to), Sq("a2"), guards); }),
                  c.bSafe)
            << c.fen << " " << c.to;
    }
}

// A man shifted onto a square from which it checks the white king, where
// White can take it, is judged by the three-move probe: here the rook from f6
// lands on c1, the king takes it and mates two moves later.  A probe that
// only looks for a mate in two would call the square safe.
TEST(SafeShifts, CheckFromATakeableSquareAsksForAMateInThree)
{
    TSearchRoot shifted("3Q4/p1r3kp/1p5p/b4p2/2B5/P1N3N1/1PP4P/R1rK2R1 w - - 0 25", 9);
    EXPECT_FALSE(Unchanged(shifted.Root(), [&] { return FindMateInTwo(shifted.Root()); }));
    EXPECT_TRUE(Unchanged(shifted.Root(), [&] { return FindMateInThree(shifted.Root()); }));

    TSearchRoot position("3Q4/p1r3kp/1p3r1p/b4p2/2B5/P1N3N1/1PP4P/R2K2R1 w - - 0 25", 9);
    // With the white men that reach c1 left out, the shift itself decides.
    TSquareList excluded;
    excluded.m_squares[0] = static_cast<uint8_t>(Sq("a1"));
    excluded.m_squares[1] = static_cast<uint8_t>(Sq("d1"));
    excluded.m_nCount = 2;
    EXPECT_FALSE(Unchanged(position.Root(), [&] { return IsShiftSafe(position.Root(), Sq("c1"), Sq("f6"), excluded); }));
}

TEST(SafeShifts, BoxedAndConfined)
{
    // The rook on e4 surrounded by its own pawns.
    TSearchRoot boxed("7k/8/8/4p3/3prp2/4p3/8/K7 b - - 0 1", 10);
    TSquareList visited, excluded, guards;
    TSquareList64 aux;
    EXPECT_TRUE(Unchanged(boxed.Root(), [&] { return IsPieceBoxedIn(boxed.Root(), Sq("e4"), visited, excluded, guards, aux); }));
    EXPECT_TRUE(visited.Holds(static_cast<uint8_t>(Sq("e4"))));
    // A lone rook on an open board finds safe squares on many lines.
    TSearchRoot open("7k/8/8/8/3r4/8/8/K7 b - - 0 1", 10);
    TSquareList found;
    EXPECT_FALSE(Unchanged(open.Root(), [&] { return AreSafeShiftsConfined(open.Root(), Sq("d4"), found, excluded); }));
    EXPECT_GT(found.m_nCount, 0);
}

namespace {

// The gain searches as a plain full-width search, every legal move made at
// every ply: the reference for the searches' shortcuts.
enum class TRefGain { WithoutOfficers, WithKingBox, KeepWithKingBox };

// How often a last-ply move that takes nothing decided a search, by the
// gain already made and by the king box: the cases the searches' shortcut
// must keep.
struct TQuietLastMoves {
    int byGain = 0, byKingBox = 0;
} g_quiet;

bool RefGain(TChessboard& node, int plies, int gain, int target, int kingBox, TRefGain kind);

bool RefWhite(TChessboard& node, int plies, int gain, int target, int kingBox, TRefGain kind)
{
    const int deduction = kind == TRefGain::WithoutOfficers ? 1 : 3;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t promotion = walk.Move().PromotionKind();
        const int w = board_scratch::PieceValueOf(node.m_squares[walk.Move().m_to]) + (promotion ? g_PieceValue[promotion] - deduction : 0);
        const int sum = gain + w;
        if (sum >= target) {
            const int risk = std::max<int>(GetBestBlackPromotionGain(child), GetBestBlackCaptureValue(child));
            const bool bOfficers = child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights > 0;
            const bool bKind = kind == TRefGain::WithoutOfficers ? !bOfficers : kind == TRefGain::WithKingBox ? w > 1 : true;
            if (sum - risk >= target && bKind) {
                g_quiet.byGain += plies == 1 && w == 0;
                return true;
            }
        }
        if (plies > 1) {
            const TRefGain next = kind == TRefGain::WithKingBox && w >= 2 ? TRefGain::KeepWithKingBox : kind;
            if (RefGain(child, plies - 1, sum, target, kingBox, next))
                return true;
        } else if (kind != TRefGain::WithoutOfficers) {
            const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
            if (kingBox >= 2 && std::max(g_EdgeDistance[kf], g_EdgeDistance[kr]) < kingBox && sum >= 0 && node.m_shPliesLeft > 1 &&
                AreAllBlackMovesAnsweredInPreselection(child)) {
                g_quiet.byKingBox += w == 0;
                return true;
            }
        }
    }
    return false;
}

// What Black's reply takes back from White's gain.
int BlackTakes(const TChessboard& node, const TMove& reply, bool bKingBox)
{
    const TPieceCode taken = CapturedByBlackMove(node, reply);
    const bool bPawnBeforePromotion = taken == WHITE_PAWN && SquareRank(reply.m_to) == 6;
    const int promotion = reply.PromotionKind() ? g_PieceValue[reply.PromotionKind()] - 1 : 0;
    return (bKingBox && bPawnBeforePromotion ? 3 : board_scratch::PieceValueOf(taken)) + promotion;
}

bool RefBlack(TChessboard& node, int plies, int gain, int target, int kingBox, TRefGain kind)
{
    const bool bKingBox = kind != TRefGain::WithoutOfficers;
    TMove list[MOVE_LIST_SIZE];
    const std::vector<TMove> replies(list, list + GenerateBlackMovesBySquare(node, list));
    bool bAnswered = false;
    for (TMove reply : replies) {
        // With the box, the king's steps toward the edge are not tried.
        const int edge = std::min(g_EdgeDistance[SquareFile(reply.m_to)], g_EdgeDistance[SquareRank(reply.m_to)]);
        if (bKingBox && kingBox >= 2 && reply.m_from == node.BlackKingSquare() && reply.m_from != reply.m_to && edge <= kingBox - 2)
            continue;
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        switch (child.MakeBlackMove(reply, false)) {
        case BLACK_MOVE_REFUSED: continue;
        case BLACK_MOVE_REFUTES: return false;
        default: break;
        }
        bAnswered = true;
        if (!RefGain(child, plies - 1, gain - BlackTakes(node, reply, bKingBox), target, kingBox, kind))
            return false;
    }
    return bAnswered || node.m_blackKingChecker >= 0;
}

bool RefGain(TChessboard& node, int plies, int gain, int target, int kingBox, TRefGain kind)
{
    if (plies == 0)
        return false;
    return (plies & 1) ? RefWhite(node, plies, gain, target, kingBox, kind) : RefBlack(node, plies, gain, target, kingBox, kind);
}

} // namespace

// The searches answer as the full-width reference does, on the corpus's
// positions and on every position one move into them, for the gains and
// boxes the preselection asks for.
TEST(MaterialGainSearches, AgreeWithTheFullWidthSearch)
{
    int agreed = 0, held = 0;
    g_quiet = {};
    const auto compare = [&](TChessboard& node, int plies) {
        for (const int target : {1, 3, 6}) {
            for (const int gain : {0, 2}) {
                EXPECT_EQ(CanWhiteForceMaterialGain(node, static_cast<uint8_t>(plies), static_cast<int16_t>(target), static_cast<int16_t>(gain)),
                          RefGain(node, plies, gain, target, -1, TRefGain::WithoutOfficers))
                    << target << " " << gain;
                for (const int box : {-1, 2, 3}) {
                    const bool bRef = RefGain(node, plies, gain, target, box, TRefGain::WithKingBox);
                    EXPECT_EQ(CanWhiteForceGainWithKingBox(node, static_cast<uint8_t>(plies), static_cast<int16_t>(target),
                                                           static_cast<int16_t>(gain), static_cast<int8_t>(box)),
                              bRef)
                        << target << " " << gain << " box " << box;
                    EXPECT_EQ(CanWhiteKeepMaterialGain(node, static_cast<uint8_t>(plies), static_cast<int16_t>(target),
                                                       static_cast<int16_t>(gain), static_cast<int8_t>(box)),
                              RefGain(node, plies, gain, target, box, TRefGain::KeepWithKingBox))
                        << target << " " << gain << " box " << box;
                    held += bRef;
                    ++agreed;
                }
            }
        }
    };
    // Roots of 9 plies leave plies enough for the searches' slots below the
    // position; roots of 3 also bring the last ply to nodes with one or two
    // plies left, where the king box's own condition on them decides.
    for (const int rootPlies : {9, 3}) {
        for (const auto& e : LoadCorpus()) {
            TSearchRoot position(e.m_fen, rootPlies);
            TChessboard& root = position.Root();
            SCOPED_TRACE(e.m_fen + " root plies " + std::to_string(rootPlies));
            for (const int plies : {1, 3})
                compare(root, plies);
            TMove moves[MOVE_LIST_SIZE];
            const uint8_t n = GenerateWhiteMovesBySquare(root, moves);
            for (TLegalWhiteMoves walk(root, moves, n); walk.Next();)
                compare(walk.Child(), 2);
        }
    }
    EXPECT_GT(held, 0);
    EXPECT_GT(agreed, held);
    EXPECT_GT(g_quiet.byGain, 0);
    EXPECT_GT(g_quiet.byKingBox, 0);
}
