#include <gtest/gtest.h>

#include "board/node/CaptureExchange.h"
#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/MoveText.h"
#include "board/texts/SquareNames.h"

namespace {

int Sq(const char* name) { return String2Square(name); }

std::string Text(TMove m, TPieceCode piece, bool capture)
{
    char buffer[8] = "xxxxxxx";
    MoveToString(m, buffer, piece, capture);
    return buffer;
}

std::string ParseError(const std::string& text, bool white = true)
{
    TMove m{};
    try {
        ParseFullMoveDescription(m, text, white);
    } catch (const ChessException& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(MoveToString, Forms)
{
    auto mv = [](const char* a, const char* b, uint8_t flags = 0) { return PackMove(Sq(a), Sq(b), flags); };
    EXPECT_EQ(Text(mv("e2", "e4"), WHITE_PAWN, false), "e2-e4");
    EXPECT_EQ(Text(mv("g1", "f3"), WHITE_KNIGHT, false), "Ng1-f3");
    EXPECT_EQ(Text(mv("d1", "d7"), WHITE_ROOK, true), "Rd1:d7");
    EXPECT_EQ(Text(mv("e7", "e8", KIND_QUEEN), WHITE_PAWN, false), "e7-e8Q");
    EXPECT_EQ(Text(mv("d7", "c8", KIND_KNIGHT), WHITE_PAWN, true), "d7:c8N");
    EXPECT_EQ(Text(mv("d2", "c1", KIND_KNIGHT), BLACK_PAWN, true), "d2:c1N");
    EXPECT_EQ(Text(mv("e1", "g1"), WHITE_KING, false), "0-0");
    EXPECT_EQ(Text(mv("e1", "c1"), WHITE_KING, false), "0-0-0");
    EXPECT_EQ(Text(mv("e8", "g8"), BLACK_KING, false), "0-0");
    EXPECT_EQ(Text(mv("e1", "f1"), WHITE_KING, false), "Ke1-f1");
    EXPECT_EQ(Text(mv("e4", "e4"), WHITE_KING, false), "-");
    EXPECT_EQ(Text(PackMove(64, 3), WHITE_ROOK, false), "");
}

TEST(ParseFullMoveDescription, RoundTripsTheTextsOfMoveToString)
{
    struct Case {
        const char* text;
        bool white;
        int from, to, flags;
        TPieceCode piece;
        bool capture;
    } cases[] = {
        {"e2-e4", true, Sq("e2"), Sq("e4"), 0, WHITE_PAWN, false},
        {"Ng1-f3", true, Sq("g1"), Sq("f3"), 0, WHITE_KNIGHT, false},
        {"0-0", true, 4, 6, 0, WHITE_KING, false},
        {"0-0-0", true, 4, 2, 0, WHITE_KING, false},
        {"0-0", false, 60, 62, 0, BLACK_KING, false},
        {"0-0-0", false, 60, 58, 0, BLACK_KING, false},
        {"d7:c8N", true, Sq("d7"), Sq("c8"), KIND_KNIGHT, WHITE_PAWN, true},
        {"e7-e8Q", true, Sq("e7"), Sq("e8"), KIND_QUEEN, WHITE_PAWN, false},
        {"Rd1:d7", true, Sq("d1"), Sq("d7"), 0, WHITE_ROOK, true},
    };
    for (auto& c : cases) {
        TMove m{1, 2, 3, 4};
        ParseFullMoveDescription(m, c.text, c.white);
        EXPECT_EQ(m.m_from, c.from) << c.text;
        EXPECT_EQ(m.m_to, c.to) << c.text;
        EXPECT_EQ(m.m_flags, c.flags) << c.text;
        EXPECT_EQ(m.m_score, 0) << c.text;
        EXPECT_EQ(Text(m, c.piece, c.capture), c.text);
    }
}

TEST(ParseFullMoveDescription, BlanksPiecesAndPolishLetters)
{
    TMove m{};
    ParseFullMoveDescription(m, " e2-e4 ", true);
    EXPECT_EQ(m.m_from, 12);
    EXPECT_EQ(m.m_to, 28);
    ParseFullMoveDescription(m, "Pe7-e8Q", true);
    EXPECT_EQ(m.m_from, 52);
    EXPECT_EQ(m.m_to, 60);
    EXPECT_EQ(m.m_flags, KIND_QUEEN);
    ParseFullMoveDescription(m, "b7-b8H", true); // Polish letter for the queen
    EXPECT_EQ(m.m_flags, KIND_QUEEN);
    ParseFullMoveDescription(m, "a2-a1S", false);
    EXPECT_EQ(m.m_flags, KIND_KNIGHT);
}

TEST(ParseFullMoveDescription, BadTextsThrow)
{
    EXPECT_EQ(ParseError(""), "Empty string");
    EXPECT_EQ(ParseError("e2e4"), "Improper string length");
    EXPECT_EQ(ParseError("   "), "Improper string length");
    EXPECT_EQ(ParseError("Ke1-e2-e3"), "Improper string length");
    EXPECT_EQ(ParseError("e2-e4X"), "Unknown figure letter: X");
    EXPECT_EQ(ParseError("22-e4"), "Improper full description of move");
    // Squares off the board are refused, never turned into indexes past 63.
    EXPECT_EQ(ParseError("z9-a1"), "Improper full description of move");
    EXPECT_EQ(ParseError("i2-a1"), "Improper full description of move");
    EXPECT_EQ(ParseError("a0-a1"), "Improper full description of move");
    EXPECT_EQ(ParseError("a1-a9"), "Improper full description of move");
}

TEST(ParseFullMoveDescription, KindIsWrittenBeforeTheSquaresAreRead)
{
    // A failure on the squares leaves the kind already read and the squares
    // as they were; a failure on the letter leaves the earlier kind.
    struct Case {
        const char* text;
        uint8_t flags;
    } cases[] = {{"e7-i8Q", KIND_QUEEN}, {"Pe7-e9N", KIND_KNIGHT}, {"e7e8R", KIND_ROOK}, {"e7-e9", 0}, {"e7-e8X", KIND_BISHOP}};
    for (const Case& c : cases) {
        TMove m{1, 2, KIND_BISHOP, 7};
        EXPECT_THROW(ParseFullMoveDescription(m, c.text, true), ChessException) << c.text;
        EXPECT_EQ(m.m_flags, c.flags) << c.text;
        EXPECT_EQ(m.m_from, 1) << c.text;
        EXPECT_EQ(m.m_to, 2) << c.text;
        EXPECT_EQ(m.m_score, 0) << c.text;
    }
}

TEST(MoveCompare, EqualityIgnoresMarksAndScore)
{
    EXPECT_TRUE((TMove{12, 28, 0x80, 5}) == (TMove{12, 28, 0x00, 9}));
    EXPECT_FALSE((TMove{52, 60, KIND_QUEEN, 0}) == (TMove{52, 60, KIND_ROOK, 0}));
    TMove a{0, 1, 0, static_cast<uint8_t>(-3)}, b{0, 1, 0, 5};
    EXPECT_LT(CompareMovesByScore(&a, &b), 0);
    EXPECT_GT(CompareMovesByScoreUnsigned(&a, &b), 0);
}

TEST(CaptureExchange, EvaluatesExchanges)
{
    uint8_t squares[64] = {};
    squares[Sq("c3")] = WHITE_PAWN;
    squares[Sq("d1")] = WHITE_ROOK;
    squares[Sq("f6")] = BLACK_BISHOP;
    squares[Sq("d8")] = BLACK_QUEEN;
    squares[Sq("e1")] = WHITE_KING;

    // Pawn and rook against bishop and queen, a piece of value 3 on the square: 2.
    TCaptureExchange x{squares, {}, 2, {}, 2};
    x.m_attackers[0] = static_cast<uint8_t>(Sq("c3"));
    x.m_attackers[1] = static_cast<uint8_t>(Sq("d1"));
    x.m_defenders[0] = static_cast<uint8_t>(Sq("f6"));
    x.m_defenders[1] = static_cast<uint8_t>(Sq("d8"));
    EXPECT_EQ(x.EvaluateCapture(3), 2);

    // No defenders: the whole value, even for a king capture.
    TCaptureExchange lone{squares, {}, 1, {}, 0};
    lone.m_attackers[0] = static_cast<uint8_t>(Sq("e1"));
    EXPECT_EQ(lone.EvaluateCapture(5), 5);

    // With defenders a king as the cheapest attacker gains nothing.
    TCaptureExchange king{squares, {}, 1, {}, 1};
    king.m_attackers[0] = static_cast<uint8_t>(Sq("e1"));
    king.m_defenders[0] = static_cast<uint8_t>(Sq("f6"));
    EXPECT_EQ(king.EvaluateCapture(5), 0);

    // A defender behind a removed one becomes active.
    TCaptureExchange hidden{squares, {}, 1, {}, 2};
    hidden.m_attackers[0] = static_cast<uint8_t>(Sq("c3"));
    hidden.m_defenders[0] = static_cast<uint8_t>(Sq("f6"));
    hidden.m_defenders[1] = static_cast<uint8_t>(Sq("d8") + 128);
    EXPECT_EQ(hidden.TakeCheapestDefender(), 3);
    EXPECT_EQ(hidden.m_nDefenders, 1);
    EXPECT_EQ(hidden.m_defenders[0], Sq("d8"));
    EXPECT_EQ(hidden.TakeCheapestDefender(), 9);
    EXPECT_EQ(hidden.TakeCheapestDefender(), 0);
}

TEST(LastMoveText, ParentDecidesPieceAndCapture)
{
    TChessboard parent;
    parent.m_squares[Sq("e5")] = WHITE_PAWN;
    parent.m_squares[Sq("d5")] = BLACK_PAWN;
    TChessboard child = parent;
    child.m_pParent = &parent;
    child.m_squares[Sq("e5")] = 0;
    child.m_squares[Sq("d5")] = 0;
    child.m_squares[Sq("d6")] = WHITE_PAWN;
    child.m_lastMove = PackMove(Sq("e5"), Sq("d6"));
    EXPECT_EQ(child.GetMoveText().second, "e5:d6");

    TChessboard root;
    root.m_squares[Sq("f3")] = WHITE_KNIGHT;
    root.m_lastMove = PackMove(Sq("g1"), Sq("f3"));
    char buffer[8];
    root.GetLastMoveText(buffer);
    EXPECT_STREQ(buffer, "Ng1-f3");
}
