
#include "board/predicates/reach/ShiftServices.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/checks/SingleMoveChecks.h"

using namespace geometry;

uint8_t ListWhitePiecesReachingSquareDeep(const TChessboard& node, int file, int rank, uint8_t* out)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return 0;
    const int t = file + 8 * rank;
    int n = 0;
    // Pushes onto an empty square: the pawn below, or from its start square.
    if (node.m_squares[t] == EMPTY && rank >= 1) {
        int pawn = -1;
        if (node.m_squares[t - 8] == WHITE_PAWN)
            pawn = t - 8;
        else if (rank == 3 && node.m_squares[t - 8] == EMPTY && node.m_squares[t - 16] == WHITE_PAWN)
            pawn = t - 16;
        if (pawn >= 0)
            out[n++] = static_cast<uint8_t>(pawn | (attacker_scan::IsPinnedFor<true>(node, pawn, t) ? TChessboard::ATTACKER_PINNED : 0));
    }
    uint8_t attackers[MAX_ATTACKERS * 2 + 2];
    const uint8_t k = node.ListWhitePiecesAttackingSquareDeep(file, rank, attackers);
    for (uint8_t i = 0; i < k; ++i) {
        // A pawn takes diagonally only what stands there.
        if (node.m_squares[t] == EMPTY && node.m_squares[attackers[i] & 63] == WHITE_PAWN)
            continue;
        out[n++] = attackers[i];
    }
    return static_cast<uint8_t>(n);
}

uint8_t SelectCheapestPiece(const TChessboard& node, int n, const uint8_t* squares, int target)
{
    int best = 255, bestValue = 99;
    for (int i = 0; i < n; ++i) {
        int s = squares[i];
        if (s >= 128)
            continue;
        if (s >= 64) {
            if (target < 0 || !IsOnOpenLinesToOwnKingAndSquare(node, s - 64, target))
                continue;
            s -= 64;
        }
        const int value = board_scratch::PieceValueOf(node.m_squares[s]);
        if (value < bestValue) {
            bestValue = value;
            best = s;
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t PickLeastValuablePieceSquare(const TChessboard& node, uint8_t count, const uint8_t* list)
{
    return SelectCheapestPiece(node, count, list, -1);
}
