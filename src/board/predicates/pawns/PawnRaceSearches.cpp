#include "board/predicates/pawns/PawnRaceSearches.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/predicates/scans/OfficerReach.h"
#include "board/movegen/AttackTests.h"

namespace {

using namespace geometry;

// The knight standing on n with the pawn on rank b, w files away, has it.
bool IsCaught(int w, int b, int r)
{
    switch (w) {
    case 0: return r >= b;
    case 1:
        switch (b) {
        case 4: return r == 3 || r == 4 || r == 7;
        case 5: return r == 4 || r == 5;
        case 6: return r == 5;
        default: return r >= b - 1 && r != b + 1;
        }
    case 2: return b == 6 ? r == 6 : r >= b;
    default: return false;
    }
}

bool CatchFrom(const TChessboard& node, int knight, int a, int b, int previous)
{
    const int pawn = a + 8 * b;
    const int distance = SquareDistance(knight, pawn);
    const TKnightJumps& jumps = g_KnightJumps[knight];
    for (int i = 0; i < jumps.m_nJumps; ++i) {
        const int n = knight + jumps.m_offsets[i];
        if (n == previous || IsBlackPiece(node.m_squares[n]) || SquareDistance(n, pawn) > distance)
            continue;
        if (IsSquareAttackedByWhite(node, n & 7, n >> 3)) {
            TChessboard lifted = node;
            board_scratch::RemoveMan(lifted, knight);
            if (!IsSquareAttackedByBlack(lifted, n & 7, n >> 3))
                continue;
        }
        if (IsCaught(std::abs(a - (n & 7)), b, n >> 3))
            return true;
        if (b != 7 && CanBlackKnightCatchWhitePawnStep(node, n, a, b + 1, knight))
            return true;
    }
    return false;
}

bool IsNextTo(int a, int b) { return SquareDistance(a, b) == 1; }

} // namespace

bool CanBlackKnightCatchWhitePawn(const TChessboard& node, int knight, int file, int rank)
{
    if (knight < 0 || knight > 63 || !OnBoard(file, rank) || knight == file + 8 * rank)
        return false;
    return CatchFrom(node, knight, file, rank, -1);
}

bool CanBlackKnightCatchWhitePawnStep(const TChessboard& node, int knight, int file, int rank, int previous)
{
    if (knight < 0 || knight > 63 || !OnBoard(file, rank))
        return false;
    return CatchFrom(node, knight, file, rank, previous);
}

void SpreadBlackBishopDistances(TChessboard& node, int8_t* distances, TSquareList64& frontier, int bishop)
{
    const int wk = node.WhiteKingSquare();
    const int checker = node.m_whiteKingChecker;
    const auto isLost = [&](int t) {
        if (IsNextTo(t, wk)) {
            bool bFreeForKing;
            {
                board_scratch::TLiftedMan lifted(node, wk);
                bFreeForKing = !IsSquareAttackedByBlack(node, t & 7, t >> 3);
            }
            if (bFreeForKing)
                return true;
            board_scratch::TLiftedMan liftedBishop(node, bishop);
            if (!IsSquareAttackedByBlack(node, t & 7, t >> 3))
                return true;
        }
        if (checker == NO_CHECK || checker == t) {
            uint8_t reach[MAX_ATTACKERS * 2 + 2];
            const uint8_t n = ListWhitePiecesReachingSquareDeep(node, t & 7, t >> 3, reach);
            for (uint8_t i = 0; i < n; ++i)
                if (reach[i] < 64)
                    return true;
        }
        return false;
    };
    bool bQueued[64] = {};
    while (frontier.m_nCount > 0) {
        TSquareList64 next;
        for (int k = 0; k < frontier.m_nCount && k < 64; ++k) {
            const int s = frontier.m_squares[k];
            for (const int d : {int{DIR_DOWN_LEFT}, int{DIR_UP_LEFT}, int{DIR_DOWN_RIGHT}, int{DIR_UP_RIGHT}}) {
                for (int t = s, left = g_RayLength[s][d]; left > 0; --left) {
                    t += kDirStep[d];
                    const TPieceCode code = node.m_squares[t];
                    if (IsBlackPiece(code) && t != bishop)
                        break;
                    if (distances[t] < 0) {
                        distances[t] = static_cast<int8_t>(distances[s] + 1);
                        if (t != bishop && !bQueued[t] && !isLost(t) && next.m_nCount < 64) {
                            bQueued[t] = true;
                            next.m_squares[next.m_nCount++] = static_cast<uint8_t>(t);
                        }
                    }
                    if (code != EMPTY && code != WHITE_KING)
                        break;
                }
            }
        }
        frontier = next;
    }
}

bool CanWhitePieceStopBlackPawn(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights == 0)
        return false;
    const int d = square & 7, n = square >> 3;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsWhitePiece(code) || code == WHITE_KING || code == WHITE_PAWN)
            continue;
        for (int j = 0; j <= n; ++j) {
            const int q = d + 8 * (n - j);
            bool bStops = false;
            switch (code) {
            case WHITE_BISHOP: bStops = CanBishopReachSquareInTwo(node, s, q & 7, q >> 3, j == 0); break;
            case WHITE_ROOK: bStops = CanRookReachSquareInTwo(node, s, q & 7, q >> 3, j == 0); break;
            case WHITE_QUEEN:
                if (!IsSquareAttackedByBlack(node, q & 7, q >> 3))
                    bStops = s == q || j >= 1 ||
                             (g_Direction[s][q] != DIR_NONE && CanWhiteLinePieceClearPath(node, s & 7, s >> 3, q & 7, q >> 3));
                break;
            case WHITE_KNIGHT:
                bStops = s == q || IsKnightJump(s, q);
                if (!bStops && j >= 1) {
                    const TKnightJumps& jumps = g_KnightJumps[s];
                    for (int i = 0; i < jumps.m_nJumps && !bStops; ++i) {
                        const int t = s + jumps.m_offsets[i];
                        bStops = !IsWhitePiece(node.m_squares[t]) && !IsSquareAttackedByBlack(node, t & 7, t >> 3) &&
                                 IsKnightJump(t, q);
                    }
                }
                break;
            default: break;
            }
            if (bStops)
                return true;
        }
    }
    return false;
}
