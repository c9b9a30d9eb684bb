#include "search/heuristics/replyordering/BlackMaterialGains.h"

#include <algorithm>

#include "board/node/BoardTables.h"
#include "board/node/NodeStack.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "board/predicates/reach/WhiteCaptureTests.h"
#include "search/heuristics/common/WhiteMovesVariant.h"

namespace {

// The value the move takes: the man on its target, or a pawn en passant.
int CapturedValue(const TChessboard& before, const TMove& move)
{
    const TPieceCode target = before.m_squares[move.m_to];
    if (target != EMPTY)
        return g_PieceValue[PieceKind(target)];
    const bool bPawn = PieceKind(before.m_squares[move.m_from]) == KIND_PAWN;
    return bPawn && SquareFile(move.m_from) != SquareFile(move.m_to) ? 1 : 0;
}

// White's best answer in material on the node after Black's move: a
// seventh-rank promotion (by capture, or straight while the best is below
// 8) or a capture.  A promotion the board would refuse (White's king left in
// check, the pawn pinned) answers nothing, not even the man it would take.
int WhiteCounterGain(TChessboard& b)
{
    int best = 0;
    for (int s = 48; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = SquareFile(s);
        int pawnBest = 0;
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7 || !IsBlackPiece(b.m_squares[s + 8 + df]))
                continue;
            const TPromotionEstimate e = EvaluateWhitePromotion(b, f, 6, f + df, 7);
            if (e.m_bOk)
                pawnBest = std::max(pawnBest, e.m_nGain + g_PieceValue[PieceKind(b.m_squares[s + 8 + df])]);
        }
        if (b.m_squares[s + 8] == EMPTY && pawnBest < 8) {
            const TPromotionEstimate e = EvaluateWhitePromotion(b, f, 6, f, 7);
            if (e.m_bOk)
                pawnBest = std::max<int>(pawnBest, e.m_nGain);
        }
        best = std::max(best, pawnBest);
    }
    return std::max<int>(best, MaxCapturableBlackValue(b));
}

} // namespace

uint8_t FindBlackMaterialGains(TChessboard& node, int depth, int16_t threshold, int16_t balance, TMove* out)
{
    if (depth <= 0 || !node.m_pContext)
        return 0;
    TMove moves[MOVE_LIST_SIZE];
    if (depth % 2 == 0) {
        const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            const TMove& listed = moves[walk.Index()];
            const int gain =
                CapturedValue(node, listed) + (listed.PromotionKind() ? g_PieceValue[listed.PromotionKind()] - 1 : 0);
            if (FindBlackMaterialGains(walk.Child(), depth - 1, threshold, static_cast<int16_t>(balance - gain), nullptr) == 0)
                return 0;
        }
        return 1;
    }
    const uint8_t n = GenerateBlackMovesBySquare(node, moves);
    uint8_t appended = 0;
    bool bLegal = false;
    TLegalBlackReplies walk(node, moves, n);
    while (walk.Next()) {
        const TMove& reply = walk.Reply();
        const int gain = reply.m_from == reply.m_to
                             ? 0
                             : CapturedValue(node, reply) +
                                   (reply.PromotionKind() ? g_PieceValue[reply.PromotionKind()] - 2 : 0);
        TChessboard& child = walk.Child();
        bLegal = true;
        const int reached = balance + gain;
        bool bWins = false;
        if (reached >= threshold)
            bWins = reached - WhiteCounterGain(child) >= threshold && !SearchWhiteMovesVariant(child);
        if (!bWins && depth > 1)
            bWins = FindBlackMaterialGains(child, depth - 1, threshold, static_cast<int16_t>(reached), nullptr) != 0;
        if (!bWins)
            continue;
        if (!out)
            return 1;
        if (appended < MOVE_LIST_SIZE)
            out[appended++] = reply;
    }
    if (walk.Refuted()) {
        if (out)
            out[0] = walk.Reply();
        return 1;
    }
    if (!bLegal)
        return node.m_blackKingChecker == NO_CHECK ? 1 : 0;
    return appended;
}
