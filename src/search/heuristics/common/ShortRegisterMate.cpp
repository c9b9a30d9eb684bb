// The mate-in-two search of the move trials, which keeps its answer in the
// problem's temporary register for the transpositions the trials meet.

#include <algorithm>
#include <cstdlib>

#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/common/TrialServices.h"
#include "search/heuristics/common/ShortRegisterMate.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

bool SolveShortWithRegister(TChessboard& node)
{
    // Fewer plies leave room for a mate in one only.
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node);
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves whiteWalk(node, moves, n); whiteWalk.Next();) {
        TChessboard& child = whiteWalk.Child();
        const int i = whiteWalk.Index();
        TMove replies[MOVE_LIST_SIZE];
        const int k = GenerateBlackMovesBySquare(child, replies);
        TLegalBlackReplies walk(child, replies, k);
        bool bRefuted = false;
        while (!bRefuted && walk.Next())
            bRefuted = !FindMateInOne(walk.Child());
        // No legal reply: mate when in check, stalemate otherwise.
        if (bRefuted || walk.Refuted() || (!walk.AnyMade() && child.m_blackKingChecker == NO_CHECK))
            continue;
        short_solvers::StoreResult(node, 3, true);
        TMove& best = SolveStateOf(node).m_moveMateFound;
        best.m_from = moves[i].m_from;
        best.m_to = moves[i].m_to;
        best.m_flags = moves[i].m_flags;
        return true;
    }
    short_solvers::StoreResult(node, 3, false);
    return false;
}

namespace {

// The squares strictly between a and b along their common file or rank are
// empty (a and b share one).
bool IsStraightPathEmpty(const TChessboard& node, int fa, int ra, int fb, int rb)
{
    const int df = fb > fa ? 1 : fb < fa ? -1 : 0, dr = rb > ra ? 1 : rb < ra ? -1 : 0;
    for (int f = fa + df, r = ra + dr; f != fb || r != rb; f += df, r += dr)
        if (node.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    return true;
}

// A rook's or queen's file or rank towards the black king on (e, k).
bool ReachesAlongFileOrRank(const TChessboard& node, int pf, int pr, int e, int k)
{
    if (std::abs(pf - e) <= 1) {
        // One rank short of the king's rank, on the piece's side.
        if (std::abs(pr - k) <= 2 || IsStraightPathEmpty(node, pf, pr, pf, pr < k ? k - 1 : k + 1))
            return true;
    }
    if (std::abs(pr - k) > 1)
        return false;
    return std::abs(pf - e) < 3 || IsStraightPathEmpty(node, pf, pr, pf < e ? e - 1 : e + 1, pr);
}

// A queen's diagonal towards the black king on (e, k).
bool ReachesAlongDiagonal(const TChessboard& node, int qf, int qr, int e, int k)
{
    const int df = std::abs(qf - e), dr = std::abs(qr - k);
    if (std::max(df, dr) <= 2)
        return true;
    if (std::abs(df - dr) > 2)
        return false;
    const int sf = e > qf ? 1 : -1, sr = k > qr ? 1 : -1;
    for (int f = qf + sf, r = qr + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
        if (std::max(std::abs(f - e), std::abs(r - k)) == 1)
            return true;
        if (node.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    }
    return false;
}

} // namespace

uint8_t CountHeavyPieceLinesAtBlackKing(const TChessboard& node)
{
    if (node.m_nWhiteRooks + node.m_nWhiteQueens == 0)
        return 0;
    const int e = node.m_blackKingFile, k = node.m_blackKingRank;
    int count = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (code != WHITE_ROOK && code != WHITE_QUEEN)
            continue;
        const int f = SquareFile(s), r = SquareRank(s);
        count += ReachesAlongFileOrRank(node, f, r, e, k) ? 1 : 0;
        if (code == WHITE_QUEEN)
            count += ReachesAlongDiagonal(node, f, r, e, k) ? 1 : 0;
    }
    return static_cast<uint8_t>(count);
}
