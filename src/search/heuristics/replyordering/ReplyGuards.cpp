#include "search/heuristics/replyordering/ReplyGuards.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/SearchContext.h"

namespace {

// The moves log is silent while the test plays its moves.
class TLogSilence {
public:
    explicit TLogSilence(TSolveState& st) : m_st(st) { ++m_st.m_bNoLog; }
    ~TLogSilence() { --m_st.m_bNoLog; }
    TLogSilence(const TLogSilence&) = delete;
    TLogSilence& operator=(const TLogSilence&) = delete;

private:
    TSolveState& m_st;
};

} // namespace

template <bool bLog>
bool ViolatesAssertBlackKingSurrounded(TChessboard& node)
{
    TSolveState& st = SolveStateOf(node);
    TLogSilence silence(st);
    if (!(node.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) || !node.m_pParent)
        return false;
    if (CountFlightsWithKingLifted(node) < 5 || CountFlightsWithKingLifted(*node.m_pParent) < 5)
        return false;
    // The register's probe: a mate in two by checks it finds is kept for the
    // next asker, and one it already knows is not searched again.
    if (position_test::ProbeThreePlies(node))
        return false;
    if constexpr (bLog)
        st.m_nDoubtReason = static_cast<int32_t>(SH_ASSERTBLACKKINGSURROUNDED);
    return true;
}

namespace {

bool HoldsNoBlackPiece(const TChessboard& b, int f, int r)
{
    return !IsBlackPiece(b.m_squares[f + 8 * r]);
}

// The figure on s has two ways out (two empty squares in a line for a line
// piece; two knight squares without a black man for a knight).
bool IsFigureFree(const TChessboard& b, int s)
{
    const TPieceCode code = b.m_squares[s];
    const int kind = PieceKind(code);
    const int f = SquareFile(s), r = SquareRank(s);
    int free = 0;
    // A white man on the square took the figure there: it is no figure of
    // Black's that could get out.
    if (!IsBlackPiece(code))
        return false;
    if (kind == KIND_KNIGHT) {
        constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& j : kJumps)
            free += OnBoard(f + j[0], r + j[1]) && HoldsNoBlackPiece(b, f + j[0], r + j[1]) ? 1 : 0;
        return free >= 2;
    }
    if (kind != KIND_BISHOP && kind != KIND_ROOK && kind != KIND_QUEEN)
        return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || ((df == 0 || dr == 0) ? !(kind & KIND_ROOK) : !(kind & KIND_BISHOP)))
                continue;
            const int f1 = f + df, r1 = r + dr, f2 = f + 2 * df, r2 = r + 2 * dr;
            free += OnBoard(f2, r2) && b.m_squares[f1 + 8 * r1] == EMPTY && b.m_squares[f2 + 8 * r2] == EMPTY ? 1 : 0;
        }
    return free >= 2;
}

// The figure on s reaches t, or gets past it.
bool ReachesSquare(const TChessboard& b, int s, int t)
{
    const TPieceCode code = b.m_squares[s];
    const int kind = PieceKind(code);
    const int df = SquareFile(t) - SquareFile(s), dr = SquareRank(t) - SquareRank(s);
    // Black's own knight jumps; any other man with the pawn or knight bit
    // (a white knight where the figure was taken) is asked as a pawn.
    if (code & (KIND_PAWN | KIND_KNIGHT)) {
        if (IsBlackPiece(code) && kind == KIND_KNIGHT)
            return std::abs(df) * std::abs(dr) == 2;
        return df == 0 && dr == -1;
    }
    const bool bDiagonal = std::abs(df) == std::abs(dr) && df != 0;
    const bool bStraight = (df == 0) != (dr == 0);
    // Black's bishop and rook keep to their lines; any other man is asked
    // along all eight.
    const bool bBlackBishop = IsBlackPiece(code) && kind == KIND_BISHOP;
    const bool bBlackRook = IsBlackPiece(code) && kind == KIND_ROOK;
    if (bBlackBishop ? !bDiagonal : bBlackRook ? !bStraight : !(bDiagonal || bStraight))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int x = s + sf + 8 * sr; x != t; x += sf + 8 * sr)
        if (b.m_squares[x] != EMPTY)
            return false;
    const int bf = SquareFile(t) + sf, br = SquareRank(t) + sr;
    if (OnBoard(bf, br) && HoldsNoBlackPiece(b, bf, br))
        return true;
    const bool bAll = kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN;
    for (int nf = -1; nf <= 1; ++nf)
        for (int nr = -1; nr <= 1; ++nr) {
            if ((nf == 0 && nr == 0) || (!bAll && (nf == 0 || nr == 0)))
                continue;
            const int f = SquareFile(t) + nf, r = SquareRank(t) + nr;
            if (OnBoard(f, r) && HoldsNoBlackPiece(b, f, r) && f + 8 * r != s)
                return true;
        }
    return false;
}

} // namespace

template <bool bTracked>
uint8_t FindGuardedFigureReachingSquare(TChessboard& node, int target)
{
    const TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
    for (int i = 0; i < list.m_nCount && i < 8; ++i) {
        int s = node.m_dontLetFigureUnblockSquares[i];
        if (s == 255)
            continue;
        if (bTracked && node.m_lastMove.m_from == s) {
            node.m_dontLetFigureUnblockSquares[i] = node.m_lastMove.m_to;
            s = node.m_lastMove.m_to;
        }
        if (s == target || s >= 64 || IsFigureFree(node, s))
            continue;
        if (SquareDistance(list.m_rootSquares[i], target) > 2)
            continue;
        if (ReachesSquare(node, s, target))
            return 1;
    }
    return 0;
}

namespace {

// A move of the line from the node up to (not including) the search's root
// ended on the square.
bool IsSquareEnteredSinceRoot(const TChessboard& node, const TChessboard* root, int square)
{
    for (const TChessboard* n = &node; n != root && n->m_pParent; n = n->m_pParent)
        if (n->m_lastMove.m_to == square)
            return true;
    return false;
}

} // namespace

uint8_t KeySquarePiecePenalty(const TChessboard& node, int a, int b)
{
    if (!node.m_pContext)
        return 0;
    const TBoardSolveFields& st = node.m_pContext->Fields();
    const TGuardedFigureList& figures = st.m_guardedFigures;
    if (figures.m_nKeySquares <= figures.m_nCount)
        return 0;
    const bool bZone = figures.m_bZoneMode != 0;
    const TChessboard* root = st.m_pRootBoard;
    const int nFigures = std::min<int>(figures.m_nCount, 8);
    const int af = SquareFile(a), ar = SquareRank(a);
    for (int i = 0; i < figures.m_nKeySquares && i < 8; ++i) {
        const int h = figures.m_keySquares[i];
        if (h >= 64 || h == a || geometry::ListHolds(figures.m_rootSquares, nFigures, h))
            continue;
        const TPieceCode piece = node.m_squares[h];
        if (bZone && (!IsBlackPiece(piece) || !root || root->m_squares[h] != piece || IsSquareEnteredSinceRoot(node, root, h)))
            continue;
        if (IsFigureFree(node, h))
            continue;
        if (piece == BLACK_KNIGHT && geometry::IsKnightJump(h, a))
            return 2;
        const int hf = SquareFile(h), hr = SquareRank(h);
        if (SquareDistance(h, a) == 1) {
            const int step = std::abs(h - a);
            const bool bAttacks = piece == BLACK_QUEEN || (piece == BLACK_ROOK && (step == 1 || step == 8)) ||
                                  (piece == BLACK_BISHOP && (step == 7 || step == 9));
            if (bAttacks) {
                const int bf = 2 * af - hf, br = 2 * ar - hr;
                return OnBoard(bf, br) && HoldsNoBlackPiece(node, bf, br) ? 2 : 1;
            }
        }
        if (bZone && SquareDistance(h, a) == 2) {
            const int m = (h + a) / 2;
            const bool bDiagonal = std::abs(hf - af) == std::abs(hr - ar);
            const bool bStraight = hf == af || hr == ar;
            if (node.m_squares[m] == EMPTY && m != b &&
                (((piece & KIND_BISHOP) && bDiagonal) || ((piece & KIND_ROOK) && bStraight)))
                return 2;
        }
    }
    return 0;
}

template uint8_t FindGuardedFigureReachingSquare<false>(TChessboard&, int);
template uint8_t FindGuardedFigureReachingSquare<true>(TChessboard&, int);

template bool ViolatesAssertBlackKingSurrounded<false>(TChessboard&);
template bool ViolatesAssertBlackKingSurrounded<true>(TChessboard&);
