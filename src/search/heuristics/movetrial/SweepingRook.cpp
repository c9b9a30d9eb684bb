// The sweeping-rook plan of the first pass: which loose black pawn White's
// rook can win, now or after one move to the corner below it.

#include "search/heuristics/movetrial/SweepingRook.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/PawnScans.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/heuristics/movetrial/RookTakesPawn.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsDefended(const TChessboard& b, int s) { return IsSquareAttackedByBlack(b, SquareFile(s), SquareRank(s)); }

// The lowest black pawn of each file on ranks 2 to 7, by square: a scan
// upwards meets each file's lowest pawn first.
int CollectLowestBlackPawns(const TChessboard& b, int* out)
{
    int n = 0;
    bool seen[8] = {};
    for (int s = 8; s < 56; ++s)
        if (b.m_squares[s] == BLACK_PAWN && !seen[SquareFile(s)]) {
            seen[SquareFile(s)] = true;
            out[n++] = s;
        }
    return n;
}

// The first and the second black pawn on the board other than the one on
// `except`, -1 for none.
void FindOtherBlackPawns(const TChessboard& b, int except, int& first, int& second)
{
    first = second = -1;
    for (int s = 0; s < 64 && second < 0; ++s)
        if (s != except && b.m_squares[s] == BLACK_PAWN)
            (first < 0 ? first : second) = s;
}

// A black pawn on the third rank beside the file holds the pawn: nothing
// white stands below it, and it is defended or a further black pawn stands
// low enough to back it.
bool IsHeldFromBeside(const TChessboard& b, int file, int secondOther)
{
    if (file < 0 || file > 7)
        return false;
    const int s = MakeSquare(file, 2);
    if (b.m_squares[s] != BLACK_PAWN || IsWhitePiece(b.m_squares[s - 8]))
        return false;
    return IsDefended(b, s) || (secondOther >= 0 && secondOther < 24);
}

bool IsLoose(const TChessboard& b, int P)
{
    if (IsDefended(b, P))
        return false;
    int first, second;
    FindOtherBlackPawns(b, P, first, second);
    if (first >= 0 && first < 16)
        return false;
    const int pf = SquareFile(P);
    return !IsHeldFromBeside(b, pf - 1, second) && !IsHeldFromBeside(b, pf + 1, second);
}

// The pawn's rank towards the black king's file (that file itself not
// looked at) is empty, or holds one black man Black does not defend;
// otherwise the promotion-square test decides.
bool IsRankOpenTowardsKing(const TChessboard& b, int P)
{
    const int pf = SquareFile(P), pr = SquareRank(P), kf = b.m_blackKingFile;
    const int step = kf > pf ? 1 : -1;
    int blackMen = 0;
    bool bOpen = true;
    for (int f = pf + step; kf != pf && f != kf && bOpen; f += step) {
        const TPieceCode code = b.m_squares[MakeSquare(f, pr)];
        if (code == EMPTY)
            continue;
        if (IsBlackPiece(code) && !IsDefended(b, MakeSquare(f, pr)) && ++blackMen == 1)
            continue;
        bOpen = false;
    }
    return bOpen || !TestBlackPromotionSquareSupport(b, P);
}

bool IsLooseWithOpenRank(const TChessboard& b, int P) { return IsLoose(b, P) && IsRankOpenTowardsKing(b, P); }

// The squares strictly between a and b on one line are empty.
bool IsLineEmptyBetween(const TChessboard& b, int a, int c)
{
    const int df = (SquareFile(c) > SquareFile(a)) - (SquareFile(c) < SquareFile(a));
    const int dr = (SquareRank(c) > SquareRank(a)) - (SquareRank(c) < SquareRank(a));
    for (int s = a + df + 8 * dr; s != c; s += df + 8 * dr)
        if (b.m_squares[s] != EMPTY)
            return false;
    return true;
}

// The fallback for a pawn that is not loose, with the rook set on its
// square for the test and put back.
bool FallbackSucceeds(TChessboard& node, int R, int P)
{
    if ((!node.IsWhiteToMove() && node.m_blackKingChecker != NO_CHECK) || node.m_whiteKingChecker != NO_CHECK)
        return false;
    const TChessboard saved = node;
    node.m_squares[P] = WHITE_ROOK;
    node.m_squares[R] = EMPTY;
    --node.m_nBlackPawns;
    node.m_bWhitePieceSquaresValid = false;
    const bool bSucceeds = DoesRookOnSquareWin(node, P);
    node = saved;
    return bSucceeds;
}

// The rook takes the pawn; with the unblock heuristic Black's replies must
// not show the capture fails.  -1 when the first loop ends without answer.
int TryRookCapture(TChessboard& node, int R, int P)
{
    if (!(node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return P;
    TChessboard& child = CopyToChildSlot(node);
    TMove capture = PackMove(static_cast<uint8_t>(R), static_cast<uint8_t>(P));
    if (!child.MakeWhiteMove(capture))
        return -1;
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(child, replies);
    return OrderMovesByHeuristics(child, n, replies) < 0 ? -1 : P;
}

// The corner square below the pawn on the rook's rank, or the rook's own
// square when it stands on the pawn's line: the pawn won after the move.
int TestCorner(TChessboard& node, int R, int P)
{
    const int pf = SquareFile(P), pr = SquareRank(P), rf = SquareFile(R), rr = SquareRank(R);
    if (rf == pf || rr == pr) {
        const uint8_t w = TestRookTakesPawnOnFile(node, R);
        return w != 0 ? -w : 0;
    }
    const int C = MakeSquare(pf, rr);
    if (!IsLineEmptyBetween(node, C, P) || !IsLineEmptyBetween(node, C, R) || IsDefended(node, C) ||
        IsWhitePiece(node.m_squares[C]))
        return 0;
    const uint8_t w = TestRookTakesPawnOnFile(node, C);
    if (w == 0)
        return 0;
    TChessboard& child = CopyToChildSlot(node);
    TMove move = PackMove(static_cast<uint8_t>(R), static_cast<uint8_t>(C));
    if (!child.MakeWhiteMove(move) || CanBlackReattackSquare(child, P))
        return 0;
    return w;
}

int FindWhiteRook(TChessboard& node)
{
    if (node.m_bWhitePieceSquaresValid)
        return node.m_whiteRookSquares[0];
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_ROOK) {
            node.m_whiteRookSquares[0] = static_cast<uint8_t>(s);
            return s;
        }
    return -1;
}

} // namespace

int8_t AnalyzeSweepingRook(TChessboard& node)
{
    if (node.m_nWhiteRooks == 0)
        return 0;
    const int R = FindWhiteRook(node);
    if (R < 0)
        return 0;
    int pawns[8];
    const int n = CollectLowestBlackPawns(node, pawns);
    if (n == 0 || (n >= 2 && pawns[1] < 16))
        return 0;
    const bool bFirstAboveSecondRank = pawns[0] > 15;
    for (int i = 0; i < n; ++i) {
        const int P = pawns[i];
        if (SquareFile(P) != SquareFile(R))
            continue;
        if (i > 0 && bFirstAboveSecondRank && !IsDefended(node, P) &&
            (IsLooseWithOpenRank(node, P) || FallbackSucceeds(node, R, P))) {
            const int taken = TryRookCapture(node, R, P);
            if (taken >= 0)
                return static_cast<int8_t>(-taken);
        }
        break;
    }
    for (int i = 0; i < n && (i == 0 || bFirstAboveSecondRank); ++i) {
        const int P = pawns[i];
        if (!IsDefended(node, P) && !IsLooseWithOpenRank(node, P) && !FallbackSucceeds(node, R, P))
            continue;
        if (const int w = TestCorner(node, R, P))
            return static_cast<int8_t>(w);
    }
    return 0;
}

bool CanWhiteWinBlackOfficerAtOnce(TChessboard& node)
{
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code) || code == BLACK_KING || code == BLACK_PAWN)
            continue;
        const int f = SquareFile(s), r = SquareRank(s);
        if (IsDefended(node, s)) {
            if (node.CanWhitePawnCaptureOn(f, r))
                return true;
            if (code == BLACK_QUEEN) {
                uint8_t reachers[64];
                const uint8_t m = GetWhitePiecesReachingSquare(node, f, r, reachers);
                for (uint8_t j = 0; j < m; ++j) {
                    const int from = reachers[j] & 0x3F;
                    const TPieceCode w = node.m_squares[from];
                    if (w != WHITE_QUEEN && w != WHITE_KING && g_PieceValue[PieceKind(w)] < 6)
                        return true;
                }
            }
        } else {
            uint8_t cover;
            if (node.FindWhitePieceCoveringSquare(f, r, &cover))
                return true;
        }
    }
    return false;
}

namespace {

// The black move takes a man to where it attacks A, or uncovers a black
// line piece onto A.
bool QualifiesAgainstSquare(const TChessboard& b, const TMove& m, int A)
{
    const TPieceCode mover = b.m_squares[m.m_from];
    const int kind = PieceKind(mover), to = m.m_to;
    const int dfTo = std::abs(SquareFile(to) - SquareFile(A)), drTo = std::abs(SquareRank(to) - SquareRank(A));
    bool bDirect = false;
    if (kind == KIND_KING) {
        bDirect = SquareDistance(to, A) == 1;
    } else if (kind == KIND_PAWN) {
        bDirect = SquareRank(to) == SquareRank(A) + 1 && dfTo == 1;
    } else if (kind == KIND_KNIGHT) {
        bDirect = dfTo * drTo == 2;
    } else {
        const bool bDiagonal = dfTo == drTo && dfTo != 0, bStraight = (dfTo == 0) != (drTo == 0);
        bDirect = ((kind != KIND_ROOK && bDiagonal) || (kind != KIND_BISHOP && bStraight)) && IsLineEmptyBetween(b, to, A);
    }
    if (bDirect)
        return true;
    if (kind == KIND_QUEEN)
        return false;
    // Uncovering: the mover stood on a line through A with a black line piece
    // of that line's kind behind it.
    const int from = m.m_from;
    const int df = (SquareFile(from) > SquareFile(A)) - (SquareFile(from) < SquareFile(A));
    const int dr = (SquareRank(from) > SquareRank(A)) - (SquareRank(from) < SquareRank(A));
    const int dfFrom = std::abs(SquareFile(from) - SquareFile(A)), drFrom = std::abs(SquareRank(from) - SquareRank(A));
    const bool bDiagonal = dfFrom == drFrom, bStraight = dfFrom == 0 || drFrom == 0;
    if ((!bDiagonal && !bStraight) || !IsLineEmptyBetween(b, A, from))
        return false;
    for (int f = SquareFile(from) + df, r = SquareRank(from) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        const TPieceCode code = b.m_squares[MakeSquare(f, r)];
        if (code == EMPTY)
            continue;
        return code == BLACK_QUEEN || code == (bDiagonal ? BLACK_BISHOP : BLACK_ROOK);
    }
    return false;
}

} // namespace

bool CanBlackReattackSquare(TChessboard& after, int A)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(after, moves);
    for (uint8_t i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (m.m_from == A || m.m_from == m.m_to || !QualifiesAgainstSquare(after, m, A))
            continue;
        TChessboard& child = CopyToChildSlot(after);
        TMove made = m;
        const TBlackMoveResult answer = child.MakeBlackMove(made, false);
        if (answer == BLACK_MOVE_REFUSED)
            continue;
        if (answer == BLACK_MOVE_REFUTES)
            return true;
        if (IsDefended(child, A) && child.m_whiteKingChecker == NO_CHECK && !SearchWhiteMovesVariant(child))
            return true;
    }
    return false;
}
