// The steps of White's sea-snake move generation that read the march's
// square lists: the answer to Black leaving a trigger square with its
// recording of the square, the freed pawn recorded along such a line, and
// the marching pawns' captures and pushes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/seasnake/SeaSnakeMoveGenerators.h"
#include "search/main/SeaSnakeGeneration.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

struct TMarchPosition {
    TSearchProblem problem;
    TSearchRoot root;

    TMarchPosition(const std::string& fen, int plies, const char* keyA, const char* keyB, TPieceCode key, const char* goal)
        : root(fen, plies)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = 21;
        TChessboard& node = root.Root();
        node.m_pProblem = &problem;
        node.m_shPliesAtRoot = 21;
        TSeaSnakeRecord record;
        record.m_sqKeyFigure = static_cast<uint8_t>(SquareOf(keyA));
        record.m_sqKeyFigureTarget = static_cast<uint8_t>(SquareOf(keyB));
        record.m_pcKeyFigure = key;
        record.m_sqSeaSnakeFrom = static_cast<uint8_t>(SquareOf(goal));
        SolveStateOf(node).m_SeaSnake = record;
        node.m_passState = PASS_HEURISTICS;
        node.m_specialHeuristics = SH_SEASNAKE;
        node.m_heurParams = ComputeHeurParams(node);
    }
    TSeaSnakeMarchLists& Lists() { return SolveStateOf(root.Root()).m_seaSnakeLists; }
};

TSquareList Squares(std::initializer_list<const char*> names)
{
    TSquareList list;
    for (const char* name : names)
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(SquareOf(name));
    return list;
}

std::vector<std::string> Texts(const TMove* moves, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(MoveToCoordinates(moves[i]));
    return out;
}

bool Holds(const TSquareList& list, const char* name) { return list.Holds(static_cast<uint8_t>(SquareOf(name))); }

} // namespace

// Black leaves a trigger square: White answers with its captures on the
// square Black went to.  A capture Black cannot dispute records the square
// for the line (the record starts afresh where the line had none); one a
// black pawn could answer records nothing.  Without a capture the heuristic
// gives way to every move.
TEST(SeaSnakeMarchLists, TriggerSquareIsAnsweredAndRecorded)
{
    const struct {
        const char* fen;
        const char* black;
        bool bLineFlag;
        std::vector<std::string> answer; // empty: every move, the sea snake off
        bool bRecorded;
    } cases[] = {
        {"7k/8/3p4/8/4P3/8/8/b1K5 b - - 0 1", "d6d5", false, {"e4d5"}, true},
        {"7k/8/3p4/8/4P3/8/8/b1K5 b - - 0 1", "d6d5", true, {"e4d5"}, true},
        {"7k/8/2pp4/8/4P3/8/8/b1K5 b - - 0 1", "d6d5", false, {"e4d5"}, false},
        {"7k/8/3p4/8/8/8/8/b1K5 b - - 0 1", "d6d5", false, {}, false},
        // Every capture on the square, the pawns' first: then the knight's.
        {"7k/8/3p4/8/4P3/2N5/8/b1K5 b - - 0 1", "d6d5", false, {"e4d5", "c3d5"}, true},
        // The pawn that stepped twice is taken en passant.
        {"7k/4p3/8/3P4/8/8/8/b1K5 b - - 0 1", "e7e5", false, {"d5e6"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.bLineFlag ? " on a recorded line" : ""));
        TMarchPosition p(c.fen, 12, "a1", "b2", BLACK_BISHOP, "e5");
        p.Lists().m_sqTriggerSquares = Squares({"d6", "e7"});
        p.Lists().m_sqRecorded = Squares({"h2"});
        TChessboard* node = PlayLine(p.root.Root(), {c.black});
        ASSERT_NE(node, nullptr);
        if (c.bLineFlag)
            node->m_nodeFlags |= NF_HEURISTIC_WHITE_MOVES;
        TMove moves[MOVE_LIST_SIZE];
        bool bMate = true;
        const uint8_t n = GenerateWhiteMovesWithHeuristics(*node, moves, bMate);
        EXPECT_FALSE(bMate);
        if (c.answer.empty()) {
            EXPECT_EQ(node->m_specialHeuristics & SH_SEASNAKE, 0u);
            TMove all[MOVE_LIST_SIZE];
            EXPECT_EQ(n, GenerateWhiteMovesBySquare(*node, all));
        } else {
            EXPECT_EQ(Texts(moves, n), c.answer);
        }
        const TSquareList& recorded = p.Lists().m_sqRecorded;
        EXPECT_EQ(Holds(recorded, c.black + 2), c.bRecorded);
        // A line that had no record starts one; an earlier line's squares go.
        EXPECT_EQ(Holds(recorded, "h2"), !c.bRecorded || c.bLineFlag);
        EXPECT_EQ((node->m_nodeFlags & NF_HEURISTIC_WHITE_MOVES) != 0, c.bRecorded || c.bLineFlag);
    }
}

// On a recorded line, Black's pawn capture that frees the white pawn below
// its start square records that pawn; off such a line nothing is recorded.
TEST(SeaSnakeMarchLists, FreedPawnIsRecordedOnARecordedLine)
{
    for (const bool bLineFlag : {true, false}) {
        TMarchPosition p("7k/8/8/1p6/NP6/8/8/K6b b - - 0 1", 12, "h1", "g2", BLACK_BISHOP, "e5");
        TChessboard* node = PlayLine(p.root.Root(), {"b5a4"});
        ASSERT_NE(node, nullptr);
        if (bLineFlag)
            node->m_nodeFlags |= NF_HEURISTIC_WHITE_MOVES;
        TMove moves[MOVE_LIST_SIZE];
        bool bMate = false;
        GenerateWhiteMovesWithHeuristics(*node, moves, bMate);
        EXPECT_EQ(Holds(p.Lists().m_sqRecorded, "b4"), bLineFlag);
    }
}

// The marching pawns' phases: a capture of a black pawn that Black cannot
// take back is the answer; pinned against its own king the pawn takes
// nothing; a capture that breaks where the march forbids it gives way to the
// push of the pawn that a black pawn attacks and would run down from.
// Without marching pawns the march of the king answers.
TEST(SeaSnakeMarchLists, MarchingPawnsCaptureOrPush)
{
    const struct {
        const char* fen;
        const char* keyA; // the key bishop's home squares, off the white king's colour
        const char* keyB;
        bool bMarching;
        const char* breakSquare; // a black pawn beside which captures are refused, or null
        std::vector<std::string> answer; // empty: not the marching pawn's answer
    } cases[] = {
        {"7k/8/8/3p4/4P3/8/8/4K2b b - - 0 1", "h1", "g2", true, nullptr, {"e4d5"}},
        {"7k/8/8/3p4/4P3/8/8/4K2b b - - 0 1", "h1", "g2", false, nullptr, {}},
        {"4r2k/8/8/3p4/4P3/8/8/4K2b b - - 0 1", "h1", "g2", true, nullptr, {}},
        {"7k/8/2p5/3p4/4P3/8/b6K/8 b - - 0 1", "a2", "b1", true, "c6", {"e4e5"}},
        {"7k/8/2p5/3p4/4P3/8/b6K/8 b - - 0 1", "a2", "b1", false, "c6", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.bMarching ? " marching e4" : ""));
        TMarchPosition p(c.fen, 12, c.keyA, c.keyB, BLACK_BISHOP, "e5");
        if (c.bMarching)
            SolveStateOf(p.root.Root()).m_watchedRootSquares = Squares({"e4"});
        if (c.breakSquare)
            p.Lists().m_sqBreakSquares = Squares({c.breakSquare});
        TChessboard* node = PlayLine(p.root.Root(), {"h8g8"});
        ASSERT_NE(node, nullptr);
        TMove moves[MOVE_LIST_SIZE];
        bool bMate = true;
        const uint8_t n = GenerateWhiteMovesWithHeuristics(*node, moves, bMate);
        EXPECT_FALSE(bMate);
        const std::vector<std::string> texts = Texts(moves, n);
        if (!c.answer.empty()) {
            EXPECT_EQ(texts, c.answer);
        } else {
            EXPECT_NE(texts, std::vector<std::string>{"e4d5"});
            EXPECT_NE(texts, std::vector<std::string>{"e4e5"});
        }
    }
}

// The march list holds the king's moves and those of the white pawns the
// march names by their start squares (the pawn standing there, or the
// first one above it on its file).
TEST(SeaSnakeMarchLists, NamedPawnsJoinTheKingsMarch)
{
    for (const bool bNamed : {true, false}) {
        TMarchPosition p("7k/5p1p/5PpP/6P1/8/2P5/8/K6b w - - 0 1", 7, "h1", "g2", BLACK_BISHOP, "e5");
        if (bNamed)
            p.Lists().m_sqExtraPawns = Squares({"c2"});
        TMove moves[MOVE_LIST_SIZE];
        bool bMate = true;
        const uint8_t n = GenerateWhiteMovesWithHeuristics(p.root.Root(), moves, bMate);
        EXPECT_FALSE(bMate);
        const std::vector<std::string> texts = Texts(moves, n);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "c3c4"), bNamed ? 1 : 0) << (bNamed ? "named c2 " : "") << testing::PrintToString(texts);
        EXPECT_GT(std::count(texts.begin(), texts.end(), "a1b1"), 0);
    }
}

// The moves of the men on the recorded squares: onto a trigger square only
// to take a black man there, otherwise only where Black is left no more
// replies than before (after a White pass).  The marching pawns' moves
// follow.  Before the rook moves Black has the king's a7 and the knight's
// three moves; down the b-file the rook keeps that, Ra2+ leaves the king two
// moves and the knight none, and along the second rank (or onto the trigger
// square b8, empty) it gives more.
TEST(SeaSnakeMarchLists, RecordedMenMoveWhereBlackGainsNoReply)
{
    TMarchPosition p("k7/8/8/8/8/3P4/1R5n/K7 w - - 0 1", 15, "h2", "g4", BLACK_KNIGHT, "e5");
    p.Lists().m_sqRecorded = Squares({"b2"});
    p.Lists().m_sqTriggerSquares = Squares({"h2", "b8"});
    TMove moves[MOVE_LIST_SIZE];
    const TSquareList marching = Squares({"d3"});
    uint8_t n = SelectRecordedPawnMoves(p.root.Root(), p.Lists(), marching, moves);
    std::vector<std::string> texts = Texts(moves, n);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"b2a2", "b2b1", "b2b3", "b2b4", "b2b5", "b2b6", "b2b7", "b2h2", "d3d4"}));
    // A recorded square that is empty now is followed down the recording
    // line: none here, so only the marching pawn is left.
    p.Lists().m_sqRecorded = Squares({"c2"});
    n = SelectRecordedPawnMoves(p.root.Root(), p.Lists(), marching, moves);
    EXPECT_EQ(Texts(moves, n), std::vector<std::string>{"d3d4"});
}

// On a line whose squares are being recorded, the king on its goal with the
// key figure away from it marches no further: the recorded men move (here
// the c3 pawn, whose step gives Black nothing) and the node is marked as
// answered from the recording.  Off the recording line, or with the king
// short of its goal, the king's moves lead.
TEST(SeaSnakeMarchLists, TheKingOnItsGoalLeavesTheMoveToTheRecordedMen)
{
    const struct {
        const char* fen;
        bool bRecording;
        bool bRecordedMoves;
    } cases[] = {
        {"7k/5p1p/5PpP/4K1P1/8/2P5/8/7b w - - 0 1", true, true},
        {"7k/5p1p/5PpP/4K1P1/8/2P5/8/7b w - - 0 1", false, false},
        {"7k/5p1p/5PpP/6P1/4K3/2P5/8/7b w - - 0 1", true, false},
    };
    for (const auto& c : cases) {
        TMarchPosition p(c.fen, 15, "h1", "g2", BLACK_BISHOP, "e5");
        p.Lists().m_sqRecorded = Squares({"c3"});
        TChessboard& node = p.root.Root();
        if (c.bRecording)
            node.m_nodeFlags |= NF_HEURISTIC_WHITE_MOVES;
        TMove moves[MOVE_LIST_SIZE];
        bool bMate = true;
        const uint8_t n = GenerateWhiteMovesWithHeuristics(node, moves, bMate);
        EXPECT_FALSE(bMate) << c.fen;
        const std::vector<std::string> texts = Texts(moves, n);
        if (c.bRecordedMoves)
            EXPECT_EQ(texts, std::vector<std::string>{"c3c4"}) << c.fen;
        else
            EXPECT_EQ(std::count(texts.begin(), texts.end(), "c3c4"), 0) << c.fen << " " << testing::PrintToString(texts);
        EXPECT_EQ((node.m_nodeFlags & NF_HEURISTIC_GENERATION) != 0, c.bRecordedMoves) << c.fen;
    }
}
