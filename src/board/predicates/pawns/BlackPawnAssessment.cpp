#include "board/predicates/pawns/BlackPawnAssessment.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/EnPassantTakers.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/MovesOntoSquare.h"

namespace {

using endgame_material::WhiteOfficers;
using endgame_material::BlackOfficers;

// The squares below the path square: no white king, white pawn or black
// pawn on the pawn's and the neighbouring files.
bool IsClearBelow(const TChessboard& node, int f, int i)
{
    for (int r = 0; r < i; ++r)
        for (int x = std::max(f - 1, 0); x <= std::min(f + 1, 7); ++x) {
            const TPieceCode code = node.m_squares[x + 8 * r];
            if (code == WHITE_KING || code == WHITE_PAWN || code == BLACK_PAWN)
                return false;
        }
    return true;
}

bool IsStrict(TChessboard& node)
{
    const int w = WhiteOfficers(node);
    if (w == 1)
        return true;
    if (w == 2) {
        const int heavy = node.m_nBlackRooks + node.m_nBlackQueens;
        if (node.m_nWhiteRooks + node.m_nWhiteQueens == 0 || BlackOfficers(node) + (heavy >= 2 ? 1 : 0) >= 4)
            return true;
    }
    if ((node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && BlackOfficers(node) > 0) {
        int low = 0;
        for (int s = 0; s < 24; ++s)
            low += node.m_squares[s] == BLACK_PAWN;
        if (low >= 3)
            return true;
    }
    const int black = material::BlackOfficerValue(node);
    const int white = material::WhiteOfficerValue(node);
    if (black < 11)
        return false;
    const int m = static_cast<int>(CountBlackMaterialNotAttacked(node)) - node.m_nBlackPawns;
    if (m < 11 || m < white * 3 / 2)
        return false;
    board_scratch::TLiftedMan lifted(node, node.BlackKingSquare());
    return CountBlackKingFlightSquares(node) >= 3;
}

// White to move: can White take the pawn, or is it contested?
int8_t AssessWhiteTurn(TChessboard& node, int f, int r)
{
    const int s = f + 8 * r, wk = node.WhiteKingSquare();
    if (SquareDistance(s, wk) <= 1) {
        board_scratch::TLiftedMan lifted(node, wk);
        if (!IsSquareAttackedByBlack(node, f, r))
            return -2;
    }
    if (node.CanWhitePawnCaptureOn(f, r))
        return -2;
    uint8_t list[MAX_ATTACKERS * 2 + 2];
    const uint8_t n = ListWhitePiecesReachingSquareDeep(node, f, r, list);
    bool bFree = false;
    for (uint8_t i = 0; i < n; ++i)
        bFree = bFree || list[i] < 64;
    if (!bFree)
        return 1;
    if (node.m_squares[s] != BLACK_PAWN || WhiteOfficers(node) != 1)
        return -2;
    if (node.m_nBlackPawns > 0 && r < 6)
        for (const int side : {-1, 1}) {
            const int df = f + side;
            if (OnBoard(df, r + 1) && node.m_squares[df + 8 * (r + 1)] == BLACK_PAWN &&
                !attacker_scan::IsPinnedFor<false>(node, df + 8 * (r + 1), s))
                return -1;
        }
    if (SquareDistance(s, node.BlackKingSquare()) <= 1 && n <= 1)
        return -1;
    if (n == 1 && !KeepsPromotionSquaresGuarded(node, list[0] & 63, s))
        return -1;
    return -2;
}

// The white man blockading q = (f, i): 0, with the flag where it holds alone.
int8_t Blockade(const TChessboard& node, int f, int i, bool bStrict, uint8_t* pBlockade)
{
    const TPieceCode blocker = node.m_squares[f + 8 * i];
    if (pBlockade && bStrict && blocker != WHITE_KING && blocker != WHITE_PAWN && IsClearBelow(node, f, i) &&
        !IsSquareAttackedByWhite(node, f, i))
        *pBlockade = 1;
    return 0;
}

// A white man stands on the promotion square (f, 0) before the pawn: it
// holds there by the king's or a man's cover, or by White's grip on the
// pawn's square.
bool IsPromotionSquareHeld(TChessboard& node, int f)
{
    const int bk = node.BlackKingSquare();
    int covered = -1;
    bool bAskDefence = true;
    if (SquareDistance(bk, f) == 1) {
        covered = IsSquareAttackedByWhite(node, f, 0) ? 1 : 0;
        bAskDefence = covered == 1;
    }
    if (bAskDefence && !IsSquareAttackedByBlackExceptKing(node, f, 0))
        return true;
    if (SquareDistance(bk, f + 8) > 1 && !IsSquareAttackedByBlackExceptKing(node, f, 1) && IsSquareAttackedByWhite(node, f, 1))
        return true;
    if (covered < 0)
        covered = IsSquareAttackedByWhite(node, f, 0) ? 1 : 0;
    return covered == 1;
}

} // namespace

int8_t AssessBlackPawn(TChessboard& node, int file, int rank, uint8_t* pBlockade)
{
    if (!OnBoard(file, rank))
        return 0;
    int8_t result = 1;
    if (node.IsWhiteToMove()) {
        result = AssessWhiteTurn(node, file, rank);
    } else if (rank > 0) {
        for (const int side : {-1, 1}) {
            const int cf = file + side, cr = rank - 1;
            if (!OnBoard(cf, cr) || !IsWhitePiece(node.m_squares[cf + 8 * cr]))
                continue;
            if (rank == 1 || AssessBlackPawn(node, cf, cr, nullptr) != 0) {
                board_scratch::TSquareOverride emptied(node, file + 8 * rank, EMPTY);
                if (!IsSquareCoveredByWhite(node, cf, cr))
                    return 1;
            }
        }
    }
    const bool bStrict = IsStrict(node);
    for (int i = rank - 1; i >= 0; --i) {
        const int q = file + 8 * i;
        const TPieceCode code = node.m_squares[q];
        if (IsWhitePiece(code)) {
            if (i == 0 && rank == 1 && bStrict && !IsPromotionSquareHeld(node, file)) {
                TMove moves[MOVE_LIST_SIZE];
                if (GenerateWhiteMovesToSquare(node, q, moves) == 0)
                    return -1;
            }
            return Blockade(node, file, i, bStrict, pBlockade);
        }
        if (code == BLACK_PAWN)
            return 0;
        uint8_t reach[MAX_ATTACKERS * 2 + 2];
        uint8_t n;
        if (bStrict) {
            n = ListWhitePiecesReachingSquareExt(node, file, i, reach);
        } else {
            uint8_t deep[MAX_ATTACKERS * 2 + 2];
            const uint8_t k = ListWhitePiecesReachingSquareDeep(node, file, i, deep);
            n = 0;
            for (uint8_t j = 0; j < k; ++j)
                if (deep[j] < 64)
                    reach[n++] = deep[j];
        }
        if (n > 0) {
            if (!bStrict)
                return 0;
            bool bPawn = false;
            for (uint8_t j = 0; j < n; ++j)
                bPawn = bPawn || node.m_squares[reach[j] & 63] == WHITE_PAWN;
            if (bPawn)
                return 0;
            if (IsSquareAttackedByBlackExceptKing(node, file, i)) {
                result = -1;
            } else if (n > 1) {
                return 0;
            } else if (SquareDistance(node.BlackKingSquare(), q) > 1 || SquareDistance(node.WhiteKingSquare(), q) <= 1) {
                if (pBlockade && IsClearBelow(node, file, i))
                    *pBlockade = 1;
                return 0;
            } else {
                result = -1;
            }
        }
        if (SquareDistance(node.WhiteKingSquare(), q) == 1 && !IsSquareAttackedByBlack(node, file, i))
            return 0;
    }
    return result;
}

void CollectBlackPawnDataEx(TChessboard& node, TSquareList& pawns, uint8_t* tags, TSquareList& blockaded)
{
    const int wk = node.WhiteKingSquare();
    for (int s = 0; s < 64; ++s) {
        if (node.m_squares[s] != BLACK_PAWN)
            continue;
        uint8_t flag = 0;
        const int8_t x = AssessBlackPawn(node, s & 7, s >> 3, &flag);
        if (x == 0) {
            if (flag && blockaded.m_nCount < TSquareList::CAPACITY && !blockaded.Holds(static_cast<uint8_t>(s)))
                blockaded.m_squares[blockaded.m_nCount++] = static_cast<uint8_t>(s);
            continue;
        }
        const auto kingTakes = [&] {
            if (SquareDistance(s, wk) > 1)
                return false;
            board_scratch::TLiftedMan lifted(node, wk);
            return !IsSquareAttackedByBlack(node, s & 7, s >> 3);
        };
        bool bTakeable;
        if (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != s) {
            bTakeable = kingTakes();
        } else {
            bTakeable = kingTakes();
            if (!bTakeable) {
                uint8_t reach[MAX_ATTACKERS * 2 + 2];
                const uint8_t n = ListWhitePiecesReachingSquareDeep(node, s & 7, s >> 3, reach);
                for (uint8_t i = 0; i < n && !bTakeable; ++i)
                    bTakeable = reach[i] < 64;
            }
            bTakeable = bTakeable || ListWhiteEnPassantTakers(node, s, TEnPassantTest::KingNotExposed) != 0;
        }
        const uint8_t tag = !bTakeable ? 0 : TestWhiteKingNeighbourhoodForSquare(node, s) ? 2 : 1;
        if (pawns.m_nCount < TSquareList::CAPACITY && !pawns.Holds(static_cast<uint8_t>(s))) {
            tags[pawns.m_nCount] = tag;
            pawns.m_squares[pawns.m_nCount++] = static_cast<uint8_t>(s);
        }
    }
}

void CollectBlackPawnData(TChessboard& node, TSquareList& pawns, TSquareList& blockaded)
{
    uint8_t tags[TSquareList::CAPACITY + 1];
    CollectBlackPawnDataEx(node, pawns, tags, blockaded);
}
