// Every board question of the move trial leaves the node as it found it, on
// the nodes of random games (and runs clean under the sanitizers).

#include <gtest/gtest.h>

#include <cstring>

#include "board/node/SquareList.h"
#include "board/predicates/reach/BishopReach.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/pawns/BlackPawnAssessment.h"
#include "board/predicates/reach/ForcingMovePredicates.h"
#include "board/predicates/figures/FreePieces.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "board/predicates/pawns/PawnRaceSearches.h"
#include "board/predicates/scans/OfficerReach.h"
#include "board/predicates/scans/PawnTests.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/combined/WhiteMobility.h"
#include "support/RandomPlay.h"
#include "board/predicates/pawns/PromotionPath.h"

using namespace test_support;

TEST(TrialPredicatesRandom, EveryQuestionLeavesTheNodeAsItWas)
{
    int nodes = 0;
    uint32_t seed = 2024;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 4, 40, seed++, [&](TChessboard& node) {
            unsigned char before[sizeof(TChessboard)];
            std::memcpy(before, &node, sizeof node);
            TMove moves[MOVE_LIST_SIZE];
            TSquareList a, b, handled;
            TSquareList64 list64;
            uint8_t tags[TSquareList::CAPACITY] = {};
            for (int s = 0; s < 64; ++s) {
                const int f = s & 7, r = s >> 3;
                const TPieceCode code = node.m_squares[s];
                IsSquareClosedToWhite(node, f, r);
                ListWhitePiecesReachingSquareDeep(node, f, r, list64.m_squares);
                CanBlackCaptureMovingPiece(node, f, r, (s + 9) & 63);
                ListBlackMovesGuardingSquare(node, f, r, moves, 255);
                CanBishopReachKingZone(node, s, node.BlackKingSquare());
                TestBlockingFigures(node, s, (s + 8) & 63);
                if (IsBlackPiece(code)) {
                    IsBlackKingLineBlocked(node, f, r);
                    ListBlackMovesBlockingLine(node, s, (s * 5 + 1) & 63, moves);
                    if (code == BLACK_PAWN) {
                        uint8_t flag = 0;
                        AssessBlackPawn(node, f, r, &flag);
                        CanWhitePieceStopBlackPawn(node, s);
                        TestAreaBelowBlackPawn(node, f, r);
                        CanBlackPawnReachSquare(node, (f + 1) & 7, r > 0 ? r - 1 : 0, s);
                    }
                    if (code == BLACK_KNIGHT) {
                        IsBlackKnightWithoutSafeMove(node, f, r);
                        for (int p = 8; p < 56; ++p)
                            if (node.m_squares[p] == WHITE_PAWN)
                                CanBlackKnightCatchWhitePawn(node, s, p & 7, p >> 3);
                    }
                    IsBlackPieceHemmedIn(node, f, r);
                }
                if (IsWhitePiece(code)) {
                    if (code == WHITE_QUEEN)
                        TestLinesThroughNeighbours(node, s);
                    if (code == WHITE_BISHOP) {
                        TestLinesThroughNeighboursDeep(node, s);
                        CanBishopStepIntoCentre(node, s);
                    }
                    if (code == WHITE_PAWN) {
                        IsWhitePawnPassedWithoutPiece(node, s, (s + 17) & 63);
                        if ((s >> 3) == 6)
                            IsWhitePromotionSafeCheck(node, f, 6, f, 7);
                        IsWhitePawnUnstoppable(node, s);
                    }
                    CanWhiteLinePieceClearPath(node, f, r, f, 7 - r);
                }
            }
            CollectBlackPawnDataEx(node, a, tags, b);
            CollectFreeBlackPieces(node, list64);
            CollectFreeWhitePieces(node, list64);
            FindWinnableWhitePiece(node);
            node.HasSingleBlackLegalMove();
            uint8_t clear = 0;
            TestWhitePawnPromotionPath(node, &clear);
            CountWhitePiecesWithUsefulMove(node, 0, &list64);
            ListWhiteMovesBetweenFiles(node, 0, moves);
            EXPECT_EQ(std::memcmp(before, &node, sizeof node), 0) << fen;
            ++nodes;
        });
    }
    EXPECT_GT(nodes, 500);
}
