#include "search/short/RegisterProbes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/node/Chessboard.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchProblem.h"

namespace {

struct BoardRegister : ::testing::Test {
    TSearchProblem problem;
    TChessboard root;
    TChessboard node;

    void SetUp() override
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1024, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        root.m_pProblem = &problem;
        root.m_squares[4] = WHITE_KING;
        root.m_squares[60] = BLACK_KING;
        root.m_squares[35] = WHITE_PAWN; // d5
        root.m_squares[52] = BLACK_PAWN; // e7
        root.m_shPliesLeft = root.m_shPliesAtRoot = 10;
        node = root;
        node.m_pParent = &root;
        node.m_squares[52] = EMPTY;
        node.m_squares[36] = BLACK_PAWN; // e5
        node.m_lastMove = PackMove(52, 36);
        node.m_shPliesLeft = 9;
    }
    void StoreMate(const TChessboard& b) { problem.m_TempRegister->StoreSquares(b.m_shPliesLeft, b.m_squares, true, 1); }
};

} // namespace

TEST_F(BoardRegister, EnPassantAndCastlingRightsKeepPositionsOutOfTheRegister)
{
    StoreMate(node);
    EXPECT_FALSE(IsMateInTemporaryRegister(node)) << "d5xe6 e.p. is possible";
    node.m_squares[35] = EMPTY;
    node.m_squares[34] = WHITE_PAWN; // c5: no capture possible
    StoreMate(node);
    EXPECT_TRUE(IsMateInTemporaryRegister(node));

    // A rook on h1 whose line moves show it has moved: the rights differ from the squares.
    TChessboard castle = root;
    castle.m_squares[7] = WHITE_ROOK;
    castle.m_pParent = nullptr;
    StoreMate(castle);
    EXPECT_TRUE(IsMateInTemporaryRegister(castle));
    TChessboard moved = castle;
    moved.m_pParent = &castle;
    moved.m_lastMove = PackMove(15, 7); // a rook came to h1
    StoreMate(moved);
    EXPECT_FALSE(IsMateInTemporaryRegister(moved));

    // Black's right to pass is part of the key.
    TChessboard pass = node;
    pass.m_moveFlags = 1;
    EXPECT_FALSE(IsMateInTemporaryRegister(pass));
    {
        TPassMarkerGuard marker(pass);
        StoreMate(pass);
    }
    EXPECT_TRUE(IsMateInTemporaryRegister(pass));
    EXPECT_EQ(std::memcmp(pass.m_squares, node.m_squares, 64), 0);
}
