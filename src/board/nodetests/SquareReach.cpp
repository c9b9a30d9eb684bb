#include "board/nodetests/SquareReach.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/KingNeighbours.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

using board_scratch::RemoveMan;
using board_scratch::TLiftedMan;
using board_scratch::TSavedNode;
using board_scratch::TSquareOverride;

namespace {

// How a man's step onto the target is read.  Takes: what captures on it
// (pawns diagonally), so that an empty square reads as one the side guards,
// as the callers asking whether a man arriving there could be taken expect.
// Moves: what can go there, a quiet move onto an empty square (pawns
// straight ahead) or a capture onto an occupied one.
enum class TManStep { Takes, Moves };

// Whether the side can occupy t by a legal move as the node stands: a king
// step onto a square the other side does not cover (king lifted), a man
// reaching it without leaving a pin, or an en-passant capture of a pawn that
// has just made its double step there; in check from elsewhere only the
// king step.
template <bool kWhite, TManStep kStep = TManStep::Takes>
bool CanOccupy(TChessboard& b, int t)
{
    constexpr TPieceCode ownPawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    constexpr TPieceCode enemyPawn = kWhite ? BLACK_PAWN : WHITE_PAWN;
    constexpr int forward = kWhite ? 8 : -8;
    const int f = t & 7, r = t >> 3;
    const int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    const int distance = SquareDistance(king, t);
    auto kingStep = [&] {
        if (distance > 1)
            return false;
        TSquareOverride lifted(b, king, EMPTY);
        return kWhite ? !IsSquareAttackedByBlack(b, f, r) : !IsSquareCoveredByWhite(b, f, r);
    };
    const int checker = kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker;
    if (checker >= 0 && checker != t)
        return distance == 1 && kingStep();
    if (kingStep())
        return true;
    if constexpr (kWhite) {
        if (kStep == TManStep::Moves && b.m_squares[t] == EMPTY) {
            TAttackerSquare movers[32];
            if (b.ListWhitePiecesReachingEmptySquare(f, r, movers))
                return true;
        } else {
            uint8_t found[32];
            if (b.ListWhitePiecesAttackingSquareDirect(f, r, found))
                return true;
        }
    } else {
        uint8_t found;
        if (b.FindBlackPieceReachingSquare(f, r, &found))
            return true;
    }
    if (b.m_squares[t] != enemyPawn || r != (kWhite ? 4 : 3) || b.IsWhiteToMove() != kWhite ||
        !IsLastMoveFromTo(b, t + 2 * forward, t))
        return false;
    for (int side : {-1, 1}) {
        int s = t + side;
        if (f + side < 0 || f + side > 7 || b.m_squares[s] != ownPawn)
            continue;
        const TMove capture = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t + forward));
        if (!(kWhite ? b.IsWhiteEnPassantIllegal(capture) : b.IsBlackEnPassantIllegal(capture)))
            return true;
    }
    return false;
}

} // namespace

bool IsBlackMoveLegal(TChessboard& node, int file, int rank, int lifted)
{
    TLiftedMan man(node, lifted);
    return CanOccupy<false>(node, file + 8 * rank);
}

bool ScoreBlackKingMobility(TChessboard& node, int file, int rank, int lifted)
{
    TLiftedMan man(node, lifted);
    return CanOccupy<true>(node, file + 8 * rank);
}

bool CanBlackReachSquareAfterWhiteMove(TChessboard& node, int target, const TMove& move)
{
    TSavedNode saved(node);
    int from = move.m_from, to = move.m_to;
    TPieceCode piece = node.m_squares[from];
    bool enPassant = piece == WHITE_PAWN && ((from ^ to) & 7) && node.m_squares[to] == EMPTY;
    int kind = move.m_flags & MOVE_PROMOTION_MASK;
    RemoveMan(node, to);
    if (kind)
        node.m_squares[from] = EMPTY; // the counters follow the promotion below
    else
        RemoveMan(node, from);
    if (piece == WHITE_KING && (from - to == 2 || to - from == 2)) {
        int corner = (to & 7) == 6 ? from + 3 : from - 4;
        int rookTo = (to & 7) == 6 ? from + 1 : from - 1;
        TPieceCode rook = node.m_squares[corner];
        RemoveMan(node, corner);
        node.SetSquare(static_cast<uint8_t>(rookTo), rook);
    }
    if (enPassant)
        RemoveMan(node, (to & 7) + (from & ~7));
    if (kind) {
        // A third piece of a kind or a second queen ends the tracking, which
        // SetSquare would not do.
        node.m_squares[to] = static_cast<TPieceCode>(COLOR_WHITE | kind);
        node.UpdatePieceCountsForPromotion(move);
    } else {
        node.SetSquare(static_cast<uint8_t>(to), piece);
    }

    uint8_t checkers[32];
    int bk = node.BlackKingSquare();
    int n = node.ListWhitePiecesAttackingSquareExceptKing(bk & 7, bk >> 3, checkers);
    node.m_blackKingChecker = static_cast<int8_t>(n == 0 ? NO_CHECK : n == 1 ? (checkers[0] & 63) : DOUBLE_CHECK);
    return CanOccupy<false>(node, target);
}

bool CanWhiteReachSquareAfterMove(TChessboard& node, int target, const TMove& move)
{
    TSavedNode saved(node);
    TPieceCode piece = node.m_squares[move.m_from];
    RemoveMan(node, move.m_to);
    RemoveMan(node, move.m_from);
    node.SetSquare(move.m_to, piece);
    return CanOccupy<true, TManStep::Moves>(node, target);
}

bool CanBlackCaptureSingleWhiteMajorPiece(TChessboard& node)
{
    if (node.m_nWhiteQueens + node.m_nWhiteRooks != 1)
        return false;
    int s = -1;
    if (node.m_bWhitePieceSquaresValid) {
        s = node.m_nWhiteQueens ? node.m_whiteQueenSquare : node.m_whiteRookSquares[0];
    } else {
        for (int i = 0; i < 64 && s < 0; ++i)
            if (node.m_squares[i] == WHITE_QUEEN || node.m_squares[i] == WHITE_ROOK)
                s = i;
    }
    return s >= 0 && CanOccupy<false>(node, s);
}

bool CanWhiteWinPieceNextToBlackKing(TChessboard& node)
{
    const int wk = node.WhiteKingSquare();
    return king_neighbours::AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int f, int r) {
        const int s = f + 8 * r;
        if (node.m_squares[s] <= 0x83) // black bishops, rooks, queens, knights and marked codes pass
            return false;
        const int distance = SquareDistance(wk, s);
        auto kingTakes = [&] {
            TSquareOverride lifted(node, wk, EMPTY);
            return !IsSquareAttackedByBlack(node, f, r);
        };
        bool takes;
        uint8_t list[32];
        if (node.m_whiteKingChecker < 0 || node.m_whiteKingChecker == s)
            takes = (distance <= 1 && kingTakes()) || node.ListWhitePiecesAttackingSquareDirect(f, r, list) > 0;
        else
            takes = distance == 1 && kingTakes();
        if (!takes)
            return false;
        uint8_t defender;
        if (node.FindBlackPieceReachingSquare(f, r, &defender))
            return false;
        return GetWhitePiecesReachingSquare(node, f, r, list) == 1;
    });
}
