// The black side of the sea snake at one node: the tied figures, the held
// pawns and the one key figure that shuttles between two squares.

#include "search/heuristics/seasnake/SeaSnakeBlackSide.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/seasnake/SafeShifts.h"
#include "search/runtime/SearchContext.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/RayTests.h"
#include "board/movegen/AttackTests.h"

namespace {

constexpr int8_t kOrthogonal[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

class TSeaSnakeAnalysis {
public:
    TSeaSnakeAnalysis(TChessboard& node, TSeaSnakeLists& lists, bool bAfterBlackPass)
        : m_node(node), m_lists(lists), m_state(SolveStateOf(node)), m_bConfirmed(m_state.m_bSeaSnakeConfirmed != 0),
          m_bAfterBlackPass(bAfterBlackPass)
    {
        if (m_bConfirmed)
            m_record = m_state.m_SeaSnake;
    }

    TSeaSnakeRecord Run();

private:
    bool Failed() const { return m_bFailed; }
    // An unmet condition: in confirmed mode the figure joins the others.
    void FailOrTolerate(int square)
    {
        if (m_bConfirmed)
            AppendSquareOnce(m_lists.others, static_cast<uint8_t>(square));
        else
            m_bFailed = true;
    }
    bool Tied(int square) { return IsBlackPieceTied(m_node, square, m_lists); }
    void Pawn(int square);
    void Knight(int square);
    void Queen(int square);
    void Rook(int square);
    void Bishop(int square);
    void StepT(int square) { if (!Tied(square)) FailOrTolerate(square); }
    void StepW(int square, bool bRook);
    void StepsUV(int square);
    void Classify(int square);
    bool KeySquareHolds();
    bool PawnsHold();

    TChessboard& m_node;
    TSeaSnakeLists& m_lists;
    TSolveState& m_state;
    TSeaSnakeRecord m_record;
    const bool m_bConfirmed;
    const bool m_bAfterBlackPass;
    bool m_bFailed = false;
    TSquareList m_L;
    bool m_bTwoSquaresOnLine = false; // the rook test reported confinement to a line
    TSquareList m_pawns;               // runners White stops, confirmed once the key figure is known
};

void TSeaSnakeAnalysis::Pawn(int s)
{
    uint8_t out = NO_SQUARE;
    const int f = s & 7, r = s >> 3;
    if (IsBlackPawnHeld(m_node, f, r, m_lists.guards, m_lists.pawnBlockers, out, NO_SQUARE, m_bAfterBlackPass))
        return;
    if (m_bConfirmed) {
        AppendSquareOnce(m_lists.others, static_cast<uint8_t>(s));
        return;
    }
    const int wkf = m_node.m_whiteKingFile, wkr = m_node.m_whiteKingRank;
    if (wkr <= r && (wkf - f <= 1 && f - wkf <= 1)) {
        uint8_t reaching[64];
        const int n = ListBlackPiecesReachingSquareExt(m_node, f, r, reaching);
        bool bAllGuards = true;
        for (int i = 0; i < n && bAllGuards; ++i)
            bAllGuards = m_lists.guards.Holds(reaching[i] & 63);
        if (n == 0 || bAllGuards)
            return;
    }
    // A runner that White stops on its promotion square.
    bool bStopped = m_node.m_squares[MakeSquare(f, 0)] == EMPTY && !IsSquareAttackedByBlack(m_node, f, 0) &&
                    IsSquareAttackedByWhite(m_node, f, 0);
    for (int y = r - 1; y >= 1 && bStopped; --y) {
        const TPieceCode c = m_node.m_squares[MakeSquare(f, y)];
        bStopped = c == EMPTY || c == BLACK_PAWN;
    }
    if (bStopped)
        AppendSquareOnce(m_pawns, static_cast<uint8_t>(s));
    else
        m_bFailed = true;
}

void TSeaSnakeAnalysis::Knight(int s)
{
    const int f = s & 7, r = s >> 3;
    static constexpr int8_t kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    for (const auto& j : kJumps) {
        const int x = f + j[0], y = r + j[1];
        if (!OnBoard(x, y) || IsBlackPiece(m_node.m_squares[MakeSquare(x, y)]) || m_node.CanWhitePawnCaptureOn(x, y))
            continue;
        if (!Tied(s))
            FailOrTolerate(s);
        break;
    }
    if (!m_bFailed && !AreKnightSquaresAllBlack(m_node, f, r, 1))
        AppendSquareOnce(m_lists.others, static_cast<uint8_t>(s));
}

void TSeaSnakeAnalysis::Queen(int s)
{
    const int f = s & 7, r = s >> 3;
    AppendSquareOnce(m_L, static_cast<uint8_t>(s));
    const TSquareList saved = m_lists.attackers;
    bool bEscapes = false;
    for (int x = f - 1; x <= f + 1 && !bEscapes; ++x) {
        for (int y = r - 1; y <= r + 1 && !bEscapes; ++y) {
            if (!OnBoard(x, y) || (x == f && y == r) || IsBlackPiece(m_node.m_squares[MakeSquare(x, y)]))
                continue;
            if (IsBlackQueenTrapped(m_node, f, r, m_L, m_lists.attackers) == 0) {
                m_lists.attackers = saved;
                bEscapes = true;
            }
        }
    }
    if (bEscapes || m_L.m_nCount > 2)
        StepT(s);
    if (!m_bFailed)
        StepsUV(s);
}

void TSeaSnakeAnalysis::Rook(int s)
{
    const uint8_t u = TestRookHold(m_node, s & 7, s >> 3, m_L, m_lists);
    if (u == 0) {
        StepT(s);
    } else {
        m_bTwoSquaresOnLine = u == 2;
        if (m_L.m_nCount > u + 1)
            StepT(s);
    }
    if (m_bFailed)
        return;
    StepW(s, true);
    StepsUV(s);
}

void TSeaSnakeAnalysis::Bishop(int s)
{
    const int f = s & 7, r = s >> 3;
    const bool bConfined = IsBlackBishopConfined(m_node, f, r, m_L, m_lists);
    if (!(bConfined && m_L.m_nCount <= 2) && !Tied(s)) {
        if (m_bConfirmed) {
            AppendSquareOnce(m_lists.others, static_cast<uint8_t>(s));
        } else {
            const uint8_t w = FindPawnStoppedByBlackFigure(m_node, s);
            if (w == 0) {
                m_bFailed = true;
                return;
            }
            // Only squares that still watch the pawn's promotion square stay.
            const int front = w + 8;
            TSquareList kept;
            for (int i = 0; i < m_L.m_nCount; ++i) {
                const int x = m_L.m_squares[i];
                const int df = (x & 7) - (front & 7), dr = (x >> 3) - (front >> 3);
                if (x == front || df == dr || df == -dr)
                    kept.m_squares[kept.m_nCount++] = static_cast<uint8_t>(x);
            }
            m_L = kept;
        }
    }
    StepW(s, false);
    StepsUV(s);
}

void TSeaSnakeAnalysis::StepW(int s, bool bRook)
{
    if (m_L.m_nCount != 1)
        return;
    const uint8_t wk = static_cast<uint8_t>(m_node.WhiteKingSquare());
    if (SquareDistance(wk, s) <= 1 || m_lists.guards.Holds(wk))
        return;
    // With the white king held in place the figure may find more squares.
    AppendSquareOnce(m_lists.guards, wk);
    if (bRook)
        TestRookHold(m_node, s & 7, s >> 3, m_L, m_lists);
    else
        IsBlackBishopConfined(m_node, s & 7, s >> 3, m_L, m_lists);
    RemoveSquare(m_lists.guards, wk);
}

void TSeaSnakeAnalysis::StepsUV(int s)
{
    if (m_L.m_nCount == 2 && Tied(s))
        m_L.m_nCount = 1;
    if (m_L.m_nCount == 1 && HasBlackFigureFreeStep(m_node, s))
        AppendSquareOnce(m_lists.others, static_cast<uint8_t>(s));
}

void TSeaSnakeAnalysis::Classify(int s)
{
    if (m_L.m_nCount <= 1)
        return;
    if (m_L.m_nCount > 2 && !m_bTwoSquaresOnLine) {
        FailOrTolerate(s);
        return;
    }
    // A key candidate: there is exactly one key figure.
    if (m_bConfirmed) {
        if (s != m_record.m_sqKeyFigure && s != m_record.m_sqKeyFigureTarget)
            AppendSquareOnce(m_lists.others, static_cast<uint8_t>(s));
        return;
    }
    if (m_record.m_sqKeyFigure != NO_SQUARE) {
        m_bFailed = true;
        return;
    }
    m_record.m_sqKeyFigure = static_cast<uint8_t>(s);
    m_record.m_sqKeyFigureTarget = m_L.m_squares[1] != s ? m_L.m_squares[1] : m_L.m_squares[0];
}

// The black men that can go to the key figure's square must stay tied once
// the figure stands on its other square.
bool TSeaSnakeAnalysis::KeySquareHolds()
{
    const int key = m_record.m_sqKeyFigure, target = m_record.m_sqKeyFigureTarget;
    if (key >= 64)
        return true;
    uint8_t reaching[64];
    const int n = ListBlackPiecesReachingSquareExt(m_node, key & 7, key >> 3, reaching);
    for (int i = 0; i < n; ++i) {
        const int p = reaching[i] & 63;
        if (!IsBlackOfficer(m_node.m_squares[p]) || target >= 64 || m_node.m_squares[target] != EMPTY)
            continue;
        board_scratch::TSavedNode saved(m_node);
        const TPieceCode figure = m_node.m_squares[key];
        board_scratch::RemoveMan(m_node, key);
        m_node.SetSquare(static_cast<uint8_t>(target), figure);
        m_node.RecountPieces(true);
        if (m_node.m_whiteKingChecker < 0 && m_node.m_blackKingChecker < 0 && !Tied(p))
            return false;
    }
    return true;
}

bool TSeaSnakeAnalysis::PawnsHold()
{
    if (m_pawns.m_nCount == 0 || m_record.m_sqKeyFigure >= 64)
        return true;
    uint8_t out = NO_SQUARE;
    for (int i = 0; i < m_pawns.m_nCount; ++i) {
        const int s = m_pawns.m_squares[i];
        if (!IsBlackPawnHeld(m_node, s & 7, s >> 3, m_lists.guards, m_lists.pawnBlockers, out, m_record.m_sqKeyFigure,
                             m_bAfterBlackPass))
            return false;
    }
    m_record.m_bPawnsChecked = 1;
    m_record.m_sqPawnRookSquare = out;
    if (out < 64)
        m_record.m_pcPawnRookPiece = m_node.m_squares[out];
    return true;
}

TSeaSnakeRecord TSeaSnakeAnalysis::Run()
{
    auto failed = [&] {
        m_record.m_sqKeyFigure = NO_SQUARE;
        return m_record;
    };
    if (!m_bConfirmed && HasKingFlightSquare(m_node, m_node.m_blackKingFile, m_node.m_blackKingRank) &&
        !IsTwinPawnsBesideBlackKing(m_node))
        return m_record;
    for (int s = 0; s < 64; ++s)
        if (IsBlackOfficer(m_node.m_squares[s]) && Tied(s))
            AppendSquareOnce(m_lists.tied, static_cast<uint8_t>(s));
    for (int pass = 0; pass < 2; ++pass) {
        for (int s = 0; s < 64; ++s) {
            const TPieceCode code = m_node.m_squares[s];
            if (!IsBlackPiece(code) || (code == BLACK_BISHOP) != (pass == 1) || m_lists.tied.Holds(s))
                continue;
            m_L.m_nCount = 0;
            m_bTwoSquaresOnLine = false;
            switch (code) {
            case BLACK_PAWN: Pawn(s); break;
            case BLACK_KNIGHT: Knight(s); break;
            case BLACK_QUEEN: Queen(s); break;
            case BLACK_ROOK: Rook(s); break;
            case BLACK_BISHOP: Bishop(s); break;
            default: continue;
            }
            if (m_bFailed)
                return failed();
            if (code == BLACK_QUEEN || code == BLACK_ROOK || code == BLACK_BISHOP)
                Classify(s);
            if (m_bFailed)
                return failed();
        }
    }
    if (!KeySquareHolds()) {
        m_record.m_sqKeyFigure = m_record.m_sqKeyFigureTarget = NO_SQUARE;
        return m_record;
    }
    if (!PawnsHold())
        return failed();
    m_state.m_lstSeaSnakeOtherFigures = m_lists.others;
    return m_record;
}

} // namespace

uint8_t TestRookHold(TChessboard& node, int file, int rank, TSquareList& destinations, TSeaSnakeLists& lists)
{
    const int rook = MakeSquare(file, rank);
    AppendSquareOnce(destinations, static_cast<uint8_t>(rook));
    uint8_t result = 1;
    for (const auto& d : kOrthogonal) {
        const int f = file + d[0], r = rank + d[1];
        if (!OnBoard(f, r) || IsBlackPiece(node.m_squares[MakeSquare(f, r)]))
            continue;
        // Held while the rook has no safe shift away from its post; else it
        // must keep to one line, at most one square besides its own.
        if (IsPieceBoxedIn(node, rook, destinations, lists.guards, lists.attackers, lists.tied))
            continue;
        if (!AreSafeShiftsConfined(node, rook, destinations, lists.guards))
            return 0;
        result = 2;
    }
    return result;
}

TSeaSnakeRecord AnalyzeSeaSnake(TChessboard& node, TSeaSnakeLists& lists, bool bAfterBlackPass)
{
    if (!node.m_pContext)
        return {};
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker >= 0)
            return {};
        TChessboard& passed = CopyToChildSlot(node);
        if (!passed.MakeBlackPassMove())
            return {};
        return AnalyzeSeaSnake(passed, lists, true);
    }
    return TSeaSnakeAnalysis(node, lists, bAfterBlackPass).Run();
}
