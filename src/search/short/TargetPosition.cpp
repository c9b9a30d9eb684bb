#include "search/short/TargetPosition.h"

#include <algorithm>

#include "board/node/NodeStack.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/scans/PawnTests.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsListed(const uint8_t* pawns, int square)
{
    for (uint8_t i = 0; i < pawns[23]; ++i)
        if (pawns[i] == square)
            return true;
    return false;
}

void Append(uint8_t* out, int square)
{
    if (!IsListed(out, square) && out[23] < 23)
        out[out[23]++] = static_cast<uint8_t>(square);
}

int CountOf(const TPieceCode* squares, TPieceCode code)
{
    return static_cast<int>(std::count(squares, squares + 64, code));
}

int MissingOfficers(const TChessboard& b, const TPieceCode* target, bool bWhite)
{
    int missing = 0;
    const TPieceCode kinds[4] = {KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT};
    for (TPieceCode kind : kinds) {
        const TPieceCode code = static_cast<TPieceCode>(kind | (bWhite ? COLOR_WHITE : COLOR_BLACK));
        missing += std::max(0, CountOf(target, code) - CountOf(b.m_squares, code));
    }
    return missing;
}

// The distance rule of a pawn difference.
bool PassesDistanceRule(const TChessboard& b, const uint8_t* pawns, int square)
{
    return pawns[23] > 0 || SquareDistance(square, b.BlackKingSquare()) >= 3;
}

// A black pawn in the target on a square the board does not hold it on.
bool BlackPawnDifferencePasses(const TChessboard& b, const uint8_t* pawns, int square)
{
    if (pawns[23] > 0)
        return IsListed(pawns, square);
    return PassesDistanceRule(b, pawns, square);
}

} // namespace

uint8_t CountMissingWhiteMen(const TChessboard& b, const TPieceCode* target, const uint8_t* pawns, uint8_t* out)
{
    const int missing = MissingOfficers(b, target, true);
    if (missing > 0)
        return static_cast<uint8_t>(std::min(missing, 255));
    out[23] = 0;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int s = MakeSquare(f, r);
            const TPieceCode code = b.m_squares[s];
            if (!IsWhitePiece(code) || code == target[s])
                continue;
            if (code == WHITE_PAWN) {
                bool bExplained = false;
                if (pawns[23] > 0) {
                    for (uint8_t i = 0; i < pawns[23] && !bExplained; ++i)
                        bExplained = CanBlackPawnReachSquare(target, f, r, pawns[i]);
                } else {
                    for (int p = 8; p < 64 && !bExplained; ++p)
                        bExplained = b.m_squares[p] == BLACK_PAWN && CanBlackPawnReachSquare(target, f, r, p);
                }
                if (bExplained)
                    continue;
            }
            Append(out, s);
        }
    return 0;
}

uint8_t CountMissingBlackMen(const TChessboard& b, const TPieceCode* target, const uint8_t* pawns, uint8_t* out)
{
    const int missing = MissingOfficers(b, target, false);
    if (missing > 0)
        return static_cast<uint8_t>(std::min(missing, 255));
    // Each listed square explains one pawn at most; the caller's list stays
    // whole for the match and the search that follow.
    uint8_t list[24];
    std::copy(pawns, pawns + 24, list);
    out[23] = 0;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int s = MakeSquare(f, r);
            const TPieceCode code = b.m_squares[s];
            if (!IsBlackPiece(code) || code == target[s])
                continue;
            if (code == BLACK_PAWN && list[23] > 0) {
                int used = -1;
                for (uint8_t i = 0; i < list[23] && used < 0; ++i)
                    if (b.m_squares[list[i]] != BLACK_PAWN && CanBlackPawnReachSquare(target, f, r, list[i]))
                        used = i;
                if (used >= 0) {
                    std::copy(list + used + 1, list + list[23], list + used);
                    --list[23];
                    continue;
                }
            }
            Append(out, s);
        }
    return 0;
}

bool MatchesTargetPosition(const TChessboard& b, const TPieceCode* target, const uint8_t* pawns)
{
    for (int s = 0; s < 64; ++s) {
        const TPieceCode have = b.m_squares[s], want = target[s];
        if (have == want)
            continue;
        bool bPasses;
        if (have != EMPTY && PieceKind(have) != KIND_PAWN) {
            bPasses = false;
        } else if (have != EMPTY) {
            if (want == EMPTY || want == WHITE_PAWN)
                bPasses = PassesDistanceRule(b, pawns, s);
            else
                bPasses = want == BLACK_PAWN && BlackPawnDifferencePasses(b, pawns, s);
        } else if (want == BLACK_PAWN) {
            bPasses = BlackPawnDifferencePasses(b, pawns, s);
        } else if (want == WHITE_PAWN) {
            bPasses = s != b.m_lastMove.m_from && PassesDistanceRule(b, pawns, s);
        } else {
            bPasses = false;
        }
        if (!bPasses)
            return false;
    }
    return true;
}

void OrderMovesTowardsTarget(TChessboard& b, TMove* moves, uint8_t count, const TPieceCode* target, const uint8_t* pawns)
{
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(b);
        TMove move = moves[i];
        int score;
        if (!child.MakeWhiteMove(move)) {
            score = 127;
        } else if (MatchesTargetPosition(child, target, pawns)) {
            score = -128;
        } else {
            const int t = moves[i].m_to, f = SquareFile(t), r = SquareRank(t);
            score = IsSquareAttackedByBlack(child, f, r) && !IsSquareAttackedByWhite(child, f, r) ? 10 : 0;
            if (child.m_blackKingChecker != NO_CHECK)
                score -= 5;
        }
        moves[i].m_score = static_cast<uint8_t>(static_cast<int8_t>(score));
    }
    std::stable_sort(moves, moves + count,
                     [](const TMove& a, const TMove& c) { return static_cast<int8_t>(a.m_score) < static_cast<int8_t>(c.m_score); });
}

bool CanWhiteForceTargetPosition(TChessboard& b, int plies, const TPieceCode* target, const uint8_t* pawns, bool bChecksOnly,
                                 bool bQuick)
{
    if (plies <= 0 || !b.m_pContext || b.m_shPliesLeft < 1)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    if (plies % 2 == 0) {
        const uint8_t n = GenerateBlackMovesBySquare(b, moves);
        TLegalBlackReplies walk(b, moves, n);
        while (walk.Next()) {
            const TMove& reply = walk.Reply();
            const bool bCapture = reply.m_from != reply.m_to && b.m_squares[reply.m_to] != EMPTY;
            TChessboard& child = walk.Child();
            // A reply that leaves the way to the target is still good for
            // White when the quick test mates after it.
            if ((bCapture || !CanWhiteForceTargetPosition(child, plies - 1, target, pawns, bChecksOnly, bQuick)) &&
                !(bQuick && QuickMateTest(child)))
                return false;
        }
        return !walk.Refuted();
    }
    const uint8_t n = bChecksOnly && plies > 1 ? GenerateWhiteCheckingMoves(b, moves) : GenerateWhiteMovesBySquare(b, moves);
    OrderMovesTowardsTarget(b, moves, n, target, pawns);
    for (uint8_t i = 0; i < n; ++i) {
        if (moves[i].m_score == 127)
            continue;
        TChessboard& child = CopyToChildSlot(b);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        if (MatchesTargetPosition(child, target, pawns))
            return true;
        if (plies == 1) {
            if (child.m_blackKingChecker != NO_CHECK && !child.CanBlackEscapeCheck())
                return true;
            if (child.m_shPliesLeft > 1 && !HasKingFlightSquare(child, child.m_blackKingFile, child.m_blackKingRank) &&
                AllBlackRepliesAllowMateInTwo(child))
                return true;
        } else if (CanWhiteForceTargetPosition(child, plies - 1, target, pawns, bChecksOnly, bQuick)) {
            return true;
        }
    }
    return false;
}
