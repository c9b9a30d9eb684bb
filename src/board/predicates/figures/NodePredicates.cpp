// Small tests of one node that the searches ask many times: threats after a
// pass, whether a man is worth taking or can move at all, and whether the
// line has only brought back an earlier position.

#include "board/predicates/figures/NodePredicates.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/predicates/figures/BlackNeighbourSquares.h"
#include "board/predicates/scans/BlackSquareCover.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace geometry;
using board_scratch::MakePassChild;
using board_scratch::PieceValueOf;

namespace {

// The square on the board and free of black men.
bool IsOpenForBlack(const TPieceCode* sq, int file, int rank)
{
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 && !(sq[file + 8 * rank] & COLOR_BLACK);
}

bool HasOpenNeighbour(const TPieceCode* sq, int file, int rank, bool bDiagonal)
{
    for (int d = bDiagonal ? DIR_FIRST_DIAGONAL : 0; d < (bDiagonal ? DIR_COUNT : DIR_FIRST_DIAGONAL); ++d)
        if (IsOpenForBlack(sq, file + kDirFile[d], rank + kDirRank[d]))
            return true;
    return false;
}

bool HasOpenKnightTarget(const TPieceCode* sq, int square)
{
    const TKnightTargets& t = g_KnightTargets[square];
    for (int i = 0; i < t.m_nTargets; ++i)
        if (!(sq[t.m_targets[i]] & COLOR_BLACK))
            return true;
    return false;
}

// A black pawn can push, or take a white man diagonally below it.
bool CanBlackPawnStep(const TPieceCode* sq, int file, int rank)
{
    if (rank == 0)
        return false;
    const int below = file + 8 * (rank - 1);
    if (sq[below] == EMPTY)
        return true;
    return (file > 0 && (sq[below - 1] & COLOR_WHITE)) || (file < 7 && (sq[below + 1] & COLOR_WHITE));
}

bool SquaresEqualExcept(const TChessboard& a, const TChessboard& b, int except)
{
    for (int s = 0; s < 64; ++s)
        if (s != except && a.m_squares[s] != b.m_squares[s])
            return false;
    return true;
}

} // namespace

bool CompareCaptureValue(TChessboard& node)
{
    const int t = node.m_lastMove.m_to;
    const TPieceCode moved = node.m_squares[t];
    if ((moved & KIND_MASK) == KIND_KING)
        return false;
    if (node.m_pParent && node.m_pParent->m_squares[t] && PieceValueOf(node.m_pParent->m_squares[t]) >= PieceValueOf(moved))
        return false;
    const int f = t & 7, r = t >> 3;
    uint8_t attackers[64], defenders[64];
    const int nA = node.ListWhitePiecesAbleToCapture(f, r, attackers);
    if (nA == 0)
        return false;
    auto isActive = [](uint8_t e) { return e < 64; };
    for (int i = 0; i < nA; ++i)
        if (isActive(attackers[i]) && PieceValueOf(node.m_squares[attackers[i]]) < PieceValueOf(moved))
            return true;
    int nB;
    if (nA == 1) {
        if (SquareDistance(node.BlackKingSquare(), t) == 1)
            return false;
        const bool king = isActive(attackers[0]) && node.m_squares[attackers[0]] == WHITE_KING;
        nB = king ? node.ListBlackPiecesAttackingSquareDeep(f, r, defenders) : TestPawnSupportNearSquare(node, f, r, defenders);
    } else {
        nB = TestPawnSupportNearSquare(node, f, r, defenders);
    }
    if (nB == 0)
        return true;
    if (nB >= nA)
        return false;
    int attacker = -1, defender = -1;
    for (int i = 0; i < nA; ++i)
        if (isActive(attackers[i]) && (attacker < 0 || PieceValueOf(node.m_squares[attackers[i]]) > PieceValueOf(node.m_squares[attacker])))
            attacker = attackers[i];
    for (int i = 0; i < nB; ++i) {
        if (defenders[i] & node.ATTACKER_PINNED)
            continue;
        const int s = defenders[i] & 0x7F;
        if (defender < 0 || PieceValueOf(node.m_squares[s]) < PieceValueOf(node.m_squares[defender]))
            defender = s;
    }
    // Without an active capturer White gains nothing; without a free
    // defender the capture cannot be answered.
    if (attacker < 0)
        return false;
    if (defender < 0)
        return true;
    return PieceValueOf(node.m_squares[defender]) >= PieceValueOf(node.m_squares[attacker]);
}

bool RepeatsEarlierPositionExceptCapturedPawn(const TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    const int blackLost = (node.m_moveFlags & MF_BLACK_LOST_MASK) >> MF_BLACK_LOST_SHIFT;
    const int whiteLost = (node.m_moveFlags & MF_WHITE_LOST_MASK) >> MF_WHITE_LOST_SHIFT;
    const TBoardSolveFields& st = node.m_pContext->Fields();
    if (blackLost != 1 || whiteLost != 0 || st.m_whiteCapturedPieces[0] != BLACK_PAWN)
        return false;
    const int c = st.m_whiteCaptureSquares[0];
    if (SquareDistance(c, node.BlackKingSquare()) >= 2 && c >= 16)
        return false;
    if (st.m_pRootBoard && SquaresEqualExcept(node, *st.m_pRootBoard, c))
        return true;
    const int playedPlies = static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft);
    // A node with r plies left lives in slot r + 1, so slot root - 1 holds
    // the line's board two plies below the root: the boards compared are
    // those with White to move after one, two and three full moves.
    for (int back : {1, 3, 5}) {
        if (playedPlies <= back)
            break;
        const TChessboard& earlier = node.m_pContext->Slot(node.m_shPliesAtRoot - back);
        if (earlier.m_moveFlags & MF_CAPTURE_RECORDS_MASK)
            continue;
        if (SquaresEqualExcept(node, earlier, c))
            return true;
    }
    return false;
}

uint8_t CountUnguardedInnerBlackOfficers(const TChessboard& node)
{
    uint8_t inner[64];
    int n = 0;
    for (TPieceCode code : {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT})
        for (int s = 9; s <= 54; ++s)
            if (node.m_squares[s] == code && (s & 7) != 0 && (s & 7) != 7)
                inner[n++] = static_cast<uint8_t>(s);
    int count = n;
    const int nGuarded = node.m_pContext ? node.m_pContext->Fields().m_guardedFigures.m_nCount : 0;
    for (int g = 0; g < nGuarded && g < 8; ++g)
        for (int i = 0; i < n; ++i)
            if (inner[i] == node.m_dontLetFigureUnblockSquares[g]) {
                --count;
                break;
            }
    return static_cast<uint8_t>(count > 0 ? count : 0);
}

bool HasMovableBlackPiece(TChessboard& node)
{
    if (endgame_material::BlackOfficers(node) == 0)
        return false;
    for (int s = 0; s < 64; ++s)
        if (IsBlackOfficer(node.m_squares[s]) && CanBlackPieceMoveAt(node, s & 7, s >> 3))
            return true;
    return false;
}

bool CanBlackPieceMoveAt(TChessboard& node, int file, int rank)
{
    const int s = file + 8 * rank;
    switch (node.m_squares[s]) {
    case BLACK_KING:
        return HasKingFlightSquare(node, file, rank);
    case BLACK_PAWN: {
        if (CanBlackPawnStep(node.m_squares, file, rank))
            return true;
        if (rank != 3)
            return false;
        for (int side : {-1, 1}) {
            const int beside = s + side;
            if (file + side >= 0 && file + side < 8 && node.m_squares[beside] == WHITE_PAWN && IsLastMoveFromTo(node, beside - 16, beside))
                return true;
        }
        return false;
    }
    case BLACK_BISHOP:
        return HasOpenNeighbour(node.m_squares, file, rank, true);
    case BLACK_ROOK:
        return HasOpenNeighbour(node.m_squares, file, rank, false);
    case BLACK_QUEEN:
        return HasNeighbourSquareWithoutBlackPiece(node, file, rank);
    case BLACK_KNIGHT:
        return HasOpenKnightTarget(node.m_squares, s);
    default:
        return false;
    }
}

bool IsBlackPieceImmobile(const TChessboard& node, int file, int rank)
{
    const int s = file + 8 * rank;
    const TPieceCode code = node.m_squares[s];
    if (code == BLACK_KNIGHT)
        return !HasOpenKnightTarget(node.m_squares, s);
    if ((code & KIND_MASK) == KIND_PAWN)
        return !CanBlackPawnStep(node.m_squares, file, rank);
    if (code & KIND_ROOK) {
        if (HasOpenNeighbour(node.m_squares, file, rank, false))
            return false;
        for (int d = 0; d < DIR_FIRST_DIAGONAL; ++d) {
            const int f = file + kDirFile[d], r = rank + kDirRank[d];
            if (!OnBoard(f, r))
                continue;
            const TPieceCode next = node.m_squares[f + 8 * r];
            if ((next & (COLOR_BLACK | KIND_ROOK)) == (COLOR_BLACK | KIND_ROOK) && !IsBlackPieceBoxedIn(node, f, r))
                return false;
        }
    }
    if ((code & KIND_BISHOP) && HasOpenNeighbour(node.m_squares, file, rank, true))
        return false;
    return true;
}

bool TestSquareCoverage(TChessboard& node, int file, int rank)
{
    const int d = file + 8 * rank;
    const int g = node.BlackKingSquare(), f = g & 7;
    for (int i = 0; i < 64; ++i) {
        const TPieceCode code = node.m_squares[i];
        if (!(code & COLOR_BLACK) || i == d)
            continue;
        const int kind = code & KIND_MASK;
        if (kind == KIND_PAWN) {
            if (!((i & 7) == f && i >= 8 && node.m_squares[i - 8] == EMPTY)) {
                if (f > 0 && g == i + 9 && (f == 1 || (node.m_squares[i - 9] & COLOR_WHITE))) {
                    if (CanBlackPieceCoverSquareInOneMove(node, i, d))
                        return true;
                    continue;
                }
                const bool pinned = IsPinnedOnLineToBlackKing(node, i & 7, i >> 3);
                if (pinned && (f == 7 || !(g == i + 7 && (f == 6 || (node.m_squares[i - 7] & COLOR_WHITE)))))
                    continue;
            }
        } else if (kind != KIND_KING && IsPinnedOnLineToBlackKing(node, i & 7, i >> 3)) {
            continue;
        }
        if (CanBlackPieceCoverSquareInOneMove(node, i, d))
            return true;
    }
    return false;
}

// Black wins the white man on s: a cheaper taker, the king taking a man no
// white man covers, or a taker of any kind when s is undefended (a lone white
// king does not defend against two takers).
static bool IsWhiteOfficerCapturable(const TChessboard& b, int s)
{
    const int f = s & 7, r = s >> 3;
    const TPieceCode code = b.m_squares[s];
    uint8_t takers[64];
    const int nTakers = b.ListBlackPiecesAbleToCapture(f, r, takers);
    int defended = -1; // worked out at the first taker that needs it
    for (int i = 0; i < nTakers; ++i) {
        if (takers[i] >= 64)
            continue;
        const TPieceCode taker = b.m_squares[takers[i]];
        if (taker == BLACK_KING) {
            if (!IsSquareAttackedByWhite(b, f, r))
                return true;
            continue;
        }
        if (PieceValueOf(taker) < PieceValueOf(code))
            return true;
        if (defended < 0) {
            uint8_t guards[64];
            const int nGuards = b.ListWhitePiecesAbleToCapture(f, r, guards);
            defended = nGuards > 0 && !(nGuards == 1 && guards[0] < 64 && b.m_squares[guards[0]] == WHITE_KING && nTakers >= 2);
        }
        if (!defended)
            return true;
    }
    return false;
}

uint8_t FindCapturableWhitePiece(const TChessboard& node)
{
    const bool minors = node.m_nWhiteBishops + node.m_nWhiteKnights > 0;
    const struct {
        TPieceCode m_code;
        bool m_present;
    } kinds[] = {{WHITE_QUEEN, node.m_nWhiteQueens > 0}, {WHITE_ROOK, node.m_nWhiteRooks > 0}, {WHITE_BISHOP, minors}, {WHITE_KNIGHT, minors}};
    for (const auto& kind : kinds) {
        if (!kind.m_present)
            continue;
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] == kind.m_code && IsWhiteOfficerCapturable(node, s))
                return static_cast<uint8_t>(s);
    }
    return NO_SQUARE;
}

// Every capturable white officer of the most valuable kind that has any.
void ListWinnableWhiteOfficers(TChessboard& node, uint8_t* out)
{
    uint8_t n = 0;
    for (const TPieceCode code : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT}) {
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] == code && IsWhiteOfficerCapturable(node, s))
                out[n++] = static_cast<uint8_t>(s);
        if (n > 0)
            break;
    }
    out[64] = n;
}

bool HasNeighbourSquareWithoutBlackPiece(const TChessboard& board, int file, int rank)
{
    static constexpr int kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& step : kSteps) {
        const int f = file + step[0], r = rank + step[1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8 && !IsBlackPiece(board.m_squares[MakeSquare(f, r)]))
            return true;
    }
    return false;
}

// The man's neighbours hold black men on every side it moves to; rook and
// queen neighbours count as blocking.
bool IsBlackPieceBoxedIn(const TChessboard& node, int file, int rank)
{
    const int s = file + 8 * rank;
    const TPieceCode code = node.m_squares[s];
    auto blocked = [&](int df, int dr) {
        const int f = file + df, r = rank + dr;
        return !OnBoard(f, r) || (node.m_squares[f + 8 * r] & COLOR_BLACK);
    };
    if (code == BLACK_KNIGHT) {
        const geometry::TKnightTargets& t = geometry::g_KnightTargets[s];
        for (int i = 0; i < t.m_nTargets; ++i)
            if (!(node.m_squares[t.m_targets[i]] & COLOR_BLACK))
                return false;
        return true;
    }
    if ((code & KIND_MASK) == KIND_PAWN)
        return rank > 0 && node.m_squares[s - 8] != EMPTY && !(file > 0 && (node.m_squares[s - 9] & COLOR_WHITE)) &&
               !(file < 7 && (node.m_squares[s - 7] & COLOR_WHITE));
    if ((code & KIND_ROOK) && !(blocked(1, 0) && blocked(-1, 0) && blocked(0, 1) && blocked(0, -1)))
        return false;
    if ((code & KIND_BISHOP) && !(blocked(1, 1) && blocked(-1, 1) && blocked(1, -1) && blocked(-1, -1)))
        return false;
    return true;
}
