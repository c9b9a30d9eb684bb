// The endgame choice of the selection before solving: the special
// heuristics that the material and the placement of the kings and pawns
// suggest, and the position-class word of a root with few men.

#include "search/heuristics/selection/HeuristicSelectionEndgame.h"
#include "board/node/BoardGeometry.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "board/predicates/scans/BlackOfficerThreats.h"
#include "board/node/MaterialValue.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/QueenLost.h"
#include "board/predicates/figures/MobilityBalance.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/selection/HeuristicSelectionTrials.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/selection/SelectionRecords.h"
#include "search/heuristics/preselection/GuardedFigureRefresh.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/predicates/pawns/PromotionPath.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

using board_scratch::TSquareOverride;

namespace {

// The root's material and king facts the rules read.
struct TEndgameFacts {
    int WQ, BQ, WR, BR, WB, BB, WN, BN, WP, BP;
    int wq, nW, nAll, nB, nBf;
    int W, B;
    int kingDistance, edge;
    bool bCorner, bNearKing, bQueenLost;
};

TEndgameFacts GatherFacts(TChessboard& b)
{
    TEndgameFacts x{};
    x.WQ = b.m_nWhiteQueens, x.BQ = b.m_nBlackQueens, x.WR = b.m_nWhiteRooks, x.BR = b.m_nBlackRooks;
    x.WB = b.m_nWhiteBishops, x.BB = b.m_nBlackBishops, x.WN = b.m_nWhiteKnights, x.BN = b.m_nBlackKnights;
    x.WP = b.m_nWhitePawns, x.BP = b.m_nBlackPawns;
    uint8_t out = 0;
    x.bQueenLost = IsWhiteQueenLost(b, &out);
    const int lost = x.bQueenLost ? 1 : 0, lostWithOut = x.bQueenLost && out ? 1 : 0;
    x.wq = x.WQ - lost;
    x.nW = x.WQ + x.WR + x.WB + x.WN - lost;
    x.nAll = 2 + x.WQ + x.WR + x.WB + x.WN + x.WP + x.BQ + x.BR + x.BB + x.BN + x.BP - lost - 2 * lostWithOut;
    x.nBf = x.BQ + x.BR + x.BB + x.BN;
    x.nB = x.nBf - lostWithOut;
    x.W = material::Value(x.WQ, x.WR, x.WB, x.WN, x.WP);
    x.B = material::Value(x.BQ, x.BR, x.BB, x.BN, x.BP);
    x.kingDistance = SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare());
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    x.edge = std::min(std::min(kf, 7 - kf), std::min(kr, 7 - kr));
    if (x.edge > 3)
        x.edge = 3;
    x.bCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    x.bNearKing = HasFewBlackMenNextToBlackKing(b) != 0;
    return x;
}

int FirstSquareOf(const TChessboard& b, TPieceCode code)
{
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == code)
            return s;
    return -1;
}

uint8_t FlightsWithKingLifted(TChessboard& b)
{
    TSquareOverride lifted(b, b.BlackKingSquare(), EMPTY);
    return CountBlackKingFlightSquares(b);
}

// A black figure two white men can win: at most one defender (the king, or
// a marked entry), fewer defenders than white men reaching it.
bool HasWinnableBlackFigure(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackOfficer(b.m_squares[s]))
            continue;
        uint8_t defenders[64], attackers[64];
        const int d = b.ListBlackPiecesAttackingSquareExt(s & 7, s >> 3, defenders);
        if (d > 1 || (d == 1 && defenders[0] < 64 && b.m_squares[defenders[0]] != BLACK_KING))
            continue;
        if (d < GetWhitePiecesReachingSquare(b, s & 7, s >> 3, attackers))
            return true;
    }
    return false;
}

class TEndgameSelection {
public:
    TEndgameSelection(TChessboard& root, bool bFewPieces, THeuristicTrialCache& trials)
        : m_root(root), m_st(SolveStateOf(root)), m_mask(root.m_specialHeuristics), m_bFew(bFewPieces), m_trials(trials),
          m_x(GatherFacts(root))
    {
    }
    uint16_t Run(bool bOldBit11);

private:
    bool Has(uint32_t bits) const { return (m_mask & bits) != 0; }
    void Add(uint32_t bits) { m_mask |= bits; }
    void Clear(uint32_t bits) { m_mask &= ~bits; }
    void Replace(uint32_t from, uint32_t to)
    {
        Clear(from);
        Add(to);
    }
    void SectionA();
    void SectionB();
    void SectionC();
    void SectionD();
    void SectionE();
    void SectionF();
    void EdgeTrial();
    void GuardEveryBlackFigure();

    TChessboard& m_root;
    TSolveState& m_st;
    uint32_t& m_mask;
    const bool m_bFew;
    THeuristicTrialCache& m_trials;
    const TEndgameFacts m_x;
    uint16_t m_result = 0;
    bool m_bRookVsOne = false;
};

void TEndgameSelection::SectionA()
{
    const TEndgameFacts& x = m_x;
    TChessboard& b = m_root;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (x.nBf == 0 && (kf < 2 || kf > 5 || kr < 2 || kr > 5) && (x.wq > 0 || x.WR > 0) && x.WB == 0)
        m_result |= 0x4;
    if (x.nBf == 1) {
        if (x.WR == 1 && x.WP == 0) {
            if (x.nW == 1) {
                m_bRookVsOne = true;
                if (x.BN == 1) {
                    if (HasKingFlightSquare(b, kf, kr)) {
                        Add(SH_CAPTUREKNIGHT);
                        m_st.m_byCaptureKnightState = 0;
                        m_st.m_nExtEdgeParamC = 1;
                        m_st.m_wExtEdgeD = 3;
                    }
                } else {
                    m_st.m_nExtEdgeParamC = 1;
                    m_st.m_wExtEdgeD = 1;
                }
            } else if (x.BN == 1 && x.nW == 2 && x.WB + x.WN == 1) {
                Add(SH_CAPTUREKNIGHT);
                m_st.m_byCaptureKnightState = 0;
                if (x.edge == 0 && Has(SH_KEEPKINGONTHEEDGE))
                    Replace(SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE);
                m_st.m_nExtEdgeParamC = 1;
                m_st.m_wExtEdgeD = 2;
            }
        }
        if (x.BR == 1 && x.nW == 1 && x.wq == 1) {
            m_st.m_nExtEdgeParamC = 1;
            m_st.m_wExtEdgeD = 0;
        }
    }
    if (x.edge == 0 && x.nBf < 2 && FlightsWithKingLifted(b) > 1)
        m_result |= 0x4;
    if (x.nW == 2 && x.WB + x.WN == 2 && x.WP - x.nBf + (IsBlackOfficerEnPrise(b, false) ? 1 : 0) < 1 &&
        HasBlackKingFewOwnNeighbours(b) && !x.bNearKing) {
        m_result |= 0x4;
        if (x.WN == 2) {
            if (x.nBf - (HasWinnableBlackFigure(b) ? 1 : 0) > 0)
                Add(SH_DONTLOSEANYFIGURES);
        } else {
            Add(SH_DONTLOSEANYFIGURES);
        }
        if (x.bQueenLost)
            m_st.m_nTolerableWhiteFigureLosses = 1;
    } else if (x.nW == 3 && x.WR == 1 && x.WB == 2 && x.WP == 0 && x.W + 2 < x.B && !x.bNearKing) {
        if (x.kingDistance > 4 && CountBlackPiecesNearBlackKing(b) == 0)
            Add(SH_DONTLOSEANYFIGURES);
    }
    if (x.BQ + x.BR == 0 && x.BB == 1 && x.BN == 0) {
        const int bishop = FirstSquareOf(b, BLACK_BISHOP);
        int empty = 0;
        bool bEnded = false;
        static constexpr int8_t kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (const auto& d : kDiagonal) {
            for (int f = (bishop & 7) + d[0], r = (bishop >> 3) + d[1]; OnBoard(f, r) && !bEnded; f += d[0], r += d[1]) {
                const TPieceCode c = b.m_squares[MakeSquare(f, r)];
                if (c == BLACK_PAWN)
                    break;
                if (c != EMPTY) {
                    bEnded = true;
                    break;
                }
                ++empty;
            }
        }
        TSquareList pawns;
        TSquareList64 region;
        if (!bEnded && empty >= 3 && empty <= 11 && IsBlackBishopSeparated(b, bishop, pawns, region)) {
            Add(SH_ONECOLORPLAYPOSSIBLE);
            b.m_moveFlags = static_cast<uint8_t>((b.m_moveFlags & ~MF_ONE_COLOR_MASK) | 3);
            // White keeps off the walling pawns and out of the bishop's
            // squares, which the bishop taken off the board would guard.
            std::copy_n(pawns.m_squares, pawns.m_nCount, m_st.m_oneColorForbiddenTargets);
            m_st.m_nOneColorForbiddenTargets = pawns.m_nCount;
            std::copy_n(region.m_squares, region.m_nCount, m_st.m_oneColorForbiddenSquares);
            m_st.m_nOneColorForbiddenSquares = region.m_nCount;
        }
    }
    if (x.BQ + x.BR == 0 && x.BB == 1 && !Has(SH_ONECOLORPLAYPOSSIBLE) && x.WB == 1) {
        const int black = FirstSquareOf(b, BLACK_BISHOP);
        const int white = b.m_bWhitePieceSquaresValid ? b.m_whiteBishopSquares[0] : FirstSquareOf(b, WHITE_BISHOP);
        if (black >= 0 && white >= 0 && SquareColor(black) != SquareColor(white)) {
            m_result |= 0x10;
            if (x.wq + x.WR == 0 && x.BN == 0)
                Add(SH_ONECOLORPLAYPOSSIBLE);
        }
    }
    if (x.BQ != CountSpecialHeuristicPieceTestsQ(b) && x.wq >= 1 && x.nW >= 2 && x.WP + x.BP > 0)
        Add(SH_DONTLETBLACKQUEENCHECKTWICE);
    if (m_bFew && x.wq == 1 && x.WR == 0) {
        const int blackBishop = FirstSquareOf(b, BLACK_BISHOP);
        if (blackBishop < 0 || (blackBishop >> 3) < 5) {
            bool bException = false;
            if (x.edge == 0) {
                const int m = (b.m_shPliesLeft + 1) / 2;
                bool bPawnNear = false;
                for (int s = std::max(8, 56 - 8 * m); s <= 55 && !bPawnNear; ++s)
                    bPawnNear = b.m_squares[s] == WHITE_PAWN;
                bool bPawnOnKingFile = false;
                for (int r = 1; r <= 6 && !bPawnOnKingFile; ++r)
                    bPawnOnKingFile = b.m_squares[MakeSquare(b.m_blackKingFile, r)] == BLACK_PAWN;
                bException = x.nW > 2 || ((x.nW == 0 || x.nW == 2) && bPawnNear) ||
                             ((x.nW == 0 || x.nW == 2) && x.WN > 0 && b.m_blackKingRank <= 3 && x.BP > 0 && bPawnOnKingFile);
            }
            if (!bException)
                Add(SH_SAVEQUEENROOK);
        }
    }
}

void TEndgameSelection::SectionB()
{
    const TEndgameFacts& x = m_x;
    TChessboard& b = m_root;
    const int pawn = FirstSquareOf(b, BLACK_PAWN);
    if (pawn >= 0) {
        const int r = std::min(pawn >> 3, 5);
        if (r + 1 <= b.m_shPliesLeft / 2) {
            if (((x.nW < 2 && x.wq == 0) || (x.WQ + x.WR == 0 && x.WB + x.WN <= 2 && x.WP == 0)) && (x.nW != 0 || x.BQ + x.BR != 0))
                Add(SH_DONTLETPROMOTEDFIGUREMOVE);
            else
                Add(SH_DONTLETPROMOTEDQUEENMOVE);
        }
    }
    if (x.wq + x.WR <= 1 && (m_st.m_guardedFigures.m_nCount != 0 || m_st.m_lstExtraGuardedFigures.m_nCount != 0))
        RefreshGuardedFigures(b);
    // White's men are counted as they stand here, a lost queen included.
    const int whiteMen = x.WQ + x.WR + x.WB + x.WN + x.WP;
    if (m_bFew && (x.WR + x.wq == 0 || whiteMen == 1)) {
        // A pawn that runs through keeps the kings apart only when its way is
        // clear of the black king, or when White's figures alone face a bare
        // black king that is not deep in the board with two of them.
        uint8_t pathNearKing = 1;
        bool bException = x.nW != 0 && TestWhitePawnPromotionPath(b, &pathNearKing) &&
                          (pathNearKing == 0 || (x.nW >= 2 && x.nB == 0 && (x.nW != 2 || x.edge <= 1)));
        if (!bException && x.edge == 0 && x.nW >= 3 && x.nB == 0) {
            bool bBlackNear;
            {
                TSquareOverride lifted(b, b.BlackKingSquare(), EMPTY);
                bBlackNear = CountBlackMenInBox(b, 2) > 0;
            }
            bException = bBlackNear && TrialKeepKingOnEdge(b, 0, 0, 0, m_trials) != 0;
        }
        if (!bException)
            Add(SH_AREKINGSNEAR);
    }
    if (x.edge == 0) {
        Add(SH_KEEPKINGONTHEEDGE);
        if (x.bCorner) {
            m_st.m_bKeepKingOnTheEdgeStrict = 1;
            if (whiteMen == 2 && x.WB == 2 && b.m_bWhitePieceSquaresValid) {
                for (int i = 0; i < 2; ++i) {
                    const int s = b.m_whiteBishopSquares[i], k = b.BlackKingSquare();
                    const bool bLong = (s & 7) == (s >> 3) || (s & 7) + (s >> 3) == 7;
                    const bool bSameDiagonal = (s & 7) - (s >> 3) == (k & 7) - (k >> 3) || (s & 7) + (s >> 3) == (k & 7) + (k >> 3);
                    if (bLong && bSameDiagonal) {
                        Add(SH_DONTLEAVEMAINDIAGONAL);
                        m_st.m_sqMainDiagonal = NO_SQUARE;
                    }
                }
            }
        } else if (x.wq == 0 && x.WR == 0) {
            m_st.m_bKeepKingOnTheEdgeStrict = 0;
        }
    } else if (x.edge >= 2) {
        bool bEnds = false;
        for (int s = 8; s < 56 && !bEnds; ++s)
            bEnds = b.m_squares[s] == WHITE_PAWN && CanWhitePawnPromote(b, s);
        bEnds = bEnds || (x.WR + x.wq == 0 && x.WB + x.WN > 3) || (x.WR + x.wq != 0 && !(x.wq == 0 && x.WR == 1 && x.WB + x.WN <= 2)) ||
                CountBlackMenInBox(b, 1, BLACK_PAWN) > 1;
        if (!bEnds) {
            const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
            // A pawn on its start rank just below the box can still reach it
            // with its double step.
            const int lowRank = kr - 2 == 2 ? 1 : kr - 2;
            bEnds = geometry::CountSquaresInBox(kf - 2, kf + 2, lowRank, kr + 2,
                                                [&](int s) { return b.m_squares[s] == WHITE_PAWN; }) > 2;
        }
        if (!bEnds) {
            if (x.WR != 0 && b.m_shPliesLeft / 3 >= x.edge && x.nB == 0 && !HasBlackPawnMove(b))
                Add(SH_SAVEQUEENROOK);
            else if (!x.bNearKing)
                Add(SH_DONTLOSEANYFIGURES);
            if (x.kingDistance == 2 && !x.bNearKing) {
                bool bLoosePawn = false;
                TSquareOverride lifted(b, b.WhiteKingSquare(), EMPTY);
                for (int f = b.m_whiteKingFile - 1; f <= b.m_whiteKingFile + 1 && !bLoosePawn; ++f)
                    for (int r = b.m_whiteKingRank - 1; r <= b.m_whiteKingRank + 1 && !bLoosePawn; ++r)
                        bLoosePawn = OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == BLACK_PAWN && !IsSquareAttackedByBlack(b, f, r);
                if (!bLoosePawn)
                    Add(SH_DONTRECEDEBLACKKING);
            }
            if (x.BP > 0)
                Add(SH_DONTLETPROMOTEDQUEENMOVE);
        }
    }
}

void TEndgameSelection::SectionC()
{
    const TEndgameFacts& x = m_x;
    TChessboard& b = m_root;
    const int pawn = FirstSquareOf(b, BLACK_PAWN);
    if (x.WR + x.wq != 0 || pawn < 0 || std::min(pawn >> 3, 5) + 1 > b.m_shPliesLeft / 2)
        return;
    auto has = [&](TPieceCode code, int f) {
        if (f < 0 || f > 7)
            return false;
        for (int r = 1; r <= 6; ++r)
            if (b.m_squares[MakeSquare(f, r)] == code)
                return true;
        return false;
    };
    auto clearBelow = [&](int f) {
        int lowest = -1;
        for (int r = 1; r <= 6 && lowest < 0; ++r)
            if (b.m_squares[MakeSquare(f, r)] == BLACK_PAWN)
                lowest = r;
        for (int r = 0; r < lowest; ++r)
            if (IsWhitePiece(b.m_squares[MakeSquare(f, r)]))
                return false;
        return true;
    };
    for (int f = 0; f <= 6; ++f) {
        if (!has(BLACK_PAWN, f) || !has(BLACK_PAWN, f + 1))
            continue;
        if (has(WHITE_PAWN, f - 1) || has(WHITE_PAWN, f) || has(WHITE_PAWN, f + 1) || has(WHITE_PAWN, f + 2))
            continue;
        if (!clearBelow(f) || !clearBelow(f + 1))
            continue;
        m_result |= 0x40;
        m_st.m_byPassedPawnPairFile = static_cast<uint8_t>(f);
        return;
    }
}

void TEndgameSelection::SectionD()
{
    const TEndgameFacts& x = m_x;
    TChessboard& b = m_root;
    const uint8_t n = FlightsWithKingLifted(b);
    if (x.edge == 0 || !(n <= 2 || (n == 3 && CollectWhiteAttackersOfBlackKingZone(b) >= 4 && x.nBf == 0)))
        return;
    if (x.nW >= 3) {
        Add(SH_ASSERTBLACKKINGSURROUNDED);
    } else if (x.nW == 2 && x.kingDistance <= 2 && x.nAll > 4) {
        if (x.WN != 2 || CountWhitePawnsNearBlackKing(b) != 0 || HasTwoKnightTempo(b, n))
            Add(SH_ASSERTBLACKKINGSURROUNDED);
    }
}

void TEndgameSelection::SectionE()
{
    const TEndgameFacts& x = m_x;
    if (x.edge != 0)
        return;
    // The men of the position as it stands (the selection runs on the start
    // position), a lost queen included.
    const int whiteMen = 1 + x.WQ + x.WR + x.WB + x.WN + x.WP;
    const int allMen = whiteMen + 1 + x.BQ + x.BR + x.BB + x.BN + x.BP;
    const bool bFewMen = allMen <= 10 && x.wq + x.WR + x.BQ + x.BR < 2 && (whiteMen > 1 + x.WP || x.nBf == 0);
    if (bFewMen || (whiteMen == 2 && x.WB + x.WP > 0))
        m_st.m_bEdgeEnding = 1;
}

void TEndgameSelection::GuardEveryBlackFigure()
{
    TChessboard& b = m_root;
    TGuardedFigureList& guarded = m_st.m_guardedFigures;
    for (int s = 0; s < 64 && guarded.m_nCount < 8; ++s) {
        if (!IsBlackOfficer(b.m_squares[s]))
            continue;
        const bool bOn = Has(SH_DONTLETFIGUREUNBLOCK);
        if (!bOn) {
            guarded.m_nCount = 0;
            for (uint8_t& slot : b.m_dontLetFigureUnblockSquares)
                slot = NO_SQUARE;
        } else {
            bool bListed = false;
            for (uint8_t slot : b.m_dontLetFigureUnblockSquares)
                bListed = bListed || slot == s;
            if (bListed)
                continue;
        }
        for (uint8_t& slot : b.m_dontLetFigureUnblockSquares)
            if (slot == NO_SQUARE) {
                slot = static_cast<uint8_t>(s);
                break;
            }
        guarded.m_currentSquares[guarded.m_nCount] = static_cast<uint8_t>(s);
        guarded.m_rootSquares[guarded.m_nCount] = static_cast<uint8_t>(s);
        ++guarded.m_nCount;
        m_st.m_bGuardedFiguresRelaxable = 1;
        if (!bOn) {
            Add(SH_DONTLETFIGUREUNBLOCK);
            m_st.m_bGuardedFiguresDynamic = 0;
            m_st.m_bGuardedFiguresFromRoot = b.m_pParent ? 0 : 1;
            m_st.m_shGuardedListPly = b.m_shPliesLeft;
        }
    }
}

void TEndgameSelection::EdgeTrial()
{
    TChessboard& b = m_root;
    if (b.m_shPliesAtRoot <= 23 || !Has(SH_KEEPKINGONTHEEDGE))
        return;
    auto trial = [&](uint32_t mask) {
        b.m_heurParams = ComputeHeurParams(b);
        const uint8_t answer = TrialWithSpecialHeuristics(b, mask, m_trials, 0);
        b.m_heurParams = ComputeHeurParams(b);
        return answer != 0;
    };
    const uint32_t first = SH_KEEPKINGONTHEEDGE | (m_mask & SH_DONTLETPROMOTEDQUEENMOVE);
    if (trial(first))
        return;
    if (m_st.m_bKeepKingAlmostStrict == 0) {
        m_st.m_bKeepKingAlmostStrict = 1;
        if (trial(first))
            return;
        m_st.m_bKeepKingAlmostStrict = 0;
    }
    m_st.m_bKeepKingTrialFailed = 1;
    if (m_st.m_bKeepKingOnTheEdgeStrict) {
        m_st.m_bKeepKingOnTheEdgeStrict = 0;
        if (trial(SH_KEEPKINGONTHEEDGE))
            return;
    }
    Clear(SH_KEEPKINGONTHEEDGE);
    if (trial(SH_KEEPKINGWITHINEXTEDGE))
        Add(SH_KEEPKINGWITHINEXTEDGE);
}

void TEndgameSelection::SectionF()
{
    const TEndgameFacts& x = m_x;
    TChessboard& b = m_root;
    if (Has(SH_ASSERTBLACKKINGSURROUNDED))
        Clear(SH_DONTRECEDEBLACKKING);
    if ((m_bRookVsOne || Has(SH_CAPTUREKNIGHT)) && x.BP == 0 && Has(SH_KEEPKINGONTHEEDGE))
        Replace(SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE);
    if (x.WP == 0 && x.BP == 0 && x.nW <= 2 && x.wq == 0)
        Replace(SH_ASSERTBLACKKINGSURROUNDED, SH_AREKINGSNEAR);
    if (Has(SH_DONTLOSEANYFIGURES) && x.WR > 0 && x.nB + x.BP <= 1)
        Replace(SH_DONTLOSEANYFIGURES, SH_SAVEQUEENROOK);
    if (m_bFew) {
        if (x.edge == 1 && !Has(SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE) &&
            (x.WQ + x.WR > 0 || x.WN >= 2))
            Add(SH_KEEPKINGWITHINEXTEDGE);
        if (Has(SH_DONTLETPROMOTEDQUEENMOVE) && IsWhiteDominant(b))
            m_st.m_bCanRelaxPromotedQueenMove = 1;
    }
    if (x.WQ + x.WR == 0 && x.WP == 0 && x.WN == 2 && x.WB == 0) {
        Clear(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE);
        GuardEveryBlackFigure();
    }
    EdgeTrial();
    if (Has(SH_DONTLETPROMOTEDQUEENMOVE) && Has(SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGONTHEEDGE) && x.WQ > 0 &&
        (3 * x.B) / 2 <= x.W)
        Clear(SH_DONTLETPROMOTEDQUEENMOVE);
    if (Has(SH_DONTLETPROMOTEDFIGUREMOVE) && Has(SH_DONTLETPROMOTEDQUEENMOVE))
        Clear(SH_DONTLETPROMOTEDQUEENMOVE);
    b.m_heurParams = ComputeHeurParams(b);
    if (b.m_pProblem)
        b.m_pProblem->ApplyHeuristicOptions(b);
}

uint16_t TEndgameSelection::Run(bool bOldBit11)
{
    TChessboard& b = m_root;
    if (m_bFew)
        b.m_nodeFlags |= 0x2;
    // The light-material class is kept as the one bit 0x100: the bits above
    // it (0x400 a bare black king, ...) have meanings of their own in the
    // position class, which a whole class byte would overwrite.
    m_result = static_cast<uint16_t>((IsWhiteForceLimited(b) ? 1 : 0) << 8 | 0x2);
    if (m_x.nBf + m_x.BP == 0)
        m_result |= 0x400;
    if (m_x.bNearKing)
        m_result |= 0x8;
    if (!m_st.m_bBlockedFiguresAtRoot)
        m_st.m_guardedFigures.m_nCount = FindBlockedBlackFigures(b, m_st.m_guardedFigures.m_currentSquares, false);
    if (b.m_bWhitePieceSquaresValid)
        SectionA();
    if (b.m_shPliesLeft > 10)
        SectionB();
    SectionC();
    SectionD();
    SectionE();
    SectionF();
    if (bOldBit11)
        m_result |= 0x800;
    return m_result;
}

} // namespace

uint16_t SelectEndgameHeuristics(TChessboard& root, bool bFewPieces, bool bOldBit11, THeuristicTrialCache& trials)
{
    if (!root.m_pContext)
        return 0;
    return TEndgameSelection(root, bFewPieces, trials).Run(bOldBit11);
}
