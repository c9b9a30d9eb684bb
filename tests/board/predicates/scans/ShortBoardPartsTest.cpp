#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/node/BoardGeometry.h"
#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/checks/CheckCapability.h"
#include "board/nodetests/RepetitionTest.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "board/predicates/scans/KingZone.h"
#include "board/movegen/MovesOntoSquare.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace test_support;

namespace {

std::vector<std::string> Texts(const TMove* moves, int n)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(MoveToCoordinates(moves[i]));
    return texts;
}

std::set<std::string> SetOf(const std::vector<std::string>& v)
{
    return {v.begin(), v.end()};
}

// Every node of random games from the usual start positions, White to move.
template <class F>
void ForRandomWhiteNodes(uint32_t seed, F&& visit)
{
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 10, 80, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                visit(node);
        });
}

} // namespace

TEST(ShortCaptureGenerators, EqualTheFullGeneratorsFilteredToCaptures)
{
    ForRandomWhiteNodes(300, [](TChessboard& node) {
        for (int s = 0; s < 64; ++s) {
            const TPieceCode code = node.m_squares[s];
            if (!(code & COLOR_WHITE) || code == WHITE_KING || code == WHITE_QUEEN)
                continue;
            TMove full[64], variant[64];
            const int f = s & 7, r = s >> 3;
            int n = 0, k = 0;
            switch (code) {
            case WHITE_PAWN:
                n = GenerateWhitePawnMoves(node, f, r, full);
                k = GenerateWhitePawnMovesVariant(node, f, r, variant);
                break;
            case WHITE_ROOK:
                n = GenerateWhiteRookMoves(node, s, full);
                k = node.GenerateWhiteRookMovesVariant(s, variant);
                break;
            case WHITE_BISHOP:
                n = GenerateWhiteBishopMoves(node, s, full);
                k = node.GenerateWhiteBishopMovesVariant(s, variant);
                break;
            case WHITE_KNIGHT:
                n = GenerateWhiteKnightMoves(node, f, r, full);
                k = node.GenerateWhiteKnightMovesVariant(f, r, variant);
                break;
            default: break;
            }
            std::vector<std::string> captures;
            for (int i = 0; i < n; ++i) {
                const bool enPassant = code == WHITE_PAWN && ((full[i].m_from ^ full[i].m_to) & 7) && !node.m_squares[full[i].m_to];
                if (node.m_squares[full[i].m_to] || enPassant)
                    captures.push_back(MoveToCoordinates(full[i]));
            }
            if (code == WHITE_PAWN && node.m_whiteKingChecker >= 0) {
                // In check only the checker's capture is offered.
                for (const std::string& m : Texts(variant, k))
                    EXPECT_NE(std::find(captures.begin(), captures.end(), m), captures.end());
                continue;
            }
            EXPECT_EQ(Texts(variant, k), captures);
        }
    });
}

TEST(ShortCaptureGenerators, PawnTakesOnlyTheCheckerInCheck)
{
    // Black pawn d5 has just come from d7 and gives check to the king on e4.
    TRootPosition position("4k3/8/8/2PpP3/4K3/8/8/8 w - d6 0 2");
    TMove moves[16];
    EXPECT_EQ(Texts(moves, GenerateWhitePawnMovesVariant(position.Root(), 2, 4, moves)), (std::vector<std::string>{"c5d6"}));
    EXPECT_EQ(Texts(moves, GenerateWhitePawnMovesVariant(position.Root(), 4, 4, moves)), (std::vector<std::string>{"e5d6"}));
    TRootPosition capture("4k3/8/8/8/3p4/2P1K3/8/8 w - - 0 1");
    EXPECT_EQ(Texts(moves, GenerateWhitePawnMovesVariant(capture.Root(), 2, 2, moves)), (std::vector<std::string>{"c3d4"}));
    TRootPosition promotion("3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(Texts(moves, GenerateWhitePawnMovesVariant(promotion.Root(), 2, 6, moves)),
              (std::vector<std::string>{"c7d8q", "c7d8r", "c7d8b", "c7d8n"}));
}

TEST(ShortMovesOntoSquare, EqualPseudoLegalMovesOntoTheSquare)
{
    ForRandomWhiteNodes(400, [](TChessboard& node) {
        TChessboard scratch = node;
        scratch.m_whiteKingChecker = NO_CHECK;
        TMove all[1024];
        int n = 0;
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] & COLOR_WHITE)
                n += scratch.GenerateWhiteMovesFromSquare(s, all + n);
        const int king = node.WhiteKingSquare(), checker = node.m_whiteKingChecker;
        for (int t = 0; t < 64; ++t) {
            if ((node.m_squares[t] & COLOR_WHITE) || node.m_squares[t] == BLACK_KING)
                continue;
            const bool kingOnly = checker >= 0 && checker != t &&
                                  (checker == DOUBLE_CHECK || !geometry::IsSquareStrictlyBetween(t, king, checker));
            std::vector<std::string> expected;
            for (int i = 0; i < n; ++i) {
                const TMove& m = all[i];
                const bool castling = m.m_from == king && ((m.m_to - m.m_from) == 2 || (m.m_from - m.m_to) == 2);
                if (m.m_to == t && !castling && (!kingOnly || m.m_from == king))
                    expected.push_back(MoveToCoordinates(m));
            }
            TMove onto[64];
            const int k = GenerateWhiteMovesOntoSquare(node, t, onto);
            EXPECT_EQ(SetOf(Texts(onto, k)), SetOf(expected)) << "target " << t;
            EXPECT_EQ(static_cast<size_t>(k), expected.size());
        }
    });
}

TEST(ShortCheckCapability, OwnChecksNeedALegalMove)
{
    // The knight reaches f7 with check; pinned by the rook e8 it cannot.
    TRootPosition free("7k/8/8/4N3/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(CanPieceOnSquareGiveCheck(free.Root(), SquareOf("e5")));
    TRootPosition pinned("4r2k/8/8/4N3/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(CanPieceOnSquareGiveCheck(pinned.Root(), SquareOf("e5")));
    // A king far from every line gives no check.
    EXPECT_FALSE(CanPieceOnSquareGiveCheck(free.Root(), SquareOf("e1")));
}

TEST(ShortCheckCapability, LinePieceBehindOneWhiteScreen)
{
    // Rook a1 behind a knight on the king's file.
    TRootPosition knight("k7/8/8/8/N7/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(CanPieceOnSquareGiveCheck(knight.Root(), SquareOf("a1")));
    // Behind a pawn on the file: only when the pawn can take something.
    TRootPosition pawn("k7/8/8/8/P7/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(CanPieceOnSquareGiveCheck(pawn.Root(), SquareOf("a1")));
    TRootPosition pawnTakes("k7/8/8/1n6/P7/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(CanPieceOnSquareGiveCheck(pawnTakes.Root(), SquareOf("a1")));
    // Behind the white king: only when it can step off the line safely.
    TRootPosition king("k7/8/8/8/K7/8/8/R7 w - - 0 1");
    EXPECT_TRUE(CanPieceOnSquareGiveCheck(king.Root(), SquareOf("a1")));
    TRootPosition boxed("k7/8/8/1r6/K7/1r6/8/R7 w - - 0 1");
    EXPECT_FALSE(CanPieceOnSquareGiveCheck(boxed.Root(), SquareOf("a1")));
    // Two men between, one of them black: no.
    TRootPosition two("k7/8/8/n7/N7/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(CanPieceOnSquareGiveCheck(two.Root(), SquareOf("a1")));
    // A single black man is taken with check.
    TRootPosition black("k7/8/8/8/n7/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(CanPieceOnSquareGiveCheck(black.Root(), SquareOf("a1")));
}

// The screen's move is judged by the one-step test, without making a move:
// check on the white king is not looked at, and an en passant capture is no
// step.
TEST(ShortCheckCapability, ScreenMovesAreOneStepTests)
{
    struct {
        const char* fen;
        const char* square;
        bool bAnswer;
    } cases[] = {
        // White in check from a8; the knight e4 cannot answer it, yet it steps.
        {"r3k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", "e1", true},
        // The pawn e5 screening c3-h8 can only take en passant on d6.
        {"7k/8/4p3/3pP3/8/2B5/8/K7 w - d6 0 1", "c3", false},
        // With a free push the same pawn opens the diagonal.
        {"7k/8/8/3pP3/8/2B5/8/K7 w - d6 0 1", "c3", true},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        EXPECT_EQ(CanPieceOnSquareGiveCheck(p.Root(), SquareOf(c.square)), c.bAnswer) << c.fen;
    }
}

TEST(ShortCheckCapability, BlackToMoveAsksAfterAPass)
{
    TRootPosition position("7k/8/8/4N3/8/8/8/4K3 b - - 0 1");
    EXPECT_TRUE(CanPieceOnSquareGiveCheck(position.Root(), SquareOf("e5")));
    EXPECT_FALSE(CanPieceOnSquareGiveCheck(position.Root(), SquareOf("e1")));
}

// Against brute force: a man whose own legal move checks is always capable.
TEST(ShortCheckCapability, EveryManWithACheckingMoveIsCapable)
{
    ForRandomWhiteNodes(500, [](TChessboard& node) {
        if (node.m_whiteKingChecker >= 0)
            return;
        TMove all[1024];
        const int n = GeneratePseudoLegalMoves(node, all);
        std::set<int> checking;
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyToChildSlot(node);
            if (child.MakeWhiteMove(all[i]) && child.m_blackKingChecker >= 0)
                checking.insert(all[i].m_from);
        }
        for (int s : checking)
            EXPECT_TRUE(CanPieceOnSquareGiveCheck(node, s)) << s;
    });
}

TEST(ShortCheckCapability, KingDiscoveringMovesLeaveTheKingsLines)
{
    TRootPosition file("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    TMove moves[16];
    const int n = GenerateWhiteKingDiscoveringMoves(file.Root(), 4, 0, moves);
    EXPECT_EQ(SetOf(Texts(moves, n)), (std::set<std::string>{"e1d1", "e1f1", "e1d2", "e1f2"}) );
    // Castling when the castled rook then checks along the first rank.
    TRootPosition rank("8/8/8/8/8/8/8/k3K2R w K - 0 1");
    const int k = GenerateWhiteKingDiscoveringMoves(rank.Root(), 4, 0, moves);
    const auto texts = Texts(moves, k);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "e1g1"), texts.end());
}

TEST(ShortKingZone, BoxesAreClampedToTheBoard)
{
    // Black king h8: the box of three covers e5-h8, the pawn box e5-h7.
    TRootPosition corner("4R2k/8/5P2/4N3/3B4/8/8/K7 w - - 0 1");
    const TChessboard& b = corner.Root();
    EXPECT_EQ(CountWhitePiecesWithin3OfBlackKing(b), 2); // e8 and e5
    EXPECT_EQ(CountWhitePiecesWithin2OfBlackKing(b), 0);
    EXPECT_EQ(CountWhitePawnsInWideBox(b), 1);
    // Black king a1: the pawn box is a2-d2 only.
    TRootPosition low("8/8/8/8/8/1P6/PP6/k6K w - - 0 1");
    EXPECT_EQ(CountWhitePawnsInWideBox(low.Root()), 2);
    // Three files and three ranks away still counts (d4 on the king g7),
    // four does not (c4, d3).
    TRootPosition far("8/6k1/8/8/2PP4/3P4/8/K7 w - - 0 1");
    EXPECT_EQ(CountWhitePawnsInWideBox(far.Root()), 1);
    TRootPosition lone("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountBlackPiecesWithin2OfBlackKing(lone.Root()), 0);
    TRootPosition crowd("5rbk/6n1/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountBlackPiecesWithin2OfBlackKing(crowd.Root()), 3);
}

TEST(ShortKingZone, AttackersAreCountedOncePawnsOnlyCollected)
{
    // The queen f6 covers g7, g8... of the king h8 several times; the pawn
    // g6 covers h7; the white king is three squares away.
    TRootPosition position("7k/8/5QP1/8/4K3/8/8/8 w - - 0 1");
    const TChessboard& b = position.Root();
    EXPECT_EQ(CountWhiteAttackersOfBlackKingZone(b), 1);
    EXPECT_EQ(CountWhiteAttackersOfBlackKingZoneWithKing(b), 1);
    TSquareList set;
    EXPECT_EQ(CollectWhiteAttackersOfBlackKingZone(b, &set), 2);
    EXPECT_TRUE(set.Holds(SquareOf("f6")) && set.Holds(SquareOf("g6")));
    EXPECT_EQ(CollectWhiteAttackersOfBlackKingZone(b), 2);
    // Two squares apart the king counts.
    TRootPosition near("7k/8/5QK1/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(CountWhiteAttackersOfBlackKingZoneWithKing(near.Root()), 2);
}

TEST(ShortKingZone, DefendersAreAddedToTheGivenSet)
{
    TRootPosition position("6rk/6pp/8/8/8/8/8/K7 w - - 0 1");
    const TChessboard& b = position.Root();
    TSquareList set;
    set.m_squares[0] = static_cast<uint8_t>(SquareOf("g8"));
    set.m_nCount = 1;
    CollectBlackDefendersOfKingZone(b, &set);
    EXPECT_EQ(std::count(set.m_squares, set.m_squares + set.m_nCount, SquareOf("g8")), 1);
    TSquareList pieces;
    CollectBlackPieceDefendersOfKingZone(b, &pieces);
    for (int i = 0; i < pieces.m_nCount; ++i)
        EXPECT_NE(b.m_squares[pieces.m_squares[i]], BLACK_PAWN);
    EXPECT_TRUE(pieces.Holds(static_cast<uint8_t>(SquareOf("g8"))));
    // A full set stays full: nothing is written past its room.
    TSquareList full;
    for (int i = 0; i < TSquareList::CAPACITY; ++i)
        full.m_squares[i] = static_cast<uint8_t>(i);
    full.m_nCount = TSquareList::CAPACITY;
    EXPECT_EQ(CollectBlackDefendersOfKingZone(b, &full), TSquareList::CAPACITY);
    EXPECT_EQ(full.m_nCount, TSquareList::CAPACITY);
}

TEST(ShortChainTracing, SquaresFollowTheLine)
{
    TRootPosition position("4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", 9);
    TChessboard& root = position.Root();
    EXPECT_EQ(root.TraceSquareFromRoot(SquareOf("b1")), SquareOf("b1"));
    TChessboard* a = PlayMove(root, "b1c3");
    ASSERT_NE(a, nullptr);
    TChessboard* b = PlayMove(*a, "e8d7");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->TraceSquareFromRoot(SquareOf("b1")), SquareOf("c3"));
    EXPECT_EQ(b->TraceSquareBackToRoot(SquareOf("c3")), SquareOf("b1"));
    EXPECT_EQ(b->TraceSquareBackToRoot(SquareOf("h5")), SquareOf("h5"));
    // A black man taking on c3 ends the trace.
    TRootPosition capture("4k3/8/8/8/1n6/8/8/RN2K3 w - - 0 1", 9);
    TChessboard* x = PlayMove(capture.Root(), "b1c3");
    ASSERT_NE(x, nullptr);
    TChessboard* y = PlayMove(*x, "b4d5");
    ASSERT_NE(y, nullptr);
    TChessboard* z = PlayMove(*y, "e1f2");
    ASSERT_NE(z, nullptr);
    TChessboard* w = PlayMove(*z, "d5c3");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TraceSquareFromRoot(SquareOf("b1")), NO_SQUARE);
}

TEST(ShortChainTracing, PawnCountsAndTheLastPawn)
{
    TRootPosition position("4k3/8/8/2p5/8/7P/Pp4p1/4K3 w - - 0 1");
    const TChessboard& b = position.Root();
    EXPECT_EQ(b.CountBlackPawnsOnSecondRank(), 2);
    EXPECT_EQ(b.CountBlackPawnsUpToRank(1), 2);
    EXPECT_EQ(b.CountBlackPawnsUpToRank(4), 3);
    EXPECT_EQ(b.CountBlackPawnsUpToRank(0), 0);
    EXPECT_EQ(b.FindLastWhitePawnSquare(), SquareOf("h3"));
    TRootPosition none("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(none.Root().FindLastWhitePawnSquare(), NO_SQUARE);
    EXPECT_EQ(none.Root().GetBlackOfficerSurplus(), 0);
    TRootPosition officers("r3k2n/8/8/8/8/8/8/4K3 w - - 0 1");
    officers.Root().m_pContext->Fields().m_nBlockedFigures = 3;
    EXPECT_EQ(officers.Root().GetBlackOfficerSurplus(), 255);
}

TEST(ShortChainTracing, BlackPawnsAgainstRookPawn)
{
    // King, pawn a2 and one bishop: no spare man.  P on b4 (one file off) and
    // Q exactly on the b-file two ranks above the white pawn or more.
    TRootPosition yes("4k3/8/8/8/1p6/1p6/P7/4KB2 w - - 0 1");
    EXPECT_TRUE(yes.Root().TestBlackPawnsAgainstRookPawn(SquareOf("a2")));
    TRootPosition no("4k3/8/8/8/1p6/2p5/P7/4KB2 w - - 0 1");
    EXPECT_FALSE(no.Root().TestBlackPawnsAgainstRookPawn(SquareOf("a2")));
}

namespace {

// A synthetic line: Black passes, White's knight goes c3-e4 and back with
// check every time; the first White move takes a pawn on e4.
struct TLine {
    std::vector<TChessboard> m_nodes;
    std::unique_ptr<TRootPosition> m_pPosition;

    explicit TLine(int plies, bool bCapture, int blackCaptureAt = -1)
    {
        m_pPosition = std::make_unique<TRootPosition>(bCapture ? "4k3/8/8/8/4p3/2N5/8/4K3 w - - 0 1" : "4k3/8/8/8/8/2N5/8/4K3 w - - 0 1",
                                                      plies + 1);
        m_nodes.reserve(plies + 1);
        m_nodes.push_back(m_pPosition->Root());
        m_nodes[0].m_pParent = nullptr;
        m_nodes[0].m_shPliesAtRoot = static_cast<uint16_t>(plies + 1);
        const int c3 = SquareOf("c3"), e4 = SquareOf("e4"), e8 = SquareOf("e8");
        for (int i = 1; i <= plies; ++i) {
            TChessboard node = m_nodes[i - 1];
            node.m_pParent = &m_nodes[i - 1];
            --node.m_shPliesLeft;
            node.m_blackKingChecker = NO_CHECK;
            if (i % 2) {
                const bool out = node.m_squares[c3] == WHITE_KNIGHT;
                const int from = out ? c3 : e4, to = out ? e4 : c3;
                node.m_squares[to] = WHITE_KNIGHT;
                node.m_squares[from] = EMPTY;
                node.m_lastMove = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
                node.m_blackKingChecker = static_cast<int8_t>(to);
            } else if (i == blackCaptureAt) {
                node.m_lastMove = PackMove(static_cast<uint8_t>(e8), static_cast<uint8_t>(e8 - 8));
                node.m_squares[e8 - 8] = BLACK_KING;
                node.m_squares[e8] = EMPTY;
                m_nodes[i - 1].m_squares[e8 - 8] = WHITE_BISHOP; // something stood there
            } else {
                node.m_lastMove = PackMove(static_cast<uint8_t>(e8), static_cast<uint8_t>(e8));
            }
            m_nodes.push_back(node);
        }
    }
    const TChessboard& Last() const { return m_nodes.back(); }
};

} // namespace

TEST(ShortRepetition, CycleOfChecksWithCaptureAndKnight)
{
    EXPECT_TRUE(IsPositionRepeated(TLine(16, true).Last(), 8));
    // Too short a line.
    EXPECT_FALSE(IsPositionRepeated(TLine(14, true).Last(), 8));
    // Nothing was taken.
    EXPECT_FALSE(IsPositionRepeated(TLine(16, false).Last(), 8));
}

TEST(ShortRepetition, QuietWhiteMoveOrBlackCaptureEndsTheWalk)
{
    TLine quiet(16, true);
    quiet.m_nodes[7].m_blackKingChecker = NO_CHECK;
    EXPECT_FALSE(IsPositionRepeated(quiet.Last(), 8));
    EXPECT_FALSE(IsPositionRepeated(TLine(16, true, 6).Last(), 8));
}

TEST(ShortGuardedFigures, TriangleRecordMatchesUpToQueenAndRookSquares)
{
    TRootPosition position("7k/8/8/3r4/8/8/8/1Q1K4 w - - 0 1");
    const TChessboard& b = position.Root();
    TZugzwangTriangleRecord record;
    std::copy(b.m_squares, b.m_squares + 64, record.m_referenceSquares);
    record.m_whiteQueenSquares[0] = static_cast<uint8_t>(SquareOf("b1"));
    record.m_whiteQueenSquares[1] = static_cast<uint8_t>(SquareOf("c1"));
    record.m_blackRookSquares[0] = static_cast<uint8_t>(SquareOf("d5"));
    record.m_blackRookSquares[1] = static_cast<uint8_t>(SquareOf("d6"));
    EXPECT_TRUE(IsZugzwangTriangleMatch(b, record));
    TRootPosition moved("7k/8/3r4/8/8/8/8/2QK4 w - - 0 1");
    EXPECT_TRUE(IsZugzwangTriangleMatch(moved.Root(), record));
    TRootPosition second("7k/8/3rr3/8/8/8/8/2QK4 w - - 0 1");
    EXPECT_FALSE(IsZugzwangTriangleMatch(second.Root(), record));
    // The queen where the record has a black pawn.
    record.m_referenceSquares[SquareOf("a2")] = BLACK_PAWN;
    TRootPosition onPawn("7k/8/8/3r4/8/8/Q7/3K4 w - - 0 1");
    EXPECT_FALSE(IsZugzwangTriangleMatch(onPawn.Root(), record));
}

TEST(ShortGuardedFigures, BlockadeAndEscapes)
{
    // A black bishop a8 shut in by b7; the last move b6-b7 completed it.
    TRootPosition position("b3k3/1p6/8/8/8/8/8/4K3 w - - 0 1", 9);
    TChessboard& root = position.Root();
    TBoardSolveFields& state = root.m_pContext->Fields();
    state.m_guardedFigures.m_nCount = 1;
    state.m_guardedFigures.m_currentSquares[0] = static_cast<uint8_t>(SquareOf("a8"));
    root.m_lastMove = PackMove(static_cast<uint8_t>(SquareOf("b6")), static_cast<uint8_t>(SquareOf("b7")));
    EXPECT_TRUE(DoesLastMoveCompleteFigureBlockade(root));
    EXPECT_EQ(root.m_dontLetFigureUnblockSquares[0], SquareOf("a8"));
    // A move elsewhere does not.
    root.m_lastMove = PackMove(static_cast<uint8_t>(SquareOf("h6")), static_cast<uint8_t>(SquareOf("h5")));
    EXPECT_FALSE(DoesLastMoveCompleteFigureBlockade(root));

    root.m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_TRUE(IsSquareNextToGuardedFigure(root, SquareOf("b8")));
    EXPECT_FALSE(IsSquareNextToGuardedFigure(root, SquareOf("c6")));
    root.m_specialHeuristics = 0;
    EXPECT_FALSE(IsSquareNextToGuardedFigure(root, SquareOf("b8")));

    // A rook that can slide only next to its zone centre must go on sideways.
    TRootPosition rook("4k3/8/8/8/8/1p6/rp6/K7 w - - 0 1", 9);
    TChessboard& r = rook.Root();
    TBoardSolveFields& rs = r.m_pContext->Fields();
    rs.m_guardedFigures.m_nCount = 2;
    rs.m_guardedFigures.m_bZoneMode = 1;
    rs.m_guardedFigures.m_currentSquares[0] = static_cast<uint8_t>(SquareOf("a2"));
    rs.m_guardedFigures.m_currentSquares[1] = static_cast<uint8_t>(SquareOf("a4"));
    r.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(SquareOf("a2"));
    r.m_lastMove = PackMove(static_cast<uint8_t>(SquareOf("a8")), static_cast<uint8_t>(SquareOf("a7")));
    EXPECT_TRUE(CanGuardedFigureMoveToward(r, 0, 1));
    // From a3 the rook could only turn onto b3, which a black pawn holds.
    EXPECT_FALSE(CanGuardedFigureLeaveZone(r, SquareOf("a2"), SquareOf("a3"), BLACK_ROOK, 0, 1));
    // In zone mode with a4 held as well it cannot get out at all.
    r.m_squares[SquareOf("a4")] = BLACK_PAWN;
    EXPECT_FALSE(CanGuardedFigureMoveToward(r, 0, 1));
    r.m_squares[SquareOf("b3")] = EMPTY;
    EXPECT_TRUE(CanGuardedFigureMoveToward(r, 0, 1));
}

// The king's own pawn box, two files either side, two ranks
// below to one above, within ranks 2-7.
TEST(ShortKingZone, TheKingsOwnPawnBoxAndTheWideOne)
{
    // King a1: files a-c, rank 2 only (d2 and b3 outside).
    TRootPosition low("8/8/8/8/8/1P6/PPPP4/k6K w - - 0 1");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(low.Root()), 3);
    EXPECT_EQ(CountWhitePawnsInWideBox(low.Root()), 4);
    // King h8: files f-h, ranks 6-7 (e7 and f5 outside).
    TRootPosition high("7k/4PPPP/5P1P/5P2/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(high.Root()), 5);
    // King e5: ranks 3-6, files c-g (c2 and e7 outside).
    TRootPosition mid("8/4P3/2P3P1/4k3/8/3P4/2P5/K7 w - - 0 1");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(mid.Root()), 3);
}
