// Tests of pawns close to promotion and of pawn blockades.

#include "board/predicates/pawns/PromotionPatterns.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/BlackReach.h"
#include "board/predicates/scans/PawnTests.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/predicates/pawns/PromotionPath.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/MovesOntoSquareLists.h"

using namespace geometry;

bool CanWhitePawnPromoteOnNextMove(TChessboard& b)
{
    // Only the step's legality counts: whether Black can take the new piece
    // at once is the callers' own question.
    for (int s = 48; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = s & 7;
        auto takes = [&](int t) { return IsBlackPiece(b.m_squares[t]) && b.m_squares[t] != BLACK_KING; };
        auto legal = [&](int t) {
            TMove step = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t), 12);
            return FilterLegalWhiteMoves(b, &step, 1) == 1;
        };
        if ((b.m_squares[s + 8] == EMPTY && legal(s + 8)) || (f > 0 && takes(s + 7) && legal(s + 7)) ||
            (f < 7 && takes(s + 9) && legal(s + 9)))
            return true;
    }
    return false;
}

bool CanBlackManTakeWhitePawnOnSeventh(const TChessboard& b, int square)
{
    if (square < 0 || square > 63)
        return false;
    const TPieceCode man = b.m_squares[square];
    if (!IsBlackPiece(man) || IsBlackPawnCode(man))
        return false;
    for (int p = 48; p < 56; ++p) {
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        bool bReaches;
        if (man == BLACK_KING)
            bReaches = IsAdjacent(square, p) && !IsAttackedWithSquareVacated(const_cast<TChessboard&>(b), p & 7, p >> 3, square);
        else if (man == BLACK_KNIGHT)
            bReaches = IsKnightJump(square, p);
        else
            bReaches = SlidesTo(b.m_squares, square, p, man & 0x0C);
        if (bReaches && (man == BLACK_KING || !attacker_scan::IsPinnedFor<false>(b, square, p)))
            return true;
    }
    return false;
}

bool CanWhitePromoteAgainstPiece(TChessboard& b, int square)
{
    if (square < 0 || square > 63 || IsBlackPawnCode(b.m_squares[square]))
        return false;
    const int king = b.BlackKingSquare();
    for (int p = 48; p < 56; ++p) {
        if (b.m_squares[p] != WHITE_PAWN || b.m_squares[p + 8] != EMPTY)
            continue;
        const int q = p + 8, f = SquareFile(q), r = SquareRank(q);
        board_scratch::TLiftedMan lifted(b, p);
        if (IsSquareAttackedByBlackExceptKing(b, f, r))
            continue;
        if (IsAdjacent(king, q) && !IsAttackedWithSquareVacated(b, f, r, king))
            continue;
        if (CanBlackManReachSquareInTwo(b, square, q))
            return true;
    }
    return false;
}

void ListBlockingBlackPawnsToWin(TChessboard& b, uint8_t* list)
{
    uint8_t& count = list[23];
    count = 0;
    for (int p = 16; p < 64; ++p) {
        if (!IsBlackPawnCode(b.m_squares[p]))
            continue;
        int wp = -1;
        if (b.m_squares[p - 8] == WHITE_PAWN)
            wp = p - 8;
        else if (p >= 24 && b.m_squares[p - 8] == EMPTY && b.m_squares[p - 16] == WHITE_PAWN)
            wp = p - 16;
        if (wp < 0 || IsSquareAttackedByBlack(b, p & 7, p >> 3) || !IsWhitePawnPassedWithoutPiece(b, wp, p))
            continue;
        bool bListed = false;
        for (uint8_t i = 0; i < count && !bListed; ++i)
            bListed = list[i] == p;
        if (!bListed && count < 23)
            list[count++] = static_cast<uint8_t>(p);
    }
}

uint8_t FindPromotionSupportSquare(const TChessboard& b)
{
    uint8_t support = NO_SQUARE;
    for (int s = 48; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN || b.m_squares[s + 8] != EMPTY || attacker_scan::IsPinnedFor<true>(b, s, s + 8))
            continue;
        const int f = s & 7;
        uint8_t defenders[64];
        const uint8_t n = TestPawnSupportNearSquare(b, f, 7, defenders);
        if (n == 0)
            return 0;
        if (n != 1)
            continue;
        const int S = defenders[0] & 63;
        const int king = b.BlackKingSquare();
        if ((SquareDistance(s + 8, king) == 1 && !IsSquareAttackedByWhite(b, f, 7)) ||
            IsSquareAttackedByBlackExceptKing(b, S & 7, S >> 3))
            continue;
        if (SquareDistance(S, king) > 1 || IsSquareAttackedByWhite(b, S & 7, S >> 3))
            support = static_cast<uint8_t>(S);
    }
    return support;
}

bool IsBlockedBlackPawnBackedByHeavyPiece(const TChessboard& b)
{
    for (int s = 8; s < 16; ++s) {
        if (!IsBlackPawnCode(b.m_squares[s]) || (b.m_squares[s - 8] != WHITE_BISHOP && b.m_squares[s - 8] != WHITE_KNIGHT))
            continue;
        const int f = s & 7;
        if ((f > 0 && IsBlackPawnCode(b.m_squares[s - 1])) || (f < 7 && IsBlackPawnCode(b.m_squares[s + 1])))
            continue;
        int up = s + 8;
        while (up < 64 && b.m_squares[up] == EMPTY)
            up += 8;
        if (up < 64 && (b.m_squares[up] == BLACK_ROOK || b.m_squares[up] == BLACK_QUEEN))
            return true;
    }
    return false;
}

bool CanWhiteCaptureThenPromote(TChessboard& b, int target)
{
    bool bPawn = false;
    for (int s = 48; s < 64; ++s)
        bPawn |= b.m_squares[s] == WHITE_PAWN;
    if (!bPawn || b.m_shPliesLeft <= 2)
        return false;
    // The exchange on the target is played by the men other than the kings,
    // each list empty while its side is in check from another square.
    TMove captures[MAX_ATTACKERS];
    const int n = ListWhiteMovesOntoSquare(b, target, captures);
    for (TLegalWhiteMoves walk(b, captures, n); walk.Next();) {
        TChessboard& child = walk.Child();
        TMove answers[MAX_ATTACKERS];
        const int k = ListBlackMovesOntoSquare(child, target, answers);
        TLegalBlackReplies replies(child, answers, k);
        bool bRefuted = false;
        while (!bRefuted && replies.Next())
            bRefuted = !CanWhitePawnPromoteOnNextMove(replies.Child());
        if (!bRefuted && !replies.Refuted())
            return true;
    }
    return false;
}

namespace {

int CountBlackPawnsAroundBlackKing(const TChessboard& b)
{
    int n = 0;
    for (int f = b.m_blackKingFile - 1; f <= b.m_blackKingFile + 1; ++f)
        for (int r = b.m_blackKingRank - 1; r <= b.m_blackKingRank + 1; ++r)
            n += f >= 0 && f < 8 && r >= 0 && r < 8 && IsBlackPawnCode(b.m_squares[MakeSquare(f, r)]);
    return n;
}

// A white pawn two squares below the black king, blocked by a black pawn
// right below the king with both squares beside that pawn empty.
bool IsKingAboveBlockedPawns(const TChessboard& b)
{
    const int bk = b.BlackKingSquare(), below = bk - 8;
    if (!IsBlackPawnCode(b.m_squares[below]) || b.m_squares[below - 8] != WHITE_PAWN)
        return false;
    const int f = SquareFile(below);
    return (f == 0 || b.m_squares[below - 1] == EMPTY) && (f == 7 || b.m_squares[below + 1] == EMPTY);
}

} // namespace

uint8_t MatchQueenAgainstPawnWallPattern(TChessboard& node)
{
    if (node.m_nWhiteQueens != 1 || node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights != 0 ||
        node.m_nWhitePawns == 0)
        return 0;
    if (CountBlackPawnsAroundBlackKing(node) != 3)
        return 0;
    if (node.BlackKingEdgeDistance() != 1 || node.m_blackKingRank < 3 || !IsKingAboveBlockedPawns(node))
        return 0;
    const int wk = node.WhiteKingSquare();
    if (node.m_whiteKingRank != 0 || !IsBlackPawnCode(node.m_squares[wk + 8]) ||
        !IsSquareAttackedByBlackExceptKing(node, SquareFile(wk), 1))
        return 0;
    // Last the black officers' mobility, which searches a ply, and the
    // static test of a white pawn that promotes whatever Black does.
    if (HasMobileBlackOfficer(node) || TestWhitePawnPromotionPath(node, nullptr))
        return 0;
    return node.m_blackKingRank == 3 ? 255 : 1;
}
