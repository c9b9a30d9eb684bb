// Every probe and small search of the move trial leaves the node as it found
// it, on the nodes of random games (and runs clean under the sanitizers).

#include <gtest/gtest.h>

#include <cstring>

#include "search/ShortTestSupport.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"
#include "search/heuristics/seasnake/BlockadeBelowSquare.h"
#include "search/heuristics/movetrial/ForcingMoves.h"
#include "search/heuristics/selection/MobilityProbes.h"
#include "search/heuristics/seasnake/OfficerMobility.h"
#include "search/heuristics/preselection/WhiteKingRoute.h"
#include "search/heuristics/seasnake/SafeShifts.h"
#include "search/heuristics/preselection/QueenManoeuvreTree.h"
#include "search/heuristics/preselection/MaterialGainSearches.h"
#include "search/heuristics/seasnake/KingApproachSquare.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/heuristics/movetrial/RookTakesPawn.h"
#include "search/short/ShortSolvers.h"
#include "search/heuristics/selection/SingleQueenMateDetection.h"
#include "search/heuristics/preselection/UncapturableChecks.h"
#include "support/RandomPlay.h"

using namespace test_support;

TEST(TrialSearchesRandom, EveryProbeLeavesTheNodeAsItWas)
{
    int nodes = 0;
    uint32_t seed = 77;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 40, seed++, [&](TChessboard& node) {
            if (++nodes % 3 != 0)
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = node.IsWhiteToMove() ? 5 : 4;
            unsigned char before[sizeof(TChessboard)];
            std::memcpy(before, &node, sizeof node);
            TMove moves[MOVE_LIST_SIZE];
            TSquareList a, b, c;
            TSquareList64 aux;
            uint8_t rook = 0;
            if (node.IsWhiteToMove()) {
                CollectForcingWhiteMoves(node, moves);
                HasSafeForcingWhiteMove(node);
                AppendThreatMoves(node, 0, moves);
                CountUncapturableWhiteChecks(node);
                DoesBlackKingKeepRoom(node);
                MinSafeBlackPiecesAfterQuietWhiteMove(node);
                CanWhiteForceMaterialGain(node, 3, 9, 0);
                CanWhiteForceGainWithKingBox(node, 3, 5, 0, 3);
                for (int f = 0; f < 8; ++f)
                    TestRookTakesPawnOnFile(node, f);
                if (node.m_nWhiteQueens) {
                    TMoveTree tree;
                    BuildQueenManoeuvreTree(node, 3, tree, node, true);
                }
                uint8_t route[64];
                FindWhiteKingRoute(node, node.WhiteKingSquare(), (node.BlackKingSquare() + 17) & 63, route, nullptr);
            } else if (node.m_blackKingChecker == NO_CHECK) {
                TMove reply{};
                FindSingleBlackDefence(node, &reply);
                FindSingleBlackDefenceWithChecks(node, &reply);
                AllBlackRepliesAllowMateInTwo(node);
                HasBlackPieceWithSafeMove(node);
                CanBlackHoldAfterWhiteMove(node);
                RecordMateInOneAfterBlackPass(node);
                CanBlackReplyAttackSquare(node, node.WhiteKingSquare(), 255);
            }
            CountMobileBlackPieces(node);
            CountBlackPiecesWithSafeMove(node, 0, &a);
            CountBlackPiecesWithSafeMoveKingRoom(node);
            CountSafelyMobileBlackOfficers(node);
            CountMobileBlackOfficers(node);
            CanBlackKeepCheckingWhiteKing(node);
            IsSingleQueenMatePosition(node, true);
            for (int s = 0; s < 64; ++s) {
                const TPieceCode code = node.m_squares[s];
                if (code == BLACK_PAWN)
                    FindBlockadeBelowSquare(node, s & 7, s >> 3, a, b, &rook, 0, false);
                if (IsBlackPiece(code) && code != BLACK_KING) {
                    HasPieceReplyNotMatedInOne(node, s);
                    a.m_nCount = b.m_nCount = c.m_nCount = 0;
                    IsPieceBoxedIn(node, s, a, b, c, aux);
                    AreSafeShiftsConfined(node, s, a, b);
                    TSeaSnakeRecord record;
                    record.m_sqKeyFigure = static_cast<uint8_t>(s);
                    record.m_sqKeyFigureTarget = static_cast<uint8_t>(s);
                    record.m_pcKeyFigure = code;
                    FindWhiteKingApproachSquare(node, s, s, record);
                }
            }
            EXPECT_EQ(std::memcmp(before, &node, sizeof node), 0) << fen;
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 500);
}
