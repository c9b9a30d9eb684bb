#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "NotationTestBoards.h"
#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/StartingPositions.h"

namespace {

void SetPosition(TChessboard& board, const char* placement)
{
    bool bRestricted = false, bEnPassant = false;
    ASSERT_TRUE(SetFromFen(board, placement, bRestricted, bEnPassant)) << placement;
}

std::string ErrorOf(void (*check)(TChessboard&), TChessboard& board)
{
    try {
        check(board);
    } catch (const ChessException& e) {
        return e.what();
    }
    return "(accepted)";
}

// A board whose squares are written directly: CheckSetupPosition takes
// positions the FEN reader would refuse (a pawn on its last rank).
TChessboard BoardWith(std::initializer_list<std::pair<int, TPieceCode>> pieces)
{
    TChessboard b;
    for (const auto& [square, code] : pieces)
        b.m_squares[square] = code;
    return b;
}

} // namespace

TEST(StartingPositions, MateTaskRefusesAStartInCheck)
{
    TChessProblem problem;
    TChessboard& board = *problem.GetStartBoard();
    SetPosition(board, "4k3/8/8/8/8/8/8/4RK2");
    problem.m_fProgress = 50.0f;
    problem.m_nFirstMovesTried = 9;
    try {
        CheckStartingPosition(board, 3, true, nullptr);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Black king cannot be checked in the mate task starting postition.");
    }
    EXPECT_EQ(board.m_shPliesLeft, 3);
    EXPECT_EQ(problem.m_nFirstMovesTried.load(), 9u); // counters only after the checks passed

    SetPosition(board, "4k3/8/8/8/8/8/8/4rK2");
    try {
        CheckStartingPosition(board, 4, true, nullptr);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "White king cannot be checked in the mate-defence task starting postition.");
    }
    EXPECT_NO_THROW(CheckStartingPosition(board, 3, true, nullptr)); // White to move may stand in check
    EXPECT_EQ(problem.m_nFirstMovesTried.load(), 0u);
    EXPECT_EQ(problem.m_fProgress.load(), 0.0f);

    board.m_squares[56] = WHITE_PAWN;
    try {
        CheckStartingPosition(board, 3, true, nullptr);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Pawns cannot occupy 1st nor 8th line of the chessboard.");
    }
}

TEST(StartingPositions, MaterialSummary)
{
    TChessProblem problem;
    TChessboard& board = *problem.GetStartBoard();
    SetPosition(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1");
    CheckStartingPosition(board, 5, true, nullptr);
    const uint8_t expected[10] = {15, 16, 7, 8, 8, 8, 31, 15, 16, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(problem.m_PieceCounts[i], expected[i]) << i;

    // The counts of another board when one is given; its black queens stay this board's.
    notation_test::TRootBoard other("4k3/8/8/8/8/8/8/4K2R");
    CheckStartingPosition(board, 5, true, &other.Board());
    const uint8_t other_expected[10] = {3, 0, 2, 0, 1, 0, 3, 2, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(problem.m_PieceCounts[i], other_expected[i]) << i;
}

TEST(StartingPositions, SetupPositionTypeNumbers)
{
    TChessboard white = BoardWith({{4, WHITE_KING}, {62, BLACK_KING}, {3, WHITE_QUEEN}, {60, WHITE_PAWN}});
    EXPECT_EQ(CheckSetupPosition(white), 54u);
    EXPECT_EQ(white.m_nWhiteQueens, 1);
    EXPECT_EQ(white.m_nWhitePawns, 0);
    TChessboard black = BoardWith({{12, WHITE_KING}, {62, BLACK_KING}, {3, WHITE_QUEEN}, {4, BLACK_PAWN}});
    EXPECT_EQ(CheckSetupPosition(black), 56u);
    TChessboard rooks = BoardWith({{12, WHITE_KING}, {62, BLACK_KING}, {0, WHITE_ROOK}, {7, WHITE_ROOK}, {60, WHITE_PAWN}, {40, BLACK_KNIGHT}});
    EXPECT_EQ(CheckSetupPosition(rooks), 0x22B9u << 1);

    struct TCase {
        TChessboard board;
        const char* error;
    };
    TCase cases[] = {
        {BoardWith({{4, WHITE_KING}, {62, BLACK_KING}, {60, WHITE_PAWN}, {8, WHITE_PAWN}, {1, WHITE_PAWN}}),
         "White pawn cannot be located on first line"},
        {BoardWith({{4, WHITE_KING}, {62, BLACK_KING}, {57, BLACK_PAWN}}), "Black pawn cannot be located on 8th line"},
        {BoardWith({{4, WHITE_KING}, {62, BLACK_KING}, {60, WHITE_PAWN}, {59, WHITE_PAWN}}),
         "Improper number of pawns on promotion square"},
        {BoardWith({{4, WHITE_KING}, {62, BLACK_KING}}), "Improper number of pawns on promotion square"},
        {BoardWith({{4, WHITE_KING}, {60, WHITE_PAWN}}), "Improper number of kings"},
    };
    for (TCase& c : cases)
        EXPECT_EQ(ErrorOf([](TChessboard& b) { CheckSetupPosition(b); }, c.board), c.error);
}

TEST(StartingPositions, InitialPositionAndSchedulerLevels)
{
    TChessboard b;
    b.m_squares[27] = WHITE_QUEEN; // ranks 3 to 6 are left alone
    SetInitialPosition(b);
    EXPECT_EQ(b.m_squares[0], WHITE_ROOK);
    EXPECT_EQ(b.m_squares[3], WHITE_QUEEN);
    EXPECT_EQ(b.m_squares[4], WHITE_KING);
    EXPECT_EQ(b.m_squares[12], WHITE_PAWN);
    EXPECT_EQ(b.m_squares[52], BLACK_PAWN);
    EXPECT_EQ(b.m_squares[59], BLACK_QUEEN);
    EXPECT_EQ(b.m_squares[62], BLACK_KNIGHT);
    EXPECT_EQ(b.m_squares[27], WHITE_QUEEN);
    EXPECT_EQ(b.m_whiteKingFile, 4);
    EXPECT_EQ(b.m_blackKingRank, 7);
    EXPECT_EQ(b.m_whiteKingChecker, NO_CHECK);
    EXPECT_EQ(ToFen(b, true), "rnbqkbnr/pppppppp/8/8/3Q4/8/PPPPPPPP/RNBQKBNR");

    TChessboard p;
    p.m_shPliesAtRoot = 15; // #8
    EXPECT_EQ(EffectiveSchedulerLevels(p, 3), 0);
    p.m_shPliesAtRoot = 19; // #10
    EXPECT_EQ(EffectiveSchedulerLevels(p, 3), 2);
    EXPECT_EQ(EffectiveSchedulerLevels(p, 1), 1);
    p.m_nodeFlags = NF_PRESELECTED;
    EXPECT_EQ(EffectiveSchedulerLevels(p, 3), 1);
    p.m_shPliesAtRoot = 5;
    EXPECT_EQ(EffectiveSchedulerLevels(p, -1), -1);
    EXPECT_EQ(EffectiveSchedulerLevels(p, 2), 0);
    // As a problem holds them: a count above the scheduler's tables stays
    // (an analysis asks for one level more than the largest setting).
    p.m_nodeFlags = 0;
    p.m_shPliesAtRoot = 61; // #31
    EXPECT_EQ(SchedulerLevelsForLength(p, 10), 10);
    EXPECT_EQ(SchedulerLevelsForLength(p, 30), 23);
    p.m_shPliesAtRoot = 15;
    EXPECT_EQ(SchedulerLevelsForLength(p, 10), 0);
}
