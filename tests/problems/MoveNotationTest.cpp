#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NotationTestBoards.h"
#include "board/movegen/KingMoves.h"
#include "board/node/ChessException.h"
#include "board/texts/MoveText.h"
#include "board/texts/SquareNames.h"
#include "problems/MoveListText.h"
#include "problems/MoveNotation.h"
#include "problems/VariantOperations.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using notation_test::LegalMoves;
using notation_test::Play;
using notation_test::TRootBoard;

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string ErrorOf(const TChessboard& board, const std::string& text)
{
    try {
        ParseMove(board, text);
    } catch (const ChessException& e) {
        return e.what();
    }
    return "(accepted)";
}

TChessboard& MakeOnChild(TChessboard& node, TMove move)
{
    TChessboard& child = node.m_pContext->Slot(node.m_shPliesLeft);
    child = node;
    child.m_pParent = &node;
    const bool made = node.IsWhiteToMove() ? child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) != BLACK_MOVE_REFUSED;
    EXPECT_TRUE(made);
    return child;
}

// Every legal move written in both forms: the full form reads back to the
// move (and is refused with a mark after it), the short forms of one position are all
// different, and the marks agree with the position after the move.
void CheckNotationBelow(TChessboard& node, int depth, const std::string& where)
{
    std::map<std::string, int> shortTexts;
    for (const TMove move : LegalMoves(node)) {
        const std::string full = MoveToFullNotation(move, &node);
        TChessboard& child = MakeOnChild(node, move);
        const std::string marks = MoveMarks(child, false);
        const std::string systemMarks = MoveMarks(child, true);
        EXPECT_EQ(ParseMove(node, full), move) << where << " " << full;
        // A mark after the move makes the text no full move.
        for (const std::string& m : {marks, systemMarks})
            if (!m.empty())
                EXPECT_THROW(ParseMove(node, full + m), ChessException) << where << " " << full << m;

        const bool whiteToMove = child.IsWhiteToMove();
        const int king = whiteToMove ? child.WhiteKingSquare() : child.BlackKingSquare();
        const int8_t checkers = whiteToMove ? child.FindBlackAttackers(king & 7, king >> 3)
                                            : child.FindWhiteAttackers(king & 7, king >> 3);
        const bool check = checkers >= 0;
        const bool canMove = !LegalMoves(child).empty();
        const std::string expected = check ? (canMove ? (checkers == DOUBLE_CHECK ? "++" : "+") : "#") : "";
        EXPECT_EQ(marks, expected) << where << " " << full;
        EXPECT_EQ(systemMarks, check && !canMove ? "x" : (!check && !canMove ? "=" : expected)) << where << " " << full;

        ++shortTexts[MoveToText2(child)];
        if (depth > 1)
            CheckNotationBelow(child, depth - 1, where + " " + full);
    }
    for (const auto& [text, count] : shortTexts)
        EXPECT_EQ(count, 1) << where << ": the short text " << text << " names " << count << " moves";
}

} // namespace

TEST(MoveNotation, FigureLetters)
{
    EXPECT_EQ(FigureLetterToPiece('h'), KIND_QUEEN);
    EXPECT_EQ(FigureLetterToPiece('w'), KIND_ROOK);
    EXPECT_EQ(FigureLetterToPiece('G'), KIND_BISHOP);
    EXPECT_EQ(FigureLetterToPiece('s'), KIND_KNIGHT);
    try {
        FigureLetterToPiece('x');
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Unknown figure letter: x");
    }
}

TEST(MoveNotation, FullForm)
{
    EXPECT_EQ(MoveToFullNotation(PackMove(6, 21)), "g1-f3");
    EXPECT_EQ(MoveToFullNotation(PackMove(52, 60, KIND_QUEEN)), "e7-e8Q");

    TSearchRoot start(kStart);
    EXPECT_EQ(MoveToFullNotation(PackMove(6, 21), &start.Root()), "Ng1-f3");
    EXPECT_EQ(MoveToFullNotation(PackMove(12, 28), &start.Root()), "e2-e4");

    TSearchRoot castling("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(MoveToFullNotation(PackMove(4, 6), &castling.Root()), "0-0");
    EXPECT_EQ(MoveToFullNotation(PackMove(4, 2), &castling.Root()), "0-0-0");
    EXPECT_EQ(MoveToFullNotation(PackMove(0, 56), &castling.Root()), "Ra1:a8");

    TSearchRoot enPassant("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(MoveToFullNotation(PackMove(36, 43), &enPassant.Root()), "e5:d6");

    TSearchRoot promotion("3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    EXPECT_EQ(MoveToFullNotation(PackMove(52, 59, KIND_KNIGHT), &promotion.Root()), "e7:d8N");
}

TEST(MoveNotation, ShortFormNamesOnlyWhatIsNeeded)
{
    struct TCase {
        const char* fen;
        const char* move;
        const char* text;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nb1-d2", "Nbd2"},
        {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "Nb1-d2", "N1d2"},
        {"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "Nb1-d2", "Nb1-d2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nf3-g5", "Ng5"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4:d5", "ed5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5:d6", "ed6"},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7-e8Q", "e8Q"},
        {"3r4/4P3/8/8/8/8/k6P/4K3 w - - 0 1", "e7:d8N", "ed8N"},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "Ra1-d1", "Rad1"},
        {"4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1", "Qd1:d5", "Q:d5"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", "0-0"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0-0", "0-0-0"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ke1-d2", "Kd2"},
        // The knight on e3 is pinned against its king: it could not go to d5.
        {"4r1k1/8/8/8/1N6/4N3/8/4K3 w - - 0 1", "Nb4-d5", "Nd5"},
        {"6k1/8/8/8/1N6/4N3/8/4K3 w - - 0 1", "Nb4-d5", "Nbd5"},
        // Black pawns take downwards.
        {"4k3/8/8/2p1p3/3P4/8/8/4K3 b - - 0 1", "c5:d4", "c:d4"},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen);
        TChessboard& child = Play(position.Root(), c.move);
        EXPECT_EQ(MoveToText2(child), c.text) << c.fen << " " << c.move;
    }
    TRootBoard root(kStart);
    EXPECT_EQ(MoveToText2(root.Board()), ""); // no move was made on a root

    // A pass (one-colour play) is written as the king standing on its square.
    TRootBoard passing("4k3/8/8/8/8/8/8/4K2R b - - 0 1", 4);
    TChessboard passed = passing.Board();
    passed.m_pParent = &passing.Board();
    passed.m_lastMove = PackMove(60, 60);
    passed.m_shPliesLeft = static_cast<int16_t>(passing.Board().m_shPliesLeft - 1);
    EXPECT_EQ(MoveToText2(passed), "Ke8");
}

TEST(MoveNotation, ParseMoveRefusals)
{
    struct TCase {
        const char* fen;
        const char* text;
        const char* error;
    };
    const TCase cases[] = {
        {kStart, "", "Empty string"},
        {kStart, "Nf3", "Short notation not supported."},
        {kStart, "e4", "Short notation not supported."},
        {kStart, "exd5", "Short notation not supported."},
        {kStart, "Nbxd2", "Short notation not supported."},
        {kStart, "N:f3", "Short notation not supported."},
        {kStart, ":e2-e4", "Improper move description"},
        {kStart, "xe2-e4", "Improper move description"},
        {kStart, "e7-e5", "Improper move description"},
        {kStart, "Bg1-f3", "Improper move description"},
        {kStart, "Ke1-e2", "Improper move description"},
        {kStart, "e2-e5", "Illegal move"},
        // Castling has its own text; as a king's step of two files it is no move.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Ke1-g1", "Illegal move"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Ke1-c1", "Illegal move"},
        {kStart, "e2-d3", "Illegal move"},
        {kStart, "Bf1-c4", "Illegal move"},
        {kStart, "Ng1-g3", "Illegal move"},
        {kStart, "0-0", "Improper move description"}, // g1 holds a knight
        {kStart, "e2-e4Q", "Illegal move"},
        {kStart, "e2-i4", "Improper full description of move"},
        {kStart, "e2-e4-e5", "Improper string length"},
        {kStart, "Xg1-f3", "Unknown figure letter: X"},
        // Check and mate marks are no part of a full move.
        {kStart, "e2-e4+", "Improper full description of move"},
        {kStart, "e2-e4=", "Improper full description of move"},
        {kStart, "e2-e4x", "Unknown figure letter: x"},
        {kStart, "Ng1-f3+", "Improper string length"},
        {kStart, "Ng1-f3#", "Improper string length"},
        {kStart, "Ng1-f3++", "Improper string length"},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7-e8S+", "Improper string length"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0-0+", "Improper full description of move"},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7-e8", "Illegal move"},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7-e8K", "Illegal move"},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7-e8X", "Unknown figure letter: X"},
        // Castling: through an attacked square, out of check.
        {"r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1", "0-0", "Illegal move"},
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", "0-0-0", "Illegal move"},
        // A pinned piece may not leave its line.
        {"4r1k1/8/8/8/1N6/4N3/8/4K3 w - - 0 1", "Ne3-d5", "Illegal move"},
    };
    for (const TCase& c : cases) {
        TRootBoard root(c.fen, std::string(c.fen).find(" b ") != std::string::npos ? 4 : 5);
        const TChessboard before = root.Board();
        EXPECT_EQ(ErrorOf(root.Board(), c.text), c.error) << c.fen << " / " << c.text;
        EXPECT_EQ(0, std::memcmp(&before, &root.Board(), sizeof before));
    }
}

TEST(MoveNotation, ParseMoveAccepts)
{
    TRootBoard start(kStart);
    EXPECT_EQ(ParseMove(start.Board(), "e2-e4"), PackMove(12, 28));
    EXPECT_EQ(ParseMove(start.Board(), "  e2-e4 "), PackMove(12, 28));
    EXPECT_EQ(ParseMove(start.Board(), "Pe2-e4"), PackMove(12, 28));
    EXPECT_EQ(ParseMove(start.Board(), "e2xe4"), PackMove(12, 28));
    EXPECT_EQ(ParseMove(start.Board(), "Ng1-f3"), PackMove(6, 21));
    EXPECT_EQ(ParseMove(start.Board(), "Sg1-f3"), PackMove(6, 21));

    TRootBoard promotion("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    EXPECT_EQ(ParseMove(promotion.Board(), "e7-e8Q"), PackMove(52, 60, KIND_QUEEN));
    EXPECT_EQ(ParseMove(promotion.Board(), "e7-e8S"), PackMove(52, 60, KIND_KNIGHT));

    TRootBoard white("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(ParseMove(white.Board(), "0-0"), PackMove(4, 6));
    EXPECT_EQ(ParseMove(white.Board(), "0-0-0"), PackMove(4, 2));
    TRootBoard black("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 4);
    EXPECT_EQ(ParseMove(black.Board(), "0-0"), PackMove(60, 62));
    EXPECT_EQ(ParseMove(black.Board(), "0-0-0"), PackMove(60, 58));
    TRootBoard attacked("r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1");
    EXPECT_EQ(ParseMove(attacked.Board(), "0-0-0"), PackMove(4, 2));

    TSearchRoot enPassant("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(ParseMove(enPassant.Root(), "e5:d6"), PackMove(36, 43));
    EXPECT_EQ(ParseMove(enPassant.Root(), "e5xd6"), PackMove(36, 43));
    TSearchRoot noEnPassant("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(ErrorOf(noEnPassant.Root(), "e5:d6"), "Illegal move");
}

// The search's move makers cut moves no mate can use (a bishop or knight
// taking a pawn far from the black king, nine plies before the end); the
// text a user types is judged by the rules alone, so such a move must be
// read, and the position after it is the one the rules give.
TEST(MoveNotation, ParseMoveAcceptsLegalMovesTheSearchMakersCut)
{
    const struct {
        const char* fen;
        const char* text;
        uint8_t from, to;
    } cases[] = {
        {"7k/8/8/8/8/8/1p6/B3K3 w - - 0 1", "Ba1:b2", 0, 9},
        {"7k/8/8/8/8/8/1p6/3NK3 w - - 0 1", "Nd1:b2", 3, 9},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        TChessboard& root = position.Root();
        TMove move{};
        ASSERT_NO_THROW(move = ParseMove(root, c.text)) << c.fen << " " << c.text;
        EXPECT_EQ(move, PackMove(c.from, c.to)) << c.text;
        // The search maker on the next node refuses the move...
        TChessboard searched = root;
        searched.m_pParent = &root;
        TMove trial = move;
        EXPECT_FALSE(searched.MakeWhiteMove(trial)) << c.text;
        // ... which the checked maker plays as the rules do.
        TChessboard checked = root;
        checked.m_pParent = &root;
        trial = move;
        ASSERT_TRUE(checked.MakeMoveChecked(trial)) << c.text;
        EXPECT_EQ(checked.m_squares[c.to], root.m_squares[c.from]) << c.text;
        EXPECT_EQ(checked.m_squares[c.from], EMPTY) << c.text;
        // The board the text was read on is left as it was.
        EXPECT_EQ(root.m_squares[c.to], BLACK_PAWN) << c.text;
    }
}

TEST(MoveNotation, Marks)
{
    struct TCase {
        const char* fen;
        const char* move;
        const char* marks;
        const char* systemMarks;
    };
    const TCase cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "Ra1-a8", "#", "x"},
        {"4k3/8/8/8/4N3/8/4R3/K7 w - - 0 1", "Ne4-d6", "++", "++"},
        {"k7/8/8/1Q6/8/8/8/K7 w - - 0 1", "Qb5-b6", "", "="},
        {"k7/8/8/1Q6/8/8/8/K7 w - - 0 1", "Qb5-e8", "+", "+"},
        {"k7/8/8/1Q6/8/8/8/K7 w - - 0 1", "Qb5-c4", "", ""},
        {"r3k3/8/8/8/8/8/6PP/7K b - - 0 1", "Ra8-a1", "#", "x"},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen);
        TChessboard& child = Play(position.Root(), c.move);
        EXPECT_EQ(MoveMarks(child, false), c.marks) << c.fen << " " << c.move;
        EXPECT_EQ(MoveMarks(child, true), c.systemMarks) << c.fen << " " << c.move;
    }
}

TEST(MoveNotation, EveryLegalMoveRoundTrips)
{
    const char* const fens[] = {
        kStart,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "4k3/8/8/2N1N3/1N3N2/8/2N1N3/R3K2R w KQ - 0 1",
        "Q6Q/8/1k6/8/8/8/8/Q3K2Q w - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        TSearchRoot position(fen);
        CheckNotationBelow(position.Root(), 2, fen);
    }
}

TEST(MoveNotation, VariantMovesCompareMovesAndComments)
{
    TVariant a{"Main variant", {{PackMove(12, 28), "e2-e4", "good"}}};
    TVariant b{"Main variant", {{PackMove(12, 28, 0, 7), "Pe2-e4", "good"}}};
    EXPECT_TRUE(VariantsEqual(a, b));
    EXPECT_FALSE(VariantTextsEqual(a, b, true));
    b.m_Moves[0].m_sComment = "bad";
    EXPECT_FALSE(VariantsEqual(a, b));
    EXPECT_TRUE(PackMove(12, 28) != PackMove(12, 20));

    // One variant move against another: the move by from, to and promotion
    // kind (marks and score aside) and the comment; never the text.
    const TVariantMove base{PackMove(52, 60, KIND_QUEEN), "e7-e8Q", "note"};
    const struct {
        TVariantMove other;
        bool bEqual;
    } cases[] = {
        {{PackMove(52, 60, KIND_QUEEN), "e7-e8Q", "note"}, true},
        {{PackMove(52, 60, KIND_QUEEN | 0xE0, 5), "Pe7-e8H", "note"}, true},
        {{PackMove(52, 60, KIND_KNIGHT), "e7-e8Q", "note"}, false},
        {{PackMove(52, 61, KIND_QUEEN), "e7-e8Q", "note"}, false},
        {{PackMove(52, 60, KIND_QUEEN), "e7-e8Q", ""}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base == c.other, c.bEqual) << c.other.m_sText << " " << c.other.m_sComment;
        EXPECT_EQ(c.other == base, c.bEqual) << c.other.m_sText << " " << c.other.m_sComment;
        const TVariant one{"Main variant", {base}}, two{"Main variant", {c.other}};
        EXPECT_EQ(VariantsEqual(one, two), c.bEqual) << c.other.m_sText << " " << c.other.m_sComment;
    }
}

TEST(MoveNotation, MoveListText)
{
    TMoveList list;
    list.m_moves[0] = PackMove(12, 28);
    list.m_moves[1] = PackMove(6, 21);
    list.m_nMoves = 2;
    std::string text = "old";
    PrintMoveList(list, &text, false);
    EXPECT_EQ(text, "1. e2-e42. g1-f3");
    std::string lines = "x";
    PrintMoveList(list, &lines, true);
    EXPECT_EQ(lines, "x\n1. e2-e4\n2. g1-f3\n");
}

namespace {

// An oracle of move legality that shares no code with the move generators:
// the from-square's man reaches the target by its own pattern (a pawn by its
// advances, its captures and en passant), castling follows the board the
// search started from and the moves of the line, and the move may not leave
// the own king attacked.
bool IsOwn(TPieceCode c, bool white) { return PieceKind(c) != 0 && (c & (white ? COLOR_WHITE : COLOR_BLACK)); }

bool ClearBetween(const TPieceCode* sq, int a, int b)
{
    const int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = (a & 7) + sf, r = (a >> 3) + sr; f != (b & 7) || r != (b >> 3); f += sf, r += sr)
        if (PieceKind(sq[r * 8 + f]) != 0)
            return false;
    return true;
}

// Whether the man on a attacks (or, for a non-pawn, could move to) t.
bool Hits(const TPieceCode* sq, int a, int t)
{
    const int kind = PieceKind(sq[a]);
    const int df = (t & 7) - (a & 7), dr = (t >> 3) - (a >> 3);
    const int af = std::abs(df), ar = std::abs(dr);
    if (a == t)
        return false;
    switch (kind) {
    case KIND_PAWN: return af == 1 && dr == ((sq[a] & COLOR_WHITE) ? 1 : -1);
    case KIND_KNIGHT: return (af == 1 && ar == 2) || (af == 2 && ar == 1);
    case KIND_KING: return af <= 1 && ar <= 1;
    default: break;
    }
    if ((kind & KIND_BISHOP) && af == ar && ClearBetween(sq, a, t))
        return true;
    return (kind & KIND_ROOK) && (af == 0 || ar == 0) && ClearBetween(sq, a, t);
}

bool AttackedBy(const TPieceCode* sq, int t, bool white)
{
    for (int a = 0; a < 64; ++a)
        if (IsOwn(sq[a], white) && Hits(sq, a, t))
            return true;
    return false;
}

bool OwnKingSafe(const TPieceCode* sq, bool white)
{
    for (int s = 0; s < 64; ++s)
        if (sq[s] == (white ? WHITE_KING : BLACK_KING))
            return !AttackedBy(sq, s, !white);
    return false;
}

// Whether `move` is legal on the node; a castling move is taken as given by
// its "0-0" / "0-0-0" text only when bCastlingText is set.
bool OracleLegal(const TChessboard& node, const TMove& move, bool bCastlingText)
{
    const bool white = node.IsWhiteToMove();
    const TPieceCode* sq = node.m_squares;
    const int from = move.m_from, to = move.m_to, promotion = move.m_flags & MOVE_PROMOTION_MASK;
    if (!IsOwn(sq[from], white) || IsOwn(sq[to], white) || from == to)
        return false;
    const int kind = PieceKind(sq[from]);
    TPieceCode after[64];
    std::memcpy(after, sq, sizeof after);
    const int home = white ? 4 : 60;
    if (bCastlingText) {
        if (kind != KIND_KING || from != home || (to != home + 2 && to != home - 2) || promotion)
            return false;
        const int corner = to > from ? home + 3 : home - 4;
        const TPieceCode rook = white ? WHITE_ROOK : BLACK_ROOK;
        const TChessboard* root = GetCastlingRootBoard(node);
        if (root->m_squares[home] != sq[home] || sq[corner] != rook || root->m_squares[corner] != rook)
            return false;
        for (const TChessboard* p = &node; p != root && p->m_pParent; p = p->m_pParent)
            if (p->m_lastMove.m_to == home || p->m_lastMove.m_to == corner)
                return false;
        if (!ClearBetween(sq, home, corner))
            return false;
        const int passed = (from + to) / 2;
        if (AttackedBy(sq, home, !white) || AttackedBy(sq, passed, !white))
            return false;
        after[to] = after[from];
        after[from] = EMPTY;
        after[passed] = after[corner];
        after[corner] = EMPTY;
        return OwnKingSafe(after, white);
    }
    const int forward = white ? 8 : -8;
    const bool lastRank = (to >> 3) == (white ? 7 : 0);
    if (kind == KIND_PAWN) {
        const bool capture = Hits(sq, from, to) && IsOwn(sq[to], !white);
        const bool advance = PieceKind(sq[to]) == 0 && to == from + forward;
        const bool doubleStep = PieceKind(sq[to]) == 0 && to == from + 2 * forward &&
                                (from >> 3) == (white ? 1 : 6) && PieceKind(sq[from + forward]) == 0;
        bool enPassant = false;
        if (Hits(sq, from, to) && PieceKind(sq[to]) == 0 && node.m_pParent) {
            const TMove& last = node.m_lastMove;
            enPassant = last.m_to == to - forward && std::abs(last.m_from - last.m_to) == 16 &&
                        sq[last.m_to] == (white ? BLACK_PAWN : WHITE_PAWN);
        }
        if (!capture && !advance && !doubleStep && !enPassant)
            return false;
        const bool officer = promotion == KIND_QUEEN || promotion == KIND_ROOK || promotion == KIND_BISHOP ||
                             promotion == KIND_KNIGHT;
        if (lastRank ? !officer : promotion != 0)
            return false;
        if (enPassant)
            after[to - forward] = EMPTY;
        after[to] = promotion ? static_cast<TPieceCode>((sq[from] & (COLOR_WHITE | COLOR_BLACK)) | promotion) : sq[from];
    } else {
        if (promotion || !Hits(sq, from, to))
            return false;
        after[to] = sq[from];
    }
    after[from] = EMPTY;
    return OwnKingSafe(after, white);
}

// Every move of the side to move that a text can name (every own man to
// every square, pawns with every promotion letter and none), written with
// "-" and with ":", and the castling texts: the parser accepts exactly the
// moves the oracle finds legal and returns them unchanged.
void CompareParserWithOracle(const TChessboard& node, const std::string& where)
{
    const bool white = node.IsWhiteToMove();
    for (int from = 0; from < 64; ++from) {
        if (!IsOwn(node.m_squares[from], white))
            continue;
        const int kind = PieceKind(node.m_squares[from]);
        for (int to = 0; to < 64; ++to) {
            const std::vector<int> promotions =
                kind == KIND_PAWN ? std::vector<int>{0, KIND_QUEEN, KIND_KNIGHT, KIND_ROOK, KIND_BISHOP, KIND_KING}
                                  : std::vector<int>{0};
            for (const int promotion : promotions) {
                TMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(promotion), 0};
                const bool legal = OracleLegal(node, move, false);
                for (const char separator : {'-', ':'}) {
                    std::string text;
                    if (kind != KIND_PAWN)
                        text += PieceKindLetter(kind);
                    text += SquareName(from) + separator + SquareName(to);
                    if (promotion)
                        text += PieceKindLetter(promotion);
                    const std::string error = ErrorOf(node, text);
                    if (legal) {
                        EXPECT_EQ(error, "(accepted)") << where << ": " << text;
                        if (error == "(accepted)") {
                            EXPECT_EQ(ParseMove(node, text), move) << where << ": " << text;
                        }
                    } else {
                        EXPECT_NE(error, "(accepted)") << where << ": " << text;
                    }
                }
            }
        }
    }
    const int home = white ? 4 : 60;
    for (const auto& [text, to] : {std::pair<std::string, int>{"0-0", home + 2}, {"0-0-0", home - 2}}) {
        const TMove move{static_cast<uint8_t>(home), static_cast<uint8_t>(to), 0, 0};
        const bool legal = OracleLegal(node, move, true);
        const std::string error = ErrorOf(node, text);
        EXPECT_EQ(error == "(accepted)", legal) << where << ": " << text << " " << error;
        if (legal && error == "(accepted)") {
            EXPECT_EQ(ParseMove(node, text), move) << where << ": " << text;
        }
    }
}

} // namespace

TEST(MoveNotation, ParserAcceptsExactlyTheLegalMoves)
{
    // Each position and every position one legal move below it.
    const char* const fens[] = {
        kStart,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
        "r3k2r/8/3B4/8/8/3b4/8/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1",
        "4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1",
    };
    for (const char* fen : fens) {
        TSearchRoot position(fen);
        TChessboard& root = position.Root();
        CompareParserWithOracle(root, fen);
        for (const TMove move : LegalMoves(root)) {
            const std::string full = MoveToFullNotation(move, &root);
            CompareParserWithOracle(MakeOnChild(root, move), std::string(fen) + " " + full);
        }
    }

    // Lines of play: castling after the king or a rook went away and came
    // back, a rook taken on its corner, en passant right after the double
    // step and no longer a move later.
    struct TLine {
        const char* fen;
        std::vector<const char*> moves;
    };
    const TLine lines[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"Ke1-f1", "Ke8-f8", "Kf1-e1", "Kf8-e8"}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"Ra1-b1", "Rh8-g8", "Rb1-a1", "Rg8-h8"}},
        {"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1", {"Bg2:h1", "Ra1-a2", "Ra8-b8", "Ra2-a1"}},
        {"4k3/3p4/8/4P3/8/8/2P5/4K3 b - - 0 1", {"d7-d5", "Ke1-d1", "Ke8-d8", "c2-c4"}},
        {"4k3/8/8/8/1p1p4/8/2P5/4K3 w - - 0 1", {"c2-c4", "Ke8-f8", "Ke1-f1"}},
    };
    for (const TLine& line : lines) {
        TSearchRoot position(line.fen);
        TChessboard* node = &position.Root();
        std::string where = line.fen;
        CompareParserWithOracle(*node, where);
        for (const char* text : line.moves) {
            node = &Play(*node, text);
            where += std::string(" ") + text;
            CompareParserWithOracle(*node, where);
        }
    }
}
