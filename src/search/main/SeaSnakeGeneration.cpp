// White's candidates under SH_SEASNAKE: the white king marches to collect
// black pawns while Black's key figure stays tied to its home squares.  The
// generator answers with a short list, a proved mate, or the king's march
// list scored best first; where the position has left the pattern it
// switches the heuristic off for the node and its subtree.  What it drops is
// dropped only under the heuristic: the final pass searches without it.

#include "search/main/SeaSnakeGeneration.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/FileBlockers.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/figures/PieceWinsAndHistory.h"
#include "board/predicates/scans/FigureTraps.h"
#include "search/heuristics/seasnake/AdditionalMovesSearch.h"
#include "search/heuristics/common/ForcedReturns.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/heuristics/seasnake/SeaSnakeKingMarch.h"
#include "search/heuristics/seasnake/SeaSnakeMoveGenerators.h"
#include "search/heuristics/seasnake/SeaSnakeMoveTests.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "search/main/QuickerMates.h"
#include "search/main/ZugzwangMovesQuick.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"
#include "search/short/QuickMateMoves.h"
#include "search/short/QuietMateThreats.h"
#include "search/short/ShortWinTests.h"
#include "search/short/ZugzwangMoves.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/MovesOntoSquare.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"
#include "board/makers/HeurParams.h"

bool DoesEveryReplyLoseWithinThree(TChessboard& child)
{
    bool bAnyMade = false;
    const bool bAllLose = AllBlackRepliesPass(child, [](const TMove&) { return false; }, [&bAnyMade](TChessboard& after, const TMove&) {
        bAnyMade = true;
        return IsWhiteWinWithinThree(after);
    });
    // Without a reply Black is mated, or stalemated, which wins nothing.
    return bAllLose && (bAnyMade || child.m_blackKingChecker != NO_CHECK);
}

namespace {

using TAnswer = TSeaSnakeAnswer;
TAnswer Answer(uint8_t count, bool bMate = false) { return TAnswer{true, count, bMate}; }

int Dist(int a, int b) { return a < 64 && b < 64 ? SquareDistance(a, b) : 8; }

void SwitchOffSeaSnake(TChessboard& node)
{
    node.m_specialHeuristics &= ~SH_SEASNAKE;
    node.m_heurParams = ComputeHeurParams(node);
}

// The mask for the span of one test; put back with its parameters after.
class TMaskScope {
public:
    TMaskScope(TChessboard& node, uint32_t mask) : m_node(node), m_mask(node.m_specialHeuristics), m_params(node.m_heurParams)
    {
        node.m_specialHeuristics = mask;
        node.m_heurParams = ComputeHeurParams(node);
    }
    ~TMaskScope()
    {
        m_node.m_specialHeuristics = m_mask;
        m_node.m_heurParams = m_params;
    }
    TMaskScope(const TMaskScope&) = delete;
    TMaskScope& operator=(const TMaskScope&) = delete;

private:
    TChessboard& m_node;
    uint32_t m_mask;
    decltype(TChessboard::m_heurParams) m_params;
};

uint8_t AllMoves(TChessboard& node, TMove* out) { return GenerateWhiteMovesBySquare(node, out); }

// A search below the node that must not run under the sea snake itself.
template <class F>
auto WithoutSeaSnake(TChessboard& node, F&& test)
{
    TMaskScope scope(node, node.m_specialHeuristics & ~SH_SEASNAKE);
    return test();
}

bool IsBlackOfficer(TPieceCode code) { return IsBlackPiece(code) && code != BLACK_KING && PieceKind(code) >= KIND_BISHOP; }
bool IsWhiteOfficer(TPieceCode code) { return IsWhitePiece(code) && code != WHITE_KING && PieceKind(code) >= KIND_BISHOP; }

struct TCall {
    TChessboard& node;
    TSolveState& st;
    const TSeaSnakeRecord& rec;
    TSeaSnakeMarchLists& lists;
    TMove* out;
    const TChessboard* parent;
    const TChessboard* grand;
    TMove last;     // Black's last move (only with a parent)
    TMove previous; // White's previous move (only with a grandparent)
    int key = 255;
    TMove recaptures[MOVE_LIST_SIZE];
    uint8_t nRecaptures = 0;
    // Kept by the marching pawns' phases for the march list.
    TMove pawnCaptures[MOVE_LIST_SIZE];
    uint8_t nPawnCaptures = 0;
    TMove pawnMoves[MOVE_LIST_SIZE];
    uint8_t nPawnMoves = 0;
};

// The mate-recording solvers leave their move in the solving state.
TAnswer MateMoveAnswer(TCall& c)
{
    c.out[0] = c.st.m_moveMateFound;
    return Answer(1, true);
}

// Depth guard: too few plies for the march.
TAnswer DepthGuard(TCall& c)
{
    const int bound = 2 * (c.rec.m_bPawnsChecked + SeaSnakeLevelOf(c.node)) + 5;
    if (c.node.m_shPliesLeft > bound)
        return {};
    const uint8_t n = WithoutSeaSnake(c.node, [&] { return AllMoves(c.node, c.out); });
    return Answer(n);
}

// The key figure has left its home squares: mate it out, or meet its return.
TAnswer AnswerKeyFigureGone(TCall& c)
{
    TChessboard& node = c.node;
    const int keyA = c.rec.m_sqKeyFigure, keyB = c.rec.m_sqKeyFigureTarget;
    const int from = c.last.m_from, to = c.last.m_to;
    if (c.key != 255 || !c.parent || node.m_squares[to] != c.rec.m_pcKeyFigure)
        return {};
    const bool bLeftHome = from == keyA || from == keyB;
    const bool bSwungAround = Dist(from, keyB) == 1 && Dist(to, keyB) == 1 && ((from + to) / 2 == keyA || (from + to) / 2 == keyB);
    if ((!bLeftHome && !bSwungAround) || CanBlackAvoidMateInTwo(node) == 0)
        return {};
    if (FindMateInOneWithMove(node))
        return MateMoveAnswer(c);
    if (c.rec.m_bKeyFigureIndispensable) {
        const uint32_t mask = (node.m_specialHeuristics & ~(SH_SEASNAKE | SH_KEEPKINGONTHEEDGE)) | SH_ASSERTBLACKKINGSURROUNDED;
        TMaskScope scope(node, mask);
        if (QuickMateTest(node))
            return Answer(1, true);
    }
    if (const uint8_t n = ListWhiteMovesKeepingZugzwang(node, c.out))
        return Answer(n);
    SwitchOffSeaSnake(node);
    return Answer(ListWhiteMovesOntoSquareByTracking(node, c.out, to));
}

bool IsEighthRank(int square) { return square < 64 && square >= 56; }

// A white pawn under an empty home square promotes onto it.
TAnswer PromoteOnHomeSquare(TCall& c)
{
    TChessboard& node = c.node;
    const int keyA = c.rec.m_sqKeyFigure, keyB = c.rec.m_sqKeyFigureTarget;
    if ((!IsEighthRank(keyA) && !IsEighthRank(keyB)) || node.m_whiteKingChecker != NO_CHECK ||
        (c.key < 64 && (c.key == keyA || c.key == keyB)))
        return {};
    uint8_t n = 0;
    // Two home squares that are one square give one promotion, not the same
    // move twice.
    for (const int s : {keyA, keyB})
        if (IsEighthRank(s) && node.m_squares[s] == EMPTY && node.m_squares[s - 8] == WHITE_PAWN &&
            !IsSquareAttackedByBlack(node, SquareFile(s), SquareRank(s)) && (n == 0 || c.out[0].m_to != s)) {
            c.out[n++] = PackMove(static_cast<uint8_t>(s - 8), static_cast<uint8_t>(s), KIND_QUEEN);
            SwitchOffSeaSnake(node);
        }
    if (n == 0 || (c.parent && c.last.PromotionKind() != 0))
        return {};
    if (c.key < 64)
        n = static_cast<uint8_t>(n + GenerateWhiteMovesOntoSquare(node, c.key, c.out + n));
    SwitchOffSeaSnake(node);
    if (LookForQuickerMate<13>(node))
        return Answer(0, true);
    return Answer(n);
}

// Black's king stepped beside the twin pawns: the ordinary preselection.
TAnswer AnswerTwinPawns(TCall& c)
{
    TChessboard& node = c.node;
    if (!c.parent || node.m_squares[c.last.m_to] != BLACK_KING || !c.rec.m_bTwinPawns || !IsTwinPawnsBesideBlackKing(*c.parent))
        return {};
    SwitchOffSeaSnake(node);
    uint8_t mates = 0, marked = 0;
    const uint8_t n = PreselectWhiteMoves(node, AllMoves(node, c.out), c.out, &mates, &marked, 0, nullptr);
    return Answer(n, mates > 0);
}

TAnswer AnswerPromotion(TCall& c)
{
    TChessboard& node = c.node;
    if (!c.parent || c.last.PromotionKind() == 0)
        return {};
    // Below seven plies the short solver proves the mate without recording
    // its move: the answer then carries the mate flag alone.
    c.st.m_moveMateFound = NO_MOVE;
    if (FindMateInFourWithoutLookUp(node)) {
        c.out[0] = c.st.m_moveMateFound;
        return Answer(c.out[0].IsNoMove() ? 0 : 1, true);
    }
    const int to = c.last.m_to, king = node.WhiteKingSquare();
    if (Dist(king, to) == 1 && !IsSquareAttackedByBlack(node, SquareFile(to), SquareRank(to))) {
        c.out[0] = PackMove(static_cast<uint8_t>(king), static_cast<uint8_t>(to));
        return Answer(1);
    }
    if (c.rec.m_bPawnsChecked == 0)
        return Answer(0);
    return Answer(ListWhiteMovesOntoSquareByTracking(node, c.out, to));
}

// The key figure can be taken by a man allowed to take it.
TAnswer CaptureKeyFigure(TCall& c)
{
    TChessboard& node = c.node;
    if (c.key > 63 || (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != c.key))
        return {};
    uint8_t n = SelectKeyPieceCaptures(node, c.lists, c.rec, c.out, 0);
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i) {
        TSquareList scratch;
        if (c.out[i].m_from != node.WhiteKingSquare() ||
            IsSeaSnakeKingSquare<SEA_SNAKE_3>(node, SquareFile(c.key), SquareRank(c.key), c.rec, scratch, nullptr))
            c.out[kept++] = c.out[i];
    }
    n = kept;
    return n ? Answer(n) : TAnswer{};
}

// White's checking capture by a piece was met by a king step: the piece goes
// back where it came from.
TAnswer TakeBackCheckingCapture(TCall& c)
{
    TChessboard& node = c.node;
    if (!c.grand || c.previous.IsPass() || c.previous.IsNoMove())
        return {};
    const int from = c.previous.m_from, to = c.previous.m_to;
    const TPieceCode piece = c.parent->m_squares[to];
    if (c.grand->m_squares[to] == EMPTY || c.parent->m_blackKingChecker == NO_CHECK || !IsWhiteOfficer(piece) ||
        !(c.grand->m_specialHeuristics & SH_SEASNAKE) || node.m_squares[c.last.m_to] != BLACK_KING || c.last.m_to == to ||
        node.m_squares[to] != piece || node.m_squares[from] != EMPTY)
        return {};
    c.out[0] = PackMove(static_cast<uint8_t>(to), static_cast<uint8_t>(from), 0, 1);
    node.m_nodeFlags |= NF_HEURISTIC_GENERATION;
    if ((node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && c.st.m_bKeepKingOnTheEdgeStrict) {
        node.m_kingFlags |= KF_HEURISTIC_GENERATION;
        node.m_heurParams = ComputeHeurParams(node);
    }
    return Answer(1);
}

// White's captures of the black officer that just moved which keep the
// mate: kept for the march list.
void CollectRecaptures(TCall& c)
{
    TChessboard& node = c.node;
    if (!c.parent || !IsBlackOfficer(node.m_squares[c.last.m_to]))
        return;
    TMove captures[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesOntoSquare(node, c.last.m_to, captures);
    for (TLegalWhiteMoves walk(node, captures, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        bool bTake = DoesEveryBlackMoveAllowQuickMate(child, &c.rec) != 0;
        if (!bTake && c.rec.m_bTwinPawns)
            bTake = DoesEveryReplyLoseWithinThree(child);
        if (bTake)
            c.recaptures[c.nRecaptures++] = captures[i];
    }
}

// The bishop escorting the king's route goes to the square the next step
// of the route needs covered.
TAnswer RouteBishop(TCall& c)
{
    TChessboard& node = c.node;
    const int rook = c.rec.m_sqGuardRook;
    const TSeaSnakeEscortRoute& route = c.st.m_vecEscortRoute;
    if (rook > 63 || node.m_squares[rook] != BLACK_ROOK || node.m_whiteKingChecker != NO_CHECK || route.Empty())
        return {};
    int index = -1;
    for (int i = 0; i < route.m_nCount && index < 0; ++i)
        if (route.m_steps[i].m_square == node.WhiteKingSquare())
            index = i;
    if (index < 0)
        return {};
    TMove bishopMove = NO_MOVE;
    if (index + 1 < route.m_nCount) {
        const TSeaSnakeRouteStep& next = route.m_steps[index + 1];
        const int square = next.m_lstBishopSquares.m_nCount == 1 ? next.m_lstBishopSquares.m_squares[0] : 255;
        if (square < 64 && !IsWhitePiece(node.m_squares[square])) {
            TMove onto[MOVE_LIST_SIZE];
            const uint8_t n = GenerateWhiteMovesOntoSquare(node, square, onto);
            for (uint8_t i = 0; i < n && bishopMove.IsNoMove(); ++i) {
                if (node.m_squares[onto[i].m_from] != WHITE_BISHOP)
                    continue;
                TChessboard& child = CopyToChildSlot(node);
                TMove move = onto[i];
                if (child.MakeWhiteMove(move))
                    bishopMove = onto[i];
            }
        }
    }
    if (index > 0 && route.m_nCount <= index + 3) {
        const bool bMate = WithoutSeaSnake(node, [&] {
            return node.m_shPliesLeft < 13 ? QuickMateTest(node) != 0 : LookForQuickerMate<13>(node) != 0;
        });
        if (bMate)
            return Answer(0, true);
    }
    if (bishopMove.IsNoMove())
        return {};
    c.out[0] = bishopMove;
    return Answer(1);
}

// White's moves of the line, newest first: line[0] is White's previous
// move, with the node after it and the node after Black's reply to it.
struct TWhiteMoveBack {
    const TChessboard* after = nullptr; // Black to move, after White's move
    const TChessboard* reply = nullptr; // White to move, after Black's reply
    TMove move = NO_MOVE;
};
TWhiteMoveBack WhiteMoveBack(const TChessboard& node, int k)
{
    const TChessboard* reply = &node;
    for (int i = 0; i < k && reply; ++i)
        reply = reply->m_pParent ? reply->m_pParent->m_pParent : nullptr;
    if (!reply || !reply->m_pParent || !reply->m_pParent->m_pParent)
        return {};
    return {reply->m_pParent, reply, reply->m_pParent->m_lastMove};
}

// White's k-th move back took a black man that had just promoted on the
// square it went to.
bool CapturedPromotion(const TChessboard& node, int k)
{
    const TWhiteMoveBack w = WhiteMoveBack(node, k);
    if (!w.after || w.move.IsPass() || !w.after->m_pParent->m_pParent)
        return false;
    const TMove& promotion = w.after->m_pParent->m_lastMove;
    return promotion.PromotionKind() != 0 && promotion.m_to == w.move.m_to;
}

// The squares strictly between two squares on one line are empty; a
// knight's step (no line) has none.
bool IsLineBetweenFree(const TChessboard& node, int from, int to)
{
    const int df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))
        return true;
    const int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
    for (int s = from + step; s != to; s += step)
        if (node.m_squares[s] != EMPTY)
            return false;
    return true;
}

// The mate tests around a captured promotion: a quicker mate with the sea
// snake off, or, with the king on the first rank and a black pawn there to
// promote, a king step off the rank after which every reply is mated.
bool KingStepMates(TChessboard& node)
{
    return SquareRank(node.WhiteKingSquare()) == 0 && CountBlackPawnsAbleToPromote(node.m_squares) != 0 &&
           TryKingMovesForQuickerMate(node);
}
bool CapturedPromotionMates(TChessboard& node)
{
    return WithoutSeaSnake(node, [&] { return LookForQuickerMate<11>(node) != 0; }) || KingStepMates(node);
}

// Since White's capture C: the black officer that moved away from where it
// stood, as {square now, square it came from}; 255 twice unless exactly one.
std::pair<int, int> TrackMovedBlackOfficer(const TChessboard& node, const TChessboard& afterC)
{
    uint8_t came[64];
    std::fill(came, came + 64, uint8_t{255});
    const TChessboard* line[SEARCH_STACK_SLOTS];
    int n = 0;
    for (const TChessboard* q = &node; q != &afterC && q->m_pParent && n < SEARCH_STACK_SLOTS; q = q->m_pParent)
        line[n++] = q;
    for (int i = n - 1; i >= 0; --i) {
        const TMove& m = line[i]->m_lastMove;
        if (m.IsPass())
            continue;
        if (line[i]->IsWhiteToMove()) {
            if (IsBlackOfficer(line[i]->m_pParent->m_squares[m.m_from])) {
                came[m.m_to] = came[m.m_from] != 255 ? came[m.m_from] : m.m_from;
                came[m.m_from] = 255;
            }
        } else {
            came[m.m_to] = 255;
        }
    }
    int square = 255, from = 255, found = 0;
    for (int s = 0; s < 64; ++s)
        if (came[s] != 255 && came[s] != s) {
            ++found;
            square = s;
            from = came[s];
        }
    return found == 1 ? std::pair<int, int>{square, from} : std::pair<int, int>{255, 255};
}

TAnswer MoveAnswer(TCall& c, int from, int to)
{
    c.out[0] = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    return Answer(1);
}

// The piece that took a promotion goes to its goal or back home.
TAnswer AnswerCapturedPromotion(TCall& c)
{
    TChessboard& node = c.node;
    if (c.rec.m_bPawnsChecked == 0 || node.m_whiteKingChecker != NO_CHECK || !c.parent)
        return {};
    const TWhiteMoveBack w1 = WhiteMoveBack(node, 0);
    if (!w1.after)
        return {};
    const int at = w1.move.m_to, goal = c.rec.m_sqPawnRookSquare;
    const bool bTook1 = CapturedPromotion(node, 0), bTook2 = CapturedPromotion(node, 1);
    if (goal < 64 && goal != at && (bTook1 || bTook2) && node.m_squares[at] == c.rec.m_pcPawnRookPiece &&
        node.IsWhitePieceMoveLegal(at, goal)) {
        if (CapturedPromotionMates(node))
            return Answer(0, true);
        return MoveAnswer(c, at, goal);
    }
    if (bTook1) {
        if (!IsWhiteOfficer(node.m_squares[at]))
            return {};
        if (CapturedPromotionMates(node))
            return Answer(0, true);
        if (!IsLineBetweenFree(node, w1.move.m_from, at))
            return {};
        const TWhiteMoveBack w2 = WhiteMoveBack(node, 1);
        if (bTook2 && w2.move.m_to == w1.move.m_from && w2.move.m_from != at && IsLineBetweenFree(node, w2.move.m_from, at))
            return MoveAnswer(c, at, w2.move.m_from);
        return MoveAnswer(c, at, w1.move.m_from);
    }
    const int k = bTook2 ? 1 : CapturedPromotion(node, 2) ? 2 : -1;
    if (k < 0)
        return {};
    const TWhiteMoveBack capture = WhiteMoveBack(node, k);
    const TMove& cm = capture.move;
    if (capture.reply->m_whiteKingChecker != NO_CHECK) {
        if (!IsWhiteOfficer(node.m_squares[cm.m_to]) || !IsLineBetweenFree(node, cm.m_from, cm.m_to))
            return {};
        return MoveAnswer(c, cm.m_to, cm.m_from);
    }
    const int king = node.WhiteKingSquare();
    if (SquareRank(king) == 0)
        return KingStepMates(node) ? Answer(0, true) : TAnswer{};
    if (SquareRank(king) == 1 && goal < 64 && std::abs(SquareFile(king) - SquareFile(goal)) == 1 &&
        CountBlackPawnsAbleToPromote(node.m_squares) != 0 && node.m_squares[goal] == c.rec.m_pcPawnRookPiece) {
        const auto [square, from] = TrackMovedBlackOfficer(node, *capture.after);
        const uint8_t bySquare = static_cast<uint8_t>(square), byFrom = static_cast<uint8_t>(from);
        const bool bMate = WithoutSeaSnake(node, [&] { return FindMateWithAdditionalMoves(node, 7, bySquare, byFrom); });
        if (bMate)
            return Answer(0, true);
    }
    return {};
}

// On a line whose squares are being recorded, a black pawn's capture that
// freed the white pawn below its start square records that pawn's square.
void RecordFreedPawn(TCall& c)
{
    const TChessboard& node = c.node;
    if (!c.parent || !(node.m_nodeFlags & NF_HEURISTIC_WHITE_MOVES) || c.last.IsPass())
        return;
    const int from = c.last.m_from, to = c.last.m_to;
    if (node.m_squares[to] == BLACK_PAWN && SquareFile(from) != SquareFile(to) && from >= 8 &&
        node.m_squares[from - 8] == WHITE_PAWN)
        AppendSquareOnce(c.lists.m_sqRecorded, static_cast<uint8_t>(from - 8));
}

// The black men that could take on `square` (with White on it) are pawns
// held by a white pawn below them, or men the march ignores.
bool AreTakersOfSquareHeld(TCall& c, int square)
{
    TChessboard& node = c.node;
    uint8_t takers[64];
    const uint8_t n = node.ListBlackPiecesAbleToCapture(SquareFile(square), SquareRank(square), takers);
    for (uint8_t i = 0; i < n; ++i) {
        const int s = takers[i] & 63;
        if (c.lists.m_sqHarmlessBlack.Holds(static_cast<uint8_t>(s)))
            continue;
        if (node.m_squares[s] != BLACK_PAWN)
            return false;
        int below = -1;
        if (s >= 8 && node.m_squares[s - 8] == WHITE_PAWN)
            below = s - 8;
        else if (s >= 16 && node.m_squares[s - 8] == EMPTY && node.m_squares[s - 16] == WHITE_PAWN)
            below = s - 16;
        if (below < 0 || CanBlackContestFileAhead(node, SquareFile(below), SquareRank(below), square, &c.lists.m_sqHarmlessBlack))
            return false;
    }
    return true;
}

// A white pawn that took on `square` meets Black on its file above: a black
// man stands there, or one the march does not ignore (not the man taken)
// can go there.
bool IsFileAboveContested(TCall& c, int square)
{
    TChessboard& node = c.node;
    const int f = SquareFile(square), r = SquareRank(square);
    return (r < 7 && IsBlackPiece(node.m_squares[square + 8])) ||
           CanBlackContestFileAhead(node, f, r, square, &c.lists.m_sqHarmlessBlack);
}

// The side test of a contested file: a trigger square diagonally above the
// target with a black man on it, or a black knight or rook above beside it
// that has no way to the black king's lines, lets the capture still be
// recorded.
bool PassesSideTest(TCall& c, int square)
{
    TChessboard& node = c.node;
    const int f = SquareFile(square), r = SquareRank(square);
    if (r >= 7)
        return false;
    for (int df : {-1, 1}) {
        const int t = MakeSquare(f + df, r + 1);
        if (f + df >= 0 && f + df <= 7 && c.lists.m_sqTriggerSquares.Holds(static_cast<uint8_t>(t)) &&
            IsBlackPiece(node.m_squares[t]))
            return true;
    }
    for (int df : {-1, 1}) {
        if (f + df < 0 || f + df > 7)
            continue;
        const TPieceCode man = node.m_squares[MakeSquare(f + df, r + 1)];
        if ((man == BLACK_KNIGHT && CountKnightSquaresPassing(node, f + df, r + 1) == 0) ||
            (man == BLACK_ROOK && !HasSideSquareOnBlackKingLine(node, f + df, r + 1)))
            return true;
    }
    return false;
}

// Black's last move left a trigger square: White answers with its captures
// on the square Black went to.  The first king or plain pawn capture that
// Black cannot dispute records that square for the line.
TAnswer AnswerTriggerSquare(TCall& c)
{
    TChessboard& node = c.node;
    if (!c.parent || c.last.IsPass() || c.last.PromotionKind() != 0 ||
        !c.lists.m_sqTriggerSquares.Holds(static_cast<uint8_t>(c.last.m_from)))
        return {};
    const int to = c.last.m_to;
    const uint8_t n = ListWhiteMovesOntoSquareByTracking(node, c.out, to);
    if (n == 0) {
        SwitchOffSeaSnake(node);
        return Answer(AllMoves(node, c.out));
    }
    for (uint8_t i = 0; i < n; ++i) {
        const TMove& move = c.out[i];
        const TPieceCode mover = node.m_squares[move.m_from];
        if (move.PromotionKind() != 0 || (mover != WHITE_KING && mover != WHITE_PAWN))
            continue;
        if (mover == WHITE_PAWN && IsFileAboveContested(c, move.m_to) && !PassesSideTest(c, move.m_to))
            continue;
        if (!AreTakersOfSquareHeld(c, move.m_to))
            continue;
        if (!(node.m_nodeFlags & NF_HEURISTIC_WHITE_MOVES))
            c.lists.m_sqRecorded.m_nCount = 0;
        node.m_nodeFlags |= NF_HEURISTIC_WHITE_MOVES;
        AppendSquareOnce(c.lists.m_sqRecorded, static_cast<uint8_t>(to));
        break;
    }
    return Answer(n);
}

TAnswer RunEarlyAnswers(TCall& c)
{
    for (TAnswer (*step)(TCall&) :
         {&AnswerKeyFigureGone, &PromoteOnHomeSquare, &AnswerTwinPawns, &AnswerPromotion, &AnswerTriggerSquare}) {
        const TAnswer a = step(c);
        if (a.bDone)
            return a;
    }
    return {};
}

// The marching pawns where they stand now: each followed from its root
// square, the ones taken dropped; with a black pawn just arrived, the white
// pawns diagonally below it that may join.
TSquareList CollectMarchingPawns(TCall& c)
{
    TChessboard& node = c.node;
    TSquareList pawns;
    const TSquareList& roots = c.st.m_watchedRootSquares;
    for (int i = 0; i < roots.m_nCount; ++i) {
        int s = roots.m_squares[i];
        if (s < 64 && node.m_squares[s] != WHITE_PAWN)
            s = node.TraceSquareFromRoot(s);
        if (s < 64 && node.m_squares[s] == WHITE_PAWN)
            AppendSquareOnce(pawns, static_cast<uint8_t>(s));
    }
    if (c.parent && !c.last.IsPass() && node.m_squares[c.last.m_to] == BLACK_PAWN) {
        const int f = SquareFile(c.last.m_to), r = SquareRank(c.last.m_to);
        for (int df : {-1, 1})
            if (f + df >= 0 && f + df <= 7 && r >= 1 && node.m_squares[MakeSquare(f + df, r - 1)] == WHITE_PAWN &&
                !pawns.Holds(static_cast<uint8_t>(MakeSquare(f + df, r - 1))))
                AddPawnBehindBlackPawn(node, c.lists, pawns, f + df, r - 1);
    }
    return pawns;
}

struct TPawnPhases {
    TSquareList pawns;
    TKingRouteDataPtr entry;
    bool bKeyCheck = true;   // no capture yet that kept the key figure from checking
    uint8_t nOpening = 0;    // captures that open the pawn structure
};

// The marching pawn on `pawn` takes on `target` (a black pawn there, or en
// passant beside it) unless the capture breaks the march or lets the key
// figure check.
void TryPawnTakesPawn(TCall& c, TPawnPhases& p, int pawn, int target, uint8_t& n)
{
    TChessboard& node = c.node;
    if (attacker_scan::IsPinnedFor<true>(node, pawn, target))
        return;
    const int f = SquareFile(pawn), r = SquareRank(pawn), tf = SquareFile(target), tr = SquareRank(target);
    const int breaks = TestPawnBreak(node, c.lists, f, r, tf, tr);
    if (breaks == 0)
        return;
    bool bFlag = false;
    if (DoesKeyPieceCheckAfterPawnMove(node, f, r, tf, tr, c.key, bFlag, p.entry.get(), c.rec.m_sqKeyFigureTarget))
        return;
    c.out[n++] = PackMove(static_cast<uint8_t>(pawn), static_cast<uint8_t>(target));
    if (!bFlag)
        p.bKeyCheck = false;
    if (breaks < 0)
        ++p.nOpening;
}

// The black officer that just came to `target` next to its king, which
// only its king defends while White covers it: the pawn's capture may mate.
bool TryPawnTakesNewcomer(TCall& c, int pawn, int target, uint8_t& n, TAnswer& answer)
{
    TChessboard& node = c.node;
    const int tf = SquareFile(target), tr = SquareRank(target), bk = node.BlackKingSquare();
    if (!c.parent || c.last.m_to != target || std::abs(SquareFile(bk) - tf) != 1 || SquareRank(bk) != tr + 1)
        return false;
    bool bDefended = true, bCovered = false;
    {
        board_scratch::TLiftedMan lifted(node, pawn);
        bDefended = IsSquareAttackedByBlackExceptKing(node, tf, tr);
        bCovered = IsSquareCoveredByWhite(node, tf, tr);
    }
    if (bDefended || !bCovered)
        return false;
    const TMove capture = PackMove(static_cast<uint8_t>(pawn), static_cast<uint8_t>(target));
    if (WithoutSeaSnake(node, [&] { return LookForQuickerMate<9>(node) != 0; })) {
        c.out[0] = capture;
        answer = Answer(1, true);
        return true;
    }
    c.out[n++] = capture;
    return false;
}

// The marching pawns' captures: the answer, or the list kept for the march.
TAnswer MarchingPawnCaptures(TCall& c, TPawnPhases& p)
{
    TChessboard& node = c.node;
    uint8_t n = 0;
    for (int i = 0; i < p.pawns.m_nCount; ++i) {
        const int pawn = p.pawns.m_squares[i], f = SquareFile(pawn), r = SquareRank(pawn);
        if (r >= 7)
            continue;
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7)
                continue;
            const int target = MakeSquare(f + df, r + 1);
            const TPieceCode there = node.m_squares[target];
            if (there == BLACK_PAWN) {
                TryPawnTakesPawn(c, p, pawn, target, n);
            } else if (there == EMPTY) {
                const int beside = MakeSquare(f + df, r);
                if (r == 4 && c.parent && node.m_squares[beside] == BLACK_PAWN && c.last.m_to == beside &&
                    c.last.m_from == beside + 16)
                    TryPawnTakesPawn(c, p, pawn, target, n);
            } else if (IsBlackPiece(there)) {
                TAnswer answer;
                if (TryPawnTakesNewcomer(c, pawn, target, n, answer))
                    return answer;
                if (c.key > 63 && c.parent && c.last.m_to == target && node.m_whiteKingChecker == target &&
                    !attacker_scan::IsPinnedFor<true>(node, pawn, target) &&
                    std::find(c.out, c.out + n, PackMove(static_cast<uint8_t>(pawn), static_cast<uint8_t>(target))) == c.out + n)
                    c.out[n++] = PackMove(static_cast<uint8_t>(pawn), static_cast<uint8_t>(target));
            }
        }
    }
    if (n == 0)
        return {};
    if (FindMateInOneWithMove(node))
        return MateMoveAnswer(c);
    if (n > 1)
        ScorePawnCaptures(node, c.out, n);
    if (p.bKeyCheck || p.nOpening > 0) {
        n = SelectPawnAdvanceMoves(node, c.lists, p.pawns, c.key, c.out, n, p.entry.get(), c.rec.m_sqKeyFigureTarget);
        const int king = node.WhiteKingSquare();
        n = static_cast<uint8_t>(n + node.GenerateWhiteKingMoves(SquareFile(king), SquareRank(king), c.out + n));
    }
    if (n > p.nOpening) {
        if (!p.bKeyCheck && p.nOpening == 0) {
            const int king = node.WhiteKingSquare();
            n = static_cast<uint8_t>(n + node.GenerateWhiteKingCaptures(SquareFile(king), SquareRank(king), c.out + n));
        }
        return Answer(n);
    }
    std::copy(c.out, c.out + n, c.pawnCaptures);
    c.nPawnCaptures = n;
    return {};
}

// The key figure's captures by the men allowed to take it, without the
// king steps the reduced position's king map forbids.
TAnswer MarchingKeyFigureCaptures(TCall& c)
{
    TChessboard& node = c.node;
    uint8_t n = SelectKeyPieceCaptures(node, c.lists, c.rec, c.out, 0);
    if (n == 0)
        return {};
    const bool bOfficerTaken = c.parent && IsWhiteOfficer(c.parent->m_squares[c.last.m_to]);
    TSeaSnakeRecord data = c.rec;
    const TKingRouteDataPtr entry = bOfficerTaken ? FindOrBuildReducedPosition(node, data, c.rec.m_sqKeyFigure, c.rec.m_sqKeyFigureTarget)
                                                  : FindReducedPosition(node, c.rec, c.rec.m_sqKeyFigure, c.rec.m_sqKeyFigureTarget);
    if (entry) {
        const int king = node.WhiteKingSquare();
        uint8_t kept = 0;
        for (uint8_t i = 0; i < n; ++i)
            if (c.out[i].m_from != king || entry->m_kingMap[c.out[i].m_to] != 0)
                c.out[kept++] = c.out[i];
        n = kept;
    }
    if (n == 0)
        return {};
    if (FindMateInOneWithMove(node))
        return MateMoveAnswer(c);
    return Answer(n);
}

// The marching pawns' pushes: the answer when a pushed pawn's square is
// under a free black pawn that White cannot take back and whose way down
// is open; otherwise kept for the march.
TAnswer MarchingPawnAdvances(TCall& c, TPawnPhases& p)
{
    TChessboard& node = c.node;
    const uint8_t n =
        SelectPawnAdvanceMoves(node, c.lists, p.pawns, c.key, c.pawnMoves, 0, p.entry.get(), c.rec.m_sqKeyFigureTarget);
    c.nPawnMoves = n;
    if (n == 0)
        return {};
    if (FindMateInOneWithMove(node))
        return MateMoveAnswer(c);
    for (uint8_t i = 0; i < n; ++i) {
        const int pawn = c.pawnMoves[i].m_from, f = SquareFile(pawn), r = SquareRank(pawn);
        if (r >= 6 || node.m_nBlackPawns == 0)
            continue;
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7)
                continue;
            const int black = MakeSquare(f + df, r + 1);
            if (node.m_squares[black] != BLACK_PAWN || attacker_scan::IsPinnedFor<false>(node, black, pawn))
                continue;
            // Taken there, the black pawn would run down unhindered.
            if (!node.CanWhitePawnCaptureOn(f, r) && IsFileBelowFreeOfWhiteBlockers(node, f, r)) {
                std::copy(c.pawnMoves, c.pawnMoves + n, c.out);
                return Answer(n);
            }
        }
    }
    return {};
}

// The marching pawns' phases, which run only while the march names pawns.
TAnswer RunMarchingPawnPhases(TCall& c)
{
    if (c.st.m_watchedRootSquares.m_nCount == 0)
        return {};
    TPawnPhases p;
    p.pawns = CollectMarchingPawns(c);
    p.entry = FindReducedPosition(c.node, c.rec, c.rec.m_sqKeyFigure, c.rec.m_sqKeyFigureTarget);
    TAnswer a = MarchingPawnCaptures(c, p);
    if (a.bDone)
        return a;
    if (c.nPawnCaptures == 0) {
        a = MarchingKeyFigureCaptures(c);
        if (a.bDone)
            return a;
    }
    return MarchingPawnAdvances(c, p);
}

TAnswer RunCandidatePhases(TCall& c)
{
    if (c.parent) {
        const TAnswer pawns = RunMarchingPawnPhases(c);
        if (pawns.bDone)
            return pawns;
        for (TAnswer (*step)(TCall&) : {&CaptureKeyFigure, &TakeBackCheckingCapture}) {
            const TAnswer a = step(c);
            if (a.bDone)
                return a;
        }
        CollectRecaptures(c);
    }
    const TAnswer a = RouteBishop(c);
    return a.bDone ? a : AnswerCapturedPromotion(c);
}

} // namespace

uint8_t GenerateWhiteMovesWithHeuristics(TChessboard& node, TMove* out, bool& bMate)
{
    TSolveState& st = SolveStateOf(node);
    TCall c{node, st, st.m_SeaSnake, st.m_seaSnakeLists, out, node.m_pParent, node.m_pParent ? node.m_pParent->m_pParent : nullptr,
            node.m_pParent ? node.m_lastMove : NO_MOVE, NO_MOVE};
    if (c.grand)
        c.previous = c.parent->m_lastMove;
    bMate = false;
    // Without a structure (the switch set by hand) the generator has
    // nothing to go by: every move, the switch left as it was set.
    if (c.rec.m_sqKeyFigure > 63 || c.rec.m_sqSeaSnakeFrom > 63)
        return AllMoves(node, out);
    TAnswer a = DepthGuard(c);
    if (!a.bDone) {
        RecordFreedPawn(c);
        node.m_nodeFlags &= static_cast<uint16_t>(~NF_HEURISTIC_GENERATION);
        c.key = LocateKeyFigure(node, c.rec);
        a = RunEarlyAnswers(c);
    }
    if (!a.bDone)
        a = RunCandidatePhases(c);
    if (!a.bDone)
        a = MarchWhiteKing(node, c.rec, out,
                           TKingMarchInputs{c.key, c.recaptures, c.nRecaptures, &ListWhiteMovesKeepingZugzwangQuick, c.pawnCaptures,
                                            c.nPawnCaptures, c.pawnMoves, c.nPawnMoves, &c.lists});
    bMate = a.bMate;
    return a.count;
}
