#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NotationTestBoards.h"
#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "problems/PositionTexts.h"
#include "registers/ChessboardId.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using notation_test::Play;
using notation_test::TRootBoard;

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool SameBoard(const TChessboard& a, const TChessboard& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(Fen, StartPositionReadsAndWritesBack)
{
    TRootBoard root(kStart);
    TChessboard& b = root.Board();
    EXPECT_EQ(ToFen(b, false), kStart);
    EXPECT_EQ(ToFen(b, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_EQ(b.m_squares[4], WHITE_KING);
    EXPECT_EQ(b.m_blackKingFile, 4);
    EXPECT_EQ(b.m_blackKingRank, 7);
    EXPECT_EQ(b.m_nWhitePawns, 8);
    EXPECT_EQ(GetCastlingRights(b), CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN | CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN);
}

// The engine's own construction of a position from a full FEN (castling root,
// a parent for the en-passant square) written back by the writer.
TEST(Fen, WriterReproducesCastlingRightsAndEnPassantSquares)
{
    const char* const fens[] = {
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1",
        "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
        "r3k3/8/8/8/8/8/8/4K3 b q - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppp1ppp/8/8/4pP2/8/PPPPP1PP/RNBQKBNR b KQkq f3 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
    };
    for (const char* fen : fens) {
        TSearchRoot position(fen);
        EXPECT_EQ(ToFen(position.Root(), false), fen);
    }
}

TEST(Fen, MoveNumbersAndEnPassantFollowTheLine)
{
    TRootBoard root(kStart, 5); // the root of a #3
    TChessboard& b0 = root.Board();
    EXPECT_EQ(ToFen(b0, false), kStart);
    TChessboard& b1 = Play(b0, "e2-e4");
    EXPECT_EQ(ToFen(b1, false), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    TChessboard& b2 = Play(b1, "e7-e5");
    EXPECT_EQ(ToFen(b2, false), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
    TChessboard& b3 = Play(b2, "Ng1-f3");
    EXPECT_EQ(ToFen(b3, false), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 2");
    // The tablebase query gives its own fullmove number.
    EXPECT_EQ(ToFenPlacement(b3, false, 64), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 64");
}

TEST(Fen, CastlingRightsGoWhenKingOrRookLeftAndCameBack)
{
    TRootBoard root("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 9);
    TChessboard& b1 = Play(root.Board(), "Ke1-f1");
    TChessboard& b2 = Play(b1, "Ra8-b8");
    TChessboard& b3 = Play(b2, "Kf1-e1");
    TChessboard& b4 = Play(b3, "Rb8-a8");
    EXPECT_EQ(ToFen(b4, false), "r3k2r/8/8/8/8/8/8/R3K2R w k - 0 3");
    EXPECT_THROW(ParseMove(b4, "0-0"), ChessException);
}

TEST(Fen, ReaderFlagsCastlingAndEnPassantItCannotHold)
{
    struct TCase {
        const char* fen;
        bool bRestricted;
        bool bEnPassant;
    };
    const TCase cases[] = {
        {kStart, false, false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", true, false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQk - 0 1", true, false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", false, true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", false, false}, // a placement asks for every castling
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false},                 // nothing to castle with
    };
    for (const TCase& c : cases) {
        TRootBoard root("4k3/8/8/8/8/8/8/4K3");
        bool bRestricted = true, bEnPassant = false;
        ASSERT_TRUE(SetFromFen(root.Board(), c.fen, bRestricted, bEnPassant)) << c.fen;
        EXPECT_EQ(bRestricted, c.bRestricted) << c.fen;
        EXPECT_EQ(bEnPassant, c.bEnPassant) << c.fen;
    }
}

TEST(Fen, PolishLettersReadAsTheirPieces)
{
    TRootBoard english("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    TRootBoard polish("wsghkgsw/pppppppp/8/8/8/8/PPPPPPPP/WSGHKGSW");
    EXPECT_EQ(0, std::memcmp(english.Board().m_squares, polish.Board().m_squares, 64));
    EXPECT_EQ(ToFen(polish.Board(), true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
}

// A FEN the reader refuses gives the program's text for it and leaves the
// board exactly as it was, derived fields included.
TEST(Fen, RefusedTextsGiveTheirReasonAndChangeNothing)
{
    struct TCase {
        const char* fen;
        const char* error;
    };
    const TCase cases[] = {
        {"", IMPROPER_FEN_CODE},
        {" rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", IMPROPER_FEN_CODE},
        {"kK", IMPROPER_FEN_CODE},
        {"4k3/8/8/8/8/8/8", IMPROPER_FEN_CODE},                  // seven ranks
        {"4k3/8/8/8/8/8/8/4K3/8", IMPROPER_FEN_CODE},            // nine ranks
        {"4k3/8/8/8/8/8/8/4K3/", IMPROPER_FEN_CODE},             // a ninth rank begins
        {"4k3/44p/8/8/8/8/8/4K3", IMPROPER_FEN_CODE},            // nine squares
        {"4k3/7/8/8/8/8/8/4K3", IMPROPER_FEN_CODE},              // seven squares
        {"4k3/9/8/8/8/8/8/4K3", IMPROPER_FEN_CODE},
        {"4k3/08/8/8/8/8/8/4K3", IMPROPER_FEN_CODE},
        {"4k3/8/8/3x4/8/8/8/4K3", IMPROPER_FEN_CODE},            // no piece letter
        {"4k3/8/8/3\xc4\x85" "4/8/8/8/4K3", IMPROPER_FEN_CODE},
        {"4k3/8/8/8/8/8/8/4K3\n", IMPROPER_FEN_CODE},
        {"{4k3/8/8/8/8/8/8/4K3", IMPROPER_FEN_CODE},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "Illegal number of kings."},
        {"4k3/8/8/8/8/8/8/3KK3", "Illegal number of kings."},
        {"P3k3/8/8/8/8/8/8/4K3", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"4k3/4R3/8/8/8/8/4r3/4K3", "Both kings attacked."},
    };
    TRootBoard root("r3k2r/pp3ppp/8/8/8/8/PP3PPP/R3K2R w KQkq - 0 1", 7);
    TChessboard& board = root.Board();
    board.m_specialHeuristics = 0x204;
    board.m_nodeFlags = 0x12;
    const TChessboard before = board;
    for (const TCase& c : cases) {
        bool bRestricted = false, bEnPassant = false;
        std::string error;
        EXPECT_FALSE(SetFromFen(board, c.fen, bRestricted, bEnPassant, &error)) << c.fen;
        EXPECT_EQ(error, c.error) << c.fen;
        EXPECT_FALSE(bEnPassant);
        EXPECT_TRUE(SameBoard(board, before)) << c.fen;
        EXPECT_FALSE(IsValidFen(c.fen)) << c.fen;
        try {
            SetFromFenOrThrow(board, c.fen, bRestricted, bEnPassant);
            ADD_FAILURE() << c.fen;
        } catch (const ChessException& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_TRUE(SameBoard(board, before)) << c.fen;
    }
    EXPECT_TRUE(IsValidFen(kStart));
    EXPECT_TRUE(IsValidFen("4k3/8/8/8/8/8/8/4K3"));
}

TEST(Fen, AcceptedTextClearsHeuristicsAndKeepsPlies)
{
    TRootBoard root("4k3/8/8/8/8/8/8/4K3", 7);
    TChessboard& board = root.Board();
    board.m_specialHeuristics = 0x204;
    bool bRestricted = false, bEnPassant = false;
    ASSERT_TRUE(SetFromFen(board, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", bRestricted, bEnPassant));
    EXPECT_EQ(board.m_specialHeuristics, 0u);
    EXPECT_EQ(board.m_shPliesLeft, 7); // the side field is the caller's business
    EXPECT_EQ(board.m_nWhiteRooks, 1);
    EXPECT_EQ(SolveStateOf(board).m_pRootBoard, &board);
}

TEST(Fen, PlacementDistance)
{
    TRootBoard start(kStart);
    EXPECT_EQ(PlacementDistance(start.Board(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", false), 0);
    EXPECT_EQ(PlacementDistance(start.Board(), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R", false), 1);
    EXPECT_EQ(PlacementDistance(start.Board(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R", false), 1);

    TRootBoard kings("8/8/8/3k4/8/8/3K4/8");
    const char* shiftedRight = "8/8/8/4k3/8/8/4K3/8";
    EXPECT_EQ(PlacementDistance(kings.Board(), shiftedRight, false), 2);
    EXPECT_EQ(PlacementDistance(kings.Board(), shiftedRight, true), 0);

    TRootBoard edge("8/8/8/1k6/8/8/2K4R/8");
    // Shifting the board's position right would push the rook off: the
    // placement is the left shift of the board's, losing nothing.
    EXPECT_EQ(PlacementDistance(edge.Board(), "8/8/8/k7/8/8/1K4R1/8", true), 0);
    EXPECT_EQ(PlacementDistance(edge.Board(), "8/8/8/6k1/8/8/R4K2/8", true), 1); // the mirror
}

TEST(Fen, ExpandPlacementRankStaysWithinItsRank)
{
    TPieceCode rank[8];
    EXPECT_EQ(ExpandPlacementRank("rnbqkbnr/pppppppp", 0, rank), 9u);
    EXPECT_EQ(rank[0], BLACK_ROOK);
    EXPECT_EQ(rank[4], BLACK_KING);
    EXPECT_EQ(ExpandPlacementRank("3K4", 0, rank), 3u);
    EXPECT_EQ(rank[3], WHITE_KING);
    // Too many squares, stray characters and the end of the text.
    EXPECT_EQ(ExpandPlacementRank("9999k/K", 0, rank), 6u);
    EXPECT_EQ(rank[7], EMPTY);
    EXPECT_EQ(ExpandPlacementRank("K?Q/8", 0, rank), 4u);
    EXPECT_EQ(rank[0], WHITE_KING);
    EXPECT_EQ(rank[1], EMPTY);
    EXPECT_EQ(ExpandPlacementRank("KQ", 2, rank), 2u);
    EXPECT_EQ(ExpandPlacementRank("WS", 0, rank), 2u);
    EXPECT_EQ(rank[0], WHITE_ROOK);
    EXPECT_EQ(rank[1], WHITE_KNIGHT);
}

TEST(PositionIdText, SetsAValidPositionAndRefusesTheRest)
{
    TChessboard source;
    bool restricted = false, enPassant = false;
    ASSERT_TRUE(SetFromFen(source, "4k3/8/8/8/8/8/4P3/4K2R w K - 0 1", restricted, enPassant));
    TChessboardId id;
    id.FromSquares(source.m_squares);
    const std::string text = id.ToAlphanum6();

    TChessboard board;
    ASSERT_TRUE(SetFromPositionIdText(board, text));
    EXPECT_EQ(std::memcmp(board.m_squares, source.m_squares, 64), 0);
    EXPECT_EQ(board.m_nWhitePawns, 1);
    EXPECT_EQ(board.m_nWhiteRooks, 1);

    // A bad character, and a position without kings, leave the board as it was.
    TChessboard before = board;
    EXPECT_FALSE(SetFromPositionIdText(board, "#"));
    TChessboard empty;
    TChessboardId emptyId;
    emptyId.FromSquares(empty.m_squares);
    EXPECT_FALSE(SetFromPositionIdText(board, emptyId.ToAlphanum6()));
    EXPECT_EQ(std::memcmp(&board, &before, sizeof board), 0);
}
