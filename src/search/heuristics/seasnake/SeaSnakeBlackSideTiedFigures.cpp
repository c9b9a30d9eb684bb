// Whether a black figure is tied to its square in a sea-snake structure:
// every move it makes lets White mate at once or within a few moves.  On the
// way the white men that do the work join the guard list.

#include "search/heuristics/seasnake/SeaSnakeBlackSide.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/scans/FigureTraps.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortRegisterSolvers.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"

namespace {

// "No move found": the searches below leave their move here when they find one.
void ClearFoundMove(TChessboard& node)
{
    TMove& found = SolveStateOf(node).m_moveMateFound;
    found.m_from = found.m_to = NO_SQUARE;
}

// White mates the node (White to move) within its plies, at most five; from
// four plies on by checks only, the continuation this test asks for.
bool MatesWithinFive(TChessboard& child)
{
    const uint16_t r = child.m_shPliesLeft;
    if (r <= 1)
        return FindMateInOneRecordingMove(child);
    if (r <= 3)
        return SolveShortWithRegister(child);
    if (r <= 5)
        return SolveShortWithRegisterByChecks(child);
    return SolveShortWithRegisterByChecks(CappedCopy(child, 5));
}

// The two-ply search after the black move: a White check, or a safe capture
// of a black officer, after which every reply is mated.  The refuting move is
// left in m_moveMateFound.
bool FindTwoPlyRefutation(TChessboard& child)
{
    // A reply with plies to spare is needed below.
    if (child.m_shPliesLeft < 3)
        return false;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhitePiece(child.m_squares[s]))
            continue;
        TMove moves[MOVE_LIST_SIZE];
        const int n = child.GenerateWhiteMovesFromSquare(s, moves);
        for (TLegalWhiteMoves walk(child, moves, n); walk.Next();) {
            const TPieceCode captured = child.m_squares[moves[walk.Index()].m_to];
            TChessboard& after = walk.Child();
            const int t = walk.Move().m_to, tf = t & 7, tr = t >> 3;
            if (after.m_blackKingChecker < 0 && !IsBlackOfficer(captured))
                continue;
            if (SquareDistance(t, after.BlackKingSquare()) <= 1) {
                board_scratch::TSquareOverride lifted(after, after.BlackKingSquare(), EMPTY);
                if (!IsSquareCoveredByWhite(after, tf, tr))
                    continue;
            }
            uint8_t reacher[2];
            if (after.FindBlackPieceReachingSquare(tf, tr, reacher))
                continue;
            if (!IsEveryReplyAnswered(after, MatesWithinNinePlies))
                continue;
            TMove& found = SolveStateOf(child).m_moveMateFound;
            found = moves[walk.Index()];
            return true;
        }
    }
    return false;
}

// The first man beyond the figure seen from its king, when it is a white
// slider of that line: the figure's pinner.  -1 otherwise.
int FindLinePinner(const TChessboard& node, int square)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank, f = square & 7, r = square >> 3;
    const int df = f - kf, dr = r - kr;
    const bool bStraight = df == 0 || dr == 0;
    if ((df == 0 && dr == 0) || (!bStraight && df != dr && df != -dr))
        return -1;
    const int sf = Sign(df), sr = Sign(dr);
    for (int x = kf + sf, y = kr + sr; x != f || y != r; x += sf, y += sr)
        if (node.m_squares[MakeSquare(x, y)])
            return -1;
    for (int x = f + sf, y = r + sr; OnBoard(x, y); x += sf, y += sr) {
        const TPieceCode c = node.m_squares[MakeSquare(x, y)];
        if (!c)
            continue;
        const TPieceCode slider = bStraight ? KIND_ROOK : KIND_BISHOP;
        return IsWhitePiece(c) && (c & slider) ? MakeSquare(x, y) : -1;
    }
    return -1;
}

} // namespace

TChessboard& CappedCopy(TChessboard& node, uint16_t plies)
{
    if (node.m_shPliesLeft <= plies)
        return node;
    TChessboard& capped = node.m_pContext->Slot(node.m_shPliesLeft);
    capped = node;
    capped.m_shPliesLeft = plies;
    return capped;
}

bool MatesWithinNinePlies(TChessboard& node)
{
    const uint16_t q = node.m_shPliesLeft;
    if (q <= 1)
        return FindMateInOne(node);
    if (q <= 3)
        return SolveShortWithRegister(node);
    if (q <= 5)
        return SolveShortWithRegisterEx2(node);
    return SolveShortWithRegisterEx(CappedCopy(node, 9));
}

bool IsBlackPieceTied(TChessboard& node, int square, TSeaSnakeLists& lists)
{
    if (!node.m_pContext)
        return false;
    if (node.IsWhiteToMove()) {
        // White in check cannot pass: no defined answer, so not tied.
        if (node.m_whiteKingChecker >= 0)
            return false;
        TChessboard& passed = board_scratch::MakePassChild(node, node.WhiteKingSquare());
        return IsBlackPieceTied(passed, square, lists);
    }
    const TSquareList savedGuards = lists.guards;
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.GenerateBlackMovesFromSquare(square, moves);
    uint64_t refuters = 0;
    uint8_t level = 0;
    bool bUnrefuted = false;
    // Every move is tried even after one goes unrefuted: the recapture and
    // pawn-push squares of the others are still wanted by the caller.
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (child.MakeBlackMove(move, false) != BLACK_MOVE_MADE)
            continue;
        ClearFoundMove(node);
        const TMove& found = SolveStateOf(node).m_moveMateFound;
        uint8_t moveLevel = 0;
        if (FindMateInOneRecordingMove(child)) {
            const TMove mate = found;
            CollectMatingNetGuards(child, lists.guards, mate);
            if (moves[i].m_to == mate.m_to)
                AppendSquareOnce(lists.recaptures, mate.m_to);
            if (mate.m_to >= 16 && mate.m_to < 64 &&
                (child.m_squares[mate.m_to - 8] == WHITE_PAWN || child.m_squares[mate.m_to - 16] == WHITE_PAWN))
                AppendSquareOnce(lists.pawnPushes, mate.m_to);
        } else if (MatesWithinFive(child)) {
            moveLevel = 1;
        } else if (FindTwoPlyRefutation(child)) {
            moveLevel = 2;
        } else {
            bUnrefuted = true;
            continue;
        }
        const TMove refutation = found;
        if (refutation.m_from >= 64) {
            // A mate whose move was not left behind names no refuter.
        } else if (child.m_squares[refutation.m_from] == WHITE_KING && refutation.m_to == moves[i].m_to) {
            // Only the king taking the figure refutes it: the figure is free.
            bUnrefuted = true;
        } else {
            refuters |= uint64_t{1} << refutation.m_from;
        }
        if (moveLevel > level)
            level = moveLevel;
    }
    if (bUnrefuted) {
        lists.guards = savedGuards;
        return false;
    }
    if (refuters) {
        for (int s = 0; s < 64; ++s)
            if (refuters & (uint64_t{1} << s))
                AppendSquareOnce(lists.guards, static_cast<uint8_t>(s));
    } else {
        const int pinner = FindLinePinner(node, square);
        if (pinner >= 0)
            AppendSquareOnce(lists.guards, static_cast<uint8_t>(pinner));
    }
    if (level > lists.refutationDepth)
        lists.refutationDepth = level;
    return true;
}

uint8_t CollectMatingNetGuards(TChessboard& child, TSquareList& guards, const TMove& move)
{
    if (!child.m_pContext || move.m_from >= 64 || move.m_to >= 64)
        return 0;
    TChessboard& copy = CopyToChildSlot(child);
    TMove m = move;
    if (!copy.MakeWhiteMove(m))
        return 0;
    const int kf = copy.m_blackKingFile, kr = copy.m_blackKingRank;
    bool bAllUnique = true;
    for (int pass = 0; pass < 2; ++pass) {
        bAllUnique = true;
        for (int f = kf - 1; f <= kf + 1; ++f) {
            for (int r = kr - 1; r <= kr + 1; ++r) {
                if (!OnBoard(f, r) || IsBlackPiece(copy.m_squares[MakeSquare(f, r)]))
                    continue;
                uint8_t reaching[64];
                const int n = GetWhitePiecesReachingSquare(child, f, r, reaching);
                if (n == 1) {
                    AppendSquareOnce(guards, reaching[0] & 63);
                    continue;
                }
                int unique = -1, distinct = 0;
                for (int i = 0; i < n; ++i) {
                    const int s = reaching[i] & 63;
                    if (guards.Holds(static_cast<uint8_t>(s)) || s == unique)
                        continue;
                    unique = s;
                    ++distinct;
                }
                if (distinct == 1)
                    AppendSquareOnce(guards, static_cast<uint8_t>(unique));
                else
                    bAllUnique = false;
            }
        }
    }
    if (copy.m_blackKingChecker != DOUBLE_CHECK) {
        uint8_t attackers[64];
        const int n = copy.ListBlackPiecesAttackingSquareExt(move.m_to & 7, move.m_to >> 3, attackers);
        const int bk = copy.BlackKingSquare();
        for (int i = 0; i < n; ++i) {
            if (!(attackers[i] & TChessboard::ATTACKER_PINNED))
                continue;
            const int p = attackers[i] & 63;
            const int beyond = board_scratch::FirstManBeyond(copy.m_squares, bk, p);
            if (beyond >= 0)
                AppendSquareOnce(guards, static_cast<uint8_t>(beyond));
        }
    }
    return bAllUnique ? 1 : 0;
}
