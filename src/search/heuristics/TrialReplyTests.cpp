#include "search/heuristics/TrialReplyTests.h"

#include "board/BoardGeometry.h"
#include "board/HeuristicQueries.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "board/SpecialHeuristics.h"
#include "board/predicates/BlackMovesToSquare.h"
#include "board/predicates/GuardedFigureList.h"
#include "board/predicates/PromotionPatterns.h"
#include "search/heuristics/ForcingMoves.h"
#include "search/heuristics/KeyFigureFilter.h"
#include "search/short/ShortSolvers.h"

using namespace geometry;

namespace {

// Some ray from the white king meets first a white man and then a black
// line piece that moves along it.
bool HasWhiteManPinned(const TChessboard& b)
{
    const int king = b.WhiteKingSquare();
    for (int d = 0; d < DIR_COUNT; ++d) {
        bool bWhiteSeen = false;
        for (int f = SquareFile(king) + kDirFile[d], r = SquareRank(king) + kDirRank[d]; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += kDirFile[d], r += kDirRank[d]) {
            const TPieceCode code = b.m_squares[MakeSquare(f, r)];
            if (code == EMPTY)
                continue;
            if (!bWhiteSeen && IsWhitePiece(code)) {
                bWhiteSeen = true;
                continue;
            }
            if (bWhiteSeen && IsBlackPiece(code) && PieceKind(code) != KIND_KING && PieceKind(code) != KIND_PAWN &&
                (code & SliderBit(d)))
                return true;
            break;
        }
    }
    return false;
}

int MobileBlackOfficers(TChessboard& b)
{
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (IsBlackPiece(code) && PieceKind(code) != KIND_KING && PieceKind(code) != KIND_PAWN && EvaluateBlackPieceMobility(b, s))
            ++n;
    }
    return n;
}

int WhiteOfficers(const TChessboard& b)
{
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

// The recapture on s refutes Black's capture (the child after it).
bool IsRecaptureRefuting(TChessboard& g, int s)
{
    if (g.m_nWhiteQueens + g.m_nWhiteRooks == 0 || WhiteOfficers(g) <= 3)
        return false;
    const int f = SquareFile(s), r = SquareRank(s);
    const int king = g.BlackKingSquare();
    if (SquareDistance(king, s) == 1 && !g.IsAttackedWithSquareVacated(f, r, king))
        return false;
    const int8_t checker = g.m_blackKingChecker;
    if (checker == NO_CHECK || checker == s) {
        uint8_t found;
        if (g.FindBlackPieceAttackingSquare(f, r, &found) && (found & 63) != king)
            return false;
    }
    return g.CountWhiteAttackersOfBlackKingZone() > 2 && !g.HasMobileBlackOfficer();
}

bool IsEnPassantPossible(const TChessboard& g)
{
    const TMove& last = g.m_lastMove;
    if (!g.m_pParent || last.m_from == last.m_to)
        return false;
    const TPieceCode mover = g.m_squares[last.m_to];
    if (PieceKind(mover) != KIND_PAWN || std::abs(last.m_to - last.m_from) != 16)
        return false;
    const int8_t checker = g.IsWhiteToMove() ? g.m_whiteKingChecker : g.m_blackKingChecker;
    if (checker != NO_CHECK && checker != last.m_to)
        return false;
    const TPieceCode own = g.IsWhiteToMove() ? WHITE_PAWN : BLACK_PAWN;
    const int f = SquareFile(last.m_to);
    return (f > 0 && g.m_squares[last.m_to - 1] == own) || (f < 7 && g.m_squares[last.m_to + 1] == own);
}

} // namespace

uint8_t IsBlackPawnBlockedForGood(const TChessboard& b, int s, bool bCheckPawn)
{
    if ((bCheckPawn && b.m_squares[s] != BLACK_PAWN) || SquareRank(s) == 0)
        return 0;
    if (b.m_squares[s - 8] == EMPTY && !IsBlackPawnBlockedForGood(b, s - 8, false))
        return 0;
    const int f = SquareFile(s);
    if (f > 0 && IsWhitePiece(b.m_squares[s - 9]) && !IsWhitePiece(b.m_squares[s - 1]) && !IsBlackPawnBlockedForGood(b, s - 9, false))
        return 0;
    if (f < 7 && IsWhitePiece(b.m_squares[s - 7]) && !IsWhitePiece(b.m_squares[s + 1]) && !IsBlackPawnBlockedForGood(b, s - 7, false))
        return 0;
    return 1;
}

uint8_t CheckBlackCaptureOutcome(TChessboard& b, int t, int q)
{
    const uint8_t kind = b.m_squares[q] == BLACK_PAWN && SquareRank(t) == 0 ? KIND_QUEEN : 0;
    TChessboard& child = CopyToChildSlot(b);
    TMove move = MakeMove(static_cast<uint8_t>(q), static_cast<uint8_t>(t), kind);
    const TBlackMoveResult made = child.MakeBlackMove(move, false);
    if (made == BLACK_MOVE_REFUSED)
        return 2;
    if (made == BLACK_MOVE_REFUTES)
        return 0;
    if (FindMateInOne(child))
        return 2;
    if (child.m_whiteKingChecker == NO_CHECK)
        return 0;
    const int8_t checker = child.m_whiteKingChecker;
    child.m_whiteKingChecker = NO_CHECK;
    const bool bMate = FindMateInOne(child);
    child.m_whiteKingChecker = checker;
    if (!bMate)
        return 0;
    return HasWhiteManPinned(child) ? 1 : 0;
}

uint8_t DoBlackRepliesOntoSquareFail(TChessboard& b, int square)
{
    TMove moves[32];
    const uint8_t n = ListLegalBlackMovesToSquare(b, square, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(b);
        TMove move = moves[i];
        const TBlackMoveResult made = child.MakeBlackMove(move, false);
        if (made == BLACK_MOVE_REFUTES || (made == BLACK_MOVE_MADE && !child.HasUncapturableWhiteCheckAfterMove()))
            return 0;
    }
    return 1;
}

uint8_t IsBlackCaptureRefuted(TChessboard& b, int s)
{
    const TPieceCode piece = b.m_squares[s];
    const int officers = WhiteOfficers(b) - 1 + (SquareRank(s) == 7 ? 1 : 0);
    const int heavy = b.m_nWhiteQueens + b.m_nWhiteRooks - (piece > 0x47 ? 1 : 0);
    if (officers <= 3 || heavy < 1)
        return 0;
    if (MobileBlackOfficers(b) >= 2)
        return 0;
    TMove moves[32];
    const uint8_t n = ListLegalBlackMovesToSquare(b, s, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(b);
        TMove move = moves[i];
        const TBlackMoveResult made = child.MakeBlackMove(move, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES)
            return 0;
        TMove answers[32];
        const uint8_t m = child.GenerateWhiteMovesOntoSquare(s, answers);
        bool bRefuted = false;
        for (uint8_t j = 0; j < m && !bRefuted; ++j) {
            TChessboard& g = CopyToChildSlot(child);
            TMove answer = answers[j];
            bRefuted = g.MakeWhiteMove(answer) && IsRecaptureRefuting(g, s);
        }
        if (!bRefuted)
            return 0;
    }
    return 1;
}

uint8_t CanWhiteForcePromotion(TChessboard& b)
{
    if (CanWhitePawnPromoteOnNextMove(b))
        return 1;
    if (!b.m_pContext || b.m_shPliesLeft < 1)
        return 0;
    TMove all[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(b, all);
    TMove candidates[MOVE_LIST_SIZE];
    uint8_t nCandidates = 0;
    for (uint8_t i = 0; i < n; ++i)
        if (b.m_squares[all[i].m_from] == WHITE_PAWN && SquareRank(all[i].m_from) == 5)
            candidates[nCandidates++] = all[i];
    const uint8_t nPawnMoves = nCandidates;
    if (b.m_shPliesLeft >= 2)
        for (uint8_t i = 0; i < n; ++i)
            if (!(b.m_squares[all[i].m_from] == WHITE_PAWN && SquareRank(all[i].m_from) == 5))
                candidates[nCandidates++] = all[i];
    for (uint8_t i = 0; i < nCandidates; ++i) {
        TChessboard& child = CopyToChildSlot(b);
        TMove move = candidates[i];
        if (!child.MakeWhiteMove(move))
            continue;
        const bool bCheck = child.m_blackKingChecker != NO_CHECK;
        if (i >= nPawnMoves && bCheck)
            continue; // only quiet moves beside the sixth-rank pawns' own
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t nReplies = GenerateBlackMovesBySquare(child, replies);
        bool bHolds = true, bMade = false;
        for (uint8_t j = 0; j < nReplies && bHolds; ++j) {
            TChessboard& g = CopyToChildSlot(child);
            TMove reply = replies[j];
            const TBlackMoveResult made = g.MakeBlackMove(reply, false);
            if (made == BLACK_MOVE_REFUSED)
                continue;
            bMade = true;
            bHolds = made == BLACK_MOVE_MADE && CanWhitePawnPromoteOnNextMove(g);
        }
        if (bHolds && (bMade || bCheck))
            return 1;
    }
    return 0;
}

void CollectPositionsAfterOnlyReply(TChessboard& b, std::vector<std::array<uint8_t, 64>>& positions, bool bMateInOne)
{
    if (!b.m_pContext || b.m_shPliesLeft <= 1)
        return;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(b, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(b);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t nReplies = GenerateBlackMovesBySquare(child, replies);
        int escapes = 0, escape = -1;
        bool bEscapeMade = false;
        for (uint8_t j = 0; j < nReplies && escapes < 2; ++j) {
            TChessboard& g = CopyToChildSlot(child);
            TMove reply = replies[j];
            const TBlackMoveResult made = g.MakeBlackMove(reply, false);
            if (made == BLACK_MOVE_REFUSED)
                continue;
            bool bRefuted = false;
            if (made == BLACK_MOVE_MADE)
                bRefuted = bMateInOne || g.m_shPliesLeft <= 1 ? FindMateInOne(g) : FindMateInTwoCapped(g);
            if (!bRefuted) {
                ++escapes;
                escape = j;
                bEscapeMade = made == BLACK_MOVE_MADE;
            }
        }
        if (escapes != 1 || !bEscapeMade)
            continue;
        TChessboard& g = CopyToChildSlot(child);
        TMove reply = replies[escape];
        if (g.MakeBlackMove(reply, false) != BLACK_MOVE_MADE)
            continue;
        if (IsEnPassantPossible(g) || !g.AreCastlingRightsSettled(true) || !g.AreCastlingRightsSettled(false))
            continue;
        std::array<uint8_t, 64> squares;
        for (int s = 0; s < 64; ++s)
            squares[s] = g.m_squares[s];
        positions.push_back(squares);
    }
}

namespace {

int BlackMen(const TChessboard& b)
{
    return b.m_nBlackPawns + b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens;
}

} // namespace

uint8_t TestGuardedFiguresAfterReply(TChessboard& b)
{
    const TChessboard* C = b.m_pParent;
    TChessboard* N = C ? C->m_pParent : nullptr;
    if (!N || !(b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return 0;
    const TMove white = C->m_lastMove, reply = b.m_lastMove;
    if (BlackMen(*C) != BlackMen(*N) || reply.m_to == white.m_to)
        return 0;
    if (b.ProbeBlackReplies(255, 0) || HasSafeForcingWhiteMove(b))
        return 0;
    const int bk = b.BlackKingSquare();
    const int key = (b.m_specialHeuristics & SH_KEYWHITEFIGURE) ? FindKeyLinePiece(b).m_square : NO_SQUARE;
    // Two plies up White stood before the same choice: a man exposed now
    // must have been exposed there already, on the same square.
    TChessboard& before = *N;
    for (int s = 0; s < 64; ++s) {
        if (s == bk || s == key || !IsBlackPiece(b.m_squares[s]) || !b.CanWhiteOccupySquareSafely(s & 7, s >> 3))
            continue;
        if (before.m_squares[s] != b.m_squares[s] || !before.CanWhiteOccupySquareSafely(s & 7, s >> 3))
            return 0;
    }
    const int left = white.m_from;
    if (left >= 48 || b.m_squares[left + 8] != BLACK_PAWN)
        return 0;
    if (b.CanBlackTakeOnSquareWithout(left & 7, left >> 3, reply.m_to))
        return 0;
    return TestBlockingFigures(b, left + 8, left) != FIGURE_STAYS_BLOCKED ? 1 : 0;
}
