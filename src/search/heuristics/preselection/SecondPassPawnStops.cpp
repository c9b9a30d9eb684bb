#include "search/heuristics/preselection/SecondPassPawnStops.h"

#include <cstdlib>

#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/PawnScans.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsCoveredWithBlackKingLifted(TChessboard& b, int square)
{
    board_scratch::TLiftedMan king(b, b.BlackKingSquare());
    return IsSquareCoveredByWhite(b, SquareFile(square), SquareRank(square));
}

bool StopsAtBlackNode(TChessboard& node, int g, int p, int d)
{
    if (g > 63 || node.m_squares[g] != BLACK_PAWN)
        return false;
    // Black's legal moves square by square, a pass last where Black may pass.
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.GenerateBlackMoves(moves);
    TLegalBlackReplies walk(node, moves, n);
    while (walk.Next()) {
        const TMove& move = walk.Reply();
        if (move.m_to == p || node.m_squares[p] == EMPTY)
            return false;
        if (!CanWhitePieceStopPawn(walk.Child(), move.m_from == g ? move.m_to : g, p, d - 1))
            return false;
    }
    return !walk.Refuted();
}

// The last White ply: the defender takes or blocks the pawn where it stands.
bool StopsStatically(TChessboard& node, int g, int p)
{
    const int gf = SquareFile(g), gr = SquareRank(g);
    if (IsSquareAttackedByBlackExceptKing(node, gf, gr))
        return false;
    uint8_t reach[MAX_ATTACKERS * 2];
    if (SquareDistance(node.BlackKingSquare(), g) == 1 && GetWhitePiecesReachingSquare(node, gf, gr, reach) <= 1)
        return false;
    const TPieceCode code = node.m_squares[p];
    const int df = std::abs(SquareFile(p) - gf), dr = std::abs(SquareRank(p) - gr);
    const bool bDiagonal = df == dr && df != 0, bStraight = (df == 0) != (dr == 0);
    switch (PieceKind(code)) {
    case KIND_PAWN: return p == g - 8;
    case KIND_BISHOP: return bDiagonal && geometry::IsLineClear(node.m_squares, p, g) && IsPinFreeWhiteMove(node, p, g);
    case KIND_ROOK: return bStraight && geometry::IsLineClear(node.m_squares, p, g) && IsPinFreeWhiteMove(node, p, g);
    case KIND_QUEEN: return (bDiagonal || bStraight) && geometry::IsLineClear(node.m_squares, p, g) && IsPinFreeWhiteMove(node, p, g);
    case KIND_KNIGHT: return df * dr == 2 && !IsPinnedOnLineToWhiteKing(node, SquareFile(p), SquareRank(p));
    default: return false;
    }
}

// The defender's capture on g stands: Black cannot take back at once.
bool CaptureStands(TChessboard& child, int g)
{
    const int K = child.BlackKingSquare();
    if (child.m_blackKingChecker != NO_CHECK && child.m_blackKingChecker != g)
        return SquareDistance(g, K) != 1 || IsCoveredWithBlackKingLifted(child, g);
    if (SquareDistance(g, K) == 1 && !IsCoveredWithBlackKingLifted(child, g))
        return false;
    uint8_t found[2];
    return !child.FindBlackPieceReachingSquare(SquareFile(g), SquareRank(g), found);
}

bool StopsAtWhiteNode(TChessboard& node, int g, int p, int d)
{
    const TPieceCode defender = node.m_squares[p];
    if (defender == WHITE_PAWN && SquareRank(g) == 4 && node.m_pParent && node.m_lastMove.m_to == g &&
        node.m_lastMove.m_from == g + 16 && SquareRank(p) == 4 && std::abs(p - g) == 1 &&
        IsPinFreeWhiteMove(node, p, g + 8)) {
        TChessboard& child = CopyToChildSlot(node);
        TMove capture{static_cast<uint8_t>(p), static_cast<uint8_t>(g + 8), 0, 0};
        if (child.MakeWhiteMove(capture))
            return true;
    }
    if (defender == WHITE_KING) {
        const int k = SquareDistance(p, g);
        if (k == 1) {
            board_scratch::TLiftedMan king(node, p);
            return !IsSquareAttackedByBlack(node, SquareFile(g), SquareRank(g));
        }
        if (k > 2 || d == 1)
            return false;
        TSquareList common;
        GetCommonNeighbourSquares(p, g, common);
        for (int i = 0; i < common.m_nCount; ++i) {
            const int s = common.m_squares[i];
            if (IsWhitePiece(node.m_squares[s]))
                continue;
            bool bAttacked;
            {
                board_scratch::TLiftedMan king(node, p);
                bAttacked = IsSquareAttackedByBlack(node, SquareFile(s), SquareRank(s));
            }
            if (bAttacked)
                continue;
            TChessboard& child = CopyToChildSlot(node);
            TMove step{static_cast<uint8_t>(p), static_cast<uint8_t>(s), 0, 0};
            if (child.MakeWhiteMove(step) && CanWhitePieceStopPawn(child, g, s, d - 1))
                return true;
        }
        return false;
    }
    if (d == 1)
        return StopsStatically(node, g, p);
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.m_whiteKingChecker != NO_CHECK ? node.GenerateWhiteMovesOutOfCheck(moves)
                                                        : node.GenerateWhiteMovesFromSquare(p, moves);
    for (int i = 0; i < n; ++i) {
        if (moves[i].m_from != p)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        if (move.m_to == g) {
            if (CaptureStands(child, g))
                return true;
            continue;
        }
        if (CanWhitePieceStopPawn(child, g, move.m_to, d - 1))
            return true;
    }
    return false;
}

int FindPrincipalOfficer(const TChessboard& b)
{
    if (!b.m_bWhitePieceSquaresValid) {
        for (int s = 0; s < 64; ++s) {
            const int kind = PieceKind(b.m_squares[s]);
            if (IsWhitePiece(b.m_squares[s]) && (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT))
                return s;
        }
        return NO_SQUARE;
    }
    if (b.m_nWhiteQueens)
        return b.m_whiteQueenSquare;
    if (b.m_nWhiteRooks)
        return b.m_whiteRookSquares[0];
    if (b.m_nWhiteBishops)
        return b.m_whiteBishopSquares[0];
    if (b.m_nWhiteKnights)
        return b.m_whiteKnightSquares[0];
    return NO_SQUARE;
}

} // namespace

bool CanWhitePieceStopPawn(TChessboard& node, int g, int p, int d)
{
    // Without a defender nobody stops the pawn; the board is not read at 255.
    if (p < 0 || p > 63 || g < 0 || g > 63)
        return false;
    return node.IsWhiteToMove() ? StopsAtWhiteNode(node, g, p, d) : StopsAtBlackNode(node, g, p, d);
}

bool CanStopTwoBlackPawns(TChessboard& node, const TSquareList& squares)
{
    int nPawns = 0;
    for (int i = 0; i < squares.m_nCount; ++i)
        nPawns += squares.m_squares[i] < 64 && node.m_squares[squares.m_squares[i]] == BLACK_PAWN;
    if (squares.m_nCount < 2 || nPawns != 2)
        return false;
    const int officer = FindPrincipalOfficer(node);
    const int d = node.IsWhiteToMove() ? 3 : 2;
    bool bKingUsed = false, bOfficerUsed = false;
    for (int i = 0; i < squares.m_nCount; ++i) {
        const int s = squares.m_squares[i];
        if (s > 63 || node.m_squares[s] != BLACK_PAWN)
            continue;
        if (!bKingUsed && SquareDistance(s, node.WhiteKingSquare()) <= 2 &&
            CanWhitePieceStopPawn(node, s, node.WhiteKingSquare(), d))
            bKingUsed = true;
        else if (!bOfficerUsed && CanWhitePieceStopPawn(node, s, officer, d))
            bOfficerUsed = true;
        else
            return false;
    }
    return true;
}
