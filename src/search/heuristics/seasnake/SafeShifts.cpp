// Can the piece on a square be shifted along ranks and files to squares
// where it is safe: White gets no quick mate after the shift, judged with
// White's cheapest guard of the square and Black's attackers of it.

#include "search/heuristics/seasnake/SafeShifts.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/ShiftServices.h"
#include "search/short/RelocationProbes.h"
#include "search/short/ShortSolvers.h"

namespace {

int ValueOf(const TChessboard& node, int square)
{
    return board_scratch::PieceValueOf(node.m_squares[square & 63]);
}

// A shift onto a king or onto a man of the shifted piece's own side is no
// shift at all: the piece cannot go there, so the square is never a safe one
// (the mate question would find no searchable position and prove nothing).
bool IsSafeShift(TChessboard& node, int t, int s)
{
    if (s != t) {
        const TPieceCode target = node.m_squares[s];
        const TPieceCode piece = node.m_squares[t];
        if (target == WHITE_KING || target == BLACK_KING || (IsWhitePiece(target) && IsWhitePiece(piece)) ||
            (IsBlackPiece(target) && IsBlackPiece(piece)))
            return false;
    }
    return !IsShortMateAfterRelocation(node, t & 7, t >> 3, s & 7, s >> 3);
}

void Append(TSquareList& list, int square)
{
    if (list.m_nCount < TSquareList::CAPACITY && !list.Holds(static_cast<uint8_t>(square)))
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(square);
}

uint8_t BlackAttackersOf(const TChessboard& node, int s, uint8_t* out)
{
    return node.ListBlackPiecesAttackingSquareExt(s & 7, s >> 3, out);
}

} // namespace

bool IsWhitePieceLoose(TChessboard& node, int file, int rank, const TSquareList& excluded, TSquareList& guards,
                       const TSquareList64& aux)
{
    const int s = file + 8 * rank;
    uint8_t attackers[MAX_ATTACKERS * 2 + 2];
    const uint8_t nAttackers = BlackAttackersOf(node, s, attackers);
    int outside = 0;
    for (uint8_t i = 0; i < nAttackers; ++i) {
        const int a = attackers[i] & 63;
        outside += !excluded.Holds(static_cast<uint8_t>(a)) && !aux.Holds(a);
    }
    if (outside > 1)
        return true;
    uint8_t reaching[MAX_ATTACKERS * 2 + 2];
    const uint8_t n = ListWhitePiecesReachingSquareDeep(node, file, rank, reaching);
    for (uint8_t i = 0; i < n; ++i) {
        const int g = reaching[i] & 63;
        if (g == node.WhiteKingSquare() || excluded.Holds(static_cast<uint8_t>(g)))
            continue;
        Append(guards, g);
        return false;
    }
    return true;
}

bool IsShiftSafe(TChessboard& node, int s, int t, const TSquareList& excluded)
{
    if (s < 0 || s > 63 || t < 0 || t > 63)
        return false;
    uint8_t reaching[MAX_ATTACKERS * 2 + 2];
    const uint8_t n = ListWhitePiecesReachingSquareDeep(node, s & 7, s >> 3, reaching);
    int guard = -1, guardValue = 99;
    for (uint8_t i = 0; i < n; ++i) {
        const int g = reaching[i];
        if (g >= 64 || excluded.Holds(static_cast<uint8_t>(g)))
            continue;
        if (ValueOf(node, g) < guardValue) {
            guardValue = ValueOf(node, g);
            guard = g;
        }
    }
    if (guard < 0)
        return IsSafeShift(node, t, s);
    if (node.m_squares[guard] == WHITE_PAWN && (n > 1 || SquareDistance(node.BlackKingSquare(), s) > 1))
        return false;
    uint8_t attackers[MAX_ATTACKERS * 2 + 2];
    const uint8_t nAttackers = BlackAttackersOf(node, s, attackers);
    if (nAttackers == 0 || (nAttackers == 1 && (attackers[0] & 63) == t))
        return false;
    return IsSafeShift(node, t, s);
}

bool IsShiftSafeNoting(TChessboard& node, int s, int t, TSquareList& guards)
{
    if (s < 0 || s > 63 || t < 0 || t > 63)
        return false;
    uint8_t reaching[MAX_ATTACKERS * 2 + 2];
    const uint8_t n = ListWhitePiecesReachingSquareDeep(node, s & 7, s >> 3, reaching);
    const uint8_t guard = SelectCheapestPiece(node, n, reaching, t);
    if (guard == 255)
        return IsSafeShift(node, t, s);
    if (node.m_squares[guard] == WHITE_PAWN) {
        Append(guards, guard);
        return false;
    }
    uint8_t attackers[MAX_ATTACKERS * 2 + 2];
    const uint8_t nAttackers = BlackAttackersOf(node, s, attackers);
    if (nAttackers == 0) {
        Append(guards, guard);
        return false;
    }
    if (nAttackers == 1 && (attackers[0] & 63) == t)
        return false;
    return IsSafeShift(node, t, s);
}

bool HasSafeShiftOnLines(TChessboard& node, int origin, int t, TSquareList& guards)
{
    if (origin < 0 || origin > 63 || t < 0 || t > 63)
        return false;
    const TSquareList saved = guards;
    static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : kSteps) {
        for (int f = (origin & 7) + step[0], r = (origin >> 3) + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += step[0], r += step[1]) {
            const int s = f + 8 * r;
            const TPieceCode code = node.m_squares[s];
            if (IsBlackPiece(code))
                break;
            if (IsWhitePiece(code)) {
                if ((code & KIND_ROOK) == KIND_ROOK && code != WHITE_KING) {
                    guards = saved;
                    return true;
                }
                if (IsShiftSafeNoting(node, s, t, guards)) {
                    guards = saved;
                    return true;
                }
                break;
            }
            if (SquareDistance(s, t) <= 1)
                continue;
            if (IsShiftSafeNoting(node, s, t, guards)) {
                guards = saved;
                return true;
            }
        }
    }
    return false;
}

bool IsPieceBoxedIn(TChessboard& node, int t, TSquareList& visited, const TSquareList& excluded, TSquareList& guards,
                    TSquareList64& aux)
{
    if (t < 0 || t > 63)
        return false;
    Append(visited, t);
    if (HasSafeShiftOnLines(node, t, t, guards))
        return false;
    static constexpr int kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : kSteps) {
        const int f = (t & 7) + step[0], r = (t >> 3) + step[1];
        if (!OnBoard(f, r))
            continue;
        const int n = f + 8 * r;
        const TPieceCode code = node.m_squares[n];
        if (IsWhitePiece(code)) {
            if (IsWhitePieceLoose(node, f, r, excluded, guards, aux))
                return false;
        } else if (code == EMPTY && IsShiftSafe(node, n, t, excluded)) {
            Append(visited, n);
            if (HasSafeShiftOnLines(node, n, t, guards))
                return false;
        }
    }
    return true;
}

bool AreSafeShiftsConfined(TChessboard& node, int t, TSquareList& found, const TSquareList& excluded)
{
    if (t < 0 || t > 63)
        return false;
    const int c0 = IsShiftSafe(node, t, t, excluded) ? 1 : 0;
    int queue[64], head = 0, tail = 0;
    queue[tail++] = t;
    bool fileWalked[8] = {}, rankWalked[8] = {};
    TSquareList safeFiles, safeRanks;
    bool bQueued[64] = {};
    bQueued[t] = true;
    while (head < tail) {
        const int q = queue[head++];
        for (const bool bFile : {true, false}) {
            const int line = bFile ? (q & 7) : (q >> 3);
            bool& walked = bFile ? fileWalked[line] : rankWalked[line];
            if (walked)
                continue;
            walked = true;
            int onLine = 0;
            for (const int dir : {-1, 1}) {
                for (int k = (bFile ? (q >> 3) : (q & 7)) + dir; k >= 0 && k < 8; k += dir) {
                    const int s = bFile ? (q & 7) + 8 * k : k + 8 * (q >> 3);
                    const TPieceCode code = node.m_squares[s];
                    if (IsBlackPiece(code))
                        break;
                    if (IsShiftSafe(node, s, t, excluded)) {
                        Append(found, s);
                        if (!bQueued[s] && tail < 64) {
                            bQueued[s] = true;
                            queue[tail++] = s;
                        }
                        Append(bFile ? safeFiles : safeRanks, line);
                        ++onLine;
                        if ((bFile ? safeFiles : safeRanks).m_nCount >= 2 || c0 + onLine > 2)
                            return false;
                    }
                    if (IsWhitePiece(code))
                        break;
                }
            }
        }
    }
    return true;
}
