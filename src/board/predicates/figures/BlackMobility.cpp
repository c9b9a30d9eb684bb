#include "board/predicates/figures/BlackMobility.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/BlackPieceSteps.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/nodetests/FlightSquares.h"

namespace {

// The black man on `from` may go to `to` as far as a pin against its king
// is concerned: off every line of the king, along the pin, or not pinned.
bool PinAllows(const TChessboard& b, int from, int to)
{
    return !attacker_scan::IsPinnedFor<false>(b, from, to);
}

// One step of the man to a neighbouring square (or knight target) that holds
// no black man.
bool CanStep(const TChessboard& b, int from, std::initializer_list<std::pair<int, int>> steps)
{
    for (const auto& [df, dr] : steps) {
        const int f = SquareFile(from) + df, r = SquareRank(from) + dr;
        if (!OnBoard(f, r) || IsBlackPiece(b.m_squares[MakeSquare(f, r)]))
            continue;
        if (PinAllows(b, from, MakeSquare(f, r)))
            return true;
    }
    return false;
}

constexpr std::initializer_list<std::pair<int, int>> kKnight = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                                                {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

} // namespace

uint8_t EvaluateBlackPieceMobility(TChessboard& b, int square)
{
    switch (b.m_squares[square]) {
    case BLACK_KING: return HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank) ? 1 : 0;
    case BLACK_ROOK: return CanBlackPieceStepOrthogonally(b, SquareFile(square), SquareRank(square)) ? 1 : 0;
    case BLACK_BISHOP: return CanBlackPieceStepDiagonally(b, SquareFile(square), SquareRank(square)) ? 1 : 0;
    case BLACK_QUEEN:
        return CanBlackPieceStepOrthogonally(b, SquareFile(square), SquareRank(square)) ||
                       CanBlackPieceStepDiagonally(b, SquareFile(square), SquareRank(square))
                   ? 1
                   : 0;
    case BLACK_KNIGHT: return CanStep(b, square, kKnight) ? 1 : 0;
    case BLACK_PAWN: return CanBlackPawnMoveLegally(b, square) ? 1 : 0;
    default: return 0;
    }
}

bool IsBlackStalemate(TChessboard& node)
{
    if (node.m_blackKingChecker != NO_CHECK || HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank))
        return false;
    for (int square = 0; square < 64; ++square) {
        const TPieceCode man = node.m_squares[square];
        if (!IsBlackPiece(man) || man == BLACK_KING)
            continue;
        if (EvaluateBlackPieceMobility(node, square) != 0)
            return false;
    }
    return true;
}

bool AreBlackSecondRankPawnsBlocked(TChessboard& node)
{
    if (node.m_nBlackPawns == 0)
        return false;
    for (int square = 8; square < 16; ++square) {
        if (node.m_squares[square] != BLACK_PAWN)
            continue;
        bool bProtected = false;
        for (int df : {-1, 1}) {
            const int f = SquareFile(square) + df;
            if (f < 0 || f > 7)
                continue;
            const int guard = MakeSquare(f, 2);
            if (node.m_squares[guard] == BLACK_PAWN && PinAllows(node, guard, square)) {
                bProtected = true;
                break;
            }
        }
        if (!bProtected)
            continue;
        const TPieceCode front = node.m_squares[square - 8];
        if (front == WHITE_BISHOP || front == WHITE_ROOK || front == WHITE_QUEEN || front == WHITE_KNIGHT)
            return true;
    }
    return false;
}
