#include "board/predicates/combined/PositionPatterns.h"

#include <bit>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/BoardTables.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/combined/MaterialGain.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/RayTests.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/KingNeighbours.h"

using namespace geometry;

namespace {

// The 3 x 3 box around the black king: flag (df + 1, dr + 1).
struct TKingBox {
    int kf, kr;
    bool flight[3][3];

    bool Contains(int f, int r) const { return std::abs(f - kf) <= 1 && std::abs(r - kr) <= 1; }
    void Cover(int f, int r)
    {
        if (Contains(f, r) && (f != kf || r != kr))
            flight[f - kf + 1][r - kr + 1] = false;
    }
};

// The squares of the ray from s in direction d up to and with the first man.
template <class F>
void WalkRay(const TChessboard& b, int s, int d, F&& visit)
{
    for (int f = SquareFile(s) + kDirFile[d], r = SquareRank(s) + kDirRank[d]; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += kDirFile[d], r += kDirRank[d]) {
        visit(f, r);
        if (b.m_squares[MakeSquare(f, r)] != EMPTY)
            return;
    }
}

// A white rook on a file or rank next to the king's sweeps the box squares
// of that line; on the king's own line it guards only a white man standing
// next to the king.
void CoverByRook(const TChessboard& b, TKingBox& box, int s)
{
    const int f = SquareFile(s), r = SquareRank(s);
    for (int d = 0; d < DIR_FIRST_DIAGONAL; ++d) {
        const bool bAlongFile = kDirFile[d] == 0;
        const int offset = bAlongFile ? f - box.kf : r - box.kr;
        if (std::abs(offset) == 1) {
            WalkRay(b, s, d, [&](int x, int y) { box.Cover(x, y); });
        } else if (offset == 0) {
            int first = -1;
            WalkRay(b, s, d, [&](int x, int y) {
                if (first < 0 && b.m_squares[MakeSquare(x, y)] != EMPTY)
                    first = MakeSquare(x, y);
            });
            if (first >= 0 && IsWhitePiece(b.m_squares[first]) && SquareDistance(first, b.BlackKingSquare()) == 1)
                box.Cover(SquareFile(first), SquareRank(first));
        }
    }
}

} // namespace

uint8_t AnalyzeBlackKingBox(const TChessboard& b, uint8_t* pPair, uint8_t* pRow)
{
    TKingBox box{b.m_blackKingFile, b.m_blackKingRank, {}};
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = box.kf + df, r = box.kr + dr;
            const bool bOnBoard = f >= 0 && f < 8 && r >= 0 && r < 8;
            box.flight[df + 1][dr + 1] = bOnBoard && ((df == 0 && dr == 0) || !IsBlackPiece(b.m_squares[MakeSquare(f, r)]));
        }
    const int wk = b.WhiteKingSquare();
    if (std::abs(SquareFile(wk) - box.kf) <= 2 && std::abs(SquareRank(wk) - box.kr) <= 2)
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if (df || dr)
                    box.Cover(SquareFile(wk) + df, SquareRank(wk) + dr);
    const bool bKingOnBoard = box.kf >= 0 && box.kf < 8 && box.kr >= 0 && box.kr < 8;
    const uint64_t neighbours = bKingOnBoard ? king_neighbours::kKingStepSets[box.kf + 8 * box.kr] : ~uint64_t{0};
    // A man only ever takes squares off the box, so the white men are
    // visited alone, in any order.
    for (uint64_t men = SquaresWithBit(b.m_squares, COLOR_WHITE); men; men &= men - 1) {
        const int s = std::countr_zero(men);
        const int f = SquareFile(s), r = SquareRank(s);
        switch (b.m_squares[s]) {
        case WHITE_ROOK: CoverByRook(b, box, s); break;
        case WHITE_BISHOP:
            // A diagonal that passes by the box has nothing to take off it.
            for (int d = DIR_FIRST_DIAGONAL; d < DIR_COUNT; ++d)
                if (g_RayMask[s][d] & neighbours)
                    WalkRay(b, s, d, [&](int x, int y) { box.Cover(x, y); });
            break;
        case WHITE_KNIGHT:
            if (std::abs(f - box.kf) <= 3 && std::abs(r - box.kr) <= 3)
                for (const auto& [jf, jr] : {std::pair{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}})
                    box.Cover(f + jf, r + jr);
            break;
        case WHITE_PAWN:
            if (r <= box.kr && r >= box.kr - 2) {
                box.Cover(f - 1, r + 1);
                box.Cover(f + 1, r + 1);
            }
            break;
        default: break;
        }
    }
    int flights[8][2], n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && box.flight[df + 1][dr + 1]) {
                flights[n][0] = df;
                flights[n][1] = dr;
                ++n;
            }
    if (n == 2 && pPair) {
        const int* a = flights[0];
        const int* c = flights[1];
        const bool bOppositeCorners = a[0] && a[1] && a[0] == -c[0] && a[1] == -c[1];
        const bool bRightAngle = (a[0] == 0) != (a[1] == 0) && (c[0] == 0) != (c[1] == 0) && (a[0] == 0) != (c[0] == 0);
        *pPair = bOppositeCorners || bRightAngle ? 1 : 0;
    }
    if (n == 3 && pRow)
        *pRow = flights[0][1] == flights[1][1] && flights[1][1] == flights[2][1] ? 1 : 0;
    return static_cast<uint8_t>(n);
}

bool IsWhiteDiagonalPieceOnBlackKingDiagonal(const TChessboard& b)
{
    const int king = b.BlackKingSquare();
    for (int s = 0; s < 64; ++s)
        if ((b.m_squares[s] == WHITE_QUEEN || b.m_squares[s] == WHITE_BISHOP) && IsDiagonal(g_Direction[king][s]))
            return true;
    return false;
}

uint8_t CountWhiteAttackedKingNeighbours(const TChessboard& b, int file, int rank)
{
    uint8_t count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && IsSquareAttackedByWhite(b, f, r))
                ++count;
        }
    return count;
}

bool DoesPieceImmobilisePinnedBlackPiece(const TChessboard& b, int square)
{
    const TPieceCode code = b.m_squares[square];
    const int king = b.BlackKingSquare();
    const int d = g_Direction[square][king];
    if (!IsWhitePiece(code) || d == DIR_NONE || !(code & SliderBit(d)) || PieceKind(code) == KIND_KING ||
        PieceKind(code) == KIND_PAWN)
        return false;
    int between = -1, count = 0;
    for (int t = square + kDirStep[d]; t != king; t += kDirStep[d])
        if (b.m_squares[t] != EMPTY) {
            between = t;
            ++count;
        }
    if (count != 1)
        return false;
    const TPieceCode pinned = b.m_squares[between];
    if (IsDiagonal(d))
        return pinned == BLACK_ROOK || pinned == BLACK_KNIGHT;
    return pinned == BLACK_BISHOP || pinned == BLACK_KNIGHT;
}

bool IsWhiteRookFreeFromBackRank(TChessboard& b)
{
    int rook = 0;
    while (rook < 64 && b.m_squares[rook] != WHITE_ROOK)
        ++rook;
    if (rook == 64)
        return false;
    if (SquareRank(rook) != 0 || b.m_blackKingRank != 0 || HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank))
        return true;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == BLACK_PAWN && SquareFile(s) != SquareFile(rook) && SquareFile(s) != b.m_blackKingFile)
            return true;
    return false;
}

bool IsBlackKingCagedByQueenForce(TChessboard& b)
{
    if (b.m_nWhiteQueens == 0 || b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights < 4 ||
        b.BlackKingEdgeDistance() != 1)
        return false;
    const int king = b.BlackKingSquare();
    const TPieceCode saved = b.m_squares[king];
    b.m_squares[king] = EMPTY;
    const uint8_t flights = CountBlackKingFlightSquares(b);
    b.m_squares[king] = saved;
    return flights < 3;
}

bool IsQueenAgainstRookEnding(const TChessboard& b)
{
    if (b.m_nWhiteQueens != 1 || b.m_nWhitePawns + b.m_nWhiteKnights + b.m_nWhiteBishops + b.m_nWhiteRooks != 0 ||
        b.m_nBlackPawns == 0 || b.m_nBlackRooks == 0 || b.BlackKingEdgeDistance() != 0)
        return false;
    return b.m_nBlackBishops > 0 || (b.m_nBlackKnights >= 2 && b.m_shPliesLeft >= 51);
}

bool WasBlackQueenJustCaptured(const TChessboard& b)
{
    return b.m_pParent && b.m_pParent->m_squares[b.m_lastMove.m_to] == BLACK_QUEEN && b.m_nBlackQueens == 0;
}

bool DidBlackFreeRimPiece(TChessboard& b)
{
    const TChessboard* parent = b.m_pParent;
    const int from = b.m_lastMove.m_from, to = b.m_lastMove.m_to;
    auto onRim = [](int s) { return SquareFile(s) == 0 || SquareFile(s) == 7 || SquareRank(s) == 0 || SquareRank(s) == 7; };
    if (!parent || from == to || !onRim(from) || onRim(to))
        return false;
    const TPieceCode piece = b.m_squares[to];
    if (piece != BLACK_BISHOP && piece != BLACK_KNIGHT)
        return false;
    if (IsSquareAttackedByBlack(*parent, SquareFile(from), SquareRank(from)) || !IsSquareAttackedByBlack(b, SquareFile(to), SquareRank(to)))
        return false;
    if (piece == BLACK_KNIGHT)
        return true;
    return CountDiagonalNeighboursNotOwn(*parent, from) == 1 && CountDiagonalNeighboursNotOwn(b, to) > 1;
}

bool IsSquareWhiteControlledForPawn(TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens > 1 ||
        b.m_nWhiteKnights + b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens == 0 || !IsSquareAttackedByWhite(b, f, r) ||
        IsSquareAttackedByBlack(b, f, r) || b.m_nWhitePawns == 0)
        return false;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_PAWN && CanWhitePawnPromote(b, s))
            return true;
    return false;
}

uint8_t RemoveWhiteQueen(TChessboard& b)
{
    if (b.m_nWhiteQueens == 0)
        return 255;
    int square = -1;
    if (b.m_nWhiteQueens == 1 && b.m_bWhitePieceSquaresValid && b.m_squares[b.m_whiteQueenSquare] == WHITE_QUEEN)
        square = b.m_whiteQueenSquare;
    for (int s = 0; s < 64 && square < 0; ++s)
        if (b.m_squares[s] == WHITE_QUEEN)
            square = s;
    if (square < 0)
        return 255;
    b.m_squares[square] = EMPTY;
    --b.m_nWhiteQueens;
    return static_cast<uint8_t>(square);
}

uint8_t CountUnblockedWhitePawns(const TChessboard& b)
{
    uint8_t count = 0;
    for (int s = 8; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = SquareFile(s);
        const bool bFree = PieceKind(b.m_squares[s + 8]) != KIND_PAWN;
        const bool bTakes = (f > 0 && IsBlackPiece(b.m_squares[s + 7])) || (f < 7 && IsBlackPiece(b.m_squares[s + 9]));
        count += bFree || bTakes;
    }
    return count;
}

bool TestSingleWhiteRookMaterial(TChessboard& b)
{
    if (b.m_shPliesAtRoot < 14 || (b.m_nWhitePawns > 0 && CountUnblockedWhitePawns(b) != 0))
        return false;
    const bool bLoneRook = b.m_nWhiteRooks == 1 && b.m_nWhiteQueens + b.m_nWhiteBishops + b.m_nWhiteKnights == 0;
    if (!bLoneRook) {
        if (b.m_nWhiteRooks == 0)
            return false;
        int failed = -1, nFailed = 0;
        for (int s = 0; s < 64; ++s) {
            const TPieceCode code = b.m_squares[s];
            if ((code == WHITE_BISHOP || code == WHITE_ROOK || code == WHITE_QUEEN) && !DoesPieceImmobilisePinnedBlackPiece(b, s)) {
                failed = s;
                ++nFailed;
            }
        }
        if (nFailed > 1)
            return false;
        if (nFailed == 1) {
            if (b.m_squares[failed] != WHITE_ROOK)
                return false;
            if (SquareRank(failed) != 0) {
                for (int t = failed - 8; t >= 0; t -= 8)
                    if (b.m_squares[t] != EMPTY)
                        return false;
                if (IsSquareAttackedByBlack(b, SquareFile(failed), 0))
                    return false;
            }
        }
    }
    if (b.m_nBlackPawns == 0)
        return false;
    if (b.m_blackKingRank != 0) {
        int rook = 0;
        while (rook < 64 && b.m_squares[rook] != WHITE_ROOK)
            ++rook;
        for (int s = 0; s < 8; ++s)
            if (s != rook && b.m_squares[s] != EMPTY)
                return false;
    }
    return TestBlackRepliesOnPlySlot(b) < 2;
}

bool IsBlackKingBesiegedAndStuck(TChessboard& b)
{
    return CountBlackKingFlightsByReach(b) > 2 && TestBlackLegalOnPlySlot(b) < 1;
}

bool RunKingFreedomSubSearch(TChessboard& b)
{
    if (b.m_shPliesLeft < 5 || !b.m_pContext)
        return false;
    auto& test = b.m_pContext->Fields().m_pfnGainTest;
    const auto saved = test;
    test = IsBlackKingBesiegedAndStuck;
    const bool bWins = CanWhiteWinMaterial(b, 3, 0);
    test = saved;
    return bWins;
}
