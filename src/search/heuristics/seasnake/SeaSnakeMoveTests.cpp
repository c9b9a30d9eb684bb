#include "search/heuristics/seasnake/SeaSnakeMoveTests.h"

#include <algorithm>
#include <cstring>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/common/KingRoutes.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/AttackTests.h"

using geometry::DIR_NONE;
using geometry::g_Direction;

namespace {

TPieceCode At(const TChessboard& node, int file, int rank)
{
    return OnBoard(file, rank) ? node.m_squares[MakeSquare(file, rank)] : TPieceCode{EMPTY};
}

// The black pawn on (file, rank) may capture on target: it stands there and
// no pin against its king holds it off the capture's line.
bool IsFreeBlackPawn(const TChessboard& node, int file, int rank, int target)
{
    return At(node, file, rank) == BLACK_PAWN &&
           !attacker_scan::IsPinnedFor<false>(node, MakeSquare(file, rank), target);
}

// The black pawn that can take back on (file, rank), the left one first;
// -1 when none.
int FindRecapturer(const TChessboard& node, int file, int rank)
{
    const int target = MakeSquare(file, rank);
    for (int df : {-1, 1})
        if (IsFreeBlackPawn(node, file + df, rank + 1, target))
            return MakeSquare(file + df, rank + 1);
    return -1;
}

// The white pawn diagonally below (file, rank) that can capture onto it
// without leaving a pin; 64 when both can, 255 when none (and on the first
// two ranks or without white pawns).
int FindWhitePawnGuard(const TChessboard& node, int file, int rank)
{
    if (rank < 2 || node.m_nWhitePawns == 0)
        return NO_SQUARE;
    const int target = MakeSquare(file, rank);
    int found = NO_SQUARE;
    for (int df : {-1, 1}) {
        const int f = file + df;
        if (At(node, f, rank - 1) != WHITE_PAWN ||
            attacker_scan::IsPinnedFor<true>(node, MakeSquare(f, rank - 1), target))
            continue;
        if (found != NO_SQUARE)
            return 64;
        found = MakeSquare(f, rank - 1);
    }
    return found;
}

// A black pawn on ranks 2 to 7 of the file other than the one on exceptRank.
bool HasOtherBlackPawnOnFile(const TChessboard& node, int file, int exceptRank)
{
    for (int r = 1; r <= 6; ++r)
        if (r != exceptRank && At(node, file, r) == BLACK_PAWN)
            return true;
    return false;
}

bool HasWhitePawnBelow(const TChessboard& node, int file, int rank)
{
    for (int r = rank - 1; r >= 1; --r)
        if (At(node, file, r) == WHITE_PAWN)
            return true;
    return false;
}

// The squares strictly between a and b (on one line) are all empty, the
// square `ignored` counting as empty.
bool IsLineEmptyBetween(const TChessboard& node, int a, int b, int ignored)
{
    const int df = (SquareFile(b) > SquareFile(a)) - (SquareFile(b) < SquareFile(a));
    const int dr = (SquareRank(b) > SquareRank(a)) - (SquareRank(b) < SquareRank(a));
    for (int s = a + df + 8 * dr; s != b; s += df + 8 * dr)
        if (s != ignored && node.m_squares[s] != EMPTY)
            return false;
    return true;
}

bool MovesAlong(TPieceCode piece, int from, int to)
{
    const bool bStraight = SquareFile(from) == SquareFile(to) || SquareRank(from) == SquareRank(to);
    return (bStraight ? (piece & KIND_ROOK) : (piece & KIND_BISHOP)) != 0;
}

} // namespace

int TestPawnBreak(TChessboard& node, const TSeaSnakeMarchLists& lists, int file, int rank, int targetFile, int targetRank)
{
    const bool bBlackPawns = node.m_nBlackPawns > 0;
    if (At(node, file, targetRank) == BLACK_PAWN) {
        // The white pawn is blocked: the capture opens its file, and may do
        // so only when no guarded square below lets Black close it again.
        int allowedFile = -1;
        if (targetRank < 6 && bBlackPawns) {
            const int recapturer = FindRecapturer(node, targetFile, targetRank);
            if (recapturer >= 0)
                allowedFile = SquareFile(recapturer);
        }
        bool bAllowedUsed = false;
        for (int r = rank; r >= 1; --r) {
            if (r < rank && At(node, file, r) == WHITE_PAWN)
                return -1;
            const int guard = FindWhitePawnGuard(node, file, r);
            if (guard == NO_SQUARE)
                continue;
            if (guard == 64 || bAllowedUsed || SquareFile(guard) != allowedFile)
                return -1;
            bAllowedUsed = true;
        }
        return 0;
    }
    if (targetRank > 5 || !bBlackPawns || FindRecapturer(node, targetFile, targetRank) < 0)
        return 1;
    for (int df : {-1, 1})
        if (OnBoard(targetFile + df, targetRank + 1) && At(node, targetFile + df, targetRank + 1) == BLACK_PAWN &&
            lists.m_sqBreakSquares.Holds(static_cast<uint8_t>(MakeSquare(targetFile + df, targetRank + 1))))
            return 0;
    if (HasWhitePawnBelow(node, file, rank))
        return -1;
    for (int df : {-1, 1}) {
        const int f = targetFile + df;
        if (OnBoard(f, targetRank + 1) && At(node, f, targetRank + 1) == BLACK_PAWN &&
            HasOtherBlackPawnOnFile(node, f, targetRank + 1))
            return 0;
    }
    return -1;
}

bool MayPieceCaptureKeyPiece(TChessboard& node, const TSeaSnakeMarchLists& lists, int keySquare, int pieceSquare)
{
    const int blackKing = node.BlackKingSquare();
    if (SquareDistance(keySquare, blackKing) <= 1)
        return false;
    if (pieceSquare == node.WhiteKingSquare())
        return !IsSquareAttackedByBlack(node, SquareFile(keySquare), SquareRank(keySquare));
    if (!lists.m_sqStayPawns.Holds(static_cast<uint8_t>(pieceSquare)) &&
        !attacker_scan::IsPinnedFor<true>(node, pieceSquare, keySquare))
        return true;
    // A pinned or staying man takes only as a rook that hits the black king
    // through the key figure, the one black man on the line.
    if (node.m_squares[pieceSquare] != WHITE_ROOK || !MovesAlong(WHITE_ROOK, pieceSquare, blackKing) ||
        g_Direction[blackKing][keySquare] != g_Direction[blackKing][pieceSquare])
        return false;
    const int df = (SquareFile(blackKing) > SquareFile(pieceSquare)) - (SquareFile(blackKing) < SquareFile(pieceSquare));
    const int dr = (SquareRank(blackKing) > SquareRank(pieceSquare)) - (SquareRank(blackKing) < SquareRank(pieceSquare));
    int nBlack = 0;
    for (int s = pieceSquare + df + 8 * dr; s != blackKing; s += df + 8 * dr) {
        const TPieceCode c = node.m_squares[s];
        if (c == EMPTY)
            continue;
        if (!IsBlackPiece(c) || (c & KIND_ROOK) != 0 || ++nBlack > 1)
            return false;
    }
    return nBlack == 1;
}

bool CanKeyPieceCheckWhiteKing(TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return false;
    const TPieceCode piece = node.m_squares[square];
    const int king = node.WhiteKingSquare();
    if (!IsBlackPiece(piece) || (piece & (KIND_ROOK | KIND_BISHOP)) == 0)
        return false;
    if (PieceKind(piece) == KIND_BISHOP && SquareColor(square) != SquareColor(king))
        return false;
    // Standing on a line to the king behind a single White man.
    if (g_Direction[square][king] != DIR_NONE && MovesAlong(piece, square, king) &&
        !attacker_scan::IsPinnedFor<false>(node, square, king)) {
        const int df = (SquareFile(king) > SquareFile(square)) - (SquareFile(king) < SquareFile(square));
        const int dr = (SquareRank(king) > SquareRank(square)) - (SquareRank(king) < SquareRank(square));
        int nWhite = 0;
        bool bBlack = false;
        for (int s = square + df + 8 * dr; s != king; s += df + 8 * dr) {
            bBlack = bBlack || IsBlackPiece(node.m_squares[s]);
            nWhite += IsWhitePiece(node.m_squares[s]) ? 1 : 0;
        }
        if (!bBlack && nWhite == 1)
            return true;
    }
    // One move onto a square with a free line to the king.
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || ((df == 0 || dr == 0) ? !(piece & KIND_ROOK) : !(piece & KIND_BISHOP)))
                continue;
            for (int f = SquareFile(square) + df, r = SquareRank(square) + dr; OnBoard(f, r); f += df, r += dr) {
                const int t = MakeSquare(f, r);
                const TPieceCode c = node.m_squares[t];
                if (IsBlackPiece(c))
                    break;
                if (t != king && g_Direction[t][king] != DIR_NONE && MovesAlong(piece, t, king) &&
                    IsLineEmptyBetween(node, t, king, square) && !attacker_scan::IsPinnedFor<false>(node, square, t))
                    return true;
                if (c != EMPTY)
                    break;
            }
        }
    return false;
}

bool IsKeyHomeSquareFree(TChessboard& node, const TSeaSnakeRecord& record)
{
    const int home = record.m_sqKeyFigureTarget;
    if (home > 63)
        return false;
    const int key = LocateKeyFigure(node, record);
    board_scratch::TLiftedMan lifted(node, key < 64 && key != home ? key : NO_SQUARE);
    return !IsSquareAttackedByBlack(node, SquareFile(home), SquareRank(home));
}

uint8_t GetKingRouteLength(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank, const uint8_t* map)
{
    const int from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    if (from == to)
        return 0;
    uint8_t blocked[64], dead[64], route[66];
    for (int s = 0; s < 64; ++s) {
        blocked[s] = static_cast<int8_t>(map[s]) < 1 ? 1 : 255;
        dead[s] = 255;
    }
    route[0] = static_cast<uint8_t>(from);
    if (!ExtendWhiteKingRoute(node, 1, route, from, to, blocked, dead))
        return 255;
    for (int i = 1; i < 65; ++i)
        if (route[i] == to)
            return static_cast<uint8_t>(i);
    return 255;
}

void ScorePawnCaptures(TChessboard& node, TMove* moves, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        TMove& move = moves[i];
        TChessboard& child = CopyToChildSlot(node);
        TMove made = move;
        if (!child.MakeWhiteMove(made)) {
            move.m_score = 127;
            continue;
        }
        const int fromFile = SquareFile(move.m_from), toFile = SquareFile(move.m_to), toRank = SquareRank(move.m_to);
        if (node.m_squares[move.m_from] != WHITE_PAWN || fromFile == toFile) {
            move.m_score = 0;
            continue;
        }
        const bool bTakeBack =
            toRank < 6 && child.m_nBlackPawns > 0 && FindRecapturer(child, toFile, toRank) >= 0;
        int score = bTakeBack ? 0 : -10;
        const int otherFile = 2 * fromFile - toFile;
        if (!HasBlackPawnOnFile(child, fromFile) &&
            (otherFile < 0 || otherFile > 7 || !HasBlackPawnOnFile(child, otherFile)))
            score -= 5;
        move.m_score = static_cast<uint8_t>(static_cast<int8_t>(score));
    }
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) {
        return static_cast<int8_t>(a.m_score) < static_cast<int8_t>(b.m_score);
    });
}
