#include "search/heuristics/seasnake/SeaSnakeEnclosure.h"

#include <algorithm>

#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "search/heuristics/seasnake/SeaSnakeMoveTests.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

uint8_t CollectBlackPawnPushesAbove(const TChessboard& node, int file, int rank, TMove* out)
{
    uint8_t n = 0;
    for (int r = rank + 1; r <= 7; ++r) {
        const int s = MakeSquare(file, r);
        if (node.m_squares[s] != BLACK_PAWN || r == 0 || node.m_squares[s - 8] != EMPTY)
            continue;
        out[n++] = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(s - 8));
        if (r == 6 && node.m_squares[s - 16] == EMPTY)
            out[n++] = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(s - 16));
    }
    return n;
}

namespace {

// The push leaves the king on (file, rank) without a route to the goal.
bool DoesPushShutKingIn(TChessboard& node, const TSeaSnakeRecord& record, int file, int rank, TMove push)
{
    if (record.m_sqSeaSnakeFrom > 63)
        return false;
    TChessboard* pBase = &node;
    if (node.IsWhiteToMove())
        pBase = &board_scratch::MakePassChild(node, node.WhiteKingSquare());
    TChessboard& child = CopyToChildSlot(*pBase);
    if (child.MakeBlackMove(push, false) != BLACK_MOVE_MADE)
        return false;
    TSeaSnakeRecord data = record;
    const TKingRouteDataPtr entry = FindOrBuildReducedPosition(child, data, record.m_sqKeyFigure, record.m_sqKeyFigureTarget);
    if (!entry)
        return false;
    uint8_t route[64];
    const int goal = record.m_sqSeaSnakeFrom;
    return FindKingPath(child, file, rank, SquareFile(goal), SquareRank(goal), entry->m_kingMap, route, 0,
                        &entry->m_restrictions, -1) < 0;
}

} // namespace

TLiftedKeyPiece LiftKeyPiece(TChessboard& node, const TSeaSnakeRecord& record)
{
    TLiftedKeyPiece lifted;
    if (!(node.m_specialHeuristics & SH_SEASNAKE) || record.m_pcKeyFigure <= 0x83 || !IsBlackPiece(record.m_pcKeyFigure))
        return lifted;
    for (const uint8_t home : {record.m_sqKeyFigure, record.m_sqKeyFigureTarget}) {
        if (home < 64 && node.m_squares[home] == record.m_pcKeyFigure) {
            board_scratch::RemoveMan(node, home);
            lifted.m_square = home;
            lifted.m_code = record.m_pcKeyFigure;
            return lifted;
        }
    }
    return lifted;
}

bool CanWhiteKingBeCaughtOnAnIsland(TChessboard& node, const TSeaSnakeRecord& record, int file, int rank)
{
    const int square = MakeSquare(file, rank);
    const TPieceCode onSquare = node.m_squares[square];
    if (onSquare != EMPTY && onSquare != BLACK_PAWN)
        throw ChessException("Error in CanWhiteKingBeCaughtOnAnIsland");
    // Every change below is undone by putting the whole node back, on every
    // path out, so the caller's node stays byte for byte as it was.
    board_scratch::TSavedNode saved(node);
    LiftKeyPiece(node, record);
    node.m_specialHeuristics &= ~static_cast<uint32_t>(SH_DONTLETFIGUREUNBLOCK);
    node.m_heurParams = ComputeHeurParams(node);
    node.m_squares[node.WhiteKingSquare()] = EMPTY;
    node.m_squares[square] = WHITE_KING;
    node.m_whiteKingFile = static_cast<int8_t>(file);
    node.m_whiteKingRank = static_cast<int8_t>(rank);
    if (onSquare == BLACK_PAWN)
        --node.m_nBlackPawns;
    if (IsSquareAttackedByBlack(node, file, rank))
        return true;
    TMove pushes[16];
    const uint8_t n = CollectBlackPawnPushesAbove(node, file, rank, pushes);
    for (uint8_t i = 0; i < n; ++i)
        if (DoesPushShutKingIn(node, record, file, rank, pushes[i]))
            return true;
    return false;
}

bool CanKingWinPawnSafely(TChessboard& node, const TSeaSnakeRecord& record, int file, int rank)
{
    const int key = LocateKeyFigure(node, record);
    if (key > 63 || !IsBlackPiece(node.m_squares[key]))
        return true;
    const int a = record.m_sqKeyFigure, b = record.m_sqKeyFigureTarget;
    if (key != a && key != b)
        return true;
    const int other = key == a ? b : a;
    if (other > 63 || IsBlackPiece(node.m_squares[other]))
        return true;
    if (SquareDistance(key, other) > 1 && geometry::g_Direction[key][other] != geometry::DIR_NONE)
        for (int s = 0; s < 64; ++s)
            if (IsSquareBetween(s, key, other) && node.m_squares[s] != EMPTY)
                return true;
    TChessboard& child = CopyToChildSlot(node);
    TMove swing = PackMove(static_cast<uint8_t>(key), static_cast<uint8_t>(other));
    const TBlackMoveResult made = child.MakeBlackMove(swing, false);
    if (made == BLACK_MOVE_REFUSED)
        return true;
    if (made == BLACK_MOVE_REFUTES || IsSquareAttackedByBlack(child, file, rank))
        return false;
    // The moves that would bring a black man between the swung figure and
    // the pawn.
    const int pawn = MakeSquare(file, rank);
    TMove all[MOVE_LIST_SIZE], blocks[MOVE_LIST_SIZE];
    const uint8_t nAll = GenerateBlackMovesBySquare(child, all);
    uint8_t nBlocks = 0;
    for (uint8_t i = 0; i < nAll; ++i)
        if (IsSquareBetween(all[i].m_to, other, pawn))
            blocks[nBlocks++] = all[i];
    if (nBlocks == 0)
        return true;
    TChessboard& taken = CopyToChildSlot(child);
    TMove capture = PackMove(static_cast<uint8_t>(child.WhiteKingSquare()), static_cast<uint8_t>(pawn));
    if (!taken.MakeWhiteMove(capture))
        return false;
    // Each interposition must be met by a quick mate, found directly or
    // through a winning capture, without a list of king squares.
    TLegalBlackReplies walk(taken, blocks, nBlocks);
    while (walk.Next())
        if (!QuickMateTestByDepth<SEA_SNAKE_0>(walk.Child(), walk.Reply(), nullptr, record))
            return false;
    return !walk.Refuted();
}

bool IsFileOpenBelowPawn(const TChessboard& node, int square)
{
    for (int s = square - 8; s >= 0; s -= 8) {
        if (node.m_squares[s] == BLACK_PAWN)
            continue;
        return node.m_squares[s] == EMPTY || node.m_squares[s] == WHITE_KING;
    }
    return false;
}

TCatchablePawn FindNearestCatchablePawn(TChessboard& node, const TSeaSnakeRecord& record, int file, int rank)
{
    TCatchablePawn found;
    const TKingRouteDataPtr entry = FindReducedPosition(node, record, record.m_sqKeyFigure, record.m_sqKeyFigureTarget);
    if (!entry)
        return found;
    const int king = MakeSquare(file, rank);
    for (int ring = 1; ring <= 5; ++ring)
        for (int f = std::max(0, file - ring); f <= std::min(7, file + ring); ++f)
            for (int r = std::max(0, rank - ring); r <= std::min(7, rank + ring); ++r) {
                const int s = MakeSquare(f, r);
                if (SquareDistance(s, king) != ring || node.m_squares[s] != BLACK_PAWN ||
                    static_cast<int8_t>(entry->m_kingMap[s]) < 1 || !IsFileOpenBelowPawn(node, s))
                    continue;
                bool bPawnAbove = false;
                for (int up = r + 2; up <= 6; ++up)
                    bPawnAbove = bPawnAbove || node.m_squares[MakeSquare(f, up)] == BLACK_PAWN;
                if (bPawnAbove && CanWhiteKingBeCaughtOnAnIsland(node, record, f, r))
                    continue;
                if (ring == 1) {
                    found.m_square = static_cast<uint8_t>(s);
                    found.m_length = 1;
                    return found;
                }
                const uint8_t length = GetKingRouteLength(node, file, rank, f, r, entry->m_kingMap);
                if (length == 255)
                    continue;
                found.m_square = static_cast<uint8_t>(s);
                found.m_length = length;
                return found;
            }
    return found;
}
