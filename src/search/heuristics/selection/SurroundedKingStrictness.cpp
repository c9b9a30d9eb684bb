#include "search/heuristics/selection/SurroundedKingStrictness.h"

#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/common/SelectionQueries.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ForcingChecks.h"

namespace {

inline int Sign(int x) { return (x > 0) - (x < 0); }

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
    return SquareDistance(square, bk) == 1 && !child.IsAttackedWithSquareVacated(SquareFile(square), SquareRank(square), bk);
}

} // namespace

uint8_t CollectUncapturableChecks(TChessboard& node, TMove* out)
{
    if (!node.m_pContext)
        return 0;
    if (!(node.m_shPliesLeft & 1)) {
        if (node.m_blackKingChecker != NO_CHECK || node.m_shPliesLeft < 2)
            return 0;
        return CollectUncapturableChecks(board_scratch::MakePassChild(node, node.BlackKingSquare()), out);
    }
    TMove checks[MAX_MOVES];
    const uint8_t n = node.GenerateWhiteCheckingMoves(checks);
    uint8_t kept = 0;
    for (int i = 0; i < n; ++i) {
        TMove move = checks[i];
        if (node.m_squares[move.m_from] == WHITE_KING && !UncoversCheck(node, move))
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
        }
        out[kept++] = checks[i];
    }
    return kept;
}

bool FindSingleReplyCheck(TChessboard& node, TMove& out)
{
    TMove checks[MAX_MOVES];
    if (!node.IsWhiteToMove() || CollectUncapturableChecks(node, checks) != 1)
        return false;
    TChessboard& child = CopyToChildSlot(node);
    TMove check = checks[0];
    if (!child.MakeWhiteMove(check))
        return false;
    const int bk = child.BlackKingSquare();
    uint8_t flights = 0;
    {
        board_scratch::TLiftedMan king(child, bk);
        flights = child.CollectBlackKingFlightSquares();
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

void DecideAssertBKSStrict(TChessboard& node)
{
    if (!node.m_pContext)
        return;
    TBoardSolveFields& fields = node.m_pContext->Fields();
    const int bk = node.BlackKingSquare();
    const uint8_t flights = CountFlightsWithKingLifted(node);
    const int w = node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens;
    if (flights == 0) {
        const int around = CountBlackPiecesAroundBlackKing(node), attacked = CountWhiteAttackedKingNeighbours(node, SquareFile(bk), SquareRank(bk));
        if (node.BlackKingEdgeDistance() != 0) {
            if (around >= 4 && attacked >= 5 && (w > 2 || CountFreeRingSquaresKingLifted(node) < 7))
                fields.m_bStrictSurround = 1;
        } else if (around >= 3 && w > 2 && CountBlackKingFlightsByReach(node) >= 3 && CountFreeRingSquaresKingLifted(node) < 3) {
            fields.m_bStrictSurround = 1;
        }
        return;
    }
    if (flights != 1)
        return;
    TMove checks[MAX_MOVES];
    const uint8_t n = CollectUncapturableChecks(node, checks);
    for (int i = 0; i < n; ++i) {
        if (node.TryMoveAndCountFlightSquares(checks[i]) != 0)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = checks[i];
        if (!child.MakeWhiteMove(move))
            continue;
        // The reply is read only when there is exactly one defence: with none
        // nothing is written, and an earlier candidate's reply must not count.
        TMove reply {};
        if (CanBlackAvoidMateInOne(child, &reply, NO_SQUARE) == 1 && SquareDistance(reply.m_to, bk) == 1) {
            fields.m_bStrictSurround = 1;
            return;
        }
    }
}

namespace {

// The white men that shield a battery aimed at the black king: the first man
// on a line from the king, with a white line piece moving along that line
// right behind it.  A double check needs the shield to move off the line,
// so only these men can give one.
void CollectBatteryFronts(const TChessboard& node, TSquareList& fronts)
{
    fronts.m_nCount = 0;
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            const bool bDiagonal = df != 0 && dr != 0;
            int front = -1;
            for (int f = kf + df, r = kr + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                const TPieceCode code = node.m_squares[MakeSquare(f, r)];
                if (code == EMPTY)
                    continue;
                if (front >= 0) {
                    if (code == WHITE_QUEEN || code == (bDiagonal ? WHITE_BISHOP : WHITE_ROOK))
                        if (!fronts.Holds(static_cast<uint8_t>(front)) && fronts.m_nCount < TSquareList::CAPACITY)
                            fronts.m_squares[fronts.m_nCount++] = static_cast<uint8_t>(front);
                    break;
                }
                if (!IsWhitePiece(code) || code == WHITE_KING)
                    break;
                front = MakeSquare(f, r);
            }
        }
}

uint8_t FlightsWithKingLifted(TChessboard& node)
{
    board_scratch::TLiftedMan king(node, node.BlackKingSquare());
    return node.CountBlackKingFlightSquares();
}

} // namespace

bool IsBlackKingBoxedByDoubleCheck(TChessboard& node)
{
    if (!node.m_pContext || node.m_whiteKingChecker == DOUBLE_CHECK ||
        node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops == 0)
        return false;
    TSquareList fronts;
    CollectBatteryFronts(node, fronts);
    const int bk = node.BlackKingSquare();
    for (int i = 0; i < fronts.m_nCount; ++i) {
        TMove moves[MAX_MOVES];
        const uint8_t n = node.GenerateWhiteMovesFromSquare(fronts.m_squares[i], moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            TChessboard& child = walk.Child();
            if (child.m_blackKingChecker != DOUBLE_CHECK || FlightsWithKingLifted(child) >= 3)
                continue;
            bool bFails = false;
            for (int s = 0; s < 64 && !bFails; ++s) {
                if (SquareDistance(s, bk) != 1 || node.m_squares[s] != EMPTY || node.IsSquareAttackedByWhite(SquareFile(s), SquareRank(s)))
                    continue;
                TChessboard& after = CopyToChildSlot(child);
                TMove step = PackMove(static_cast<uint8_t>(bk), static_cast<uint8_t>(s));
                bFails = after.MakeBlackMove(step, false) != BLACK_MOVE_REFUSED && FlightsWithKingLifted(after) >= 3;
            }
            if (!bFails)
                return true;
        }
    }
    return false;
}
