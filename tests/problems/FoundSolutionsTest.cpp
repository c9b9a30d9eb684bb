#include <gtest/gtest.h>

#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/FoundMovesBuffer.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"

namespace {

const TMove kMoves[] = {PackMove(12, 28), PackMove(11, 27), PackMove(6, 21), PackMove(1, 18)};

} // namespace

TEST(FoundSolutions, StopAfterTheNthDistinctKey)
{
    const std::pair<uint32_t, size_t> cases[] = {
        {OPT_STOPONDUAL, 2}, {OPT_STOPON3SOL, 3}, {OPT_STOPON4SOL, 4}, {0, 5}};
    for (const auto& [option, nStop] : cases) {
        TChessProblem problem;
        problem.m_nOptions = option;
        for (size_t i = 0; i < 4; ++i) {
            problem.AddFoundSolution(kMoves[i]);
            // The same key again counts once.
            problem.AddFoundSolution(kMoves[i]);
            EXPECT_EQ(problem.m_FoundSolutions.Size(), i + 1);
            EXPECT_EQ(problem.m_nCommand.load() == CMD_STOP, i + 1 >= nStop) << option << " " << i;
        }
        if (nStop <= 4) {
            EXPECT_EQ(problem.m_shSelector.load(), ALL_WORKERS);
        }
    }
}

TEST(FoundSolutions, KeysArePublishedInTheBuffer)
{
    TChessProblem problem;
    TFoundMovesBuffer buffer;
    problem.m_pFoundMovesBuffer = &buffer;
    problem.AddFoundSolution(kMoves[0]);
    problem.AddFoundSolution(kMoves[1]);
    problem.AddFoundSolution(kMoves[0]);
    ASSERT_EQ(buffer.PublishedCount(), 2);
    EXPECT_EQ(buffer.PublishedMove(1), kMoves[1]);
    problem.m_pFoundMovesBuffer = nullptr;
}

// A reader sees only published keys; a key with another score or other mark
// bits above the promotion kind is the same key.
TEST(FoundSolutions, TheBufferIsAskedForPublishedKeysOnly)
{
    TFoundMovesBuffer buffer;
    EXPECT_FALSE(IsMoveInFoundMovesBuffer(buffer, kMoves[0]));
    // A writer has reserved a slot and written it, but not yet published it.
    buffer.m_nWritten.store(1);
    buffer.m_Moves[0].store(kMoves[0].AsWord());
    EXPECT_FALSE(IsMoveInFoundMovesBuffer(buffer, kMoves[0]));
    buffer.m_nPublished.store(1);
    EXPECT_TRUE(IsMoveInFoundMovesBuffer(buffer, kMoves[0]));
    EXPECT_TRUE(IsMoveInFoundMovesBuffer(buffer, PackMove(12, 28, 0xE0, 77)));
    EXPECT_FALSE(IsMoveInFoundMovesBuffer(buffer, PackMove(12, 28, 1)));
    EXPECT_FALSE(IsMoveInFoundMovesBuffer(buffer, kMoves[1]));
}

TEST(FoundSolutions, TheExpectedSortReportClearsItsFinding)
{
    TChessProblem problem;
    problem.m_ExpectedSortWhiteMoves.m_Moves = {kMoves[0], kMoves[1], kMoves[2]};
    EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "");
    problem.CheckExpectedSortWhiteMoves(kMoves, 2, nullptr);
    EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "ExpectedSortWhiteMoves failed: move 3");
    EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "");
    EXPECT_EQ(problem.m_ExpectedSortWhiteMoves.m_Moves[2], kMoves[2]);
}

TEST(FoundSolutions, ProvenPositionsGoIntoTheTemporaryRegister)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(root, "8/8/8/8/8/2k5/8/K1Q5", bRestricted, bEp));
    TChessboard other = root;
    std::swap(other.m_squares[2], other.m_squares[3]);
    problem.AddProvenPosition(root, 11);
    problem.AddProvenPosition(other, 15);
    problem.AddProvenPosition(root, 11);
    problem.m_TempRegister->SetHashTableSize(0x4000, false);
    const uint32_t before = problem.m_TempRegister->GetElementsCount();
    problem.StoreProvenPositions(root);
    EXPECT_EQ(problem.m_TempRegister->GetElementsCount(), before + 2);
    EXPECT_EQ(problem.m_ProvenPositions.size(), 2u);
}

TEST(FoundSolutions, ANormalSolveKeepsItsWatchedPositionAbovePrecalculation)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(root, "8/8/8/8/8/2k5/8/K1Q5", bRestricted, bEp));
    root.m_specialHeuristics = 0x22;
    root.m_heurParams = 7;
    problem.StoreWatchedPosition(root);
    // A precalculation of the same position does not replace it.
    problem.m_bPrecalcMode.store(1);
    root.m_specialHeuristics = 0x1;
    problem.StoreWatchedPosition(root);
    problem.m_bPrecalcMode.store(0);
    TChessboard node = root;
    node.m_specialHeuristics = 0;
    ASSERT_TRUE(problem.RestoreWatchedSettings(node));
    EXPECT_EQ(node.m_specialHeuristics, 0x22u);
    EXPECT_EQ(node.m_heurParams, 7u);
    // Another start position: the settings are not applied.
    std::swap(root.m_squares[2], root.m_squares[3]);
    EXPECT_FALSE(problem.RestoreWatchedSettings(node));
    // A normal solve of another position replaces the record.
    problem.StoreWatchedPosition(root);
    EXPECT_TRUE(problem.RestoreWatchedSettings(node));
}

// The root's solving-state settings come back with its choice, at a node
// below the root: the guarded figure and its unblock square follow the man
// that moved, the key figure keeps its square and tells afresh whether a rook
// stands there.
TEST(FoundSolutions, TheWatchedSettingsFollowTheMenToTheNode)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(root, "4k3/4n3/8/8/8/8/8/R3K3", bRestricted, bEp));
    root.m_specialHeuristics = SH_KEYWHITEFIGURE | SH_DONTLETFIGUREUNBLOCK;
    TBoardSolveFields& f = root.m_pContext->Fields();
    f.m_keyFigure = {0, 52, 1};
    f.m_nFFMKind = 7;
    f.m_sqMainDiagonal = 52;
    f.m_guardedFigures.m_nCount = 1;
    f.m_guardedFigures.m_currentSquares[0] = f.m_guardedFigures.m_rootSquares[0] = 52;
    root.m_dontLetFigureUnblockSquares[0] = 52;
    problem.StoreWatchedPosition(root);

    // Ra1-a2 Ne7-c6 on the line below the root; the state is then cleared.
    TChessboard first = root, second = root;
    first.m_pParent = &root;
    first.m_lastMove = TMove{0, 8, 0, 0};
    first.m_squares[8] = first.m_squares[0];
    first.m_squares[0] = EMPTY;
    second = first;
    second.m_pParent = &first;
    second.m_lastMove = TMove{52, 42, 0, 0};
    second.m_squares[42] = second.m_squares[52];
    second.m_squares[52] = EMPTY;
    f.m_keyFigure = {};
    f.m_nFFMKind = 2;
    f.m_sqMainDiagonal = 255;
    f.m_guardedFigures = {};
    second.m_specialHeuristics = 0;

    ASSERT_TRUE(problem.RestoreWatchedSettings(second));
    EXPECT_EQ(second.m_specialHeuristics, SH_KEYWHITEFIGURE | SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(f.m_nFFMKind, 7);
    // The figure kept on the main diagonal is named by its root square.
    EXPECT_EQ(f.m_sqMainDiagonal, 52);
    EXPECT_EQ(f.m_guardedFigures.m_nCount, 1);
    EXPECT_EQ(f.m_guardedFigures.m_currentSquares[0], 42);
    EXPECT_EQ(f.m_guardedFigures.m_rootSquares[0], 52);
    EXPECT_EQ(second.m_dontLetFigureUnblockSquares[0], 42);
    EXPECT_EQ(second.m_dontLetFigureUnblockSquares[1], 255);
    EXPECT_EQ(f.m_keyFigure.m_sqKey, 0);
    EXPECT_EQ(f.m_keyFigure.m_sqBlocker, 52);
    EXPECT_EQ(f.m_keyFigure.m_bRook, 0) << "no rook on a1 at the node";
    ASSERT_TRUE(problem.RestoreWatchedSettings(root));
    EXPECT_EQ(f.m_keyFigure.m_bRook, 1);
}
