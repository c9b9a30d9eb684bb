#include "board/BoardScratch.h"
#include "board/HeuristicQueries.h"
#include "board/KingNeighbours.h"
#include "board/SpecialHeuristics.h"

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;

namespace {

bool IsBlackMan(TPieceCode code)
{
    return (code & COLOR_BLACK) && (code & KIND_MASK);
}

int CountOwnNeighbours(const TChessboard& b)
{
    return king_neighbours::CountNeighbours(b.m_blackKingFile, b.m_blackKingRank,
                                            [&](int f, int r) { return IsBlackMan(b.m_squares[f + 8 * r]); });
}

bool IsEdge(int coordinate)
{
    return coordinate == 0 || coordinate == 7;
}

// Calls visit(square, distance) for the squares within two files and ranks of
// the black king, its own square left out.
template <class F>
void ForKingBox(const TChessboard& b, F&& visit)
{
    int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    for (int f = kf - 2; f <= kf + 2; ++f)
        for (int r = kr - 2; r <= kr + 2; ++r)
            if (f >= 0 && f < 8 && r >= 0 && r < 8 && (f != kf || r != kr))
                visit(f + 8 * r, SquareDistance(f + 8 * r, kf + 8 * kr));
}

// The flags of the directions in which s lies from the king: 1 above, 2
// below, 4 left, 8 right.
int DirectionsFrom(int king, int s)
{
    int flags = 0;
    if ((s >> 3) > (king >> 3))
        flags |= 1;
    if ((s >> 3) < (king >> 3))
        flags |= 2;
    if ((s & 7) < (king & 7))
        flags |= 4;
    if ((s & 7) > (king & 7))
        flags |= 8;
    return flags;
}

// Restores the node's heuristic mask and parameter word on every path.
class TMaskCleared {
public:
    explicit TMaskCleared(TChessboard& b) : m_board(b), m_mask(b.m_specialHeuristics), m_params(b.m_heurParams)
    {
        b.m_specialHeuristics = 0;
        b.m_heurParams = 0;
    }
    ~TMaskCleared()
    {
        m_board.m_specialHeuristics = m_mask;
        m_board.m_heurParams = m_params;
    }
    TMaskCleared(const TMaskCleared&) = delete;
    TMaskCleared& operator=(const TMaskCleared&) = delete;
    uint32_t SavedMask() const { return m_mask; }

private:
    TChessboard& m_board;
    uint32_t m_mask;
    uint32_t m_params;
};

} // namespace

bool TChessboard::HasBlackKingFewOwnNeighboursInPawnEnding() const
{
    if (m_nWhiteQueens + m_nWhiteRooks != 0 || m_nWhiteBishops + m_nWhiteKnights > 1 || m_nWhitePawns == 0)
        return false;
    int n = CountOwnNeighbours(*this);
    bool corner = IsEdge(m_blackKingFile) && IsEdge(m_blackKingRank);
    return corner ? n == 0 : n <= 1;
}

bool TChessboard::HasBlackKingFewOwnNeighbours() const
{
    int n = CountOwnNeighbours(*this);
    bool fileEdge = IsEdge(m_blackKingFile), rankEdge = IsEdge(m_blackKingRank);
    if (fileEdge && rankEdge)
        return n == 0;
    if (fileEdge || rankEdge)
        return n <= 1;
    return n <= 3;
}

bool TChessboard::IsBlackKingCornerPocketFree() const
{
    int kf = m_blackKingFile, kr = m_blackKingRank;
    if (!IsEdge(kf) && !IsEdge(kr))
        return false;
    int other = IsEdge(kf) ? kr : kf;
    if (g_EdgeDistance[other] > 2)
        return false;
    int f = kf <= 3 ? 1 : 6, r = kr <= 3 ? 1 : 6;
    return m_squares[f + 8 * r] == EMPTY && !IsSquareAttackedByWhite(f, r);
}

bool TChessboard::IsBlackKingWalledIn() const
{
    if (m_nBlackQueens + m_nBlackRooks + m_nBlackBishops + m_nBlackKnights + m_nBlackPawns <= 8)
        return false;
    int king = BlackKingSquare();
    int occupied = 0, black = 0, inner = 0, ring = 0, steady = 0, directions = 0;
    ForKingBox(*this, [&](int s, int distance) {
        TPieceCode code = m_squares[s];
        if (!code)
            return;
        ++occupied;
        if (distance == 1)
            ++inner;
        if (!IsBlackMan(code))
            return;
        ++black;
        if (distance == 2) {
            ++ring;
            directions |= DirectionsFrom(king, s);
            return;
        }
        uint8_t white[40], defenders[40];
        int attackers = GetWhitePiecesReachingSquare(s & 7, s >> 3, white);
        if (attackers <= 1 || ListBlackPiecesAttackingSquareExt(s & 7, s >> 3, defenders) >= attackers) {
            ++steady;
            directions |= DirectionsFrom(king, s);
        }
    });
    int recorded = (directions & 1) + ((directions >> 1) & 1) + ((directions >> 2) & 1) + ((directions >> 3) & 1);
    if (steady >= 2 && ring >= 2 && recorded >= 3)
        return true;
    return occupied >= 7 && black >= 3 && inner >= 2;
}

uint16_t TChessboard::CountWhiteControlNearBlackKing(uint16_t a, uint16_t b)
{
    int score = CountWhiteCheckingMoves(a, b);
    ForKingBox(*this, [&](int s, int distance) {
        int f = s & 7, r = s >> 3;
        uint8_t list[40];
        if (distance == 2) {
            score += ListWhitePiecesAbleToCapture(f, r, list);
            score -= ListBlackPiecesAttackingSquareDirect(f, r, list);
            return;
        }
        int n = GetWhitePiecesReachingSquare(f, r, list);
        for (int i = 0; i < n; ++i)
            score += list[i] >= 64 ? 1 : m_squares[list[i]] == WHITE_QUEEN ? 3 : 2;
        if (IsBlackMan(m_squares[s]) && n > 1)
            ++score;
        n = ListBlackPiecesAttackingSquareDeep(f, r, list);
        for (int i = 0; i < n; ++i)
            score -= list[i] >= 64 ? 1 : 2;
    });
    return static_cast<uint16_t>(score);
}

TChessboard* TChessboard::FindForcedExchange()
{
    if (!m_pContext || !IsWhiteToMove() || m_shPliesLeft < 2)
        return nullptr;
    if (m_nWhiteQueens + m_nWhiteRooks + m_nWhiteBishops + m_nWhiteKnights == 0 ||
        m_nBlackQueens + m_nBlackRooks + m_nBlackBishops + m_nBlackKnights == 0)
        return nullptr;
    TMaskCleared cleared(*this);
    if (ProbeBlackReplies(255, 0))
        return nullptr;

    // The lone black officer that White can win.
    uint8_t winnable[65];
    ListWinnableBlackOfficers(winnable);
    if (winnable[64] != 1)
        return nullptr;
    int q = winnable[0];
    int v = PieceValueOf(m_squares[q]);
    if (v < CountBlackMaterialNotAttacked() - m_nBlackPawns - v)
        return nullptr;

    // Exactly one white man takes it.
    int wk = WhiteKingSquare(), bk = BlackKingSquare();
    uint8_t capturers[40];
    int nCapturers = 0, capturer = -1;
    bool checkedElsewhere = m_whiteKingChecker >= 0 && m_whiteKingChecker != q;
    if (!checkedElsewhere) {
        nCapturers = ListWhitePiecesAttackingSquareDirect(q & 7, q >> 3, capturers);
        if (nCapturers)
            capturer = capturers[0];
    }
    if (IsNextTo(wk, q)) {
        board_scratch::TSquareOverride lifted(*this, wk, EMPTY);
        if (!IsSquareAttackedByBlack(q & 7, q >> 3)) {
            ++nCapturers;
            capturer = wk;
        }
    }
    if (nCapturers != 1)
        return nullptr;
    if (IsNextTo(q, bk) && !HasKingFlightSquare(m_blackKingFile, m_blackKingRank))
        return nullptr;
    if ((cleared.SavedMask() & SH_KEYWHITEFIGURE) && capturer == m_pContext->Fields().m_keyFigure.m_sqKey)
        return nullptr;
    if (m_squares[capturer] == WHITE_PAWN && (capturer >> 3) == 6)
        return nullptr;
    uint8_t threatened[65];
    ListWinnableWhiteOfficers(threatened);
    if (threatened[64] == 0 || PieceValueOf(m_squares[threatened[0]]) >= v)
        return nullptr;

    // White takes.
    int flightsBefore = CountBlackKingFlightSquaresAround(m_blackKingFile, m_blackKingRank);
    bool bore = capturer != wk && DoesPieceBearOnBlackKing(capturer & 7, capturer >> 3);
    TChessboard& child = board_scratch::CopyToChildSlot(*this);
    TMove capture = MakeMove(static_cast<uint8_t>(capturer), static_cast<uint8_t>(q));
    if (!child.MakeWhiteMove(capture))
        return nullptr;
    if (child.CountBlackKingFlightSquaresAround(child.m_blackKingFile, child.m_blackKingRank) > flightsBefore)
        return nullptr;
    if (bore && !child.DoesPieceBearOnBlackKing(q & 7, q >> 3))
        return nullptr;
    if (capturer == wk && SquareDistance(wk, bk) == 2 && SquareDistance(q, bk) >= 3)
        return nullptr;

    // Black takes back on the one target that can be won.
    uint8_t targets[65];
    child.ListWinnableWhiteOfficers(targets);
    if (targets[64] == 0)
        return nullptr;
    int target = -1, recapturer = -1;
    for (int i = 0; i < targets[64]; ++i) {
        int t = targets[i];
        uint8_t takers[40];
        int n = child.ListBlackPiecesAbleToCapture(t & 7, t >> 3, takers);
        int first = -1;
        for (int k = 0; k < n && first < 0; ++k) {
            int s = takers[k];
            TPieceCode code = child.m_squares[s];
            bool counts;
            if (code == BLACK_PAWN) {
                counts = true;
            } else if (code == BLACK_KING) {
                board_scratch::TSquareOverride lifted(child, s, EMPTY);
                counts = !child.IsSquareCoveredByWhite(t & 7, t >> 3);
            } else {
                board_scratch::TLiftedMan lifted(child, s);
                uint8_t cover;
                counts = !child.FindWhitePieceCoveringSquare(t & 7, t >> 3, &cover);
            }
            if (counts)
                first = s;
        }
        if (first < 0)
            continue;
        if (target >= 0)
            return nullptr; // two targets: no forced recapture
        target = t;
        recapturer = first;
    }
    if (target < 0)
        return nullptr;
    TChessboard& grandchild = board_scratch::CopyToChildSlot(child);
    uint8_t kind = child.m_squares[recapturer] == BLACK_PAWN && (target >> 3) == 0 ? KIND_QUEEN : 0;
    TMove recapture = MakeMove(static_cast<uint8_t>(recapturer), static_cast<uint8_t>(target), kind);
    if (grandchild.MakeBlackMove(recapture, false) != BLACK_MOVE_MADE)
        return nullptr;
    if (grandchild.CountBlackKingFlightSquaresAround(grandchild.m_blackKingFile, grandchild.m_blackKingRank) > flightsBefore)
        return nullptr;
    return &grandchild;
}

uint8_t TChessboard::CountFlightSquaresAfterForcedExchange()
{
    TChessboard* after = FindForcedExchange();
    if (!after)
        return 255;
    return after->CountBlackKingFlightSquaresAround(after->m_blackKingFile, after->m_blackKingRank);
}

uint16_t TChessboard::CountBlackMaterialNotAttacked() const
{
    int sum = 0;
    for (int s = 0; s < 64; ++s) {
        TPieceCode code = m_squares[s];
        if (code == BLACK_PAWN) {
            ++sum;
            continue;
        }
        if (!(code & COLOR_BLACK) || code == BLACK_KING || !(code & KIND_MASK) || IsPinnedOnLineToBlackKing(s & 7, s >> 3))
            continue;
        if (code == BLACK_KNIGHT) {
            const geometry::TKnightTargets& t = geometry::g_KnightTargets[s];
            bool free = false;
            for (int i = 0; i < t.m_nTargets && !free; ++i)
                free = !(m_squares[t.m_targets[i]] & COLOR_BLACK);
            if (free)
                continue;
        }
        sum += board_scratch::PieceValueOf(code);
    }
    return static_cast<uint16_t>(sum);
}

bool IsBlackKingFullyBlocked(TChessboard& b)
{
    const int onBoard = king_neighbours::CountNeighbours(b.m_blackKingFile, b.m_blackKingRank, [](int, int) { return true; });
    return CountOwnNeighbours(b) == onBoard;
}
