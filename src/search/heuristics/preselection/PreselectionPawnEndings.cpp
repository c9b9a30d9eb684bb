#include "search/heuristics/preselection/PreselectionPawnEndings.h"

#include <algorithm>
#include <cstdlib>

#include "board/predicates/figures/FileBlockers.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/PawnScans.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "board/predicates/reach/WhiteMenTakingOnSquare.h"
#include "board/predicates/scans/KingZone.h"
#include "board/movegen/AttackTests.h"

namespace {

// The strict count stops at one free square around the black king, the
// loose one at two.
bool IsLooseCounting(TChessboard& node)
{
    if (node.m_nWhiteQueens > 0 || (node.m_nWhitePawns >= 3 && CountWhitePawnsNearBlackKing(node) >= 3))
        return true;
    if (endgame_material::WhiteOfficers(node) != 2 || SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) != 2)
        return false;
    const int bf = node.m_blackKingFile, br = node.m_blackKingRank;
    bool bPawn = false;
    for (int f = std::max(bf - 1, 0); f <= std::min(bf + 1, 7); ++f)
        for (int r = std::max(br - 2, 0); r <= br - 1; ++r)
            bPawn = bPawn || node.m_squares[MakeSquare(f, r)] == WHITE_PAWN;
    return bPawn && CountBlackKingFlightsByReach(node) > 1;
}

int CountFreeSquaresAroundBlackKing(const TChessboard& node, int limit)
{
    int n = 0;
    const int K = node.BlackKingSquare();
    for (int s = 0; s < 64 && n < limit; ++s)
        if (SquareDistance(s, K) == 1 && !IsBlackPiece(node.m_squares[s]) &&
            !IsSquareAttackedByWhite(node, SquareFile(s), SquareRank(s)))
            ++n;
    return n;
}

} // namespace

int ClassifyPawnRace(TChessboard& node)
{
    const int WO = endgame_material::WhiteOfficers(node);
    if (node.m_nBlackPawns == 0 || endgame_material::BlackOfficers(node) != 0 || WO > 2 ||
        (WO == 2 && node.m_nWhiteRooks + node.m_nWhiteQueens > 0))
        return 0;
    bool bPassed = false;
    for (int s = 0; s < 64 && !bPassed; ++s)
        if (node.m_squares[s] == WHITE_PAWN && !HasBlackPawnAhead(node, SquareFile(s), SquareRank(s)) &&
            node.m_shPliesLeft / 2 + 1 >= 7 - SquareRank(s))
            bPassed = true;
    const bool bLoose = IsLooseCounting(node);
    const int t = bLoose ? 1 : 0;
    const int free = CountFreeSquaresAroundBlackKing(node, bLoose ? 2 : 1);
    const bool bRunning = FindRunningBlackPawn(node) != NO_SQUARE;
    if (bPassed)
        return free > t && bRunning ? -1 : 0;
    if (free > t || (node.m_nWhitePawns == 0 && WO == 1 && node.BlackKingEdgeDistance() != 0))
        return bRunning ? 1 : 0;
    return 0;
}

bool CanCaptureLastBlackOfficer(TChessboard& node)
{
    const int heavy = node.m_nWhiteRooks + node.m_nWhiteQueens, minors = node.m_nWhiteBishops + node.m_nWhiteKnights;
    if (endgame_material::BlackOfficers(node) != 1 || !((heavy == 1 && minors == 0) || (heavy == 0 && minors == 2)))
        return false;
    int s = -1;
    for (int q = 0; q < 64 && s < 0; ++q) {
        const TPieceCode code = node.m_squares[q];
        const int kind = PieceKind(code);
        if (IsBlackPiece(code) && (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT))
            s = q;
    }
    if (s < 0)
        return false;
    uint8_t capturers[MAX_ATTACKERS * 2];
    const int n = CanBlackPieceDefendSquareExt(node, SquareFile(s), SquareRank(s), capturers);
    for (int i = 0; i < n; ++i) {
        const int from = capturers[i] & 63;
        TMove capture{static_cast<uint8_t>(from), static_cast<uint8_t>(s), 0, 0};
        if (node.m_squares[from] == WHITE_PAWN && SquareRank(s) == 7)
            capture.m_flags = KIND_QUEEN;
        TChessboard& child = CopyToChildSlot(node);
        if (child.MakeWhiteMove(capture) && ClassifyPawnRace(child) > 0)
            return true;
    }
    return false;
}

bool TestQueenAgainstBishopPawns(TChessboard& node)
{
    if (TryBlackMovesRecursive(node) || !node.m_bWhitePieceSquaresValid)
        return false;
    const int queenFile = SquareFile(node.m_whiteQueenSquare);
    const int kingFile = node.m_whiteKingFile;
    // The lowest black pawn of each file, taken in square order.
    int lowest[8], n = 0;
    bool seen[8] = {};
    for (int s = 8; s < 56; ++s)
        if (node.m_squares[s] == BLACK_PAWN && !seen[SquareFile(s)]) {
            seen[SquareFile(s)] = true;
            lowest[n++] = s;
        }
    bool accepted[8] = {};
    for (int i = 0; i < n; ++i) {
        const int d = lowest[i], f = SquareFile(d);
        if ((f > 0 && accepted[f - 1]) || (f < 7 && accepted[f + 1]))
            return false;
        const TPieceCode below = node.m_squares[d - 8];
        if (IsBlackPiece(below) || below == WHITE_KING)
            continue;
        const int distance = std::abs(f - queenFile);
        if (distance < 2 || std::abs(f - kingFile) == 1 || SquareRank(d) < 7 - distance)
            return false;
        accepted[f] = true;
    }
    return true;
}
