#include "search/heuristics/common/BlackKingRoom.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/scans/BlackKingRegion.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"

uint8_t GetBlackKingRegionWidth(TChessboard& node)
{
    TSquareList64 region;
    GetBlackKingRegion(node, region);
    bool files[8] = {}, ranks[8] = {};
    int nFiles = 0, nRanks = 0;
    for (int i = 0; i < region.m_nCount; ++i) {
        const int s = region.m_squares[i];
        nFiles += files[SquareFile(s)] ? 0 : 1;
        nRanks += ranks[SquareRank(s)] ? 0 : 1;
        files[SquareFile(s)] = ranks[SquareRank(s)] = true;
    }
    return static_cast<uint8_t>(nFiles < nRanks ? nFiles : nRanks);
}

uint8_t GetBlackKingRegionWidthAfterMove(const TChessboard& node, int from, int to)
{
    TChessboard moved = node;
    const TPieceCode piece = moved.m_squares[from];
    board_scratch::RemoveMan(moved, to);
    board_scratch::RemoveMan(moved, from);
    moved.SetSquare(static_cast<uint8_t>(to), piece);
    return GetBlackKingRegionWidth(moved);
}

bool DoAllMovesToSquareStalemate(TChessboard& node, int square)
{
    // No White move goes onto a square of White's own.
    if (IsWhitePiece(node.m_squares[square]))
        return true;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateLegalWhiteMovesToSquare(square, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (!IsBlackStalemate(child))
            return false;
    }
    return true;
}

int CountLiftedBlackKingFlights(const TChessboard& node)
{
    TChessboard lifted = node;
    lifted.m_squares[node.BlackKingSquare()] = EMPTY;
    return CountBlackKingFlightSquares(lifted);
}

bool CanBlackGuardSquareAvoidingMate(TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return false;
    if (node.IsWhiteToMove()) {
        if (node.m_whiteKingChecker != NO_CHECK)
            return false;
        return CanBlackGuardSquareAvoidingMate(board_scratch::MakePassChild(node, node.WhiteKingSquare()), square);
    }
    TMove covering[MOVE_LIST_SIZE];
    const uint8_t n = ListBlackMovesGuardingSquare(node, square & 7, square >> 3, covering, 255);
    TLegalBlackReplies walk(node, covering, n);
    while (walk.Next())
        if (!FindMateInOne(walk.Child()))
            return true;
    return walk.Refuted();
}

uint8_t CollectPawnGuardsAroundBlackKing(const TChessboard& node, uint8_t* buffer)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    for (int f = kf - 1; f <= kf + 1; ++f)
        for (int r = kr - 1; r <= kr + 1; ++r) {
            if ((f == kf && r == kr) || !OnBoard(f, r))
                continue;
            uint8_t reach[64];
            const uint8_t n = node.ListWhitePiecesAttackingSquareExt(f, r, reach);
            for (uint8_t i = 0; i < n; ++i) {
                const uint8_t s = reach[i];
                // The white king is no guard of this count, nor a pawn.
                if (s >= 64 || node.m_squares[s] == WHITE_PAWN || node.m_squares[s] == WHITE_KING || buffer[23] >= 23)
                    continue;
                bool bListed = false;
                for (uint8_t k = 0; k < buffer[23] && !bListed; ++k)
                    bListed = buffer[k] == s;
                if (!bListed)
                    buffer[buffer[23]++] = s;
            }
        }
    return buffer[23];
}
