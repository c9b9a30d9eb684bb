#include "search/short/QueenMateDefences.h"

#include <algorithm>

#include "board/node/BoardTables.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/Repetition.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "search/short/ShortSolvers.h"

namespace {

// White takes the black man on `square`: the white king beside it, the
// square then not covered by Black (the king lifted off its own square), or
// another white man that can move there (the king-less list of the men that
// reach a square, pins respected; on an occupied square only captures).
bool CanWhiteTakeCheckingRook(TChessboard& b, int square)
{
    const int king = b.WhiteKingSquare();
    const int f = SquareFile(square), r = SquareRank(square);
    if (SquareDistance(king, square) == 1 && !b.IsSquareAttackedByBlackWithout(f, r, king))
        return true;
    uint8_t takers[64];
    return b.ListWhitePiecesAttackingSquareDirect(f, r, takers) != 0;
}

// A black man that uncovered a check stands next to the white king
// unprotected: the king takes it, so the check is no refutation.
bool IsUnprotectedNextToWhiteKing(TChessboard& b, int square)
{
    const int king = b.WhiteKingSquare();
    return SquareDistance(king, square) == 1 &&
           !b.IsSquareAttackedByBlackWithout(SquareFile(square), SquareRank(square), king);
}

// The check test for a black line man on `square`: it checks by itself (or is
// taken to), or it uncovered a check by another man.  A test that does not
// answer true decides nothing: the later tests are still asked (a check that
// does not refute says nothing about the reply).
bool RefutesByRookCheck(TChessboard& b, int square, bool bChecksItself)
{
    return bChecksItself ? !CanWhiteTakeCheckingRook(b, square) : !IsUnprotectedNextToWhiteKing(b, square);
}

// The tests of both defence rules.  The strong rule of the forced win lines
// asks of a rook check only whether White can take the checking rook, of a
// far heavy man only a lone one, and adds the reply of the line's target
// pawn.
template <bool bStrong>
bool IsRefutingBlackDefence(TChessboard& child)
{
    const TMove reply = child.m_lastMove;
    const bool bPass = reply.m_from == reply.m_to;
    const TPieceCode mover = bPass ? TPieceCode{EMPTY} : child.m_squares[reply.m_to];
    // 1. A king move under the strict keep-king-on-the-edge heuristic.
    if ((child.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && child.m_pContext &&
        child.m_pContext->Fields().m_bKeepKingOnTheEdgeStrict && mover == BLACK_KING && !FindMateInOne(child))
        return true;
    // 2. A queen promotion White cannot take back, and no mate in one.
    if (!bPass && (reply.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN &&
        !TestWhiteKingNeighbourhoodForSquare(child, reply.m_to) && !FindMateInOne(child))
        return true;
    // 3. Checks to the white king.
    const int8_t checker = child.m_whiteKingChecker;
    if (checker != NO_CHECK) {
        if (checker == DOUBLE_CHECK)
            return true;
        if constexpr (bStrong) {
            if (child.m_squares[checker] == BLACK_ROOK && RefutesByRookCheck(child, checker, checker == reply.m_to))
                return true;
        } else {
            if (mover == BLACK_ROOK && RefutesByRookCheck(child, reply.m_to, checker == reply.m_to))
                return true;
        }
    }
    // 4. Without a queen White has no queen mate to play.
    if (child.m_nWhiteQueens == 0)
        return true;
    // 5. A black rook or queen far from the white king.
    if (SquareDistance(child.WhiteKingSquare(), child.BlackKingSquare()) > 3) {
        const int heavy = child.m_nBlackRooks + child.m_nBlackQueens;
        if (!bStrong && heavy >= 2)
            return true;
        if (heavy == 1) {
            int square = -1;
            for (TPieceCode wanted : {BLACK_ROOK, BLACK_QUEEN})
                for (int s = 0; s < 64 && square < 0; ++s)
                    if (child.m_squares[s] == wanted)
                        square = s;
            const bool bChecksItself = bStrong || checker == NO_CHECK || checker == square;
            if (square >= 0 && RefutesByRookCheck(child, square, bChecksItself))
                return true;
        }
    }
    // 6. The line's target pawn moves away, and no mate in one.
    if constexpr (bStrong) {
        if (!bPass && child.m_pContext && reply.m_from == child.m_pContext->Fields().m_sqTargetPawn &&
            !FindMateInOne(child))
            return true;
    }
    // 7. The reply repeats a position of the line within the problem's plies.
    return RepeatsEarlierPosition(child);
}

template <bool bStrong>
uint8_t ScoreAndSortDefences(TChessboard& node, uint8_t count, TMove* moves)
{
    uint8_t counted = 0;
    const int edge = node.BlackKingEdgeDistance();
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove made = moves[i];
        const TBlackMoveResult answer = child.MakeBlackMove(made, false);
        if (answer == BLACK_MOVE_REFUSED) {
            moves[i].m_score = 127;
            continue;
        }
        if (answer == BLACK_MOVE_REFUTES)
            return 255;
        ++counted;
        if (IsRefutingBlackDefence<bStrong>(child))
            return 255;
        int s = 0;
        if (child.m_whiteKingChecker != NO_CHECK) {
            s = -1;
            // The forced win lines look first at the checks that drive the
            // white king away: a check it can only step out of comes first
            // there, as a mate does everywhere.
            const bool bAnswered = bStrong ? CanWhiteCaptureCheckerOrInterpose(child) : CanWhiteAnswerCheck(child);
            if (!bAnswered) {
                moves[i].m_score = static_cast<uint8_t>(-128);
                continue;
            }
        }
        const TMove& m = moves[i];
        if (m.m_from != m.m_to) {
            s -= g_PieceValue[PieceKind(node.m_squares[m.m_to])];
            const int promotion = child.m_lastMove.m_flags & MOVE_PROMOTION_MASK;
            if (promotion)
                s -= promotion == KIND_QUEEN ? 2 : 1;
            const TPieceCode mover = node.m_squares[m.m_from];
            const int kind = PieceKind(mover);
            // An officer that White can take where it went: by a pawn (the
            // pawn test above the second rank), else by any man, the king's
            // capture only onto a square Black does not cover.  One point in
            // either case.
            if (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT) {
                if (CanWhitePawnCaptureOnSquareExt(child, m.m_to) || TestWhiteKingNeighbourhoodForSquare(child, m.m_to))
                    s += 1;
            } else if (kind == KIND_KING) {
                s += 8 * (edge - child.BlackKingEdgeDistance());
            }
        }
        moves[i].m_score = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(s, -128, 127)));
    }
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) {
        return static_cast<int8_t>(a.m_score) < static_cast<int8_t>(b.m_score);
    });
    return counted;
}

} // namespace

bool IsGoodBlackDefence(TChessboard& child) { return IsRefutingBlackDefence<false>(child); }
bool IsStrongBlackDefence(TChessboard& child) { return IsRefutingBlackDefence<true>(child); }

uint8_t ScoreAndSortBlackDefences(TChessboard& node, uint8_t count, TMove* moves)
{
    return ScoreAndSortDefences<false>(node, count, moves);
}
uint8_t ScoreAndCountBlackDefences(TChessboard& node, uint8_t count, TMove* moves)
{
    return ScoreAndSortDefences<true>(node, count, moves);
}
