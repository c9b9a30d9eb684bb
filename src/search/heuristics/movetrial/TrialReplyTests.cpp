#include "search/heuristics/movetrial/TrialReplyTests.h"

#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/BlackMovesToSquare.h"
#include "board/predicates/figures/FigureMobility.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/heuristics/movetrial/ForcingMoves.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/short/SafeChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/predicates/reach/BlackTakesWithout.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/scans/BlackOfficerRoom.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/SquareOccupation.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/MovesOntoSquare.h"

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

using endgame_material::WhiteOfficers;

// The recapture on s refutes Black's capture (the child after it).
bool IsRecaptureRefuting(TChessboard& g, int s)
{
    if (g.m_nWhiteQueens + g.m_nWhiteRooks == 0 || WhiteOfficers(g) <= 3)
        return false;
    const int f = SquareFile(s), r = SquareRank(s);
    const int king = g.BlackKingSquare();
    if (SquareDistance(king, s) == 1 && !IsAttackedWithSquareVacated(g, f, r, king))
        return false;
    const int8_t checker = g.m_blackKingChecker;
    if (checker == NO_CHECK || checker == s) {
        uint8_t found;
        if (g.FindBlackPieceAttackingSquare(f, r, &found) && (found & 63) != king)
            return false;
    }
    return CountWhiteAttackersOfBlackKingZone(g) > 2 && !HasMobileBlackOfficer(g);
}

// Black's officers free to move about, counted up to two: with two of them
// Black has play elsewhere and the capture is not worth refuting.
int CountBlackOfficersWithRoom(const TChessboard& b)
{
    int n = 0;
    for (int s = 0; s < 64 && n < 2; ++s)
        n += IsBlackOfficer(b.m_squares[s]) && HasBlackOfficerRoom(b, SquareFile(s), SquareRank(s));
    return n;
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
    // The node's own pawn test, which the board's predicates ask as well.
    return IsBlackPawnStuck(b, s, bCheckPawn) ? 1 : 0;
}

uint8_t CheckBlackCaptureOutcome(TChessboard& b, int t, int q)
{
    const uint8_t kind = b.m_squares[q] == BLACK_PAWN && SquareRank(t) == 0 ? KIND_QUEEN : 0;
    TChessboard& child = CopyToChildSlot(b);
    TMove move = PackMove(static_cast<uint8_t>(q), static_cast<uint8_t>(t), kind);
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
    TLegalBlackReplies walk(b, moves, n);
    while (walk.Next())
        if (!HasUncapturableWhiteCheckAfterMove(walk.Child()))
            return 0;
    return walk.Refuted() ? 0 : 1;
}

uint8_t IsBlackCaptureRefuted(TChessboard& b, int s)
{
    const TPieceCode piece = b.m_squares[s];
    // The officers besides the man on s: a pawn there takes none off.
    const bool bOfficerOnS = IsWhitePiece(piece) && IsOfficerKind(PieceKind(piece));
    const int officers = WhiteOfficers(b) - (bOfficerOnS ? 1 : 0) + (SquareRank(s) == 7 ? 1 : 0);
    const int heavy = b.m_nWhiteQueens + b.m_nWhiteRooks - (piece > 0x47 ? 1 : 0);
    if (officers <= 3 || heavy < 1)
        return 0;
    if (CountBlackOfficersWithRoom(b) >= 2)
        return 0;
    TMove moves[32];
    const uint8_t n = ListLegalBlackMovesToSquare(b, s, moves);
    TLegalBlackReplies walk(b, moves, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        TMove answers[32];
        const uint8_t m = GenerateWhiteMovesOntoSquare(child, s, answers);
        bool bRefuted = false;
        for (TLegalWhiteMoves answer(child, answers, m); !bRefuted && answer.Next();)
            bRefuted = IsRecaptureRefuting(answer.Child(), s);
        if (!bRefuted)
            return 0;
    }
    return walk.Refuted() ? 0 : 1;
}

void CollectPositionsAfterOnlyReply(TChessboard& b, std::vector<std::array<uint8_t, 64>>& positions, bool bMateInOne)
{
    if (!b.m_pContext || b.m_shPliesLeft <= 1)
        return;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(b, moves);
    for (TLegalWhiteMoves walk(b, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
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

uint8_t TestGuardedFiguresAfterReply(TChessboard& b)
{
    const TChessboard* C = b.m_pParent;
    TChessboard* N = C ? C->m_pParent : nullptr;
    if (!N || !(b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return 0;
    const TMove white = C->m_lastMove, reply = b.m_lastMove;
    // A capture, en passant included, leaves one man fewer.
    if (endgame_material::AllMen(*C) != endgame_material::AllMen(*N) ||
        reply.m_to == white.m_to)
        return 0;
    if (CanWhiteGiveSafeCheck(b) || HasSafeForcingWhiteMove(b))
        return 0;
    const int bk = b.BlackKingSquare();
    const int key = (b.m_specialHeuristics & SH_KEYWHITEFIGURE) ? FindKeyLinePiece(b).m_square : NO_SQUARE;
    // Two plies up White stood before the same choice: a man exposed now
    // must have been exposed there already, on the same square.
    TChessboard& before = *N;
    for (int s = 0; s < 64; ++s) {
        if (s == bk || s == key || !IsBlackPiece(b.m_squares[s]) || !CanWhiteOccupySquareSafely(b, s & 7, s >> 3))
            continue;
        if (before.m_squares[s] != b.m_squares[s] || !CanWhiteOccupySquareSafely(before, s & 7, s >> 3))
            return 0;
    }
    const int left = white.m_from;
    if (left >= 48 || b.m_squares[left + 8] != BLACK_PAWN)
        return 0;
    if (CanBlackTakeOnSquareWithout(b, left & 7, left >> 3, reply.m_to))
        return 0;
    return TestBlockingFigures(b, left + 8, left) != FIGURE_STAYS_BLOCKED ? 1 : 0;
}

namespace {

// The material risk buys a counter-chance.
void TradeRiskForChance(TMoveTrial& trial)
{
    trial.m_bQueenCheck = 0;
    trial.m_byPieceThreat = 1;
}

// Far from the black king: the one black attacker of the target, newly
// attacked by White, may be a lone defender near its king or lose the
// exchange; after a queen promotion a single nearer attacker leaves play.
void JudgeFarTarget(TChessboard& node, TMoveTrial& trial, const TMove& move, TChessboard& child)
{
    const int t = move.m_to, bk = child.BlackKingSquare();
    uint8_t attackers[40];
    const uint8_t n = child.ListBlackPiecesAttackingSquareExt(t & 7, t >> 3, attackers);
    if (n == 0)
        return;
    if (n == 1) {
        const int q = attackers[0] & 63;
        const bool bNewlyAttacked =
            !IsSquareAttackedByWhite(node, q & 7, q >> 3) && IsSquareAttackedByWhite(child, q & 7, q >> 3);
        if (SquareDistance(q, bk) <= 3 && bNewlyAttacked && WhiteMaterial(child) > 19 && BlackMaterial(child) > 19 &&
            endgame_material::BlackOfficers(child) > 0) {
            int near = 0;
            for (int f = std::max(0, (bk & 7) - 3); f <= std::min(7, (bk & 7) + 3); ++f)
                for (int r = std::max(0, (bk >> 3) - 3); r <= std::min(7, (bk >> 3) + 3); ++r)
                    near += IsBlackOfficer(child.m_squares[f + 8 * r]) ? 1 : 0;
            if (near == 1)
                trial.m_byPieceThreat = 1;
        }
        if (!trial.m_byPieceThreat && bNewlyAttacked) {
            const uint8_t outcome = CheckBlackCaptureOutcome(child, t, q);
            if (outcome == 2)
                trial.m_bQueenCheck = 0;
            else if (outcome == 1)
                trial.m_byPieceThreat = 1;
        }
        return;
    }
    if (move.PromotionKind() != KIND_QUEEN)
        return;
    int real = 0, a = -1;
    for (int i = 0; i < n; ++i)
        if (attackers[i] < 64) {
            ++real;
            a = attackers[i];
        }
    const auto manhattan = [](int x, int y) { return std::abs((x & 7) - (y & 7)) + std::abs((x >> 3) - (y >> 3)); };
    if (real == 1 && a != bk && manhattan(t, bk) > manhattan(a, bk))
        trial.m_byPieceThreat = 1;
}

// Next to the black king, after a capture: material given up against a
// strong attack, or a pawn that can no longer run, pays for itself.
void JudgeNearCapture(TChessboard& node, TMoveTrial& trial, const TMove& move, TChessboard& child, int s)
{
    const int t = move.m_to, bk = child.BlackKingSquare();
    // En passant takes a pawn that stands beside the target square.
    const bool bEnPassant = node.m_squares[move.m_from] == WHITE_PAWN && ((move.m_from ^ t) & 7) != 0 &&
                            node.m_squares[t] == EMPTY;
    const bool bCaptured = !move.IsPass() && (IsBlackPiece(node.m_squares[t]) || bEnPassant);
    if (!bCaptured)
        return;
    const bool bCallerMode = trial.m_byCallerMode != 0;
    const bool bQueenMoved = node.m_squares[move.m_from] == WHITE_QUEEN;
    const auto repliesFail = [&] {
        if (!bCallerMode && DoBlackRepliesOntoSquareFail(child, s))
            TradeRiskForChance(trial);
    };
    if (node.m_nWhiteQueens > (bQueenMoved ? 1 : 0) && endgame_material::WhiteOfficers(node) > 3) {
        bool bSquare = false;
        for (int f = std::max(0, (bk & 7) - 1); f <= std::min(7, (bk & 7) + 1) && !bSquare; ++f)
            for (int r = std::max(0, (bk >> 3) - 1); r <= std::min(7, (bk >> 3) + 1) && !bSquare; ++r) {
                const int x = f + 8 * r;
                bSquare = x != bk && !IsBlackPiece(node.m_squares[x]) && IsSquareAttackedByWhite(node, f, r);
            }
        if (bSquare) {
            const bool bFinalOnly = bCallerMode || SquareDistance(t, bk) != 1 || !bCaptured ||
                                    CollectWhiteAttackersOfBlackKingZone(child) < 5;
            if (!bFinalOnly)
                repliesFail();
        } else if ((t >> 3) == 1) {
            bool bNeighbourRuns = false;
            for (int side : {-1, 1}) {
                const int f = (t & 7) + side;
                if (!bNeighbourRuns && f >= 0 && f < 8 && child.m_squares[f + 16] == BLACK_PAWN)
                    bNeighbourRuns = TestAreaBelowBlackPawn(child, f, 2);
            }
            if (!TestAreaBelowBlackPawn(child, t & 7, 1) && bNeighbourRuns)
                TradeRiskForChance(trial);
            else
                repliesFail();
        }
    }
    if (trial.m_bQueenCheck && IsBlackCaptureRefuted(child, s))
        TradeRiskForChance(trial);
}

// Two to four squares from a black king on the eighth rank: a black pawn
// that takes the moved man opens its file to a white rook or queen behind
// it, on a seventh rank Black does not hold.
void JudgeRookLineTarget(TChessboard& node, TMoveTrial& trial, const TMove& move, TChessboard& child)
{
    const int t = move.m_to, bk = child.BlackKingSquare();
    const int tf = t & 7, tr = t >> 3;
    if ((bk >> 3) != 7 || tr >= 6 || node.m_nWhiteRooks == 0 || endgame_material::WhiteOfficers(node) < 3 || child.m_nBlackPawns == 0)
        return;
    bool bTakes = false;
    if (tf > 0 && child.m_squares[t + 7] == BLACK_PAWN)
        bTakes = !IsBlackPiecePinnedForMove(child, tf - 1, tr + 1, tf, tr, NO_SQUARE);
    if (!bTakes && tf < 7 && child.m_squares[t + 9] == BLACK_PAWN)
        bTakes = !IsBlackPiecePinnedForMove(child, tf + 1, tr + 1, tf, tr, NO_SQUARE);
    if (!bTakes)
        return;
    const int pawn = child.m_squares[t + 7] == BLACK_PAWN && tf > 0 ? t + 7 : t + 9;
    const int file = pawn & 7, kf = bk & 7;
    int below = -1;
    for (int x = pawn - 8; x >= 0 && below < 0; x -= 8)
        if (node.m_squares[x] != EMPTY)
            below = x;
    if (below < 0 || (node.m_squares[below] != WHITE_ROOK && node.m_squares[below] != WHITE_QUEEN) || file == kf)
        return;
    for (int f = std::min(file, kf) + 1; f < std::max(file, kf); ++f)
        if (child.m_squares[f + 48] != EMPTY)
            return;
    uint8_t found[2];
    if (IsSquareAttackedByBlack(child, file, 6) || !child.FindBlackAttackerIncludingKing(tf, tr, found))
        return;
    TradeRiskForChance(trial);
}

} // namespace

void AnalyseWhiteMoveThreats(TChessboard& node, TMoveTrial& trial, const TMove& move, TChessboard& child)
{
    const int t = move.m_to, bk = child.BlackKingSquare();
    const int d = SquareDistance(t, bk);
    const int level = EvaluateBlackCaptureThreat(child, 0);
    trial.m_bQueenCheck = level >= 2 ? 1 : 0;
    const uint8_t threatened = child.m_pContext ? child.m_pContext->Fields().m_sqThreatened : NO_SQUARE;
    const int s = threatened < 64 ? threatened : t;
    if (d > 4) {
        JudgeFarTarget(node, trial, move, child);
        return;
    }
    if (level <= 1)
        return;
    if (d <= 2)
        JudgeNearCapture(node, trial, move, child, s);
    else
        JudgeRookLineTarget(node, trial, move, child);
}
