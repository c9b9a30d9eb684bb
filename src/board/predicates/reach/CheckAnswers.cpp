#include "board/predicates/reach/CheckAnswers.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/EnPassantTakers.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/reach/InterposerSearch.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using geometry::DIR_NONE;
using geometry::g_Direction;
using geometry::kDirStep;

bool CanWhiteAnswerCheck(TChessboard& b)
{
    if (HasWhiteKingFlightSquare(b))
        return true;
    const int checker = b.m_whiteKingChecker;
    if (checker == DOUBLE_CHECK || checker < 0)
        return false;
    uint8_t takers[MAX_ATTACKERS + 1];
    if (b.ListWhitePiecesAttackingSquareDirect(SquareFile(checker), SquareRank(checker), takers) > 0)
        return true;
    const int king = b.WhiteKingSquare();
    const int d = g_Direction[king][checker];
    if (d != DIR_NONE && SquareDistance(king, checker) >= 2) {
        // Nearest the king first: a man other than the king that can step
        // between.
        for (int t = king + kDirStep[d]; t != checker; t += kDirStep[d]) {
            int8_t found[2];
            if (FindWhitePieceReachingEmptySquare(b, SquareFile(t), SquareRank(t), found))
                return true;
        }
    }
    // En passant of the pawn that has just stepped twice to give check.
    return ListWhiteEnPassantTakers(b, checker, TEnPassantTest::Legal) != 0;
}

bool HasWhiteQueenSafeLine(TChessboard& b, int square)
{
    const int king = b.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0)
                continue;
            int f = SquareFile(square) + df, r = SquareRank(square) + dr;
            if (!OnBoard(f, r) || attacker_scan::IsPinnedFor<true>(b, square, MakeSquare(f, r)))
                continue;
            for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                const int t = MakeSquare(f, r);
                const TPieceCode code = b.m_squares[t];
                if (code == BLACK_QUEEN)
                    return true;
                if (IsWhitePiece(code))
                    break;
                bool bReached;
                {
                    board_scratch::TLiftedMan lifted(b, square);
                    uint8_t reacher;
                    bReached = b.FindBlackPieceReachingSquare(f, r, &reacher);
                }
                if (!bReached) {
                    if (SquareDistance(king, t) >= 2)
                        return true;
                    // More than one: another white man guards it.
                    uint8_t guards[32];
                    if (GetWhitePiecesReachingSquare(b, f, r, guards) > 1)
                        return true;
                }
                if (code != EMPTY)
                    break;
            }
        }
    return false;
}

// The black men (the king among them) with a legal move, in square order.
uint8_t ListMobileBlackPieces(TChessboard& b, TSquareList* set)
{
    if (b.IsWhiteToMove())
        return ListMobileBlackPieces(board_scratch::MakePassChild(b, b.WhiteKingSquare()), set);
    // After a pass made in check the checking man could take the white king.
    const TChessboard* parent = b.m_pParent;
    const int passChecker = parent && b.m_lastMove.m_from == b.m_lastMove.m_to && parent->m_whiteKingChecker != NO_CHECK
                                ? parent->m_whiteKingChecker
                                : -1;
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackPiece(b.m_squares[s]) || b.m_squares[s] == MARKED_EMPTY)
            continue;
        bool bMobile = s == passChecker;
        if (!bMobile) {
            TMove moves[MOVE_LIST_SIZE];
            const uint8_t k = b.GenerateBlackMovesFromSquare(s, moves);
            bMobile = FilterLegalBlackMoves(b, moves, k) > 0;
        }
        if (bMobile) {
            if (set)
                AppendSquareOnce(*set, static_cast<uint8_t>(s));
            ++n;
        }
    }
    return static_cast<uint8_t>(n);
}

// Black's men with a legal move after a White pass: 0 when Black has none.
int8_t TestBlackLegalOnPlySlot(TChessboard& b)
{
    return static_cast<int8_t>(ListMobileBlackPieces(b, nullptr));
}

bool CanWhiteCaptureCheckerOrInterpose(TChessboard& b)
{
    const int checker = b.m_whiteKingChecker;
    if (checker < 0 || checker == DOUBLE_CHECK)
        return false;
    if (TestWhiteKingNeighbourhoodForSquare(b, checker))
        return true;
    const int king = b.WhiteKingSquare();
    const int d = g_Direction[king][checker];
    if (d == DIR_NONE || SquareDistance(king, checker) < 2)
        return false;
    for (int t = king + kDirStep[d]; t != checker; t += kDirStep[d]) {
        TAttackerSquare movers[MAX_ATTACKERS + 2];
        const int count = b.ListWhitePiecesForInterposition(SquareFile(t), SquareRank(t), movers);
        for (int i = 0; i < count; ++i)
            if (!attacker_scan::IsPinnedFor<true>(b, MakeSquare(movers[i].m_file, movers[i].m_rank), t))
                return true;
    }
    return false;
}
