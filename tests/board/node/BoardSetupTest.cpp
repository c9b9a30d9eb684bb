#include <gtest/gtest.h>

#include <cstring>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/SquareNames.h"
#include "support/BoardFixtures.h"

using test_support::BoardFromFen;

namespace {

int Sq(const char* name) { return String2Square(name); }

TChessboard Place(std::initializer_list<std::pair<const char*, TPieceCode>> pieces)
{
    TChessboard b;
    for (auto& [sq, code] : pieces)
        b.m_squares[Sq(sq)] = code;
    return b;
}

std::string ValidityMessage(TChessboard b)
{
    try {
        b.CheckValidity(true);
    } catch (const ChessException& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(FreshNode, DefaultsAreTheDocumentedOnes)
{
    TChessboard b;
    EXPECT_EQ(b.m_kingFlags, 0x0004);
    EXPECT_EQ(b.m_passState, 1);
    EXPECT_EQ(b.m_whiteKingFile, -1);
    EXPECT_EQ(b.m_blackKingRank, -1);
    for (uint8_t s : b.m_dontLetFigureUnblockSquares)
        EXPECT_EQ(s, 255);
    EXPECT_EQ(b.m_pParent, nullptr);
}

TEST(StartupTables, LettersAndIndexes)
{
    EXPECT_EQ(g_LetterFromPiece[0x00], 'E');
    EXPECT_EQ(g_LetterFromPiece[0xA2], 'e');
    EXPECT_EQ(g_LetterFromPiece[WHITE_QUEEN], 'Q');
    EXPECT_EQ(g_LetterFromPiece[BLACK_KNIGHT], 'n');
    EXPECT_EQ(g_PieceFromLetter['x'], 0);
    EXPECT_EQ(g_PieceFromLetter['H'], 0); // only English letters here
    EXPECT_EQ(g_PieceFromLetter['q'], BLACK_QUEEN);
    EXPECT_EQ(g_PieceIndexFromCode[MARKED_EMPTY], 15);
    EXPECT_EQ(g_PieceIndexFromCode[WHITE_KNIGHT], 3);
    EXPECT_EQ(g_PieceIndexFromCode[BLACK_QUEEN], 14);
    EXPECT_EQ(g_PieceIndexFromCode[0x45], 0xFF);
    EXPECT_EQ(g_BitCountOfByte[0xFF], 8);
    EXPECT_EQ(g_BitCountOfByte[0x51], 3);
}

TEST(RecountPieces, CountersKingsCheckersAndTracking)
{
    TChessboard b = Place({{"e1", WHITE_KING}, {"d4", BLACK_KING}, {"a1", WHITE_ROOK}, {"h1", WHITE_ROOK},
                           {"c1", WHITE_BISHOP}, {"f1", WHITE_BISHOP}, {"g1", WHITE_KNIGHT}, {"d1", WHITE_QUEEN},
                           {"e2", WHITE_PAWN}, {"a7", BLACK_PAWN}, {"h8", BLACK_ROOK}, {"b8", BLACK_KNIGHT},
                           {"c8", BLACK_BISHOP}, {"d8", BLACK_QUEEN}});
    ASSERT_TRUE(b.RecountPieces(true));
    EXPECT_EQ(b.m_nWhiteRooks, 2);
    EXPECT_EQ(b.m_nWhiteBishops, 2);
    EXPECT_EQ(b.m_nWhiteKnights, 1);
    EXPECT_EQ(b.m_nWhiteQueens, 1);
    EXPECT_EQ(b.m_nWhitePawns, 1);
    EXPECT_EQ(b.m_nBlackPawns, 1);
    EXPECT_EQ(b.m_nBlackRooks, 1);
    EXPECT_EQ(b.m_nBlackKnights, 1);
    EXPECT_EQ(b.m_nBlackBishops, 1);
    EXPECT_EQ(b.m_nBlackQueens, 1);
    EXPECT_EQ(b.WhiteKingSquare(), Sq("e1"));
    EXPECT_EQ(b.BlackKingSquare(), Sq("d4"));
    EXPECT_EQ(b.m_bWhitePieceSquaresValid, 1);
    EXPECT_EQ(b.m_whiteRookSquares[0], Sq("a1"));
    EXPECT_EQ(b.m_whiteRookSquares[1], Sq("h1"));
    EXPECT_EQ(b.m_whiteBishopSquares[0], Sq("c1"));
    EXPECT_EQ(b.m_whiteBishopSquares[1], Sq("f1"));
    EXPECT_EQ(b.m_whiteKnightSquares[0], Sq("g1"));
    EXPECT_EQ(b.m_whiteQueenSquare, Sq("d1"));
    // The black king on d4 is checked by the queen on d1 along the file.
    EXPECT_EQ(b.m_blackKingChecker, Sq("d1"));
    EXPECT_EQ(b.m_whiteKingChecker, NO_CHECK);
    EXPECT_EQ(b.BlackKingEdgeDistance(), 3);
}

TEST(RecountPieces, TrackingBecomesInvalidButCountersStayExact)
{
    TChessboard sameColourBishops = Place({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"c1", WHITE_BISHOP}, {"e3", WHITE_BISHOP}});
    ASSERT_TRUE(sameColourBishops.RecountPieces(true));
    EXPECT_EQ(sameColourBishops.m_nWhiteBishops, 2);
    EXPECT_EQ(sameColourBishops.m_bWhitePieceSquaresValid, 0);

    TChessboard threeRooks = Place({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"a1", WHITE_ROOK}, {"b1", WHITE_ROOK}, {"c2", WHITE_ROOK}});
    ASSERT_TRUE(threeRooks.RecountPieces(true));
    EXPECT_EQ(threeRooks.m_nWhiteRooks, 3);
    EXPECT_EQ(threeRooks.m_bWhitePieceSquaresValid, 0);

    TChessboard twoQueens = Place({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"a1", WHITE_QUEEN}, {"b3", WHITE_QUEEN}});
    ASSERT_TRUE(twoQueens.RecountPieces(true));
    EXPECT_EQ(twoQueens.m_nWhiteQueens, 2);
    EXPECT_EQ(twoQueens.m_bWhitePieceSquaresValid, 0);
}

TEST(RecountPieces, EdgeDistanceOfTheBlackKing)
{
    struct Case {
        const char* square;
        int distance;
    } cases[] = {{"d4", 3}, {"e4", 3}, {"d5", 3}, {"e5", 3}, {"a5", 0}, {"h8", 0}, {"e1", 0}, {"h2", 0}, {"b2", 1}, {"c6", 2}};
    for (auto& c : cases) {
        TChessboard b = Place({{"h1", WHITE_KING}, {c.square, BLACK_KING}});
        if (SquareDistance(Sq(c.square), Sq("h1")) <= 1)
            continue;
        ASSERT_TRUE(b.RecountPieces(true)) << c.square;
        EXPECT_EQ(b.BlackKingEdgeDistance(), c.distance) << c.square;
    }
}

TEST(RecountPieces, ResetFlagsOnlyWhenAsked)
{
    TChessboard b = Place({{"e1", WHITE_KING}, {"e8", BLACK_KING}});
    b.m_nodeFlags = 0x0820;
    b.m_specialHeuristics = 0x4;
    b.m_heurParams = 7;
    b.m_moveFlags = 0x3D;
    ASSERT_TRUE(b.RecountPieces(false));
    EXPECT_EQ(b.m_nodeFlags, 0x0820);
    EXPECT_EQ(b.m_specialHeuristics, 0x4u);
    EXPECT_EQ(b.m_moveFlags, 0x01); // the capture records are cleared, the pass mode kept
    ASSERT_TRUE(b.RecountPieces(true));
    EXPECT_EQ(b.m_nodeFlags, 0);
    EXPECT_EQ(b.m_specialHeuristics, 0u);
    EXPECT_EQ(b.m_heurParams, 7u);
}

TEST(CheckValidity, RefusedPositionsThrowTheirTexts)
{
    struct Case {
        const char* fen;
        const char* message;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K1K1 w", "Illegal number of kings."},
        {"8/8/8/8/8/8/8/4K3 w", "Illegal number of kings."},
        {"P3k3/8/8/8/8/8/8/4K3 w", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"4k3/8/8/8/8/8/8/4K2p w", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        // the pawn is reported before the kings
        {"P7/8/8/8/8/8/8/8 w", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"4k3/8/8/8/B7/8/4r3/4K3 w", "Both kings attacked."},
        {"4k3/8/8/8/8/8/PPPPPPPP/P3K3 w", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"4k3/8/8/8/P7/8/PPPPPPPP/4K3 w", "A side cannot have more than 8 pawns."},
        {"4k3/8/8/QQQQQQQQ/QQQQQQQQ/8/8/4K3 w", "A side cannot have more than 16 men."},
        {"4k3/8/8/8/8/8/PPPPPPP1/QQQ1K3 w", "A side has more promoted pieces than pawns missing."},
        {"4k3/nnn5/pppppppp/8/8/8/8/4K3 w", "A side has more promoted pieces than pawns missing."},
    };
    for (auto& c : cases) {
        TChessboard b;
        int rank = 7, file = 0;
        for (const char* p = c.fen; *p && *p != ' '; ++p) {
            if (*p == '/') {
                --rank;
                file = 0;
            } else if (*p >= '1' && *p <= '8') {
                file += *p - '0';
            } else {
                b.m_squares[file++ + 8 * rank] = g_PieceFromLetter[static_cast<unsigned char>(*p)];
            }
        }
        EXPECT_EQ(ValidityMessage(b), c.message) << c.fen;
        EXPECT_FALSE(b.RecountPieces(true)) << c.fen;
    }
}

TEST(CheckValidity, AcceptsOneKingInCheckAndPromotedPiecesForMissingPawns)
{
    EXPECT_EQ(ValidityMessage(Place({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", WHITE_ROOK}})), "");
    EXPECT_EQ(ValidityMessage(Place({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", BLACK_ROOK}})), "");
    // Three white knights with a pawn missing are legal.
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/PPPPPPP1/NNN1K3 w");
    EXPECT_EQ(b.m_nWhiteKnights, 3);
}

TEST(Attackers, CheckerValuesAndLists)
{
    // Rook from a distance plus knight: double check.
    TChessboard b = BoardFromFen("4k3/8/3N4/8/8/8/8/K3R3 b");
    EXPECT_EQ(b.m_blackKingChecker, DOUBLE_CHECK);

    TChessboard bishop = BoardFromFen("4k3/8/8/1B6/8/8/8/K7 b");
    EXPECT_EQ(bishop.m_blackKingChecker, Sq("b5"));
    TChessboard pawn = BoardFromFen("4k3/3P4/8/8/8/8/8/K7 b");
    EXPECT_EQ(pawn.m_blackKingChecker, Sq("d7"));
    TChessboard blackPawn = BoardFromFen("4k3/8/8/8/8/8/3p4/4K3 w");
    EXPECT_EQ(blackPawn.m_whiteKingChecker, Sq("d2"));

    // A square next to the white king: the king alone gives its square; with one
    // more attacker 64, and the list holds only the other piece.
    TChessboard k = BoardFromFen("7k/8/8/8/8/8/8/R3K3 w");
    EXPECT_EQ(k.FindWhiteAttackers(4, 1), Sq("e1"));
    TAttackerSquare list[16];
    uint64_t count = 0;
    EXPECT_EQ(k.FindWhiteAttackers(3, 0, list, &count), DOUBLE_CHECK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].m_file, 0);
    EXPECT_EQ(list[0].m_rank, 0);

    // A rook behind a queen on the same file counts once.
    TChessboard battery = BoardFromFen("3rk3/8/3q4/8/8/8/8/3K4 w");
    count = 0;
    EXPECT_EQ(battery.FindBlackAttackers(3, 0, list, &count), Sq("d6"));
    EXPECT_EQ(count, 1u);
}

TEST(SetSquare, AddsToTheBookkeeping)
{
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/8/4K3 w");
    b.SetSquare(static_cast<uint8_t>(Sq("a1")), WHITE_ROOK);
    b.SetSquare(static_cast<uint8_t>(Sq("b2")), WHITE_BISHOP);
    b.SetSquare(static_cast<uint8_t>(Sq("d5")), WHITE_QUEEN);
    b.SetSquare(static_cast<uint8_t>(Sq("c7")), BLACK_PAWN);
    b.SetSquare(static_cast<uint8_t>(Sq("b6")), BLACK_KING);
    EXPECT_EQ(b.m_nWhiteRooks, 1);
    EXPECT_EQ(b.m_whiteRookSquares[0], Sq("a1"));
    EXPECT_EQ(b.m_whiteBishopSquares[0], Sq("b2"));
    EXPECT_EQ(b.m_whiteQueenSquare, Sq("d5"));
    EXPECT_EQ(b.m_nBlackPawns, 1);
    EXPECT_EQ(b.BlackKingSquare(), Sq("b6"));
    EXPECT_EQ(b.BlackKingEdgeDistance(), 1);
    b.SetSquare(static_cast<uint8_t>(Sq("a2")), BLOCKED_BLACK_PAWN);
    EXPECT_EQ(b.m_nBlackPawns, 1);
}
