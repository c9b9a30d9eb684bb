#include "search/heuristics/common/PromotionResource.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "search/short/ShortSolverSupport.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

bool CapturedOnLastMove(const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    const TMove& m = node.m_lastMove;
    return parent && m.m_from != m.m_to && parent->m_squares[m.m_to] != EMPTY;
}

// The man a capture of the last move took, EMPTY without one.
TPieceCode CapturedMan(const TChessboard& node)
{
    return CapturedOnLastMove(node) ? node.m_pParent->m_squares[node.m_lastMove.m_to] : TPieceCode{EMPTY};
}

bool IsOfficer(TPieceCode code) { return code != EMPTY && (code & KIND_MASK) >= KIND_BISHOP && (code & KIND_MASK) <= KIND_KNIGHT; }

bool IsSimplified(const TChessboard& node)
{
    const int men = endgame_material::AllMen(node);
    if (men <= 5)
        return true;
    const TPieceCode a = CapturedMan(node);
    const TPieceCode b = node.m_pParent ? CapturedMan(*node.m_pParent) : TPieceCode{EMPTY};
    const auto minorsOnly = [](int q, int r, int bishops, int knights) { return q + r == 0 && bishops + knights <= 2; };
    return (IsOfficer(a) || IsOfficer(b)) && men + 2 <= 12 &&
           minorsOnly(node.m_nWhiteQueens, node.m_nWhiteRooks, node.m_nWhiteBishops, node.m_nWhiteKnights) &&
           minorsOnly(node.m_nBlackQueens, node.m_nBlackRooks, node.m_nBlackBishops, node.m_nBlackKnights);
}

// A second pawn takes back on q after Black's recapture of a capture-
// promotion: enough when at most one black man then bears on q.  With the
// first pawn (on p) lifted only the pawn two files over can take on q.
bool IsRetakenBySecondPawn(TChessboard& node, int p, int q, bool bCapture)
{
    const int qf = SquareFile(q), qr = SquareRank(q);
    if (!bCapture || node.m_whiteKingChecker != NO_CHECK || !node.CanWhitePawnCaptureOn(qf, qr))
        return false;
    const int other = p + 2 * (qf - SquareFile(p));
    board_scratch::TLiftedMan second(node, other >= 48 && other < 56 && node.m_squares[other] == WHITE_PAWN ? other : NO_SQUARE);
    uint8_t attackers[MAX_ATTACKERS * 2];
    return node.ListBlackPiecesAttackingSquare(qf, qr, attackers) <= 1;
}

// The pawn on p promotes on q (a push or a capture) unhindered.
bool IsPromotionResource(TChessboard& node, int p, int q, bool bCapture, TPromotionRetake retake)
{
    const int king = node.BlackKingSquare();
    const int qf = SquareFile(q), qr = SquareRank(q);
    {
        board_scratch::TLiftedMan pawn(node, p);
        uint8_t found[2];
        if (SquareDistance(king, q) == 1 && !IsAttackedWithSquareVacated(node, qf, qr, king))
            return IsRetakenBySecondPawn(node, p, q, bCapture);
        // A black piece that reaches q stops the pawn there, unless the
        // position test's rules let the second pawn take back after it too.
        if (node.FindBlackPieceReachingSquare(qf, qr, found))
            return retake == TPromotionRetake::AfterAnyTaker && IsRetakenBySecondPawn(node, p, q, bCapture);
    }
    return !IsWhitePawnStepPinned(node, p, q);
}

bool HasSeventhRankResource(TChessboard& node, TPromotionRetake retake)
{
    for (int p = 48; p < 56; ++p) {
        if (node.m_squares[p] != WHITE_PAWN)
            continue;
        const int f = SquareFile(p);
        if (node.m_whiteKingChecker != NO_CHECK) {
            const int c = node.m_whiteKingChecker;
            if (c != DOUBLE_CHECK && SquareRank(c) == 7 && std::abs(SquareFile(c) - f) == 1 &&
                IsPromotionResource(node, p, c, true, retake))
                return true;
            continue;
        }
        if (node.m_squares[p + 8] == EMPTY && IsPromotionResource(node, p, p + 8, false, retake))
            return true;
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7)
                continue;
            const int q = p + 8 + df;
            if (IsBlackPiece(node.m_squares[q]) && IsPromotionResource(node, p, q, true, retake))
                return true;
        }
    }
    return false;
}

} // namespace

bool HasSixthRankResource(TChessboard& node, int p)
{
    const int f = SquareFile(p);
    const int king = node.BlackKingSquare();
    if (SquareRank(king) == 7 && std::abs(SquareFile(king) - f) == 1) {
        bool bHeld;
        {
            board_scratch::TLiftedMan pawn(node, p);
            uint8_t found[2];
            bHeld = IsSquareAttackedByWhite(node, f, 6) && IsSquareAttackedByWhite(node, f, 7) &&
                    !node.FindBlackPieceReachingSquare(f, 6, found) && !node.FindBlackPieceReachingSquare(f, 7, found);
        }
        if (bHeld && !IsWhitePawnStepPinned(node, p, p + 8))
            return true;
    }
    int steps[3], n = 0;
    for (int df : {-1, 1}) {
        const int d = p + 8 + df;
        if (f + df >= 0 && f + df <= 7 && IsBlackPiece(node.m_squares[d]) && node.m_squares[d + 8] == EMPTY)
            steps[n++] = d;
    }
    if (node.m_squares[p + 8] == EMPTY && node.m_squares[p + 16] == EMPTY)
        steps[n++] = p + 8;
    for (int i = 0; i < n; ++i) {
        const int d = steps[i], e = d + 8;
        if (IsSquareAttackedByBlack(node, SquareFile(d), SquareRank(d)))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = PackMove(static_cast<uint8_t>(p), static_cast<uint8_t>(d));
        if (!child.MakeWhiteMove(move) || IsSquareAttackedByBlack(child, SquareFile(e), SquareRank(e)) ||
            TestSquareCoverage(child, SquareFile(e), SquareRank(e)))
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t k = GenerateBlackMovesBySquare(child, replies);
        if (FilterLegalBlackMoves(child, replies, k) == 0)
            return true;
    }
    return false;
}

bool IsWhitePawnStepPinned(const TChessboard& node, int p, int q)
{
    const int king = node.WhiteKingSquare();
    const int pf = SquareFile(p), pr = SquareRank(p), kf = SquareFile(king), kr = SquareRank(king);
    const bool bOnLine = pf == kf || pr == kr || std::abs(pf - kf) == std::abs(pr - kr);
    if (!bOnLine)
        return false;
    if ((pf == 0 || pf == 7) && !((kf == 0 || kf == 7 || kr == 0 || kr == 7) && kf == pf))
        return false;
    if ((pf - SquareFile(q)) * (pr - kr) == (pr - SquareRank(q)) * (pf - kf))
        return false;
    return IsPinnedToWhiteKing(node, pf, pr);
}

bool HasPromotionResource(TChessboard& node, TPromotionRetake retake)
{
    if (HasSeventhRankResource(node, retake))
        return true;
    // In check only a seventh-rank pawn no black man can stop is left.
    if (node.m_whiteKingChecker != NO_CHECK)
        return AnyWhitePawnSatisfies(node);
    for (int p = 40; p < 56; ++p) {
        if (node.m_squares[p] != WHITE_PAWN)
            continue;
        if (p >= 48 || node.m_shPliesLeft == 1)
            break;
        if (HasSixthRankResource(node, p))
            return true;
    }
    return false;
}

void SettlePromotionResourceAfterCapture(TChessboard& node)
{
    if ((node.m_nodeFlags & NF_PRESELECTED) || !node.m_pParent)
        return;
    if (!CapturedOnLastMove(node) && !CapturedOnLastMove(*node.m_pParent))
        return;
    if (!IsSimplified(node) || !HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank))
        return;
    if (!HasPromotionResource(node, TPromotionRetake::AfterKingOnly))
        node.m_nodeFlags |= NF_PRESELECTED;
}

uint8_t CanWhiteForcePromotion(TChessboard& b)
{
    if (CanWhitePawnPromoteOnNextMove(b))
        return 1;
    if (!b.m_pContext || b.m_shPliesLeft < 1)
        return 0;
    TMove all[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(b, all);
    TMove candidates[MOVE_LIST_SIZE];
    uint8_t nCandidates = 0;
    for (uint8_t i = 0; i < n; ++i)
        if (b.m_squares[all[i].m_from] == WHITE_PAWN && SquareRank(all[i].m_from) == 5)
            candidates[nCandidates++] = all[i];
    const uint8_t nPawnMoves = nCandidates;
    if (b.m_shPliesLeft >= 2)
        for (uint8_t i = 0; i < n; ++i)
            if (!(b.m_squares[all[i].m_from] == WHITE_PAWN && SquareRank(all[i].m_from) == 5))
                candidates[nCandidates++] = all[i];
    for (TLegalWhiteMoves walk(b, candidates, nCandidates); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        const bool bCheck = child.m_blackKingChecker != NO_CHECK;
        if (i >= nPawnMoves && bCheck)
            continue; // only quiet moves beside the sixth-rank pawns' own
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t nReplies = GenerateBlackMovesBySquare(child, replies);
        TLegalBlackReplies replyWalk(child, replies, nReplies);
        bool bHolds = true;
        while (bHolds && replyWalk.Next())
            bHolds = CanWhitePawnPromoteOnNextMove(replyWalk.Child());
        bHolds = bHolds && !replyWalk.Refuted();
        if (bHolds && (replyWalk.AnyMade() || bCheck))
            return 1;
    }
    return 0;
}
