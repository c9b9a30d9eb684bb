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
#include "board/checks/UncapturableCheckCount.h"
#include "search/runtime/Repetition.h"

uint8_t CollectUncapturableChecks(TChessboard& node, TMove* out, uint8_t flags)
{
    if (!node.m_pContext)
        return 0;
    if (!(node.m_shPliesLeft & 1)) {
        if (node.m_blackKingChecker != NO_CHECK || node.m_shPliesLeft < 2)
            return 0;
        return CollectUncapturableChecks(board_scratch::MakePassChild(node, node.BlackKingSquare()), out, flags);
    }
    TMove checks[MAX_MOVES];
    const uint8_t n = GenerateWhiteCheckingMoves(node, checks);
    uint8_t kept = 0;
    for (int i = 0; i < n; ++i) {
        TMove move = checks[i];
        const bool bCastles = (flags & UC_CASTLING) && SquareDistance(move.m_from, move.m_to) == 2;
        if (node.m_squares[move.m_from] == WHITE_KING && !bCastles && !KingStepUncoversCheck(node, move))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(move) || ((flags & UC_NO_REPEATS) && RepeatsEarlierPosition(child)))
            continue;
        if (!CanBlackTakeCheckingMan(child, checks[i].m_to))
            out[kept++] = checks[i];
    }
    return kept;
}

bool FindSingleReplyCheck(TChessboard& node, TMove& out)
{
    TMove checks[MAX_MOVES];
    if (!node.IsWhiteToMove() || CollectUncapturableChecks(node, checks, UC_CASTLING) != 1)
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
