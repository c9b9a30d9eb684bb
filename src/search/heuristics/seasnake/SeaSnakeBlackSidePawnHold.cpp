// Whether a black pawn of a sea-snake structure is held: it cannot run to
// promotion or free itself by a capture.  The pawn is followed down its file
// square by square.

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/common/BlockadeBelowSquare.h"
#include "search/heuristics/seasnake/SeaSnakeBlackSide.h"

using attacker_scan::IsPinnedFor;

namespace {

inline TPieceCode At(const TChessboard& b, int file, int rank) { return b.m_squares[MakeSquare(file, rank)]; }
inline bool IsWhiteOfficer(TPieceCode c) { return IsWhitePiece(c) && c != WHITE_KING && c != WHITE_PAWN; }

// What one side square of the walk decides.
enum class TSide : uint8_t { Nothing, Free, Held, Fails };

struct TPawnWalk {
    TChessboard& b;
    int a, pawnRank; // the black pawn's file and rank
    const TSquareList& guards;
    TSquareList& blockers;
    uint8_t& out;
    uint8_t key;
    bool bAfterPass;
};

// The white man on (file, f) would be taken by the pawn of the walk; the
// pawn may not take it when pinned off its line to the black king.
bool IsPinnedCapture(const TPawnWalk& w, int file, int f)
{
    return IsPinnedFor<false>(w.b, MakeSquare(w.a, w.pawnRank), MakeSquare(file, f));
}

TSide CheckSide(TPawnWalk& w, int s, int f)
{
    const int c = w.a + s;
    const TPieceCode code = At(w.b, c, f);
    if (IsWhiteOfficer(code))
        return IsPinnedCapture(w, c, f) ? TSide::Nothing : TSide::Free;
    if (code != WHITE_PAWN || (w.bAfterPass && f == w.pawnRank - 1))
        return TSide::Nothing;
    const uint8_t square = static_cast<uint8_t>(MakeSquare(c, f));
    const uint8_t g = FindWhitePawnGuardOfSquare(w.b, c, f, w.blockers);
    if (g != NO_SQUARE) {
        AppendSquareOnce(w.blockers, g);
        return TSide::Nothing;
    }
    bool bBlackPawnAbove = false;
    for (int r = f + 1; r <= 6; ++r)
        bBlackPawnAbove = bBlackPawnAbove || At(w.b, c, r) == BLACK_PAWN;
    if (!bBlackPawnAbove && !w.guards.Holds(square) && !w.b.IsSquareAttackedByBlack(w.a, f + 1)) {
        AppendSquareOnce(w.blockers, square);
        return TSide::Held;
    }
    if (HasSelfBlockedWhiteGuard(w.b, c, f)) 
        return TSide::Nothing;
    // The black pawn after taking on (c, f), followed down its new file by
    // the move trial's blockade walk; the key figure is the one man whose
    // replies its rook step leaves aside (none: no rook step).
    TSquareList scratch;
    const int8_t excluded = w.key == NO_SQUARE ? int8_t{-1} : static_cast<int8_t>(w.key);
    if (FindBlockadeBelowSquare(w.b, c, f, w.guards, scratch, &w.out, excluded, w.bAfterPass))
        return TSide::Nothing;
    // The white pawn may take the black pawn when it arrives in front of it.
    const bool bPinned = IsPinnedFor<true>(w.b, square, MakeSquare(w.a, f + 1));
    if (!bPinned && !w.guards.Holds(square)) {
        for (int r = 0; r < 8; ++r) {
            const TPieceCode x = At(w.b, c, r);
            if (r == f || x == EMPTY || x == WHITE_KING || (x == BLACK_PAWN && r < f))
                continue;
            if (x == BLACK_PAWN)
                return TSide::Fails;
            break;
        }
        AppendSquareOnce(w.blockers, square);
        return TSide::Held;
    }
    return TSide::Fails;
}

// The white pawn on (file, rank) may take on `target` without leaving a pin.
bool CanPawnTakeUnpinned(const TChessboard& b, int file, int rank, int target)
{
    return !IsPinnedFor<true>(b, MakeSquare(file, rank), target);
}

} // namespace

bool IsBlackPawnHeld(TChessboard& b, int a, int pawnRank, const TSquareList& guards, TSquareList& blockers, uint8_t& out,
                     uint8_t key, bool bAfterBlackPass)
{
    out = NO_SQUARE;
    TPawnWalk w{b, a, pawnRank, guards, blockers, out, key, bAfterBlackPass};
    for (int f = pawnRank - 1; f >= 0; --f) {
        if (a > 0) {
            switch (CheckSide(w, -1, f)) {
            case TSide::Free: return false;
            case TSide::Held: return true;
            case TSide::Fails:
                if (a == 7 || At(b, a + 1, f) != WHITE_PAWN)
                    return false;
                break;
            case TSide::Nothing: break;
            }
        }
        if (a < 7) {
            switch (CheckSide(w, 1, f)) {
            case TSide::Free: return false;
            case TSide::Held: return true;
            case TSide::Fails:
                if (a == 0 || At(b, a - 1, f) != WHITE_PAWN)
                    return false;
                break;
            case TSide::Nothing: break;
            }
        }
        const int front = MakeSquare(a, f);
        const TPieceCode code = b.m_squares[front];
        if (code == WHITE_PAWN) {
            AppendSquareOnce(blockers, static_cast<uint8_t>(front));
            return true;
        }
        if (code != EMPTY && code != WHITE_KING)
            return true;
        if (f >= 1 && b.CanWhitePawnCaptureOn(a, f)) {
            // A white pawn beside the square in front that is not needed
            // against a black pawn of its own file.
            auto usable = [&](int g) {
                return At(b, g, f - 1) == WHITE_PAWN && !(At(b, g, f) == BLACK_PAWN && (f < 2 || At(b, g, f - 2) != WHITE_PAWN));
            };
            int g = -1;
            if (a > 0 && usable(a - 1))
                g = a - 1;
            if (a < 7 && usable(a + 1)) {
                if (g >= 0) {
                    AppendSquareOnce(blockers, static_cast<uint8_t>(MakeSquare(g, f - 1)));
                    return true;
                }
                g = a + 1;
            }
            if (g >= 0 && CanPawnTakeUnpinned(b, g, f - 1, front)) {
                int other = -1;
                for (int r = f; r <= 6 && other < 0; ++r)
                    if (At(b, g, r) == BLACK_PAWN)
                        other = r;
                if (other >= 0) {
                    bool bHeld;
                    {
                        board_scratch::TLiftedMan lifted(b, MakeSquare(g, f - 1));
                        uint8_t inner = NO_SQUARE;
                        bHeld = IsBlackPawnHeld(b, g, other, guards, blockers, inner, key, bAfterBlackPass);
                        out = inner;
                    }
                    if (bHeld) {
                        AppendSquareOnce(blockers, static_cast<uint8_t>(MakeSquare(g, f - 1)));
                        return true;
                    }
                }
            }
        }
        if (key != NO_SQUARE && f == 0 && !b.IsSquareAttackedByBlack(a, 0) && !IsWhitePiece(code) && b.m_nWhiteRooks > 0) {
            uint8_t rooks[10];
            int n = 0;
            if (b.m_bWhitePieceSquaresValid) {
                for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
                    rooks[n++] = b.m_whiteRookSquares[i];
            } else {
                for (int s = 0; s < 64 && n < 10; ++s)
                    if (b.m_squares[s] == WHITE_ROOK)
                        rooks[n++] = static_cast<uint8_t>(s);
            }
            for (int i = 0; i < n; ++i) {
                const int r = rooks[i];
                if (b.m_squares[r] != WHITE_ROOK || r == front || ((r & 7) != a && (r >> 3) != 0))
                    continue;
                if (!geometry::IsLineClear(b.m_squares, r, front))
                    continue;
                if (TestRookToPromotionSquare(b, r, front, key)) {
                    out = static_cast<uint8_t>(r);
                    return true;
                }
            }
        }
    }
    return false;
}

bool TestRookToPromotionSquare(TChessboard& b, int rook, int promotionSquare, uint8_t keySquare)
{
    if (!b.m_pContext || !b.IsWhiteToMove())
        return false;
    TChessboard& child = CopyToChildSlot(b);
    TMove move = PackMove(static_cast<uint8_t>(rook), static_cast<uint8_t>(promotionSquare));
    if (!child.MakeWhiteMove(move))
        return false;
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(child, replies);
    for (int i = 0; i < n; ++i) {
        const int from = replies[i].m_from;
        if (child.m_squares[from] == BLACK_PAWN || from == keySquare)
            continue;
        const TPieceCode captured = child.m_squares[replies[i].m_to];
        TChessboard& reply = CopyToChildSlot(child);
        TMove m = replies[i];
        const TBlackMoveResult made = reply.MakeBlackMove(m, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES || (captured != EMPTY && replies[i].m_from != replies[i].m_to))
            return false;
    }
    return true;
}
