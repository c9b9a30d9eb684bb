#include "search/heuristics/seasnake/SeaSnakeMoveGenerators.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/figures/PieceWinsAndHistory.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/scans/FigureTraps.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/runtime/SearchProblem.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"

namespace {

TPieceCode At(const TChessboard& node, int file, int rank)
{
    return OnBoard(file, rank) ? node.m_squares[MakeSquare(file, rank)] : TPieceCode{EMPTY};
}

bool IsBlackOfficerCode(TPieceCode code) { return IsBlackPiece(code) && PieceKind(code) >= KIND_BISHOP; }

// Every black man that can take on (file, rank) is one the march ignores.
bool AreAllReachersHarmless(TChessboard& node, const TSeaSnakeMarchLists& lists, int file, int rank)
{
    uint8_t reachers[64];
    const uint8_t n = ListBlackPiecesReachingSquareExt(node, file, rank, reachers);
    for (uint8_t i = 0; i < n; ++i)
        if (!lists.m_sqHarmlessBlack.Holds(reachers[i] & 63))
            return false;
    return true;
}

// With the pawn on `pawn` lifted, a black bishop, rook, queen or knight the
// march does not ignore can reach (file, rank).
bool CanBlackOfficerReachStep(TChessboard& node, const TSeaSnakeMarchLists& lists, int pawn, int file, int rank)
{
    board_scratch::TLiftedMan lifted(node, pawn);
    uint8_t reachers[64];
    const uint8_t n = ListBlackPiecesReachingSquareExt(node, file, rank, reachers);
    for (uint8_t i = 0; i < n; ++i) {
        const int s = reachers[i] & 63;
        if (IsBlackOfficerCode(node.m_squares[s]) && !lists.m_sqHarmlessBlack.Holds(s))
            return true;
    }
    return false;
}

// Writes the pawn's step (four promotions from the seventh rank, queen first)
// at moves[count]; the new count.
uint8_t WritePawnStep(TMove* moves, uint8_t count, int from, int to)
{
    if (SquareRank(to) == 7) {
        for (uint8_t kind : {KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT})
            moves[count++] = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), kind);
        return count;
    }
    moves[count++] = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    return count;
}

// Whether a pawn below the seventh rank may make its single step: a black pawn
// two ranks up beside it would take the pushed pawn, so the push needs a white
// pawn to take back and nothing else of Black's to come to the square.
bool IsSingleStepCovered(TChessboard& node, const TSeaSnakeMarchLists& lists, int file, int rank)
{
    for (int df : {-1, 1}) {
        const int f = file + df;
        if (At(node, f, rank + 2) != BLACK_PAWN)
            continue;
        bool bWhitePawnBeside = false;
        for (int r = rank + 1; r >= 1 && !bWhitePawnBeside; --r)
            bWhitePawnBeside = At(node, f, r) == WHITE_PAWN;
        if (!node.CanWhitePawnCaptureOn(file, rank + 1) || !bWhitePawnBeside ||
            !AreAllReachersHarmless(node, lists, file, rank + 1))
            return false;
    }
    return true;
}

} // namespace

bool DoesKeyPieceCheckAfterPawnMove(TChessboard& node, int startFile, int startRank, int targetFile, int targetRank,
                                    int keySquare, bool& bOutFlag, const TKingRouteData* entry, int keyB)
{
    const int target = MakeSquare(targetFile, targetRank);
    if (keySquare < 0 || keySquare > 63 || keySquare == target || !IsBlackPiece(node.m_squares[keySquare]))
        return false;
    TChessboard& child = CopyToChildSlot(node);
    TMove push = PackMove(static_cast<uint8_t>(MakeSquare(startFile, startRank)), static_cast<uint8_t>(target),
                          targetRank == 7 ? KIND_QUEEN : 0);
    if (!child.MakeWhiteMove(push))
        return false;
    const int king = child.WhiteKingSquare();
    if (child.m_squares[keySquare] == BLACK_BISHOP && SquareColor(keySquare) != SquareColor(king))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = child.GenerateBlackMovesFromSquare(keySquare, moves);
    TSquareList checks;
    for (TLegalBlackReplies walk(child, moves, n); walk.Next();)
        if (walk.Child().m_whiteKingChecker != NO_CHECK && !checks.Holds(walk.Reply().m_to) &&
            checks.m_nCount < TSquareList::CAPACITY)
            checks.m_squares[checks.m_nCount++] = walk.Reply().m_to;
    bool bAnswer = false;
    for (int i = 0; i < checks.m_nCount; ++i) {
        const int s = checks.m_squares[i];
        if (s == keyB || ((entry && entry->m_kingMap[s] != 0) && SquareDistance(s, king) <= 1))
            continue;
        bOutFlag = true;
        if (node.m_pContext)
            node.m_pContext->Fields().m_bKeyPieceCheck = 1;
        if (SquareRank(s) == startRank + 1 && std::abs(SquareFile(s) - startFile) == 1)
            bAnswer = true;
    }
    return bAnswer;
}

uint8_t SelectPawnAdvanceMoves(TChessboard& node, const TSeaSnakeMarchLists& lists, const TSquareList& pawns, int keySquare,
                               TMove* moves, uint8_t count, const TKingRouteData* entry, int keyB)
{
    const uint8_t first = count;
    const int blackKing = node.BlackKingSquare();
    for (int i = 0; i < pawns.m_nCount; ++i) {
        const int pawn = pawns.m_squares[i];
        if (pawn > 63 || node.m_squares[pawn] != WHITE_PAWN)
            continue;
        const int f = SquareFile(pawn), r = SquareRank(pawn);
        if (r >= 7)
            continue;
        // A step that would hit a square next to the black king that White
        // hardly covers risks stalemating it.
        bool bSkip = false;
        for (int df : {-1, 1}) {
            if (!OnBoard(f + df, r + 2) || SquareDistance(MakeSquare(f + df, r + 2), blackKing) != 1)
                continue;
            uint8_t attackers[64];
            if (node.ListWhitePiecesAttackingSquareExceptKing(f + df, r + 2, attackers) < 2)
                bSkip = true;
        }
        if (bSkip)
            continue;
        const int step = pawn + 8;
        bool bSingle = node.m_squares[step] == EMPTY && (r == 6 || IsSingleStepCovered(node, lists, f, r));
        bool bCheckFlag = false;
        if (bSingle)
            bSingle = !attacker_scan::IsPinnedFor<true>(node, pawn, step) && !lists.m_sqGuardSquares.Holds(step) &&
                      !DoesKeyPieceCheckAfterPawnMove(node, f, r, f, r + 1, keySquare, bCheckFlag, entry, keyB);
        if (bSingle && node.m_pContext && node.m_pContext->Fields().m_watchedRootSquares.Holds(static_cast<uint8_t>(pawn)))
            bSingle = !CanBlackOfficerReachStep(node, lists, pawn, f, r + 1);
        if (bSingle) {
            const uint8_t at = count;
            count = WritePawnStep(moves, count, pawn, step);
            if (!bCheckFlag && at > first)
                std::swap(moves[first], moves[at]);
        }
        if (r == 1 && node.m_squares[step] == EMPTY && node.m_squares[step + 8] == EMPTY &&
            !lists.m_sqGuardSquares.Holds(step + 8)) {
            bool bBlackBeside = false;
            for (int df : {-1, 1})
                bBlackBeside = bBlackBeside || At(node, f + df, 3) == BLACK_PAWN || At(node, f + df, 4) == BLACK_PAWN;
            bool bFlag = false;
            if (!bBlackBeside && !attacker_scan::IsPinnedFor<true>(node, pawn, step + 8) &&
                !DoesKeyPieceCheckAfterPawnMove(node, f, r, f, r + 2, keySquare, bFlag, entry, keyB))
                moves[count++] = PackMove(static_cast<uint8_t>(pawn), static_cast<uint8_t>(step + 8));
        }
    }
    return count;
}

void AddPawnBehindBlackPawn(TChessboard& node, const TSeaSnakeMarchLists& lists, TSquareList& pawns, int file, int rank)
{
    const int square = MakeSquare(file, rank);
    if (lists.m_sqStayPawns.Holds(static_cast<uint8_t>(square)) || pawns.Holds(static_cast<uint8_t>(square)))
        return;
    for (int r = rank + 1; r <= 7; ++r) {
        const TPieceCode c = At(node, file, r);
        if (c == BLACK_PAWN)
            return;
        if (c != EMPTY && c != WHITE_KING)
            break;
    }
    const int g = 2 * file - SquareFile(node.m_lastMove.m_to);
    if (g >= 0 && g <= 7 && rank + 2 < 6) {
        int blocker = -1;
        for (int r = rank + 2; r <= 6; ++r) {
            const TPieceCode c = At(node, g, r);
            if (c == BLACK_PAWN)
                blocker = r;
            if (c != EMPTY && c != WHITE_KING)
                break;
        }
        bool bFreeBelow = blocker >= 0;
        for (int r = blocker - 1; r >= 0 && bFreeBelow; --r) {
            const TPieceCode c = At(node, g, r);
            bFreeBelow = c == EMPTY || c == WHITE_KING || MakeSquare(g, r) == square;
        }
        if (bFreeBelow) {
            // The black pawn on file g runs free below it: the capture pays
            // only when another white pawn beside that file can stop it.
            bool bStopper = false;
            for (int df : {-1, 1})
                for (int r = 1; r <= blocker - 2 && !bStopper; ++r)
                    bStopper = At(node, g + df, r) == WHITE_PAWN && MakeSquare(g + df, r) != square;
            if (!bStopper)
                return;
        }
    }
    if (pawns.m_nCount < TSquareList::CAPACITY)
        pawns.m_squares[pawns.m_nCount++] = static_cast<uint8_t>(square);
}

uint8_t SelectKeyPieceCaptures(TChessboard& node, const TSeaSnakeMarchLists& lists, const TSeaSnakeRecord& record, TMove* moves,
                               uint8_t count)
{
    int key = LocateKeyFigure(node, record);
    if (key > 63) {
        if (!node.m_pParent || LocateKeyFigure(*node.m_pParent, record) != node.m_lastMove.m_from)
            return count;
        key = node.m_lastMove.m_to;
    }
    if (key > 63 || !IsBlackPiece(node.m_squares[key]))
        return count;
    if (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != key)
        return count;
    uint8_t reaching[64];
    uint8_t nReaching = GetWhitePiecesReachingSquare(node, SquareFile(key), SquareRank(key), reaching);
    TSquareList allowed;
    for (uint8_t i = 0; i < nReaching; ++i) {
        const int s = reaching[i] & 63;
        if (!allowed.Holds(static_cast<uint8_t>(s)) && allowed.m_nCount < TSquareList::CAPACITY &&
            MayPieceCaptureKeyPiece(node, lists, key, s))
            allowed.m_squares[allowed.m_nCount++] = static_cast<uint8_t>(s);
    }
    const int king = node.WhiteKingSquare();
    if (SquareDistance(king, key) == 1 && !allowed.Holds(static_cast<uint8_t>(king)) &&
        allowed.m_nCount < TSquareList::CAPACITY && MayPieceCaptureKeyPiece(node, lists, key, king))
        allowed.m_squares[allowed.m_nCount++] = static_cast<uint8_t>(king);
    if (allowed.m_nCount == 0)
        return count;
    TMove captures[MOVE_LIST_SIZE];
    const uint8_t n = ListWhiteMovesOntoSquareByTracking(node, captures, key);
    for (uint8_t i = 0; i < n; ++i)
        if (allowed.Holds(captures[i].m_from))
            moves[count++] = captures[i];
    return count;
}

namespace {

// Where the man that stood on `square` when the recording began stands now:
// its moves followed down the recording line (the nodes with the flag);
// 255 when Black took it.
int FollowRecordedSquare(const TChessboard& node, int square)
{
    const TChessboard* line[SEARCH_STACK_SLOTS];
    int n = 0;
    for (const TChessboard* p = &node; p->m_pParent && (p->m_nodeFlags & NF_HEURISTIC_WHITE_MOVES) && n < SEARCH_STACK_SLOTS;
         p = p->m_pParent)
        line[n++] = p;
    int s = square;
    while (n-- > 0) {
        const TMove& m = line[n]->m_lastMove;
        if (m.IsPass())
            continue;
        if (m.m_from == s && IsWhitePiece(line[n]->m_squares[m.m_to]))
            s = m.m_to;
        else if (m.m_to == s)
            return 255;
    }
    return IsWhitePiece(node.m_squares[s]) ? s : 255;
}

// Black's legal replies, its men on harmless squares not counted.
int CountBlackRepliesOfConcern(TChessboard& node, const TSeaSnakeMarchLists& lists)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = FilterLegalBlackMoves(node, replies, GenerateBlackMovesBySquare(node, replies));
    int count = 0;
    for (uint8_t i = 0; i < n; ++i)
        count += lists.m_sqHarmlessBlack.Holds(replies[i].m_from) ? 0 : 1;
    return count;
}

} // namespace

uint8_t SelectRecordedPawnMoves(TChessboard& node, const TSeaSnakeMarchLists& lists, const TSquareList& marchRoots,
                                TMove* moves)
{
    const int before = node.m_whiteKingChecker != NO_CHECK
                           ? CountBlackRepliesOfConcern(node, lists)
                           : CountBlackRepliesOfConcern(board_scratch::MakePassChild(node, node.WhiteKingSquare()), lists);
    uint8_t count = 0;
    TSquareList done;
    for (int i = 0; i < lists.m_sqRecorded.m_nCount; ++i) {
        int s = lists.m_sqRecorded.m_squares[i];
        if (!IsWhitePiece(node.m_squares[s]))
            s = FollowRecordedSquare(node, s);
        if (s > 63 || done.Holds(static_cast<uint8_t>(s)))
            continue;
        AppendSquareOnce(done, static_cast<uint8_t>(s));
        TMove own[MOVE_LIST_SIZE];
        const uint8_t n = node.GenerateWhiteMovesFromSquare(s, own);
        for (uint8_t j = 0; j < n && count < MAX_MOVES; ++j) {
            const int t = own[j].m_to;
            if (lists.m_sqTriggerSquares.Holds(static_cast<uint8_t>(t))) {
                if (IsBlackPiece(node.m_squares[t]))
                    moves[count++] = own[j];
                continue;
            }
            TChessboard& child = CopyToChildSlot(node);
            TMove trial = own[j];
            if (child.MakeWhiteMove(trial) && CountBlackRepliesOfConcern(child, lists) <= before)
                moves[count++] = own[j];
        }
    }
    // The marching pawns' moves, but none that lets a boxed-in black king out
    // beside a white man bearing on it.
    const uint8_t first = count;
    for (int i = 0; i < marchRoots.m_nCount && count < MAX_MOVES - 16; ++i) {
        const int s = node.TraceSquareFromRoot(marchRoots.m_squares[i]);
        if (s > 63 || node.m_squares[s] != WHITE_PAWN)
            continue;
        count = static_cast<uint8_t>(count + node.GenerateWhiteMovesFromSquare(s, moves + count));
    }
    uint8_t flights;
    {
        board_scratch::TLiftedMan king(node, node.BlackKingSquare());
        flights = CountBlackKingFlightSquares(node);
    }
    if (flights != 0)
        return count;
    uint8_t kept = first;
    for (uint8_t i = first; i < count; ++i) {
        const int from = moves[i].m_from;
        if (DoesPieceBearOnBlackKing(node, SquareFile(from), SquareRank(from)) && TryMoveAndCountFlightSquares(node, moves[i]) != 0)
            continue;
        moves[kept++] = moves[i];
    }
    return kept;
}

namespace {

// Black's reply to the checking capture leaves the capture standing: the
// reply takes nothing, and the checker's return with check leaves Black
// only the reversal of the reply.
bool DoesReplyKeepCapture(TChessboard& child, const TMove& capture, TMove reply)
{
    TChessboard& after = CopyToChildSlot(child);
    const TPieceCode taken = child.m_squares[reply.m_to];
    const TBlackMoveResult made = after.MakeBlackMove(reply, false);
    if (made == BLACK_MOVE_REFUSED)
        return true;
    if (made == BLACK_MOVE_REFUTES || taken != EMPTY || reply.m_score == 1)
        return false;
    TChessboard& back = CopyToChildSlot(after);
    TMove home = PackMove(capture.m_to, capture.m_from);
    if (!back.MakeWhiteMove(home) || back.m_blackKingChecker == NO_CHECK)
        return true;
    TMove answers[MOVE_LIST_SIZE];
    uint8_t n = back.GenerateBlackMovesOutOfCheck(answers);
    n = FilterLegalBlackMoves(back, answers, n);
    return n == 1 && answers[0].m_from == reply.m_to && answers[0].m_to == reply.m_from;
}

} // namespace

uint8_t AddPawnCapturesWithCheck(TChessboard& node, TMove* moves, uint8_t count)
{
    TMove all[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, all);
    for (uint8_t i = 0; i < n; ++i) {
        const TPieceCode piece = node.m_squares[all[i].m_from];
        if (node.m_squares[all[i].m_to] != BLACK_PAWN || PieceKind(piece) == KIND_KING || PieceKind(piece) == KIND_PAWN)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove capture = all[i];
        if (!child.MakeWhiteMove(capture) || child.m_blackKingChecker == NO_CHECK)
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t nReplies = child.GenerateBlackMovesOutOfCheck(replies);
        bool bKept = true;
        for (uint8_t j = 0; j < nReplies && bKept; ++j)
            bKept = DoesReplyKeepCapture(child, all[i], replies[j]);
        if (bKept)
            moves[count++] = all[i];
    }
    return count;
}

namespace {

// Where the man that stood on square at the root of the search stands now;
// 255 when it was taken.  Duties found after a restricted first move count
// from the position after it.
uint8_t FollowDutySquare(const TChessboard& node, int square)
{
    return node.m_pProblem->m_setRestrictedMoves.empty() ? node.TraceSquareFromRoot(square)
                                                         : node.TraceSquareThroughHistory(square);
}

const TChessboard& RootOf(const TChessboard& node)
{
    const TChessboard* p = &node;
    while (p->m_pParent)
        p = p->m_pParent;
    return *p;
}

// After White's move (on child) the black man of every duty record that
// still stands where it stood at the root finds each square of its list
// that it can go to attacked by White.
bool AreDutiesKept(TChessboard& child, const TChessboard& root, const TGuardDuties& duties)
{
    for (const auto& [blackSquare, squares] : duties) {
        if (blackSquare > 63 || child.m_squares[blackSquare] != root.m_squares[blackSquare] ||
            !IsBlackPiece(child.m_squares[blackSquare]))
            continue;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = child.GenerateBlackMovesFromSquare(blackSquare, moves);
        for (uint8_t i = 0; i < n; ++i) {
            const int t = moves[i].m_to;
            if (squares.Holds(static_cast<uint8_t>(t)) && !IsSquareAttackedByWhite(child, SquareFile(t), SquareRank(t)))
                return false;
        }
    }
    return true;
}

} // namespace

bool IsSeaSnakeDutySquare(const TChessboard& node, int rootSquare)
{
    if (!node.m_pProblem)
        return false;
    const TGuardDutyMap& map = SeaSnakeDataOf(*node.m_pProblem).m_mapGuardDuties;
    return map.find(static_cast<uint8_t>(rootSquare)) != map.end();
}

uint8_t AddMovesFromSeaSnakeMap(TChessboard& node, TMove* moves, uint8_t count)
{
    if (!node.m_pProblem)
        return count;
    const TChessboard& root = RootOf(node);
    for (const auto& [rootSquare, duties] : SeaSnakeDataOf(*node.m_pProblem).m_mapGuardDuties) {
        const int square = FollowDutySquare(node, rootSquare);
        if (square > 63 || !IsWhitePiece(node.m_squares[square]))
            continue;
        TMove own[MOVE_LIST_SIZE];
        const uint8_t n = node.GenerateWhiteMovesFromSquare(square, own);
        for (TLegalWhiteMoves walk(node, own, n); count < MOVE_LIST_SIZE - 1 && walk.Next();) {
            const TMove& listed = own[walk.Index()];
            if (AreDutiesKept(walk.Child(), root, duties) && std::find(moves, moves + count, listed) == moves + count)
                moves[count++] = listed;
        }
    }
    return count;
}
