#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "problems/MovesFromText.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"


namespace {

const char kInitial[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string FenAfter(TChessboard& board, const char* text)
{
    TChessboard* node = MakeMove(board, text);
    return node ? ToFen(*node, true) : std::string("none");
}

std::vector<uint32_t> g_Made;
void RecordMove(uint32_t nMove, int32_t nProblem)
{
    EXPECT_EQ(nProblem, -1);
    g_Made.push_back(nMove);
}

} // namespace

TEST(MovesFromText, FullAndShortNotation)
{
    TSearchRoot pos(kInitial, 9);
    TChessboard& b = pos.Root();
    const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
    EXPECT_EQ(FenAfter(b, "e4"), afterE4);
    EXPECT_EQ(FenAfter(b, "e2-e4"), afterE4);
    EXPECT_EQ(FenAfter(b, "Pe2-e4"), afterE4);
    EXPECT_EQ(FenAfter(b, "  Ng1-f3+"), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R");
    EXPECT_EQ(FenAfter(b, "Nf3"), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R");
    EXPECT_EQ(FenAfter(b, "e5"), "none");
    EXPECT_EQ(FenAfter(b, "0-0"), "none");
    EXPECT_EQ(FenAfter(b, "e2-e5"), "none");
    EXPECT_EQ(FenAfter(b, "Ke1-e2"), "none");   // own piece on e2
    EXPECT_EQ(FenAfter(b, "Bf1-b5"), "none");   // blocked line
    EXPECT_EQ(FenAfter(b, "e7-e5"), "none");    // not the side to move
    EXPECT_EQ(FenAfter(b, "Ng1-f"), "none");
    EXPECT_EQ(FenAfter(b, "Xg1-f3"), "none");
    EXPECT_EQ(FenAfter(b, "e2-e4e"), afterE4); // no figure letter: no promotion either
    EXPECT_EQ(FenAfter(b, "e2-e4Q"), "none");  // a promotion letter on a move that does not promote
    EXPECT_EQ(ToFen(b, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"); // never changed

    g_Made.clear();
    TChessboard* node = MakeMove(b, "d4", RecordMove);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_pParent, &b);
    ASSERT_EQ(g_Made.size(), 1u);
    EXPECT_EQ(TMove::FromWord(g_Made[0]), PackMove(11, 27));
}

TEST(MovesFromText, AmbiguousShortMovesNeedAHint)
{
    TSearchRoot pos("4k3/8/8/8/8/8/4K3/R6R w - - 0 1", 9);
    EXPECT_THROW(FindPosFrom(pos.Root(), KIND_ROOK, 3, ' '), ChessException);
    EXPECT_EQ(FenAfter(pos.Root(), "Rd1"), "none");
    EXPECT_EQ(FenAfter(pos.Root(), "Rad1"), "4k3/8/8/8/8/8/4K3/3R3R");
    EXPECT_EQ(FenAfter(pos.Root(), "Rhd1"), "4k3/8/8/8/8/8/4K3/R2R4");
    TSearchRoot capture("4k3/8/8/8/8/8/4K3/R2n3R w - - 0 1", 9);
    EXPECT_EQ(FenAfter(capture.Root(), "Rxd1"), "none");
    EXPECT_EQ(FenAfter(capture.Root(), "Raxd1"), "4k3/8/8/8/8/8/4K3/3R3R");
    EXPECT_EQ(FenAfter(capture.Root(), "Rhxd1+"), "4k3/8/8/8/8/8/4K3/R2R4");
    TSearchRoot files("4k3/8/8/8/R7/8/4K3/R7 w - - 0 1", 9);
    EXPECT_EQ(FenAfter(files.Root(), "R1a2"), "4k3/8/8/8/R7/8/R3K3/8");
    EXPECT_EQ(FindPosFrom(files.Root(), WHITE_ROOK, 8, '4'), 24);
    EXPECT_EQ(FindPosFrom(files.Root(), KIND_KING, 60, ' '), 12); // the side to move's king
}

TEST(MovesFromText, EnPassantAndPromotion)
{
    TSearchRoot pos("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 9);
    EXPECT_EQ(FenAfter(pos.Root(), "d6"), "4k3/8/3P4/8/8/8/8/4K3");
    EXPECT_EQ(FenAfter(pos.Root(), "ed"), "4k3/8/3P4/8/8/8/8/4K3");
    EXPECT_EQ(FenAfter(pos.Root(), "e5-d6"), "4k3/8/3P4/8/8/8/8/4K3");
    // Two pawns can take: the pawn's own file tells them apart.
    TSearchRoot two("4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", 9);
    EXPECT_EQ(FenAfter(two.Root(), "ed5"), "4k3/8/8/3P4/2P5/8/8/4K3");
    EXPECT_EQ(FenAfter(two.Root(), "cd"), "4k3/8/8/3P4/4P3/8/8/4K3");

    TSearchRoot promote("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 9);
    EXPECT_EQ(FenAfter(promote.Root(), "a7-a8"), "none");
    EXPECT_EQ(FenAfter(promote.Root(), "a7-a8Q"), "Q3k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(FenAfter(promote.Root(), "a8N"), "N3k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(FenAfter(promote.Root(), "Ke1-e2Q"), "none");
    EXPECT_EQ(FenAfter(promote.Root(), "Ke1-e2x"), "4k3/P7/8/8/8/8/4K3/8");
}

TEST(MovesFromText, MoveLists)
{
    TSearchRoot pos(kInitial, 9);
    const std::string afterThree = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R";
    TChessboard* node = ApplyMoveList(pos.Root(), "1.e2-e4 e7-e5 2.Ng1-f3");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ToFen(*node, true), afterThree);
    node = ApplyMoveList(pos.Root(), " e4\te5 Nf3 ");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ToFen(*node, true), afterThree);
    EXPECT_EQ(ApplyMoveList(pos.Root(), "   "), &pos.Root());
    EXPECT_EQ(ApplyMoveList(pos.Root(), ""), nullptr);
    EXPECT_EQ(ApplyMoveList(pos.Root(), "e2-e4 e7-e5xxxxxxxxxxx"), nullptr); // a token of 16 characters
    EXPECT_EQ(ApplyMoveList(pos.Root(), "2.e2-e4"), nullptr);               // an unexpected number is a move
}

TEST(MovesFromText, StripMoveNumbers)
{
    EXPECT_EQ(StripMoveNumbers("1.e2-e4 e7-e5 12. Ng1-f3 0-0"), "e2-e4 e7-e5  Ng1-f3 0-0");
    EXPECT_EQ(StripMoveNumbers("0-0-0"), "0-0-0");
}

TEST(MovesFromText, StoredVariantMoves)
{
    TSearchRoot pos("4k3/8/8/8/8/2b5/8/R1B1K1N1 w - - 0 1", 9);
    const TChessboard& b = pos.Root();
    auto can = [&](int from, int to, const char* text) {
        return CanPlayVariantMove(b, TVariantMove{PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to)), text, ""});
    };
    EXPECT_TRUE(can(2, 20, "Bc1-e3"));
    EXPECT_FALSE(can(2, 19, "Bc1-d3")); // squares not on one line: refused before any walk
    EXPECT_FALSE(can(2, 63, "Bc1-h8")); // not a diagonal of c1 either
    EXPECT_FALSE(can(0, 7, "Ra1-h1"));  // blocked by the bishop on c1
    EXPECT_TRUE(can(0, 1, "Ra1-b1"));
    EXPECT_TRUE(can(6, 21, "Ng1-f3"));
    EXPECT_FALSE(can(6, 21, "Bg1-f3")); // the text names another piece
    EXPECT_FALSE(can(18, 27, "Bc3-d4")); // Black's bishop, White to move
    EXPECT_FALSE(can(64, 1, "Ra1-b1"));
    EXPECT_TRUE(can(4, 12, "Ke1-e2"));
    EXPECT_TRUE(can(4, 12, "0-0"));      // "0" names the king

    // A pinned piece may move only along its pin.
    TSearchRoot pin("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", 9);
    auto pinned = [&](int to, const char* text) {
        return CanPlayVariantMove(pin.Root(), TVariantMove{PackMove(12, static_cast<uint8_t>(to)), text, ""});
    };
    EXPECT_FALSE(pinned(13, "Re2-f2"));
    EXPECT_TRUE(pinned(28, "Re2-e4"));
    // A queen passes for a rook's or a bishop's letter.
    TSearchRoot queen("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 9);
    EXPECT_TRUE(CanPlayVariantMove(queen.Root(), TVariantMove{PackMove(0, 56), "Ra1-a8", ""}));
    EXPECT_TRUE(CanPlayVariantMove(queen.Root(), TVariantMove{PackMove(0, 63), "Ba1-h8", ""}));
}
