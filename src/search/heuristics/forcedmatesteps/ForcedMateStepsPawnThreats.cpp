// Two widening steps of the threat kinds' candidates.  Once White has won
// the black queen, a far-advanced pawn often decides: its safe advances and
// promotions are tried when every Black reply still leaves White a threat
// of the kind's level.  And when the settings ask for it, undefended black
// officers that guard the black king's neighbourhood are taken.

#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"
#include "search/heuristics/forcedmatesteps/ThreatFilters.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsListed(const TMove* list, int count, const TMove& m)
{
    return std::find(list, list + count, m) != list + count;
}

// A pinned pawn may still move along the line that pins it.
bool KeepsPinLine(const TChessboard& node, int from, int to)
{
    if (!IsPinnedToWhiteKing(node, from & 7, from >> 3))
        return true;
    const int king = node.WhiteKingSquare();
    return geometry::g_Direction[king][to] == geometry::g_Direction[king][from];
}

// The safe pawn moves from the sixth and seventh ranks: pushes and captures,
// a seventh-rank move as a queen promotion, a sixth-rank move only when the
// promotion square ahead of it is empty and no black man but the king
// covers it once the pawn has left.
int CollectPawnCandidates(TChessboard& node, TMove* out)
{
    int n = 0;
    for (int s = 40; s <= 55; ++s) {
        if (node.m_squares[s] != WHITE_PAWN)
            continue;
        const int file = s & 7;
        const int targets[3] = {s + 8, file > 0 ? s + 7 : -1, file < 7 ? s + 9 : -1};
        for (int i = 0; i < 3; ++i) {
            const int t = targets[i];
            if (t < 0)
                continue;
            const bool bTargetFits = i == 0 ? node.m_squares[t] == EMPTY : (node.m_squares[t] & COLOR_BLACK) != 0;
            if (!bTargetFits || !KeepsPinLine(node, s, t))
                continue;
            if (s >= 48) {
                out[n++] = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t), KIND_QUEEN);
                continue;
            }
            const int promotion = t + 8;
            if (node.m_squares[promotion] != EMPTY)
                continue;
            board_scratch::TLiftedMan pawn(node, s);
            if (!IsSquareAttackedByBlackExceptKing(node, promotion & 7, promotion >> 3))
                out[n++] = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t));
        }
    }
    return n;
}

// White to move: some legal move after which the level's threat holds.
bool HasThreatMove(TChessboard& node, TThreatLevel level)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (IsThreatAfterBlackPass(child, level))
            return true;
    }
    return false;
}

// Black to move after White's candidate: more than two plies left, and
// every Black reply (a pass among them when Black may pass) leaves White a
// move after which the level's threat holds; true when Black has no reply.
bool AllBlackRepliesAllowThreat(TChessboard& child, TThreatLevel level)
{
    if (child.m_shPliesLeft <= 2)
        return false;
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(child, replies);
    TLegalBlackReplies walk(child, replies, n);
    while (walk.Next())
        if (!HasThreatMove(walk.Child(), level))
            return false;
    return !walk.Refuted();
}

bool IsBlackLinePiece(TPieceCode code, TPieceCode kind)
{
    return code == BLACK_QUEEN || code == kind;
}

// Walks from (f, r) by (df, dr): true at the first square within one of
// the black king (whatever stands there), false at a man or the edge.
bool WalksIntoKingZone(const TChessboard& b, int f, int r, int df, int dr, int kf, int kr)
{
    for (;;) {
        f += df;
        r += dr;
        if (!OnBoard(f, r))
            return false;
        if (std::abs(f - kf) <= 1 && std::abs(r - kr) <= 1)
            return true;
        if (b.m_squares[f + 8 * r] != EMPTY)
            return false;
    }
}

int Toward(int from, int to) { return to > from ? 1 : to < from ? -1 : 0; }

} // namespace

bool CanBlackPieceReachKingZone(const TChessboard& b, int square)
{
    const TPieceCode code = b.m_squares[square];
    const int f = square & 7, r = square >> 3;
    const int king = b.BlackKingSquare();
    const int kf = king & 7, kr = king >> 3;
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    if (code == BLACK_KNIGHT)
        return std::max(df, dr) <= 3 && !(df == 3 && dr == 3);
    if (IsBlackLinePiece(code, BLACK_ROOK)) {
        if (df <= 1 && dr <= 1)
            return true;
        if (df <= 1 && WalksIntoKingZone(b, f, r, 0, Toward(r, kr), kf, kr))
            return true;
        if (df > 1 && dr <= 1 && WalksIntoKingZone(b, f, r, Toward(f, kf), 0, kf, kr))
            return true;
        if (code == BLACK_ROOK)
            return false;
    }
    if (IsBlackLinePiece(code, BLACK_BISHOP)) {
        if (f == kf || r == kr)
            return std::max(df, dr) <= 2;
        return WalksIntoKingZone(b, f, r, Toward(f, kf), Toward(r, kr), kf, kr);
    }
    return false;
}

uint8_t AddPawnThreatMoves(TChessboard& node, uint8_t kind, uint8_t start, TMove* list, const TMove* pOnly)
{
    if (node.m_shPliesLeft <= 3)
        return start;
    TMove candidates[48];
    const int n = CollectPawnCandidates(node, candidates);
    const TThreatLevel level = ThreatLevelOfKind(kind);
    uint8_t count = start;
    for (int i = 0; i < n && count < MAX_MOVES; ++i) {
        if ((pOnly && !(candidates[i] == *pOnly)) || IsListed(list, start, candidates[i]))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = candidates[i];
        if (child.MakeWhiteMove(move) && AllBlackRepliesAllowThreat(child, level))
            list[count++] = candidates[i];
    }
    return count;
}

uint8_t AddThreatMovesKind3(TChessboard& node, uint8_t start, TMove* list, const TMove* pOnly)
{
    return AddPawnThreatMoves(node, 3, start, list, pOnly);
}

uint8_t FFMKindCommonStep(TChessboard& node, uint8_t start, TMove* list)
{
    const int king = node.BlackKingSquare();
    const int kf = king & 7, kr = king >> 3;
    const int lastTarget = node.m_pParent ? node.m_lastMove.m_to : -1;
    uint8_t count = start;
    for (int df = -3; df <= 3; ++df)
        for (int dr = -3; dr <= 3; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r))
                continue;
            const int s = f + 8 * r;
            const TPieceCode x = node.m_squares[s];
            const bool bNear = std::abs(df) <= 2 && std::abs(dr) <= 2;
            if (!(x == BLACK_ROOK || x == BLACK_QUEEN || ((x == BLACK_BISHOP || x == BLACK_KNIGHT) && bNear)))
                continue;
            // A man that has just come here is taken only when the capture
            // keeps a threat of mate in two going.
            const bool bJustArrived = s == lastTarget;
            if (bJustArrived && node.m_shPliesLeft < 5)
                continue;
            if (!CanBlackPieceReachKingZone(node, s) || IsSquareAttackedByBlack(node, f, r))
                continue;
            TMove captures[32];
            const int k = ListWhiteMovesOntoSquareByTracking(node, captures, s);
            for (int i = 0; i < k && count < MAX_MOVES; ++i) {
                if (bJustArrived) {
                    TChessboard& child = CopyToChildSlot(node);
                    TMove move = captures[i];
                    if (!child.MakeWhiteMove(move) || !IsThreatAfterBlackPass(child, TThreatLevel::TwoPlus))
                        continue;
                }
                if (!IsListed(list, count, captures[i]))
                    list[count++] = captures[i];
            }
        }
    return count;
}
