#include "board/predicates/figures/ProfitableCaptures.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/SquareReach.h"
#include "board/movegen/AttackTests.h"

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;

namespace {

// The profitable-capture rule for the black man on t, excluding one square;
// with bLiftLone the lone attacker leaves its square for the defence test.
// The capturer's square, or 255.
uint8_t ProfitableCapturer(TChessboard& b, int t, int excluded, bool bLiftLone)
{
    if (!IsBlackPiece(b.m_squares[t]) || b.m_squares[t] == BLACK_KING || b.m_squares[t] == MARKED_EMPTY)
        return NO_SQUARE;
    uint8_t men[32];
    const int n = GetWhitePiecesReachingSquare(b, SquareFile(t), SquareRank(t), men);
    const bool bRooksOnly = (b.m_specialHeuristics & SH_SWEEPINGWHITEROOK) != 0;
    // `count` is the length of the list the rook filter leaves, the excluded
    // man and the marked entries (pinned men, rears of batteries) included:
    // a second man bearing on t keeps the black king from taking back.
    int best = -1, count = 0;
    for (int i = 0; i < n; ++i) {
        const int s = men[i];
        if (bRooksOnly && b.m_squares[s & 63] != WHITE_ROOK)
            continue;
        ++count;
        if (s >= 64 || s == excluded)
            continue;
        if (best < 0 || PieceValueOf(b.m_squares[s]) < PieceValueOf(b.m_squares[best]))
            best = s;
    }
    if (best < 0)
        return NO_SQUARE;
    if (PieceValueOf(b.m_squares[best]) < PieceValueOf(b.m_squares[t]))
        return static_cast<uint8_t>(best);
    uint8_t defender;
    bool bDefended;
    if (bLiftLone && count == 1) {
        board_scratch::TLiftedMan lifted(b, best);
        bDefended = b.FindBlackPieceReachingSquare(SquareFile(t), SquareRank(t), &defender);
    } else {
        bDefended = b.FindBlackPieceReachingSquare(SquareFile(t), SquareRank(t), &defender);
    }
    if (bDefended || (count == 1 && IsNextTo(b.BlackKingSquare(), t)))
        return NO_SQUARE;
    return static_cast<uint8_t>(best);
}

template <uint8_t kLineBit>
bool CanLinePieceCaptureOn(TChessboard& b, int file, int rank)
{
    const int t = MakeSquare(file, rank);
    const bool bHas = kLineBit == 0x04 ? b.m_nWhiteBishops + b.m_nWhiteQueens > 0 : b.m_nWhiteRooks + b.m_nWhiteQueens > 0;
    if (!bHas || (b.m_whiteKingChecker != NO_CHECK && b.m_whiteKingChecker != t))
        return false;
    uint8_t men[32];
    const int n = ListWhitePiecesReachingSquareExt(b, file, rank, men);
    for (int i = 0; i < n; ++i) {
        const int s = men[i] & 63;
        if (!(b.m_squares[s] & kLineBit) || !IsWhitePiece(b.m_squares[s]))
            continue;
        if (!IsBlackMoveLegal(b, file, rank, s))
            return true;
    }
    return false;
}

} // namespace

uint8_t FindGoodWhiteCapturer(TChessboard& b, int file, int rank, int excluded)
{
    return ProfitableCapturer(b, MakeSquare(file, rank), excluded, false);
}

uint8_t FindBestCaptureTarget(TChessboard& b, int square)
{
    TMove captures[64];
    // No captures (an empty square, a black man) leaves no target.
    const int n = b.GenerateCapturesOfWhitePiece(square, captures);
    int best = -1;
    for (int i = 0; i < n; ++i) {
        const int t = captures[i].m_to;
        if (b.m_squares[t] == BLACK_KING || t == best)
            continue;
        if (ProfitableCapturer(b, t, -1, true) == NO_SQUARE)
            continue;
        if (best < 0 || PieceValueOf(b.m_squares[t]) > PieceValueOf(b.m_squares[best]))
            best = t;
    }
    return best < 0 ? NO_SQUARE : static_cast<uint8_t>(best);
}

bool HasGoodCaptureAfterMove(TChessboard& b, int file, int rank, int from, int to)
{
    board_scratch::TSavedNode saved(b);
    const TPieceCode mover = b.m_squares[from];
    board_scratch::RemoveMan(b, to);
    board_scratch::RemoveMan(b, from);
    b.SetSquare(static_cast<uint8_t>(to), mover);
    return ProfitableCapturer(b, MakeSquare(file, rank), -1, true) != NO_SQUARE;
}

bool CanWhiteDiagonalPieceCaptureOn(TChessboard& b, int file, int rank)
{
    return CanLinePieceCaptureOn<0x04>(b, file, rank);
}

bool CanWhiteStraightPieceCaptureOn(TChessboard& b, int file, int rank)
{
    return CanLinePieceCaptureOn<0x08>(b, file, rank);
}
