// White's checks that Black cannot answer by taking the checking man, and
// the single-reply check among them: the forcing line the king-net mate and
// the surround analysis start from.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ForcingChecks.h"
#include "board/checks/CheckingMoves.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"

namespace {

// A white king move checks only by uncovering a line piece: it must leave a
// clear line to the black king with a white rook or queen (along a rank or
// file) or bishop or queen (along a diagonal) behind it.
bool UncoversCheck(const TChessboard& node, const TMove& move)
{
    const int from = move.m_from, bk = node.BlackKingSquare();
    const int df = SquareFile(bk) - SquareFile(from), dr = SquareRank(bk) - SquareRank(from);
    if ((df != 0 && dr != 0 && df != dr && df != -dr) || (df == 0 && dr == 0))
        return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = SquareFile(from) + sf, r = SquareRank(from) + sr; MakeSquare(f, r) != bk; f += sf, r += sr)
        if (node.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    const int tf = SquareFile(move.m_to) - SquareFile(from), tr = SquareRank(move.m_to) - SquareRank(from);
    if (tf * sr == tr * sf) // the king stays on the line
        return false;
    const bool bDiagonal = sf != 0 && sr != 0;
    for (int f = SquareFile(from) - sf, r = SquareRank(from) - sr; f >= 0 && f < 8 && r >= 0 && r < 8; f -= sf, r -= sr) {
        const TPieceCode code = node.m_squares[MakeSquare(f, r)];
        if (code == EMPTY)
            continue;
        return code == WHITE_QUEEN || code == (bDiagonal ? WHITE_BISHOP : WHITE_ROOK);
    }
    return false;
}

// The black king takes the man on the square: next to it, and White does not
// cover the square once the king has left its own.
bool KingTakes(TChessboard& child, int square)
{
    const int bk = child.BlackKingSquare();
    return SquareDistance(square, bk) == 1 && !IsAttackedWithSquareVacated(child, SquareFile(square), SquareRank(square), bk);
}

// The white line piece a move from `from` uncovers on the black king: the
// first man beyond `from` on the king's line through it (read after the
// move); -1 when there is none.
int FindUncoveredChecker(const TChessboard& child, int from)
{
    const int bk = child.BlackKingSquare();
    const int df = SquareFile(from) - SquareFile(bk), dr = SquareRank(from) - SquareRank(bk);
    if ((df != 0 && dr != 0 && df != dr && df != -dr) || (df == 0 && dr == 0))
        return -1;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = SquareFile(bk) + sf, r = SquareRank(bk) + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr)
        if (child.m_squares[MakeSquare(f, r)] != EMPTY)
            return MakeSquare(f, r) == from ? -1 : MakeSquare(f, r);
    return -1;
}

} // namespace

uint8_t CollectUncapturableChecks(TChessboard& node, TMove* out, bool bCastling)
{
    if (!node.m_pContext)
        return 0;
    if (!(node.m_shPliesLeft & 1)) {
        if (node.m_blackKingChecker != NO_CHECK || node.m_shPliesLeft < 2)
            return 0;
        return CollectUncapturableChecks(board_scratch::MakePassChild(node, node.BlackKingSquare()), out, bCastling);
    }
    TMove checks[MAX_MOVES];
    const uint8_t n = GenerateWhiteCheckingMoves(node, checks);
    uint8_t kept = 0;
    for (int i = 0; i < n; ++i) {
        TMove move = checks[i];
        const bool bCastles = bCastling && SquareDistance(move.m_from, move.m_to) == 2;
        if (node.m_squares[move.m_from] == WHITE_KING && !bCastles && !UncoversCheck(node, move))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(move))
            continue;
        const int to = checks[i].m_to, checker = child.m_blackKingChecker;
        if (checker == NO_CHECK || checker == to) {
            if (CanBlackTakeManOn(child, to))
                continue;
        } else if (KingTakes(child, to)) {
            continue;
        } else if (node.m_whiteKingChecker == NO_CHECK) {
            // A discovered check: Black may take the piece that gives it
            // (in a double check only the king can, the uncovered one).
            if (checker != DOUBLE_CHECK) {
                if (CanBlackTakeManOn(child, checker))
                    continue;
            } else if (const int x = FindUncoveredChecker(child, checks[i].m_from); x >= 0 && KingTakes(child, x)) {
                continue;
            }
        }
        out[kept++] = checks[i];
    }
    return kept;
}

bool FindSingleReplyCheck(TChessboard& node, TMove& out)
{
    TMove checks[MAX_MOVES];
    if (!node.IsWhiteToMove() || CollectUncapturableChecks(node, checks, true) != 1)
        return false;
    TChessboard& child = CopyToChildSlot(node);
    TMove check = checks[0];
    if (!child.MakeWhiteMove(check))
        return false;
    const int bk = child.BlackKingSquare();
    uint8_t flights = 0;
    {
        board_scratch::TLiftedMan king(child, bk);
        flights = CollectBlackKingFlightSquares(child);
    }
    if (flights > 1 || (flights == 1 && IsWhitePiece(node.m_squares[node.m_pContext->Fields().m_blackKingFlightSquares[0]])))
        return false;
    int blocks = 0;
    const int checker = child.m_blackKingChecker;
    if (checker != NO_CHECK && checker != DOUBLE_CHECK && (child.m_squares[checker] & (KIND_BISHOP | KIND_ROOK))) {
        const int step = Sign(SquareFile(bk) - SquareFile(checker)) + 8 * Sign(SquareRank(bk) - SquareRank(checker));
        for (int g = checker + step; g != bk && blocks + flights <= 1; g += step) {
            TAttackerSquare movers[MAX_ATTACKERS];
            blocks += child.ListBlackPiecesReachingEmptySquare(g & 7, g >> 3, movers);
        }
    }
    if (flights + blocks > 1)
        return false;
    out = checks[0];
    return true;
}
