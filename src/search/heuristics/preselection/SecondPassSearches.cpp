// The small searches and floods of the analysis pass: material won by
// force, promotion lines, the black bishop's race to its king, a safe
// capture of a black officer, and two reach tests.

#include "search/heuristics/preselection/SecondPassSearches.h"

#include <algorithm>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardTables.h"
#include "board/node/CapturedMan.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/predicates/figures/BlackCounterplay.h"
#include "board/predicates/reach/BlackCaptureValue.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "board/predicates/figures/ProfitableCaptures.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "search/heuristics/preselection/MaterialGainSearches.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/reach/WhiteMenTakingOnSquare.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/MovesOntoSquare.h"

using geometry::g_KingTargets;
using geometry::TKingTargets;

namespace {

int ValueOf(TPieceCode code) { return board_scratch::PieceValueOf(code); }

// What a promotion adds: the new man's value less the pawn's.
int PromotionGain(const TMove& move)
{
    const uint8_t kind = move.PromotionKind();
    return kind ? g_PieceValue[kind] - 1 : 0;
}

// The white man standing on a Black reply's to-square, which is what the
// material counts charge to the reply (a pass and an en-passant capture take
// nothing by them).
TPieceCode TakenByReply(const TChessboard& node, const TMove& reply)
{
    return reply.m_from == reply.m_to ? TPieceCode{EMPTY} : node.m_squares[reply.m_to];
}

bool HasBlackOfficer(const TChessboard& b) { return endgame_material::BlackOfficers(b) != 0; }

bool IsWhiteOfficer(TPieceCode code)
{
    const int kind = PieceKind(code);
    return IsWhitePiece(code) && (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT);
}

void StoreOnce(TMove* out, uint8_t& n, const TMove& move)
{
    if (std::find(out, out + n, move) == out + n)
        out[n++] = move;
}

// White's men that can move to the square, pinned ones left out.
uint8_t ListWhiteMenMovingTo(const TChessboard& b, int square, uint8_t* out)
{
    uint8_t all[MAX_ATTACKERS * 2];
    const uint8_t n = GetWhitePiecesReachingSquare2(b, SquareFile(square), SquareRank(square), all);
    uint8_t k = 0;
    for (uint8_t i = 0; i < n; ++i)
        if (!(all[i] & 0x40))
            out[k++] = static_cast<uint8_t>(all[i] & 63);
    return k;
}

// ---- material won by force

uint8_t SearchMaterialWin(TChessboard& node, int plies, int target, int gain, TMove* out)
{
    TMove moves[MOVE_LIST_SIZE];
    if (plies & 1) {
        const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
        uint8_t stored = 0;
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            TChessboard& child = walk.Child();
            const uint8_t i = static_cast<uint8_t>(walk.Index());
            const int sum = gain + ValueOf(CapturedByWhiteMove(node, moves[i])) + PromotionGain(moves[i]);
            bool bWins = false;
            if (sum >= target) {
                const int v = sum - std::max<int>(GetBestBlackPromotionGain(child), GetBestBlackCaptureValue(child));
                bWins = v >= target && !(HasBlackOfficer(child) && v < 11);
            }
            if (!bWins && plies > 1)
                bWins = SearchMaterialWin(child, plies - 1, target, sum, nullptr) != 0;
            if (!bWins)
                continue;
            if (!out)
                return 1;
            out[stored++] = moves[i];
        }
        return stored;
    }
    const uint8_t n = GenerateBlackMovesBySquare(node, moves);
    TLegalBlackReplies walk(node, moves, n);
    while (walk.Next()) {
        const int loss = ValueOf(TakenByReply(node, walk.Reply())) + PromotionGain(walk.Reply());
        if (!SearchMaterialWin(walk.Child(), plies - 1, target, gain - loss, nullptr))
            return 0;
    }
    if (walk.Refuted())
        return 0;
    return walk.AnyMade() || node.m_blackKingChecker != NO_CHECK ? 1 : 0;
}

// ---- promotion lines

// The forcing test of the deficit is worth asking: nothing left to win, a
// point against a lone officer or bare pawns, or a lone officer worth the
// deficit.
bool AsksForcingTest(const TChessboard& b, int deficit)
{
    if (deficit >= 10)
        return false;
    if (deficit <= 0)
        return true;
    const int officers = endgame_material::BlackOfficers(b);
    if (deficit == 1)
        return officers == 1 || (officers == 0 && b.m_nBlackPawns > 0);
    if (officers != 1)
        return false;
    if (deficit <= 3)
        return true;
    if (deficit <= 5)
        return b.m_nBlackQueens + b.m_nBlackRooks == 1;
    return b.m_nBlackQueens == 1;
}

bool HoldsMaterialRule(TChessboard& b, int balance)
{
    const int deficit = 4 - balance;
    return AsksForcingTest(b, deficit) && CanWhiteForceMaterialGain(b, 3, static_cast<int16_t>(deficit), 0);
}

bool HasWhitePawnOnSeventh(const TChessboard& b)
{
    for (int s = 48; s < 56; ++s)
        if (b.m_squares[s] == WHITE_PAWN)
            return true;
    return false;
}

// White's moves onto a square holding a black man: the check-aware list of
// the moves onto it, or, when that has none, every move ending there (the
// pieces its tracked squares miss, en passant).
int WhiteMovesTaking(const TChessboard& b, int square, TMove* out)
{
    const int n = GenerateWhiteMovesOntoSquare(b, square, out);
    return n ? n : GenerateWhiteMovesToSquare(b, square, out);
}

// The candidates of a White node out of check: the lines of the seventh-rank
// pawns, then the captures of Black's officers.
int CollectPromotionCandidates(TChessboard& b, TMove* out)
{
    int n = 0;
    for (int p = 48; p < 56; ++p) {
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        const int promotion = p + 8;
        uint8_t guards[MAX_ATTACKERS * 2];
        const uint8_t nGuards = TestPawnSupportNearSquare(b, SquareFile(promotion), 7, guards);
        if (nGuards >= 2)
            continue;
        if (nGuards == 1)
            n += WhiteMovesTaking(b, guards[0] & 63, out + n);
        const TPieceCode there = b.m_squares[promotion];
        if (IsWhitePiece(there))
            n += b.GenerateWhiteMovesFromSquare(promotion, out + n);
        else if (IsBlackPiece(there))
            n += WhiteMovesTaking(b, promotion, out + n);
        if (n > MAX_MOVES - 64)
            return n;
    }
    uint8_t pairs[2 * MAX_MOVES];
    int nPairs = 0;
    for (int q = 0; q < 64 && nPairs < MAX_MOVES - 16; ++q) {
        if (!IsBlackOfficer(b.m_squares[q]))
            continue;
        uint8_t takers[MAX_ATTACKERS * 2];
        const uint8_t k = CanBlackPieceDefendSquareExt(b, SquareFile(q), SquareRank(q), takers);
        for (uint8_t i = 0; i < k && nPairs < MAX_MOVES; ++i) {
            pairs[2 * nPairs] = takers[i];
            pairs[2 * nPairs++ + 1] = static_cast<uint8_t>(q);
        }
    }
    for (int i = 0; i < nPairs && n <= MAX_MOVES - 4; ++i) {
        const uint8_t s = pairs[2 * i], q = pairs[2 * i + 1];
        const bool bPawn = b.m_squares[s] == WHITE_PAWN;
        if (bPawn && SquareRank(s) == 6) {
            for (uint8_t kind : {KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT})
                out[n++] = PackMove(s, q, kind);
        } else {
            // A pawn beside the officer takes it en passant, landing behind it.
            const bool bEnPassant = bPawn && SquareRank(s) == SquareRank(q);
            out[n++] = PackMove(s, static_cast<uint8_t>(bEnPassant ? q + 8 : q));
        }
    }
    return n;
}

uint8_t SearchPromotionWhite(TChessboard& node, int plies, TMove* out, int balance)
{
    const bool bBareOfficers = balance >= 4 && !HasBlackOfficer(node);
    if (!out && node.m_shPliesLeft >= 2 && (bBareOfficers || HoldsMaterialRule(node, balance)))
        return 1;
    TMove candidates[MOVE_LIST_SIZE];
    int n;
    if (node.m_whiteKingChecker != NO_CHECK) {
        if (plies == 1 || !HasWhitePawnOnSeventh(node))
            return 0;
        n = node.GenerateWhiteMovesOutOfCheck(candidates);
    } else {
        if (CanWhitePawnPromoteOnNextMove(node))
            return out ? 0 : 1;
        if (!out && bBareOfficers)
            return 1;
        if (plies == 1)
            return 0;
        n = CollectPromotionCandidates(node, candidates);
    }
    uint8_t stored = 0;
    for (TLegalWhiteMoves walk(node, candidates, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const int i = walk.Index();
        const int won = PromotionGain(candidates[i]) + ValueOf(node.m_squares[candidates[i].m_to]);
        if (!SearchPromotionLines(child, plies - 1, nullptr, balance + won))
            continue;
        if (!out)
            return 1;
        StoreOnce(out, stored, candidates[i]);
    }
    return stored;
}

bool SearchPromotionBlack(TChessboard& node, int plies, int balance)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, replies);
    TLegalBlackReplies walk(node, replies, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        const TMove& reply = walk.Reply();
        const TPieceCode taken = TakenByReply(node, reply);
        const int J = balance - PromotionGain(reply) - ValueOf(taken);
        if (IsWhiteOfficer(taken) && (J < 4 || HasBlackOfficer(child))) {
            // Black took back an officer: White must have the material
            // rule's forcing line, or mate at once.
            if (!(plies > 2 && HoldsMaterialRule(child, J))) {
                if (!FindMateInOne(child))
                    return false;
                continue;
            }
        }
        const int to = reply.m_to;
        // The check is harmless only after a reply that took nothing: an
        // en-passant capture took a pawn, though it counts for nothing in J.
        const bool bHarmlessCheck = child.m_whiteKingChecker != NO_CHECK && CapturedByBlackMove(node, reply) == EMPTY &&
                                    child.m_nBlackRooks + child.m_nBlackQueens == 0 &&
                                    CountWhiteKingFlightSquares(child) >= 4 &&
                                    !CanBlackManTakeWhitePawnOnSeventh(child, to) &&
                                    !CanWhitePromoteAgainstPiece(child, to);
        if (!bHarmlessCheck && !SearchPromotionLines(child, plies - 1, nullptr, J))
            return false;
    }
    return !walk.Refuted();
}

// ---- the bishop's race

void SpreadBishopDistances(TChessboard& b, uint8_t* table, uint8_t* frontier, int count, int bishop)
{
    uint8_t next[64];
    while (count > 0) {
        int nNext = 0;
        for (int i = 0; i < count; ++i) {
            const int c = frontier[i];
            for (const int df : {-1, 1})
                for (const int dr : {-1, 1})
                    for (int f = SquareFile(c) + df, r = SquareRank(c) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
                         f += df, r += dr) {
                        const int s = MakeSquare(f, r);
                        const TPieceCode code = b.m_squares[s];
                        if (IsBlackPiece(code) && s != bishop)
                            break;
                        if (table[s] == 255) {
                            table[s] = static_cast<uint8_t>(table[c] + 1);
                            bool bJoins = s == bishop;
                            if (!bJoins && !HasGoodCaptureAfterMove(b, f, r, bishop, s)) {
                                bJoins = SquareDistance(s, b.WhiteKingSquare()) != 1;
                                if (!bJoins) {
                                    board_scratch::TLiftedMan lifted(b, bishop);
                                    bJoins = IsSquareAttackedByBlack(b, f, r);
                                }
                            }
                            if (bJoins)
                                next[nNext++] = static_cast<uint8_t>(s);
                        }
                        if (code != EMPTY && code != WHITE_KING)
                            break;
                    }
        }
        std::copy(next, next + nNext, frontier);
        count = nNext;
    }
}

// ---- the safe capture

// White's cheapest man that can move to x takes the black man there without
// losing material.
bool PassesCaptureRule(TChessboard& b, int x)
{
    uint8_t takers[MAX_ATTACKERS * 2];
    uint8_t n = ListWhiteMenMovingTo(b, x, takers);
    if (b.m_specialHeuristics & SH_SWEEPINGWHITEROOK)
        n = static_cast<uint8_t>(std::remove_if(takers, takers + n, [&](uint8_t s) { return b.m_squares[s] != WHITE_ROOK; }) - takers);
    if (n == 0)
        return false;
    int a = takers[0];
    for (uint8_t i = 1; i < n; ++i)
        if (ValueOf(b.m_squares[takers[i]]) < ValueOf(b.m_squares[a]))
            a = takers[i];
    const int xf = SquareFile(x), xr = SquareRank(x);
    bool bWins = ValueOf(b.m_squares[x]) > ValueOf(b.m_squares[a]);
    if (!bWins) {
        uint8_t retaker;
        if (n == 1) {
            board_scratch::TLiftedMan lifted(b, a);
            bWins = !b.FindBlackPieceReachingSquare(xf, xr, &retaker);
        } else {
            bWins = !b.FindBlackPieceReachingSquare(xf, xr, &retaker);
        }
        bWins = bWins && (n > 1 || SquareDistance(x, b.BlackKingSquare()) > 1);
    }
    return bWins && !CanBlackCaptureAfterWhiteMove(b, a, x);
}

} // namespace

uint8_t FindMaterialWinningMoves(TChessboard& node, int plies, int target, int gain, TMove* out)
{
    return SearchMaterialWin(node, plies, target, gain, out);
}

uint8_t SearchPromotionLines(TChessboard& node, int plies, TMove* out, int balance)
{
    if (plies <= 0)
        return 0;
    if (plies & 1)
        return SearchPromotionWhite(node, plies, out, balance);
    return SearchPromotionBlack(node, plies, balance) ? 1 : 0;
}

uint8_t GetBishopRaceValue(TChessboard& node, int bishop, int lifted)
{
    if (bishop < 0 || bishop > 63)
        return 255;
    board_scratch::TLiftedMan liftedMan(node, lifted);
    const int colour = (SquareFile(bishop) + SquareRank(bishop)) & 1;
    uint8_t best = 255;
    const TKingTargets& around = g_KingTargets[node.BlackKingSquare()];
    for (int k = 0; k < around.m_nTargets; ++k) {
        const int s = around.m_targets[k];
        if (((SquareFile(s) + SquareRank(s)) & 1) != colour || IsBlackPiece(node.m_squares[s]))
            continue;
        uint8_t table[64];
        std::fill(std::begin(table), std::end(table), uint8_t{255});
        table[s] = 0;
        uint8_t frontier[64] = {static_cast<uint8_t>(s)};
        SpreadBishopDistances(node, table, frontier, 1, bishop);
        best = std::min(best, table[bishop]);
    }
    return best;
}

bool CanWhiteCaptureBlackOfficerSafely(TChessboard& node)
{
    if (node.m_whiteKingChecker != NO_CHECK) {
        const int king = node.WhiteKingSquare();
        const TKingTargets& around = g_KingTargets[king];
        for (int k = 0; k < around.m_nTargets; ++k) {
            const int s = around.m_targets[k];
            if (!IsBlackOfficer(node.m_squares[s]))
                continue;
            bool bProtected;
            {
                board_scratch::TLiftedMan lifted(node, king);
                bProtected = IsSquareAttackedByBlack(node, SquareFile(s), SquareRank(s));
            }
            if (!bProtected && !CanBlackCaptureAfterWhiteMove(node, king, s))
                return true;
        }
        if (node.m_whiteKingChecker == DOUBLE_CHECK)
            return false;
        if (PassesCaptureRule(node, node.m_whiteKingChecker))
            return true;
    }
    for (int s = 0; s < 64; ++s)
        if (IsBlackOfficer(node.m_squares[s]) && PassesCaptureRule(node, s))
            return true;
    return false;
}

bool TestBlackPiecesOnPassColour(const TChessboard& node)
{
    const int mode = node.OneColorPlayMode();
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code) || code == BLACK_KING)
            continue;
        if ((mode == 1 || mode == 2) && ((SquareFile(s) + SquareRank(s)) & 1) != (mode & 1))
            continue;
        if (TestWhiteKingNeighbourhoodForSquare(node, s))
            return true;
    }
    return false;
}

bool IsSquareReachableByOtherWhitePiece(const TChessboard& node, int square, int from)
{
    uint8_t men[MAX_ATTACKERS * 2];
    const uint8_t n = ListWhiteMenMovingTo(node, square, men);
    return n >= 2 || (n == 1 && men[0] != from);
}

bool CanWinLoneBlackOfficerAfterPawnCapture(TChessboard& node, const TMove& move)
{
    const int t = move.m_to, tf = SquareFile(t), tr = SquareRank(t);
    if (SquareDistance(t, node.BlackKingSquare()) < 3 || endgame_material::BlackOfficers(node) != 1)
        return false;
    // A white man diagonally below the target already does the work.
    for (const int df : {-1, 1}) {
        const int f = tf + df;
        if (tr > 0 && f >= 0 && f < 8 && MakeSquare(f, tr - 1) != move.m_from && IsWhitePiece(node.m_squares[MakeSquare(f, tr - 1)]))
            return false;
    }
    int o = 0;
    while (o < 64 && !IsBlackOfficer(node.m_squares[o]))
        ++o;
    if (o == 64)
        return false;
    const int of = SquareFile(o), orank = SquareRank(o);
    if (orank < 6 && node.m_nBlackPawns > 0)
        for (const int df : {-1, 1}) {
            const int f = of + df;
            if (f < 0 || f > 7)
                continue;
            const int p = MakeSquare(f, orank + 1);
            if (node.m_squares[p] == BLACK_PAWN && !IsPawnPinnedToBlackKing(node, p))
                return false;
        }
    // Every white man bearing on o counts, the rear of a battery as well, and
    // with only one nothing is tried; the rear cannot take while the front
    // man stands in its way, so it is not tried itself.
    uint8_t takers[MAX_ATTACKERS * 2];
    const uint8_t n = GetWhitePiecesReachingSquare(node, of, orank, takers);
    if (n < 2)
        return false;
    const bool bKingNear = SquareDistance(o, node.BlackKingSquare()) == 1;
    for (uint8_t i = 0; i < n; ++i) {
        if (takers[i] & TChessboard::ATTACKER_BEHIND)
            continue;
        const int a = takers[i] & 63;
        if (bKingNear && node.m_squares[a] == WHITE_KING)
            continue;
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        const bool bPromotes = node.m_squares[a] == WHITE_PAWN && orank == 7;
        TMove capture = PackMove(static_cast<uint8_t>(a), static_cast<uint8_t>(o), bPromotes ? KIND_QUEEN : 0);
        if (!child.MakeWhiteMove(capture))
            continue;
        uint8_t cover;
        if ((SquareDistance(child.BlackKingSquare(), t) > 3 || child.FindWhitePieceCoveringSquare(tf, tr, &cover)) &&
            !CanBlackContestSquare(child, t))
            return true;
    }
    return false;
}
