// Small tests of the analysis pass of preselection: captures and what Black
// can answer them with, the checkers, and White's men at stake.

#include "search/heuristics/preselection/SecondPassPredicates.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/BoardTables.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/scans/BlackSquareCover.h"
#include "board/predicates/scans/KingZoneTests.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/scans/PreselectionPredicates.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/preselection/MaterialGainSearches.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

bool IsBlackOfficerCode(TPieceCode code)
{
    const int kind = PieceKind(code);
    return IsBlackPiece(code) && (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT);
}

bool IsWhiteOfficerCode(TPieceCode code)
{
    const int kind = PieceKind(code);
    return IsWhitePiece(code) && (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT);
}

bool HasBlackPawnOn(const TChessboard& b, int file, int rank)
{
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 && b.m_squares[MakeSquare(file, rank)] == BLACK_PAWN;
}

// The capturing pawn's own way from T up its file in the child.
bool IsFileAheadFree(TChessboard& child, int T)
{
    const int f = SquareFile(T);
    for (int r = SquareRank(T) + 1; r <= 7; ++r) {
        const TPieceCode code = child.m_squares[MakeSquare(f, r)];
        if (IsBlackPiece(code) || code == WHITE_PAWN)
            return false;
        if ((f > 0 && HasBlackPawnOn(child, f - 1, r)) || (f < 7 && HasBlackPawnOn(child, f + 1, r)))
            return false;
        if (IsSquareAttackedByBlack(child, f, r))
            return false;
    }
    return true;
}

// White's last move took a black pawn (en passant included).
bool TookBlackPawn(const TChessboard& child)
{
    const TChessboard* parent = child.m_pParent;
    const TMove& last = child.m_lastMove;
    if (!parent || last.m_from == last.m_to)
        return false;
    const TPieceCode taken = parent->m_squares[last.m_to];
    return taken == BLACK_PAWN || (taken == EMPTY && parent->m_squares[last.m_from] == WHITE_PAWN &&
                                   SquareFile(last.m_from) != SquareFile(last.m_to));
}

// After White took a black pawn far from the black king and Black blocked a
// white pawn with its reply: a queen or rook move between the capture's file
// and the black king (the blocker taken on the way, or the king cut off)
// lets that pawn run.  `after` is the position after the reply.
bool CanFarPawnCaptureFreePawn(const TChessboard& child, TChessboard& after, const TMove& reply)
{
    if (after.m_shPliesLeft < 3 || !TookBlackPawn(child))
        return false;
    int pawn = reply.m_to - 8;
    while (pawn >= 0 && after.m_squares[pawn] == EMPTY)
        pawn -= 8;
    const int captureFile = SquareFile(child.m_lastMove.m_to);
    if (pawn < 0 || after.m_squares[pawn] != WHITE_PAWN || std::abs(after.m_blackKingFile - captureFile) < 2)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = ListWhiteMovesBetweenFiles(after, captureFile, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& next = CopyToChildSlot(after);
        TMove move = moves[i];
        if (next.MakeWhiteMove(move) && IsWhitePawnFreeRunner(next, SquareFile(pawn), SquareRank(pawn)))
            return true;
    }
    return false;
}

} // namespace

int FindBlackOfficer(const TChessboard& node)
{
    for (TPieceCode code : {BLACK_BISHOP, BLACK_KNIGHT, BLACK_ROOK, BLACK_QUEEN})
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] == code)
                return s;
    return -1;
}

bool IsBlackHelplessAfterCapture(TChessboard& child)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = child.GenerateBlackMoves(replies);
    TLegalBlackReplies walk(child, replies, n);
    while (walk.Next()) {
        TChessboard& after = walk.Child();
        const TMove& reply = walk.Reply();
        const TPieceCode mover = child.m_squares[reply.m_from];
        const TPieceCode taken = child.m_squares[reply.m_to];
        if (IsWhiteOfficerCode(taken))
            return false;
        if (IsBlackOfficerCode(mover) && reply.m_from != reply.m_to && CompareCaptureValue(after))
            continue;
        if (CanWhitePawnPromoteInTime(after))
            continue;
        return CanFarPawnCaptureFreePawn(child, after, reply);
    }
    if (walk.Refuted())
        return false;
    return walk.AnyMade() || child.m_blackKingChecker != NO_CHECK;
}

bool DoesCaptureFreeWhitePawn(TChessboard& child)
{
    const TChessboard* parent = child.m_pParent;
    if (!parent)
        return false;
    const TChessboard& P = *parent;
    const int T = child.m_lastMove.m_to, F = child.m_lastMove.m_from;
    for (int s = 0; s < 64; ++s) {
        if (child.m_squares[s] != WHITE_PAWN)
            continue;
        const bool bCapturer = s == T;
        const int e = bCapturer ? F : s;
        if (SquareRank(e) == 7)
            continue;
        const int f = SquareFile(e);
        bool bNoted = false, bPassedOver = false;
        for (int r = SquareRank(e) + 1; r <= 7 && !bPassedOver; ++r) {
            const int q = MakeSquare(f, r);
            const TPieceCode code = P.m_squares[q];
            // The captured man's own square is tested like the others: a
            // black pawn beside it or a black man that takes there still
            // stops the freed pawn.
            if (IsBlackPiece(code) || code == WHITE_PAWN) {
                if (q != T) {
                    bPassedOver = true;
                    break;
                }
                bNoted = true;
            }
            for (int df : {-1, 1}) {
                if (bPassedOver || !HasBlackPawnOn(P, f + df, r))
                    continue;
                if (MakeSquare(f + df, r) == T)
                    bNoted = true;
                else
                    bPassedOver = true;
            }
            if (bPassedOver)
                break;
            uint8_t capturers[MAX_ATTACKERS * 2];
            const int c = P.ListBlackPiecesAbleToCapture(f, r, capturers);
            if (c >= 2 || (c == 1 && (capturers[0] & 63) != T))
                bPassedOver = true;
            else if (c == 1)
                bNoted = true;
        }
        if (bPassedOver || !bNoted)
            continue;
        if (!bCapturer || IsFileAheadFree(child, T))
            return true;
    }
    return false;
}

int CountBlackPiecesAroundSquare(const TChessboard& board, int square)
{
    int n = 0;
    for (int s = 0; s < 64; ++s)
        if (SquareDistance(s, square) == 1 && IsBlackPiece(board.m_squares[s]))
            ++n;
    return n;
}

bool IsPawnPinnedToBlackKing(const TChessboard& board, int P)
{
    const int K = board.BlackKingSquare();
    return geometry::g_Direction[K][P] != geometry::DIR_NONE && IsPinnedToBlackKing(board, SquareFile(P), SquareRank(P));
}

bool IsStalemateTrapOnPushSquare(TChessboard& child, int file, int rank, const uint8_t* capturers, int n)
{
    if (n < 1 || child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights > 0)
        return false;
    const int P = MakeSquare(file, rank), u = P - 8;
    if (rank < 1 || child.m_squares[u] != EMPTY)
        return false;
    const int c0 = capturers[0] & 63;
    if (child.m_nBlackPawns > 1)
        for (int q = 8; q < 64; ++q) {
            if (q == P || child.m_squares[q] != BLACK_PAWN)
                continue;
            if (child.m_squares[q - 8] == EMPTY || q - 8 == c0)
                return false;
            for (int df : {-1, 1}) {
                const int f = SquareFile(q) + df;
                if (f < 0 || f > 7 || !IsWhitePiece(child.m_squares[q - 8 + df]))
                    continue;
                if (n > 1 || q - 8 + df != c0)
                    return false;
            }
        }
    board_scratch::TSavedNode saved(child);
    child.m_squares[P] = EMPTY;
    for (int i = 0; i < n; ++i) {
        const int c = capturers[i] & 63;
        const uint8_t valid = child.m_bWhitePieceSquaresValid;
        child.m_bWhitePieceSquaresValid = 0;
        const TPieceCode piece = child.m_squares[c];
        child.m_squares[u] = piece;
        child.m_squares[c] = EMPTY;
        const bool bFlight = HasKingFlightSquare(child, child.m_blackKingFile, child.m_blackKingRank);
        child.m_squares[c] = piece;
        child.m_squares[u] = EMPTY;
        child.m_bWhitePieceSquaresValid = valid;
        if (bFlight)
            return false;
    }
    return true;
}

bool DoesWhiteRegainAfterEveryReply(TChessboard& board, uint8_t plies, int8_t edge)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(board, moves);
    TLegalBlackReplies walk(board, moves, n);
    while (walk.Next()) {
        const TMove& m = walk.Reply();
        TChessboard& child = walk.Child();
        // A pass takes nothing; a pawn about to promote costs White three.
        const TPieceCode taken = m.m_from == m.m_to ? TPieceCode{EMPTY} : board.m_squares[m.m_to];
        const int g = taken == WHITE_PAWN && SquareRank(m.m_to) == 6 ? 3 : board_scratch::PieceValueOf(taken);
        const uint8_t promotion = m.PromotionKind();
        const int p = promotion ? g_PieceValue[promotion] - 1 : 0;
        const auto target = static_cast<int16_t>(g + p + 2);
        if (CanWhiteForceGainWithKingBox(child, plies, target, 0, edge))
            continue;
        if (board.m_shPliesLeft <= plies + 4 || !CompareCaptureValue(child) ||
            (child.m_whiteKingChecker == NO_CHECK && !CanBlackPieceCaptureWhitePiece(child, m.m_to)))
            return false;
        if (!CanWhiteForceGainWithKingBox(child, static_cast<uint8_t>(plies + 2), target, 0, -1))
            return false;
    }
    if (walk.Refuted())
        return false;
    return walk.AnyMade() || board.m_blackKingChecker != NO_CHECK;
}

bool CanBlackForceReachSquare(TChessboard& board, int square, int plies)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (plies <= 1) {
        if (SquareDistance(board.BlackKingSquare(), square) == 1 && !IsSquareAttackedByWhite(board, f, r))
            return true;
        uint8_t reacher[2];
        return board.m_blackKingChecker == NO_CHECK && board.FindBlackPieceReachingSquare(f, r, reacher);
    }
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(board, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TMove m = moves[i];
        if (m.m_to == square && CopyToChildSlot(board).MakeBlackMove(m, false) != BLACK_MOVE_REFUSED)
            return true;
    }
    TLegalBlackReplies walk(board, moves, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        TMove answers[MOVE_LIST_SIZE];
        const uint8_t k = GenerateWhiteMovesBySquare(child, answers);
        bool bHeld = true;
        for (TLegalWhiteMoves answer(child, answers, k); bHeld && answer.Next();) {
            const TMove& w = answers[answer.Index()];
            bHeld = CanBlackForceReachSquare(answer.Child(), w.m_from == square ? w.m_to : square, plies - 2);
        }
        if (bHeld)
            return true;
    }
    return walk.Refuted();
}

bool DoesCheckForceKingToEdge(TChessboard& board)
{
    const int checker = board.m_blackKingChecker;
    if (checker == NO_CHECK)
        return false;
    const int K = board.BlackKingSquare();
    if (checker != DOUBLE_CHECK) {
        const int f = SquareFile(checker), r = SquareRank(checker);
        if (SquareDistance(checker, K) == 1) {
            board_scratch::TLiftedMan king(board, K);
            if (!IsSquareCoveredByWhite(board, f, r))
                return false;
        }
        uint8_t taker[2];
        if (board.FindBlackPieceReachingSquare(f, r, taker))
            return false;
        // An en-passant capture of the checker is a legal reply other than a
        // king move, which the loop below refuses as well.
    }
    const auto edge = [](int s) {
        const int f = SquareFile(s), r = SquareRank(s);
        return std::min(std::min(f, 7 - f), std::min(r, 7 - r));
    };
    const int m = edge(K);
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = FilterLegalBlackMoves(board, moves, board.GenerateBlackMovesOutOfCheck(moves));
    for (uint8_t i = 0; i < n; ++i) {
        TMove move = moves[i];
        if (move.m_from != K)
            return false;
        if (edge(move.m_to) < m)
            continue;
        TChessboard& child = CopyToChildSlot(board);
        const TBlackMoveResult made = child.MakeBlackMove(move, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES || !FindMateInFour(child))
            return false;
    }
    return true;
}

bool HasOtherMobileWhitePawn(const TChessboard& board, int square)
{
    for (int c = square & ~7; c < 56; ++c) {
        if (c == square || board.m_squares[c] != WHITE_PAWN)
            continue;
        const int f = SquareFile(c), r = SquareRank(c);
        if (board.m_squares[c + 8] == EMPTY && !IsSquareAttackedByBlack(board, f, r + 1))
            return true;
        for (const int df : {-1, 1})
            if (f + df >= 0 && f + df < 8 && IsBlackPiece(board.m_squares[c + 8 + df]) &&
                !IsSquareAttackedByBlack(board, f + df, r + 1))
                return true;
    }
    return false;
}

namespace {

// The man of the other colour checking the king of kWhite's colour: a pawn
// first, then the line pieces by direction, then the knights; 255 none.
template <bool kWhite>
uint8_t FindKingChecker(const TChessboard& board)
{
    constexpr TPieceCode pawn = kWhite ? BLACK_PAWN : WHITE_PAWN, knight = kWhite ? BLACK_KNIGHT : WHITE_KNIGHT;
    constexpr int ahead = kWhite ? 1 : -1;
    const int K = kWhite ? board.WhiteKingSquare() : board.BlackKingSquare(), kf = SquareFile(K), kr = SquareRank(K);
    const auto isEnemy = [](TPieceCode code) { return kWhite ? IsBlackPiece(code) : IsWhitePiece(code); };
    if (kWhite ? kr < 7 : kr > 1)
        for (int df : {-1, 1})
            if (kf + df >= 0 && kf + df < 8 && board.m_squares[MakeSquare(kf + df, kr + ahead)] == pawn)
                return static_cast<uint8_t>(MakeSquare(kf + df, kr + ahead));
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0)
                continue;
            const TPieceCode line = df != 0 && dr != 0 ? TPieceCode{KIND_BISHOP} : TPieceCode{KIND_ROOK};
            for (int f = kf + df, r = kr + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                const TPieceCode code = board.m_squares[MakeSquare(f, r)];
                if (code == EMPTY)
                    continue;
                if (isEnemy(code) && PieceKind(code) != KIND_KNIGHT && (code & line))
                    return static_cast<uint8_t>(MakeSquare(f, r));
                break;
            }
        }
    for (int s = 0; s < 64; ++s)
        if (board.m_squares[s] == knight && std::abs(SquareFile(s) - kf) * std::abs(SquareRank(s) - kr) == 2)
            return static_cast<uint8_t>(s);
    return NO_SQUARE;
}

} // namespace

uint8_t FindWhiteKingChecker(const TChessboard& board) { return FindKingChecker<true>(board); }

uint8_t FindCheckingPiece(const TChessboard& board) { return FindKingChecker<false>(board); }

int GetCheckingPieceSquare(const TChessboard& board)
{
    const int c = board.m_blackKingChecker;
    if (c != DOUBLE_CHECK)
        return c;
    return board.m_pParent ? board.m_lastMove.m_to : FindCheckingPiece(board);
}

TPieceCode GetWhiteKingChecker(const TChessboard& board, uint8_t& square)
{
    const int c = board.m_whiteKingChecker;
    square = NO_SQUARE;
    if (c == NO_CHECK)
        return EMPTY;
    if (c >= 0 && c < 64)
        square = static_cast<uint8_t>(c);
    else
        square = board.m_pParent ? board.m_lastMove.m_to : FindWhiteKingChecker(board);
    return square < 64 ? board.m_squares[square] : TPieceCode{EMPTY};
}

bool IsSquareCoveredInBox(TChessboard& board, int f1, int f2, int r2, int v)
{
    board_scratch::TLiftedMan vacated(board, v);
    for (int f = f1; f <= f2; ++f)
        for (int r = 0; r <= r2; ++r)
            if (IsSquareCoveredByWhite(board, f, r))
                return true;
    return false;
}

bool DoesWhiteControlSquareInBoxWithout(TChessboard& board, int f1, int f2, int r2, int s)
{
    board_scratch::TLiftedMan lifted(board, s);
    return DoesWhiteHoldSquareInArea(board, f1, f2, r2);
}

bool IsFileBelowCoveredByWhite(TChessboard& board, int s)
{
    board_scratch::TLiftedMan lifted(board, s);
    for (int r = SquareRank(s) - 1; r >= 0; --r)
        if (IsSquareCoveredByWhite(board, SquareFile(s), r))
            return true;
    return false;
}

bool IsWhiteOfficerEnPrise(TChessboard& board)
{
    const int K = board.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        if (!IsWhiteOfficerCode(board.m_squares[s]))
            continue;
        const int f = SquareFile(s), r = SquareRank(s);
        if (SquareDistance(s, K) == 1) {
            board_scratch::TLiftedMan king(board, K);
            if (!IsSquareCoveredByWhite(board, f, r))
                return true;
        }
        // In check only the checker may be taken by another man.
        if (board.m_blackKingChecker != NO_CHECK && board.m_blackKingChecker != s)
            continue;
        uint8_t taker[2];
        if (board.FindBlackPieceReachingSquare(f, r, taker))
            return true;
    }
    return false;
}

bool PinsBlackPieceToKing(const TChessboard& board, int S)
{
    const int K = board.BlackKingSquare();
    const int dfile = SquareFile(K) - SquareFile(S), drank = SquareRank(K) - SquareRank(S);
    const bool bStraight = dfile == 0 || drank == 0, bDiagonal = std::abs(dfile) == std::abs(drank);
    if (S == K || (!bStraight && !bDiagonal))
        return false;
    const TPieceCode line = bStraight ? TPieceCode{KIND_ROOK} : TPieceCode{KIND_BISHOP};
    if (!(board.m_squares[S] & line) || PieceKind(board.m_squares[S]) == KIND_KNIGHT)
        return false;
    const int step = ((dfile > 0) - (dfile < 0)) + 8 * ((drank > 0) - (drank < 0));
    int q = S + step;
    while (q != K && board.m_squares[q] == EMPTY)
        q += step;
    if (q == K)
        return false;
    const TPieceCode code = board.m_squares[q];
    if (!IsBlackPiece(code) || code == BLACK_PAWN || (PieceKind(code) != KIND_KNIGHT && (code & line)))
        return false;
    for (int t = q + step; t != K; t += step)
        if (board.m_squares[t] != EMPTY)
            return false;
    return true;
}

bool HasInnerDiagonalStep(const TChessboard& board, int S)
{
    const int sf = SquareFile(S), sr = SquareRank(S);
    const int kf = board.m_whiteKingFile, kr = board.m_whiteKingRank;
    const bool bKingLine = sf == kf || sr == kr || std::abs(sf - kf) == std::abs(sr - kr);
    const auto isEdge = [](int x) { return x == 0 || x == 7; };
    const bool bEdgeS = isEdge(sf) || isEdge(sr);
    // On an edge line the bishop cannot be pinned from behind along it.
    bool bNoPinTest = !bKingLine;
    if (bKingLine && bEdgeS)
        bNoPinTest = !(isEdge(kf) || isEdge(kr)) || !((sf == kf && isEdge(sf)) || (sr == kr && isEdge(sr)));
    for (const auto [df, dr] : {std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{1, 1}}) {
        const int nf = sf + df, nr = sr + dr;
        if (nf <= 0 || nf >= 7 || nr <= 0 || nr >= 7 || IsWhitePiece(board.m_squares[MakeSquare(nf, nr)]))
            continue;
        if (bNoPinTest || df * (sr - kr) == dr * (sf - kf) || !IsPinnedToWhiteKing(board, sf, sr))
            return true;
    }
    return false;
}

namespace {

// A white man defended on its square: some white man can take there, and
// not only the king while two black men can.
bool IsWhiteManDefended(const TChessboard& b, int s)
{
    uint8_t list[MAX_ATTACKERS * 2];
    const int f = SquareFile(s), r = SquareRank(s);
    const uint8_t n = b.ListWhitePiecesAbleToCapture(f, r, list);
    if (n == 0)
        return false;
    if (n == 1 && b.m_squares[list[0] & 63] == WHITE_KING)
        return b.ListBlackPiecesAbleToCapture(f, r, list) < 2;
    return true;
}

} // namespace

uint8_t FindHangingWhiteOfficer(TChessboard& b)
{
    // With Black's lone queen just attacked, Black saves it rather than take
    // a minor piece with its king, a pawn or another officer.
    const bool bQueenAttacked = b.m_nBlackQueens == 1 && (b.m_shPliesLeft & 1) == 0 && IsLastMoveExposedToBlackQueen(b);
    for (const TPieceCode piece : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT}) {
        const bool bMinor = piece == WHITE_BISHOP || piece == WHITE_KNIGHT;
        for (int s = 0; s < 64; ++s) {
            if (b.m_squares[s] != piece)
                continue;
            const int f = SquareFile(s), r = SquareRank(s);
            uint8_t takers[MAX_ATTACKERS * 2];
            const uint8_t n = b.ListBlackPiecesAbleToCapture(f, r, takers);
            for (uint8_t i = 0; i < n; ++i) {
                const TPieceCode taker = b.m_squares[takers[i] & 63];
                bool bCounts;
                if (taker == BLACK_KING)
                    bCounts = !IsSquareAttackedByWhite(b, f, r) && !(bMinor && bQueenAttacked);
                else if (bMinor && taker == BLACK_PAWN)
                    bCounts = !bQueenAttacked;
                else if (bMinor)
                    bCounts = !IsWhiteManDefended(b, s) && !(bQueenAttacked && taker != BLACK_QUEEN);
                else if (taker == BLACK_QUEEN || (piece == WHITE_ROOK && taker == BLACK_ROOK))
                    bCounts = !IsWhiteManDefended(b, s);
                else
                    bCounts = true;
                if (bCounts)
                    return static_cast<uint8_t>(s);
            }
        }
    }
    return NO_SQUARE;
}

// A new piece that guards the node's hanging officer from behind its only
// black taker, Black's last officer, and that Black cannot take back safely:
// no black man reaches it, or only one officer that White then takes.
bool DoesPromotionCoverHangingOfficer(TChessboard& child, const TMove& move, int q, int value)
{
    const int to = move.m_to;
    if (move.PromotionKind() == 0 || value < 2 || q > 63 || endgame_material::BlackOfficers(child) != 1)
        return false;
    uint8_t list[MAX_ATTACKERS * 2];
    if (child.ListBlackPiecesAbleToCapture(SquareFile(q), SquareRank(q), list) != 1)
        return false;
    const int taker = list[0] & 63;
    if (!IsBlackOfficer(child.m_squares[taker]) || !child.CanPieceReachWithSquareEmptied(q, to, taker))
        return false;
    const uint8_t n = ListBlackPiecesReachingSquareExt(child, SquareFile(to), SquareRank(to), list);
    if (n == 0)
        return true;
    const int retaker = list[0] & 63;
    return n == 1 && IsBlackOfficer(child.m_squares[retaker]) &&
           IsAttackedWithSquareVacated(child, SquareFile(to), SquareRank(to), retaker);
}

bool IsDontLetFigureUnblockSquare(const TChessboard& board, int s)
{
    if (!(board.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !board.m_pContext)
        return false;
    const TGuardedFigureList& list = board.m_pContext->Fields().m_guardedFigures;
    for (int i = 0; i < list.m_nCount && i < 8; ++i)
        if (board.m_dontLetFigureUnblockSquares[i] == s && list.m_currentSquares[i] == s)
            return true;
    return false;
}
