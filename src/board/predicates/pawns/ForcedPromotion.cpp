#include "board/predicates/pawns/ForcedPromotion.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

namespace {

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;

constexpr int kSeventh = 6, kSixth = 5, kEighth = 7;

// A black man a pawn may take (never the king).
bool IsBlackMan(TPieceCode code)
{
    return IsBlackPiece(code) && code != BLACK_KING;
}

bool IsEdge(int coordinate)
{
    return coordinate == 0 || coordinate == 7;
}

// The white pawn on p counts as pinned for its move to t.
bool IsPinnedForMove(const TChessboard& b, int p, int t)
{
    const int k = b.WhiteKingSquare();
    const int df = SquareFile(p) - SquareFile(k), dr = SquareRank(p) - SquareRank(k);
    if (!(df == 0 || dr == 0 || df == dr || df == -dr))
        return false;
    const bool bPossible = (!IsEdge(SquareFile(p)) && !IsEdge(SquareRank(p))) ||
                           ((IsEdge(SquareFile(k)) || IsEdge(SquareRank(k))) &&
                            ((df == 0 && IsEdge(SquareFile(p))) || (dr == 0 && IsEdge(SquareRank(p)))));
    if (!bPossible)
        return false;
    const int tf = SquareFile(t) - SquareFile(k), tr = SquareRank(t) - SquareRank(k);
    const bool bStaysOnLine = df * tr == dr * tf;
    return !bStaysOnLine && IsPinnedToWhiteKing(b, SquareFile(p), SquareRank(p));
}

// Black takes back a white man arriving on the eighth-rank square.
bool CanBlackTakeBack(TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (IsNextTo(b.BlackKingSquare(), square)) {
        TLiftedMan king(b, b.BlackKingSquare());
        if (!IsSquareCoveredByWhite(b, f, r))
            return true;
    }
    uint8_t attacker;
    return b.FindBlackPieceAttackingSquare(f, r, &attacker);
}

bool SeventhRankInCheck(TChessboard& b, int p)
{
    const int c = b.m_whiteKingChecker;
    if (c == DOUBLE_CHECK || SquareRank(c) != kEighth)
        return false;
    const int f = SquareFile(p);
    if (!((f > 0 && c == p + 7) || (f < 7 && c == p + 9)))
        return false;
    bool bTakenBack;
    {
        TLiftedMan pawn(b, p);
        bTakenBack = CanBlackTakeBack(b, c);
    }
    return !bTakenBack && !IsPinnedForMove(b, p, c);
}

// A capture by the pawn on p onto t (a black man) that Black cannot take
// back, or that a second pawn beside makes good.
bool SeventhRankCapture(TChessboard& b, int p, int t, int otherPawn)
{
    bool bTakenBack;
    {
        TLiftedMan pawn(b, p);
        bTakenBack = CanBlackTakeBack(b, t);
        if (bTakenBack && otherPawn >= 0 && b.m_squares[otherPawn] == WHITE_PAWN &&
            b.CanWhitePawnCaptureOn(SquareFile(t), SquareRank(t))) {
            TLiftedMan second(b, otherPawn);
            uint8_t attackers[MOVE_LIST_SIZE];
            if (b.ListBlackPiecesAttackingSquare(SquareFile(t), SquareRank(t), attackers) < 2)
                return true;
        }
    }
    return !bTakenBack && !IsPinnedForMove(b, p, t);
}

bool SeventhRankPawn(TChessboard& b, int p)
{
    if (b.m_whiteKingChecker != NO_CHECK)
        return SeventhRankInCheck(b, p);
    const int f = SquareFile(p);
    const int front = p + 8;
    if (b.m_squares[front] == EMPTY) {
        bool bTakenBack;
        {
            TLiftedMan pawn(b, p);
            bTakenBack = CanBlackTakeBack(b, front);
        }
        if (!bTakenBack && !IsPinnedForMove(b, p, front))
            return true;
    }
    if (f > 0 && IsBlackMan(b.m_squares[p + 7]) && SeventhRankCapture(b, p, p + 7, f >= 2 ? p - 2 : -1))
        return true;
    if (f < 7 && IsBlackMan(b.m_squares[p + 9]) && SeventhRankCapture(b, p, p + 9, f <= 5 ? p + 2 : -1))
        return true;
    return false;
}

// A sixth-rank pawn's advance White cannot be kept from turning into a
// queen; kStrict also asks that Black be left without a move.
template <bool kStrict>
bool SixthRankPawnForcesPromotion(TChessboard& b)
{
    for (int p = 40; p < 48; ++p) {
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        if (b.m_shPliesLeft <= 1)
            return false;
        const int f = SquareFile(p);
        const int bk = b.BlackKingSquare();
        if (SquareRank(bk) == kEighth && (SquareFile(bk) == f - 1 || SquareFile(bk) == f + 1)) {
            TLiftedMan pawn(b, p);
            uint8_t attacker;
            if (IsSquareAttackedByWhite(b, f, kSeventh) && IsSquareAttackedByWhite(b, f, kEighth) &&
                !IsPinnedForMove(b, p, p + 8) && !b.FindBlackPieceAttackingSquareMarkPinned(f, kSeventh, &attacker) &&
                !b.FindBlackPieceAttackingSquareMarkPinned(f, kEighth, &attacker))
                return true;
        }
        // Captures onto a black man with the promotion square beyond empty,
        // then the push with both squares ahead empty.
        int landings[3];
        int n = 0;
        if (f > 0 && IsBlackMan(b.m_squares[p + 7]) && b.m_squares[p + 15] == EMPTY)
            landings[n++] = p + 7;
        if (f < 7 && IsBlackMan(b.m_squares[p + 9]) && b.m_squares[p + 17] == EMPTY)
            landings[n++] = p + 9;
        if (b.m_squares[p + 8] == EMPTY && b.m_squares[p + 16] == EMPTY)
            landings[n++] = p + 8;
        for (int i = 0; i < n; ++i) {
            const int l = landings[i], q = l + 8;
            if (IsSquareAttackedByBlack(b, SquareFile(l), SquareRank(l)))
                continue;
            TChessboard& copy = board_scratch::CopyToChildSlot(b);
            TMove move = PackMove(static_cast<uint8_t>(p), static_cast<uint8_t>(l));
            if (!copy.MakeWhiteMove(move) || IsSquareAttackedByBlack(copy, SquareFile(q), SquareRank(q)) ||
                TestSquareCoverage(copy, SquareFile(q), SquareRank(q)))
                continue;
            if (!kStrict || !HasBlackLegalMove(copy))
                return true;
        }
    }
    return false;
}

} // namespace

uint8_t FindPawnPromotingByForce(TChessboard& node)
{
    for (int p = 48; p < 56; ++p)
        if (node.m_squares[p] == WHITE_PAWN && SeventhRankPawn(node, p))
            return static_cast<uint8_t>(p);
    return NO_SQUARE;
}

namespace {

template <bool kStrict>
bool WhiteForcesPromotion(TChessboard& b)
{
    if (FindPawnPromotingByForce(b) != NO_SQUARE)
        return true;
    if (b.m_whiteKingChecker != NO_CHECK)
        return AnyWhitePawnSatisfies(b);
    return SixthRankPawnForcesPromotion<kStrict>(b);
}

template <bool kStrict>
bool IsPromotionForcedOf(TChessboard& b)
{
    if (b.IsWhiteToMove())
        return WhiteForcesPromotion<kStrict>(b);
    if (b.m_nWhitePawns == 0)
        return false;
    TMove moves[MOVE_LIST_SIZE + 64];
    const uint8_t n = GenerateBlackMovesBySquare(b, moves);
    TLegalBlackReplies walk(b, moves, n);
    while (walk.Next())
        if (!WhiteForcesPromotion<kStrict>(walk.Child()))
            return false;
    return walk.AnyMade() && !walk.Refuted();
}

} // namespace

bool IsPromotionForced(TChessboard& node)
{
    return IsPromotionForcedOf<true>(node);
}

bool IsPromotionForcedLoose(TChessboard& node)
{
    return IsPromotionForcedOf<false>(node);
}

bool CanSixthRankPawnForcePromotion(TChessboard& node)
{
    return SixthRankPawnForcesPromotion<true>(node);
}

bool HasBlackLegalMove(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE + 64];
    const uint8_t n = GenerateBlackMovesBySquare(node, moves);
    TLegalBlackReplies walk(node, moves, n);
    return walk.Next() || walk.Refuted();
}

bool HasWhiteLegalMove(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    TLegalWhiteMoves walk(node, moves, n);
    return walk.Next();
}
