#include "board/predicates/reach/WhiteCaptureTests.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/BestCaptureValue.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/nodetests/WhiteCaptureRule.h"
#include "board/movegen/AttackTests.h"

namespace {

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;

// Whether a man leaving w for landing uncovers a check of the black king by a
// white line piece behind w.
bool UncoversCheck(const TChessboard& b, int w, int landing)
{
    const int king = b.BlackKingSquare();
    const int df = SquareFile(w) - SquareFile(king), dr = SquareRank(w) - SquareRank(king);
    const bool bStraight = df == 0 || dr == 0;
    const bool bDiagonal = df == dr || df == -dr;
    if (w == king || (!bStraight && !bDiagonal))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = SquareFile(king) + sf, r = SquareRank(king) + sr; f + 8 * r != w; f += sf, r += sr)
        if (b.m_squares[f + 8 * r])
            return false;
    TPieceCode behind = EMPTY;
    for (int f = SquareFile(w) + sf, r = SquareRank(w) + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr)
        if ((behind = b.m_squares[f + 8 * r]) != EMPTY)
            break;
    const auto onDiagonalThrough = [](int a, int s) {
        const int x = SquareFile(s) - SquareFile(a), y = SquareRank(s) - SquareRank(a);
        return x == y || x == -y;
    };
    if (bStraight) {
        if (behind != WHITE_ROOK && behind != WHITE_QUEEN)
            return false;
        // The move stays on the line when the landing square keeps the same file or rank through the king.
        const bool bStays = df == 0 ? SquareFile(landing) == SquareFile(king) : SquareRank(landing) == SquareRank(king);
        return !bStays;
    }
    if (behind != WHITE_BISHOP && behind != WHITE_QUEEN)
        return false;
    return !onDiagonalThrough(w, landing) || !onDiagonalThrough(king, landing);
}

// The candidates of a winning capture on target, in the order they are judged.
int WinningCandidates(TChessboard& b, int target, uint8_t* candidates)
{
    const int file = SquareFile(target), rank = SquareRank(target);
    int n = b.ListWhitePiecesAttackingSquareDirect(file, rank, candidates);
    if (CanWhiteKingTakeOn(b, target))
        candidates[n++] = static_cast<uint8_t>(b.WhiteKingSquare());
    int pawns[2];
    for (int i = 0, k = WhiteEnPassantTakers(b, target, pawns); i < k; ++i)
        candidates[n++] = static_cast<uint8_t>(pawns[i]);
    return n;
}

// Whether the capturer on w wins the man on target.
bool CaptureWins(TChessboard& b, int w, int target)
{
    const bool bEnPassant = b.m_squares[w] == WHITE_PAWN && SquareRank(w) == SquareRank(target);
    const int landing = bEnPassant ? target + 8 : target;
    const int blackKing = b.BlackKingSquare();
    bool bUncovers;
    if (bEnPassant)
        bUncovers = b.DoesWhiteEnPassantDiscoverCheck(PackMove(static_cast<uint8_t>(w), static_cast<uint8_t>(landing)));
    else
        bUncovers = UncoversCheck(b, w, landing);
    if (bUncovers) {
        // Black must answer the check: only the king can take back, and only
        // on a square White no longer covers once the capturer has moved.
        if (!IsNextTo(blackKing, landing))
            return true;
        TLiftedMan capturer(b, w);
        return IsSquareCoveredByWhite(b, SquareFile(landing), SquareRank(landing));
    }
    TLiftedMan capturer(b, w);
    TLiftedMan taken(b, bEnPassant ? target : -1);
    uint8_t recapturer;
    return !b.FindBlackPieceAttackingSquare(SquareFile(landing), SquareRank(landing), &recapturer) &&
           !IsNextTo(blackKing, landing) && blackKing != landing;
}

uint8_t WinningCapturers(TChessboard& b, int file, int rank, uint8_t* pOut, bool bFirstOnly)
{
    const int target = MakeSquare(file, rank);
    const int8_t checker = b.m_whiteKingChecker;
    if (checker != NO_CHECK && checker != target) {
        if (!CanWhiteKingTakeOn(b, target) || SquareDistance(b.WhiteKingSquare(), target) != 1)
            return 0;
        pOut[0] = static_cast<uint8_t>(b.WhiteKingSquare());
        return 1;
    }
    uint8_t candidates[MOVE_LIST_SIZE];
    const int n = WinningCandidates(b, target, candidates);
    uint8_t nWinners = 0;
    for (int i = 0; i < n; ++i) {
        if (!CaptureWins(b, candidates[i] & 63, target))
            continue;
        pOut[nWinners++] = candidates[i];
        if (bFirstOnly)
            break;
    }
    return nWinners;
}

} // namespace

bool CanWhiteCaptureOnSquare(TChessboard& node, int file, int rank, int liftedSquare)
{
    TLiftedMan lifted(node, liftedSquare);
    const int square = MakeSquare(file, rank);
    const int8_t checker = node.m_whiteKingChecker;
    if (checker == NO_CHECK || checker == square)
        return DoesWhiteTakeOnSquare(node, square);
    return SquareDistance(node.WhiteKingSquare(), square) == 1 && CanWhiteKingTakeOn(node, square);
}

bool TestWhiteKingNeighbourhoodForSquare(const TChessboard& b, int square)
{
    if (square < 0 || square > 63)
        return false;
    // The rule lifts the white king for its test and puts it back: the
    // caller's node (never a const object) comes back byte for byte.
    return CanWhiteCaptureOnSquare(const_cast<TChessboard&>(b), SquareFile(square), SquareRank(square), NO_SQUARE);
}

bool CanWhiteWinPieceOnSquare(TChessboard& node, int file, int rank, uint8_t* pOut)
{
    return WinningCapturers(node, file, rank, pOut, true) != 0;
}

uint8_t ListWhitePiecesWinningOnSquare(TChessboard& node, int file, int rank, uint8_t* pOut)
{
    return WinningCapturers(node, file, rank, pOut, false);
}

uint8_t MaxCapturableBlackValue(TChessboard& node)
{
    struct TWhiteTakes {
        static bool IsToMove(const TChessboard& b) { return b.IsWhiteToMove(); }
        static int Checker(const TChessboard& b) { return b.m_whiteKingChecker; }
        static bool IsVictim(TPieceCode code) { return IsBlackPiece(code); }
        static bool KingTakes(TChessboard& b, int s) { return CanWhiteKingTakeOn(b, s); }
        static bool Takes(TChessboard& b, int s) { return DoesWhiteTakeOnSquare(b, s); }
    };
    return BestCaptureValueFor<TWhiteTakes>(node);
}
