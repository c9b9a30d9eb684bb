// The terms of a Black reply's score.  Major terms weigh four times minor
// ones.  Checks, captures and promotions are Black's likeliest refutations
// and come first; then rules by the man that moved: a king that leaves the
// edge, a pawn running to promotion, pieces that gain lines.

#include "search/heuristics/replyordering/ReplyScoring.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/BoardTables.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/reach/ImmediateGain.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/reach/KingLines.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "search/heuristics/replyordering/PinGrading.h"
#include "search/heuristics/replyordering/PromotionStopTests.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/runtime/SearchProblem.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/AttackTests.h"

namespace reply_ordering {

bool HeldWhitePieceBeforeKing(const TChessboard& node, int from)
{
    const TPieceCode mover = node.m_squares[from];
    const int wk = node.WhiteKingSquare();
    const int dir = geometry::g_Direction[from][wk];
    if (dir == geometry::DIR_NONE || !(mover & geometry::SliderBit(dir)))
        return false;
    const int x = geometry::FirstPieceOnRay(node.m_squares, from, dir);
    if (x < 0 || x == wk || !geometry::IsLineClear(node.m_squares, x, wk))
        return false;
    const TPieceCode held = node.m_squares[x];
    return IsWhitePiece(held) && (held & KIND_MASK) != KIND_PAWN && !(held & geometry::SliderBit(dir));
}

int PinGradeTerm(TChessboard& node, const TChessboard& child, int to, int grade)
{
    if (grade == 0)
        return 0;
    const int wk = child.WhiteKingSquare();
    const int dirTo = geometry::g_Direction[to][wk];
    int pawn = -1;
    if (dirTo != geometry::DIR_NONE) {
        const int y = geometry::FirstPieceOnRay(child.m_squares, to, dirTo);
        if (y >= 0 && y != wk && child.m_squares[y] == WHITE_PAWN && geometry::IsLineClear(child.m_squares, y, wk))
            pawn = y;
    }
    // A pinned white pawn matters only when it would otherwise have gone on
    // to promote safely.
    if (pawn >= 0 && !CanWhitePawnPromoteSafely(node, pawn & 7, pawn >> 3))
        return 0;
    if (IsSquareAttackedByWhite(child, to & 7, to >> 3) && !IsSquareAttackedByBlackExceptKing(child, to & 7, to >> 3))
        return 0;
    if (pawn >= 0)
        return grade >= 2 ? -2 : -1;
    return grade >= 2 ? -5 : -2;
}
namespace {

constexpr int kCentreDistance[8] = {3, 2, 1, 0, 0, 1, 2, 3};

// Rank values of the kinds; a minor piece counts as a rook when no rook or
// queen of either colour is left.
int RankValue(int kind, bool noHeavyPieces)
{
    int v = 0;
    switch (kind) {
    case KIND_KING: v = 5; break;
    case KIND_PAWN: v = 1; break;
    case KIND_BISHOP: v = 2; break;
    case KIND_ROOK: v = 3; break;
    case KIND_QUEEN: v = 4; break;
    case KIND_KNIGHT: v = 2; break;
    default: break;
    }
    return v == 2 && noHeavyPieces ? 3 : v;
}

// Empty squares seen from the square along the rook (0x08) or bishop (0x04) lines.
int CountFreeSquares(const TPieceCode* squares, int from, uint8_t sliderBit)
{
    int n = 0;
    for (int d = 0; d < geometry::DIR_COUNT; ++d) {
        if (!(geometry::SliderBit(d) & sliderBit))
            continue;
        const int first = geometry::FirstPieceOnRay(squares, from, d);
        n += first < 0 ? geometry::g_RayLength[from][d] : SquareDistance(from, first) - 1;
    }
    return n;
}

// The count for the node's man on `from`, once per pass.
int NodeFreeSquares(const TChessboard& node, int from, uint8_t sliderBit, TNodeAnalysis& a)
{
    if (a.nodeFreeSquares[from] < 0)
        a.nodeFreeSquares[from] = static_cast<int8_t>(CountFreeSquares(node.m_squares, from, sliderBit));
    return a.nodeFreeSquares[from];
}

bool SharesFileOrRank(int a, int b)
{
    return SquareFile(a) == SquareFile(b) || SquareRank(a) == SquareRank(b);
}

struct TReply {
    int from;
    int to;
    TPieceCode mover;
    int moverKind;
    int capturedKind; // 0 when nothing is taken
    int v;            // rank value of the man taken
    bool check;       // the reply checks the white king
    int promotionKind;
};

// A line piece that pins a white man against the white king.  The piece
// that already pinned a man White cannot free, and moves off, gets nothing.
void ScorePin(TChessboard& node, const TChessboard& child, const TReply& r, const TNodeAnalysis& a, TReplyScore& s)
{
    if (!a.blackMaterialFlag || !(r.mover & (KIND_BISHOP | KIND_ROOK)))
        return;
    if (HeldWhitePieceBeforeKing(node, r.from) && !promotion_stop::CanWhiteReachSquare(node, r.from))
        return;
    s.major += PinGradeTerm(node, child, r.to, pin_grading::GradeReplyPin(child));
}

// A pawn on the first rank that shields the pawn above it from behind.
void ScoreBackRankPawn(const TChessboard& node, const TReply& r, TReplyScore& s)
{
    if (UnblocksBackRankPawn(node, r.from, r.to))
        s.minor -= 7;
}

// Captures by the value taken; taking White's last heavy piece, or a piece
// while no white pawn can promote, weighs more.
void ScoreCapture(TChessboard& node, TChessboard& child, const TReply& r, const TNodeAnalysis& a, TReplyScore& s)
{
    if (!r.capturedKind)
        return;
    s.major -= r.v;
    const uint32_t mask = node.m_specialHeuristics;
    if (r.v == 1) {
        if (SquareRank(r.to) == 6) {
            ScoreCaptureOfPromotingPawn(node, child, r.to, s);
        } else if (!(node.m_nodeFlags & NF_PRESELECTED)) {
            s.minor += 3;
        }
        // Without officers, a pawn taken on the rank of White's leading
        // pawn weighs as much as a piece.
        if (a.whiteOfficers == 0) {
            if (a.pawnScan.square != NO_SQUARE && SquareRank(r.to) == SquareRank(a.pawnScan.square))
                s.major -= 1;
            else
                s.minor -= 1;
        }
        return;
    }
    const int whiteHeavy = node.m_nWhiteRooks + node.m_nWhiteQueens;
    const bool bareWhite = node.m_nWhitePawns == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights <= 1;
    int freePawn = -2; // not scanned yet
    auto promotingPawn = [&] {
        if (freePawn == -2)
            freePawn = promotion_stop::FindFreelyPromotingPawn(child);
        return freePawn >= 0;
    };
    bool heavyRules = r.v >= 3;
    if (heavyRules && (mask & SH_FINDFORCEDMATE)) {
        if (r.capturedKind == KIND_QUEEN) {
            if (promotion_stop::FindPawnPromotingWithCheck(child) < 0) {
                s.major -= 11;
                heavyRules = false;
            }
        } else if (r.capturedKind == KIND_ROOK && whiteHeavy == 1 && !promotingPawn()) {
            s.major -= bareWhite ? 11 : 7;
            heavyRules = false;
        }
    }
    if (heavyRules) {
        if (whiteHeavy == 1) {
            s.minor -= (mask & SH_FINDFORCEDMATE) ? 6 : 2;
            if (bareWhite)
                s.major -= 11;
        } else if (node.m_nBlackRooks + node.m_nBlackQueens != 0) {
            s.minor -= 2;
            // Black still ahead once White has made its best capture.
            if (KeepsLeadAfterBestImmediateGain(child, material::BlackValue(child) - material::WhiteValue(child)))
                s.major -= 2;
        }
    }
    // No white pawn left to promote: the piece taken counts twice.
    const bool checkPromotion = (node.m_nodeFlags & NF_WHITE_MATERIAL_TESTED) ||
                                ((mask & (SH_ASSERTBLACKKINGSURROUNDED | SH_FINDFORCEDMATE)) && a.blackOfficers >= 4 &&
                                 material::BlackOfficerValue(node) > material::WhiteOfficerValue(node));
    if (checkPromotion && !promotingPawn())
        s.major -= r.v;
    if ((mask & SH_ASSERTBLACKKINGSURROUNDED) && a.whiteOfficers <= 3 &&
        SquareDistance(r.to, node.BlackKingSquare()) <= 2 && !promotingPawn())
        s.major -= 5;
}

// A man stepping next to its own king from farther away.
void ScoreKingZoneEntry(const TChessboard& node, const TReply& r, TReplyScore& s)
{
    const int k = node.BlackKingSquare();
    if (r.moverKind != KIND_KING && !r.capturedKind && SquareDistance(r.to, k) <= 1 && SquareDistance(r.from, k) > 1)
        s.minor += 1;
}

void ScorePromotion(const TChessboard& node, TChessboard& child, const TReply& r, const TNodeAnalysis& a, TReplyScore& s)
{
    const int kind = r.promotionKind;
    if (kind == 0)
        return;
    const uint32_t mask = node.m_specialHeuristics;
    s.minor -= 2;
    if (kind == KIND_QUEEN) {
        ScoreNewQueenAtStake(node, a.whiteOfficers, true, s);
    } else {
        s.major -= RankValue(kind, a.noHeavyPieces);
        if (mask & SH_DONTLETPROMOTEDFIGUREMOVE)
            s.minor -= 2;
    }
    // A checking promotion against a cramped white king.
    if (r.check && node.m_shPliesLeft >= 13 && CountWhiteKingFreeSquares(child) <= 2)
        s.minor -= 2;
}

// King replies: leaving the edge, or the corner, is what Black wants.
void ScoreKingReply(const TChessboard& node, const TChessboard& child, const TReply& r, TNodeAnalysis& a, TReplyScore& s)
{
    ++a.kingReplies;
    s.major += LastWhitePawnTerm(child, a.lastWhitePawn);
    const uint32_t mask = node.m_specialHeuristics;
    const int nf = node.m_blackKingFile, nr = node.m_blackKingRank;
    const int nodeEdgeSum = g_EdgeDistance[nf] + g_EdgeDistance[nr];
    if (mask & SH_KEEPKINGONTHEEDGE) {
        if (child.BlackKingEdgeDistance() != 0)
            s.minor -= 4 + nodeEdgeSum;
    } else if (mask & SH_KEEPKINGWITHINEXTEDGE) {
        const int before = std::min(g_EdgeDistance[nf], g_EdgeDistance[nr]);
        const int after = std::min(g_EdgeDistance[child.m_blackKingFile], g_EdgeDistance[child.m_blackKingRank]);
        if (before < after)
            s.minor -= 2 + nodeEdgeSum;
    }
    // Against a lone white pawn the king heads for the square in front of it.
    if ((node.m_nodeFlags & NF_BLACK_BARE_KING) && node.m_nWhitePawns == 1 && node.m_nWhiteRooks + node.m_nWhiteQueens == 0) {
        int p = 0;
        while (p < 64 && node.m_squares[p] != WHITE_PAWN)
            ++p;
        if (p < 64) {
            if (r.to == p) {
                s.major -= node.m_nWhiteKnights + node.m_nWhiteBishops > 1 ? 1 : 3;
            } else {
                auto distance = [p](int sq) {
                    const int df = std::abs(SquareFile(sq) - SquareFile(p));
                    const int dr = std::abs(SquareRank(sq) - (SquareRank(p) + 1));
                    return std::max(df, dr) + df + dr;
                };
                s.minor += distance(r.to) - distance(r.from);
            }
            return;
        }
    }
    int dn = KingEdgeValue(child, node.m_nodeFlags) - a.edgeValue;
    if ((node.m_nodeFlags & NF_PRESELECTED) && !(node.m_nodeFlags & NF_BLACK_KING_NOT_HEMMED)) {
        if (dn == 0) {
            if (child.BlackKingEdgeDistance() == 0 && node.m_nWhiteRooks + node.m_nWhiteQueens < 2)
                s.major -= 2;
        } else {
            dn += 8 * Sign(dn / 4);
            if (dn > 0 && r.v >= 2)
                dn = 0;
        }
    }
    const bool outerRing = SquareFile(r.to) == 0 || SquareFile(r.to) == 7 || r.to <= 8 || r.to >= 55;
    if ((mask & SH_ASSERTBLACKKINGSURROUNDED) && dn >= 0 && !outerRing)
        return;
    s.minor += dn;
}

// Pawn replies: a free run to promotion, and a pawn that leaves its king's side.
void ScorePawnReply(TChessboard& node, TChessboard& child, const TReply& r, const TNodeAnalysis& a, TReplyScore& s)
{
    const int rank = SquareRank(r.to), file = SquareFile(r.to);
    const bool preselected = (node.m_nodeFlags & NF_PRESELECTED) != 0;
    if (rank >= 1 && rank + 1 <= child.m_shPliesLeft / 2) {
        bool blocked = false;
        for (int rr = rank - 1; rr >= 0 && !blocked; --rr) {
            const TPieceCode c = child.m_squares[file + 8 * rr];
            blocked = IsWhitePiece(c) || (c & KIND_MASK) == KIND_PAWN;
        }
        if (blocked) {
            if (a.whiteOfficers + a.blackOfficers < 3)
                s.minor += 4;
        } else if (preselected) {
            s.major -= 1;
            if (r.from - r.to == 16)
                s.minor -= 1;
            if (rank == 1)
                s.minor -= 2;
        } else {
            s.minor -= rank <= 2 ? 2 : 1;
            const int below = r.to - 8;
            if (rank == 1 && node.m_squares[below] == EMPTY) {
                const bool attacked = AttackedByWhite(child, r.to);
                const bool covered = IsAttackedWithSquareVacated(child, below & 7, below >> 3, r.to);
                const bool held = (attacked && !AttackedByBlack(child, r.to)) ||
                                  (covered && !child.IsSquareAttackedByBlackWithout(below & 7, below >> 3, r.to));
                if (!held) {
                    s.minor -= node.m_nBlackQueens ? 3 : 6;
                    if (attacked || covered)
                        s.minor += 1;
                }
            }
        }
    }
    const int k = node.BlackKingSquare();
    if (SquareDistance(r.from, k) == 1 && SquareDistance(r.to, k) != 1 && !AttackedByWhite(child, r.from)) {
        s.major -= 1;
        if (!HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank))
            s.major -= 1;
    }
    if (r.from - r.to == 16 && node.m_passState < 2 && !(node.m_pProblem && node.m_pProblem->m_bSafeMode))
        s.minor += 2;
    if ((node.m_nodeFlags & NF_NO_SEASNAKE) && SquareFile(r.to) == SquareRank(r.to))
        s.major -= 1;
    if (node.m_lastMove.m_to == node.WhiteKingSquare() && a.whiteOfficers >= 3 && a.blackOfficers >= 3)
        s.minor += 1;
}

// Knights: towards the centre, and forks of White's line pieces.
void ScoreKnightReply(const TChessboard& node, const TChessboard& child, const TReply& r, const TNodeAnalysis& a, TReplyScore& s)
{
    if (r.capturedKind <= KIND_PAWN && child.m_whiteKingChecker == NO_CHECK) {
        auto centre = [](int sq) { return std::max(kCentreDistance[SquareFile(sq)], kCentreDistance[SquareRank(sq)]); };
        s.minor += centre(r.to) - centre(r.from);
        if (node.m_nodeFlags & NF_PRESELECTED) {
            const int k = node.BlackKingSquare();
            s.minor -= (SquareDistance(r.from, k) - SquareDistance(r.to, k)) / 2;
        }
    }
    if (a.whiteOfficers <= 2 && a.blackOfficers >= 2) {
        const geometry::TKnightJumps& jumps = g_KnightJumps[r.to];
        for (int i = 0; i < jumps.m_nJumps; ++i) {
            const TPieceCode c = child.m_squares[r.to + jumps.m_offsets[i]];
            if (IsWhitePiece(c) && (c & (KIND_BISHOP | KIND_ROOK)))
                s.minor -= 1;
        }
    }
}

// The squares strictly between two squares on one rank, file or diagonal;
// 0 when they share none.
int LineSquaresBetween(int a, int b)
{
    return geometry::g_Direction[a][b] == geometry::DIR_NONE ? 0 : SquareDistance(a, b) - 1;
}

// A heavy piece that comes closer on a line to White's king (and, against
// White's many line pieces, to its own) is searched later.
void ScoreLinesToKings(const TChessboard& node, const TReply& r, const TNodeAnalysis& a, TReplyScore& s)
{
    const int wk = node.WhiteKingSquare();
    s.minor += LineSquaresBetween(wk, r.from) - LineSquaresBetween(wk, r.to);
    if (a.whiteHeavyAndBishops >= 3) {
        const int bk = node.BlackKingSquare();
        s.minor += LineSquaresBetween(bk, r.from) - LineSquaresBetween(bk, r.to);
    }
}

void ScoreRookReply(const TChessboard& node, const TChessboard& child, const TReply& r, TNodeAnalysis& a, TReplyScore& s)
{
    const int k = node.BlackKingSquare();
    if (node.m_nodeFlags & NF_PRESELECTED) {
        s.major += Sign(std::min(3, SquareDistance(r.to, k)) - std::min(3, SquareDistance(r.from, k)));
        return;
    }
    // A rook onto the key file contests the line White's mate runs along.
    if ((node.m_specialHeuristics & SH_KEYLINE) && node.m_pProblem && SquareFile(r.to) == node.m_pProblem->m_byKeyLineFile) {
        s.major -= 3;
        return;
    }
    s.minor -= (CountFreeSquares(child.m_squares, r.to, KIND_ROOK) - NodeFreeSquares(node, r.from, KIND_ROOK, a)) / 4;
    const int wk = node.WhiteKingSquare();
    if (SharesFileOrRank(r.from, wk))
        s.minor += 1;
    if (SharesFileOrRank(r.to, wk))
        s.minor -= 1;
    if (IsWhiteBishopOrKnightAttackOnLine(child, r.to))
        s.minor -= 1;
    if (node.m_nBlackQueens)
        ScoreLinesToKings(node, r, a, s);
}

void ScoreQueenReply(const TChessboard& node, const TChessboard& child, const TReply& r, TNodeAnalysis& a, TReplyScore& s)
{
    if (r.capturedKind)
        return;
    const int before = NodeFreeSquares(node, r.from, KIND_QUEEN, a);
    const int after = CountFreeSquares(child.m_squares, r.to, KIND_QUEEN);
    const int q = (after - before) / (before <= 3 ? 4 : 6);
    if (q != 0) {
        if (after <= 10 || before <= 10)
            s.major -= q;
        else
            s.minor -= q;
    } else if (after > 2 * before && before < 5) {
        s.major -= 1;
    }
    ScoreLinesToKings(node, r, a, s);
}

// Whether the black man on t, which shares a line with its king, is pinned
// against it.  Only a man in the board's interior, or on the edge line the
// king stands on, is tested; one between the queen and the king is not pinned
// by her.
bool IsReplyPinned(const TChessboard& child, int t, int q)
{
    const int k = child.BlackKingSquare();
    if (geometry::g_Direction[t][k] == geometry::DIR_NONE)
        return false;
    const int f = SquareFile(t), rank = SquareRank(t);
    const bool interior = f >= 1 && f <= 6 && rank >= 1 && rank <= 6;
    if (!interior) {
        const bool kingOnThatEdge = ((f == 0 || f == 7) && SquareFile(k) == f) || ((rank == 0 || rank == 7) && SquareRank(k) == rank);
        if (child.BlackKingEdgeDistance() != 0 || !kingOnThatEdge)
            return false;
    }
    if (geometry::g_Direction[q][t] != geometry::DIR_NONE && geometry::g_Direction[q][t] == geometry::g_Direction[t][k])
        return false;
    return IsPinnedToBlackKing(child, f, rank);
}

// A reply that attacks White's lone queen on q, above all with check.
void ScoreAttackersOfLoneQueen(TChessboard& node, const TChessboard& child, const TReply& r, int q, TReplyScore& s)
{
    const bool preselected = (node.m_nodeFlags & NF_PRESELECTED) != 0;
    const bool check = child.m_whiteKingChecker != NO_CHECK;
    // Read by the checks alone, which few replies give.
    const auto fewOfficers = [&child] {
        return child.m_nWhiteKnights + child.m_nWhiteBishops + child.m_nWhiteRooks + child.m_nWhiteQueens <= 2;
    };
    if (r.moverKind == KIND_ROOK || r.moverKind == KIND_BISHOP) {
        if (!geometry::SlidesTo(child.m_squares, r.to, q, static_cast<uint8_t>(r.moverKind)) || IsReplyPinned(child, r.to, q))
            return;
        // The reply moved along the line it now attacks the queen on.
        const int dMove = geometry::g_Direction[r.from][r.to];
        const int dQueen = geometry::g_Direction[r.from][q];
        const bool alongLine = dMove != geometry::DIR_NONE && (dQueen == dMove || dQueen == geometry::Opposite(dMove));
        if (alongLine) {
            if (!r.capturedKind)
                return;
            if (geometry::IsSquareStrictlyBetween(r.to, r.from, q))
                s.minor -= preselected ? 4 : 2;
            else
                s.minor -= preselected ? 2 : 1;
        } else {
            s.minor -= preselected ? 4 : 2;
        }
        if (check)
            s.major -= fewOfficers() ? 3 : 2;
        return;
    }
    const bool knightAttack = r.moverKind == KIND_KNIGHT && SquareDistance(r.to, q) == 2 &&
                              std::abs(SquareFile(r.to) - SquareFile(q)) + std::abs(SquareRank(r.to) - SquareRank(q)) == 3;
    const bool pawnAttack = r.moverKind == KIND_PAWN && SquareRank(r.to) == SquareRank(q) + 1 &&
                            std::abs(SquareFile(r.to) - SquareFile(q)) == 1;
    if ((!knightAttack && !pawnAttack) || IsReplyPinned(child, r.to, q))
        return;
    if (!promotion_stop::CanBlackReachSquare(node, q)) {
        if (preselected)
            s.major -= 1;
        else
            s.minor -= 2;
    }
    if (check)
        s.major -= knightAttack ? (fewOfficers() ? 4 : 3) : (fewOfficers() ? 3 : 2);
}

// A reply that uncovers a black line piece on White's lone queen, which has
// no safe line left, while White has no rook and at most one minor piece:
// unless a pawn wins White a new queen, the queen is lost for nothing.
// The material is asked first: it settles most replies without a look at
// the lines.
void ScoreQueenLineOpened(TChessboard& child, int from, int q, TReplyScore& s)
{
    if (child.m_nWhiteRooks != 0 || child.m_nWhiteBishops + child.m_nWhiteKnights > 1 ||
        !geometry::IsOpenLineBetween(child.m_squares, from, q) ||
        FindUncoveredLinePiece(child, SquareFile(q), SquareRank(q)) == NO_SQUARE || HasWhiteQueenSafeLine(child, q))
        return;
    if (IsLoneQueenTrapped(child))
        s.major -= 7;
}

void ScoreLoneQueenAttack(TChessboard& node, TChessboard& child, const TReply& r, TReplyScore& s)
{
    const int q = FindLoneWhiteQueen(child);
    if (q < 0)
        return;
    ScoreAttackersOfLoneQueen(node, child, r, q, s);
    ScoreQueenLineOpened(child, r.from, q, s);
}

// A man next to the king that steps away from an edge the king is kept on.
void ScoreKingNeighbourhood(const TChessboard& node, const TChessboard& child, const TReply& r, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    if (!(mask & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) || SquareDistance(r.from, child.BlackKingSquare()) != 1)
        return;
    const int fromEdge = std::min(g_EdgeDistance[SquareFile(r.from)], g_EdgeDistance[SquareRank(r.from)]);
    if (mask & SH_KEEPKINGONTHEEDGE) {
        if (node.BlackKingEdgeDistance() == 0 && fromEdge == 1)
            s.major -= 1;
    } else if (node.BlackKingEdgeDistance() == 1 && fromEdge == 2) {
        s.major -= 1;
    }
}

// The pass without heuristics: checks that White cannot simply take, and
// the loss of White's last line piece.
void ScoreFinalPass(const TChessboard& node, TChessboard& child, int to, int capturedKind, TReplyScore& s)
{
    if (node.m_passState != 2)
        return;
    if ((capturedKind & KIND_ROOK) && child.m_nWhiteRooks + child.m_nWhiteQueens == 0)
        s.major -= 2;
    const int c = child.m_whiteKingChecker;
    if (c == NO_CHECK)
        return;
    const int men = geometry::CountBits(geometry::OccupiedSquares(node.m_squares));
    if (men <= 7)
        return;
    const int wk = child.WhiteKingSquare();
    if (c == DOUBLE_CHECK) {
        // Only the king answers: the reply counts where it stands out of
        // the king's reach or covered.
        if (SquareDistance(to, wk) > 1 || AttackedByBlack(child, to))
            s.minor -= 6;
        return;
    }
    // The shared capture test: a check from another man than the one on
    // the square leaves only the king's capture.
    if (!promotion_stop::CanWhiteReachSquare(child, to))
        s.minor -= 6;
}

} // namespace

bool IsLoneQueenTrapped(TChessboard& child)
{
    if (promotion_stop::FindFreelyPromotingPawn(child) >= 0)
        return false;
    if (child.m_whiteKingChecker != NO_CHECK)
        return !AnyWhitePawnSatisfies(child);
    return !CanSixthRankPawnForcePromotion(child);
}

void ScoreNewQueenAtStake(const TChessboard& node, int nWhiteOfficers, bool bGuardTerm, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    s.major -= 4;
    if ((node.m_nodeFlags & NF_PRESELECTED) || nWhiteOfficers <= 1)
        s.major -= 2;
    if (node.m_shPliesLeft >= 19)
        s.minor -= 2;
    if ((mask & (SH_DONTLETPROMOTEDFIGUREMOVE | SH_DONTLETPROMOTEDQUEENMOVE)) && bGuardTerm) {
        s.major -= 1;
        if (nWhiteOfficers <= 2)
            s.major -= 2;
    }
    if (mask & SH_SAVEQUEENROOK)
        s.major -= 7;
}

void ScorePromotingPawnStopped(const TChessboard& node, TChessboard& child, int m, int replyTo, int nWhiteOfficers,
                               TReplyScore& s)
{
    if (m < 0 || !promotion_stop::IsPromotingPawnStopped(child, m, replyTo))
        return;
    ScoreNewQueenAtStake(node, nWhiteOfficers, true, s);
    s.major -= child.m_nWhiteQueens == 0 ? 2 : 1;
}

void ScoreCaptureOfPromotingPawn(TChessboard& node, const TChessboard& child, int square, TReplyScore& s)
{
    if (!promotion_stop::CanWhitePawnPromoteFreely(node, square))
        return;
    if (child.m_nWhiteRooks + child.m_nWhiteQueens == 0)
        s.minor -= 10;
    else if (node.m_nWhiteQueens == 0)
        s.minor -= 6;
}

void ScoreDiagonalAnchorReply(const TChessboard& node, int from, int to, int v, int anchor, TReplyScore& s)
{
    if (anchor < 0 || from != anchor)
        return;
    s.major -= v;
    if (!geometry::IsDiagonal(geometry::g_Direction[to][node.BlackKingSquare()]))
        s.major -= 20;
}

void ScoreBishopDiagonals(const TChessboard& node, const TChessboard& child, int from, int to, bool bCapture,
                          bool bKeyDiagonal, TReplyScore& s)
{
    if (bKeyDiagonal && (node.m_specialHeuristics & SH_KEYDIAGONAL) && node.m_pProblem &&
        AreSquaresOnDiagonal(to, node.m_pProblem->m_wKeyDiagonal))
        s.major -= 3;
    if (node.m_nodeFlags & NF_ORDERING_HINT) {
        if (bCapture) {
            s.major -= 2;
        } else {
            // A diagonal onto a white man the bishop did not have; worse
            // for White when that man is a pawn that cannot advance.
            const uint8_t w = FindWhitePieceOnDiagonals(child, to);
            if (w != 255 && FindWhitePieceOnDiagonals(node, from) == 255) {
                s.major -= 1;
                if (child.m_squares[w] == WHITE_PAWN && w + 8 < 64 && node.m_squares[w + 8] != EMPTY)
                    s.major -= 2;
            }
        }
    }
    if (node.m_nWhiteKnights == 0)
        return;
    // The squares in front of a cornered white knight, which it needs to get out.
    struct TCornerPair {
        uint8_t corner, a, b;
    };
    static constexpr TCornerPair kPairs[4] = {{0, 3, 24}, {7, 4, 31}, {56, 32, 59}, {63, 60, 39}};
    for (const TCornerPair& pair : kPairs) {
        if (node.m_squares[pair.corner] != WHITE_KNIGHT)
            continue;
        if (to == pair.a || to == pair.b)
            s.major -= 2;
        if (from == pair.a || from == pair.b)
            s.major += 2;
    }
}

TLastWhitePawn FindLastWhitePawn(const TChessboard& node)
{
    TLastWhitePawn p;
    if (!(node.m_kingFlags & KF_WRONG_BISHOP))
        return p;
    p.bActive = true;
    if (const uint8_t sq = node.FindLastWhitePawnSquare(); sq != NO_SQUARE) {
        p.file = SquareFile(sq);
        p.rank = SquareRank(sq);
    }
    p.score = BlackKingDistanceScore(node, p.file, p.rank);
    return p;
}

int LastWhitePawnTerm(const TChessboard& child, const TLastWhitePawn& p)
{
    return p.bActive ? BlackKingDistanceScore(child, p.file, p.rank) - p.score : 0;
}

// Checks: in the second pass every check comes first; in the first, by how
// it checks.  A discovered check that takes something is worth its capture,
// and more when White's heavy piece is cut off by it.
bool ScoreCheckingReply(const TChessboard& node, TChessboard& child, const TMove& reply, const TCheckTerms& t,
                        TReplyScore& s)
{
    if (child.m_whiteKingChecker == NO_CHECK)
        return false;
    if (t.bSecondPass) {
        s.major -= 15;
        return false;
    }
    const int from = reply.m_from, to = reply.m_to;
    const int moverKind = PieceKind(node.m_squares[from]);
    const int capturedKind = from != to ? PieceKind(node.m_squares[to]) : 0;
    const bool directCheck = child.m_whiteKingChecker == to;
    if (reply.PromotionKind() == KIND_KNIGHT) {
        s.minor -= 2;
    } else if (node.m_nodeFlags & NF_PRESELECTED) {
        s.major -= 3;
        if (moverKind == KIND_QUEEN)
            s.minor -= 1;
    } else if (node.m_shPliesLeft > 19) {
        // Far from the leaves a check, direct or discovered, is worth the
        // checker's rank; the more when White takes the man on `to` with
        // check, unless Black, in check itself and ahead, had to give it.
        const bool bTakenWithCheck = CanWhiteCheckFromSquare(child, to);
        if (node.m_blackKingChecker != NO_CHECK && bTakenWithCheck &&
            material::BlackValue(node) > material::WhiteValue(node))
            s.minor += 1;
        else
            s.minor += RankValue(moverKind, t.bNoHeavyPieces && !t.bBlackPromoPawn) - 5 + (bTakenWithCheck ? 1 : 0);
    } else {
        s.minor -= 6;
    }
    if (directCheck)
        return false;
    if (SquareDistance(to, child.WhiteKingSquare()) <= 1 && !AttackedByBlack(child, to))
        return false;
    if (t.nWhiteOfficers > 2)
        return true;
    s.minor -= RankValue(capturedKind, t.bNoHeavyPieces);
    const uint8_t major = GetWhiteMajorPieceSquare(child);
    if (major != 255 && child.CanPieceReach(to, major))
        s.major -= RankValue(PieceKind(node.m_squares[major]), t.bNoHeavyPieces);
    return true;
}

namespace {

// Under SH_SEASNAKE: the key figure's own shuttle, unless White's king has
// reached its approach square; and a man next to White's king that steps
// down and lets the king onto a square of the reduced position's king map
// it could not enter before.
void ScoreSeaSnakeShuttle(TChessboard& node, TChessboard& child, int from, int to, TReplyScore& s)
{
    const TSeaSnakeRecord& snake = node.m_pContext->Fields().m_SeaSnake;
    const int s1 = snake.m_sqKeyFigure, s2 = snake.m_sqKeyFigureTarget;
    // Without a key figure no reduced position is formed (its key needs both
    // squares), and no reply moves between the two squares.
    if (s1 >= 64)
        return;
    const int wk = node.WhiteKingSquare();
    auto isKeySquare = [&](int sq) { return sq == s1 || sq == s2; };
    if (wk != snake.m_sqSeaSnakeFrom && isKeySquare(from) && isKeySquare(to))
        s.major -= 10;
    if (SquareDistance(from, wk) != 1 || from - to != 8 || IsSquareAttackedByBlack(node, from & 7, from >> 3))
        return;
    // The look-up may extend the record, which plays on the child slots.
    const TChessboard saved = child;
    const TKingRouteDataPtr record = FindReducedPosition(node, snake, s1, s2);
    child = saved;
    // The map's bytes are read signed: ADMIT_AFTER_PAWNS (-1) is a square
    // not open to the king yet.
    const auto admitted = [&](int sq) { return static_cast<int8_t>(record->m_kingMap[sq]); };
    if (record && admitted(from) > 0 && (SquareDistance(to, wk) > 1 || admitted(to) <= 0))
        s.major -= 20;
}

} // namespace

// The special heuristics' own terms: replies that break what a switch
// assumes are searched first.
bool UnblocksBackRankPawn(const TChessboard& node, int from, int to)
{
    // A pawn barred from its straight step is a pawn all the same.
    auto blackPawn = [&](int square) {
        return IsBlackPiece(node.m_squares[square]) && PieceKind(node.m_squares[square]) == KIND_PAWN;
    };
    if (SquareRank(from) != 0 || !blackPawn(from + 8))
        return false;
    return SquareRank(to) != 0 || !blackPawn(to + 8);
}

void ScoreHeuristicSwitches(TChessboard& node, TChessboard& child, const TMove& reply, TReplyScore& s,
                            bool bLineAfterReply)
{
    const uint32_t mask = node.m_specialHeuristics;
    // Only three switches have terms here; most masks hold none of them.
    if (!(mask & kSwitchesWithReplyTerms))
        return;
    const int from = reply.m_from, to = reply.m_to;
    const int moverKind = PieceKind(node.m_squares[from]);
    const int capturedKind = from != to ? PieceKind(node.m_squares[to]) : 0;
    const bool check = child.m_whiteKingChecker != NO_CHECK;
    if ((mask & SH_ASSERTBLACKKINGSURROUNDED) && (mask & SH_DONTLOSEANYFIGURES)) {
        if (moverKind == KIND_KING) {
            // Flights counted with the king lifted, so that lines through its square count.
            auto flights = [](TChessboard& b) {
                board_scratch::TLiftedMan lifted(b, b.BlackKingSquare());
                return CountBlackKingFlightSquares(b);
            };
            const int before = flights(node);
            const int after = flights(child);
            if (after > before)
                s.minor -= 2;
            else if (after == before)
                s.minor -= 1;
        } else {
            if (CanBlackPieceCaptureWhitePiece(child, to))
                s.minor -= 2;
            if (IsSquareNearWhiteKing(child, to & 7, to >> 3))
                s.minor -= 2;
        }
        if (capturedKind && SquareDistance(to, child.BlackKingSquare()) <= 2)
            s.major -= 2;
    }
    if (mask & SH_SEASNAKE) {
        if (check)
            s.major -= 12;
        if (node.m_pContext)
            ScoreSeaSnakeShuttle(node, child, from, to, s);
        if (capturedKind >= KIND_BISHOP)
            s.major -= 20;
    }
    if (mask & SH_SWEEPINGWHITEROOK) {
        if (moverKind == KIND_PAWN) {
            if (!check && !capturedKind) {
                if (from - to == 16) {
                    s.major += 7;
                } else if (SquareRank(to) != 0) {
                    s.major += 5;
                } else {
                    // A promotion a white rook takes at once, undefended.
                    uint8_t white[MAX_ATTACKERS + 2], black[MAX_ATTACKERS + 2];
                    bool bRook = false;
                    const int n = ListWhitePiecesReachingSquareExt(child, to & 7, 0, white);
                    for (int i = 0; i < n; ++i)
                        bRook |= white[i] < 64 && PieceKind(node.m_squares[white[i]]) == KIND_ROOK;
                    if (bRook && ListBlackPiecesReachingSquareExt(child, to & 7, 0, black) == 0)
                        s.major += 5;
                    else
                        s.major -= reply.PromotionKind() == KIND_QUEEN ? 2 : 1;
                }
            }
        } else if (moverKind != KIND_KING) {
            // The deep searches' member reads the line as the reply leaves
            // it (a man moving away from its king along the line has left
            // its own square between); the quick member reads the node.
            const int k = node.BlackKingSquare();
            const TPieceCode* squares = bLineAfterReply ? child.m_squares : node.m_squares;
            if (SharesFileOrRank(to, k) && geometry::IsOpenLineBetween(squares, to, k))
                s.major += 3;
        }
    }
}

namespace {

TReply DescribeReply(const TChessboard& node, const TChessboard& child, const TMove& reply)
{
    TReply r;
    r.from = reply.m_from;
    r.to = reply.m_to;
    r.mover = node.m_squares[r.from];
    r.moverKind = PieceKind(r.mover);
    r.capturedKind = r.from != r.to ? PieceKind(node.m_squares[r.to]) : 0;
    const bool noHeavyPieces = node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nBlackRooks + node.m_nBlackQueens == 0;
    r.v = RankValue(r.capturedKind, noHeavyPieces);
    r.check = child.m_whiteKingChecker != NO_CHECK;
    r.promotionKind = reply.PromotionKind();
    return r;
}

} // namespace

TScannedPawn ScanLeadingWhitePawn(const TChessboard& node, int whiteOfficers)
{
    TScannedPawn p;
    if ((node.m_nodeFlags & NF_BLACK_KING_NOT_HEMMED) || whiteOfficers == 0)
        p.square = ScanWhitePawns(node);
    if (p.square != NO_SQUARE) {
        const int f = SquareFile(p.square), r = SquareRank(p.square);
        p.bAttacked = IsSquareAttackedByBlack(node, f, r);
        p.bAheadAttacked = IsSquareAttackedByBlack(node, f, r + 1);
    }
    return p;
}

void ScoreScannedWhitePawn(const TChessboard& node, TChessboard& child, const TMove& reply, const TScannedPawn& pawn,
                           bool bAskCounterplay, bool bKingOnFrontHolds, TReplyScore& s)
{
    const int p = pawn.square;
    if (!IsScannedWhitePawnScored(node, pawn))
        return;
    const int from = reply.m_from, to = reply.m_to;
    const int moverKind = PieceKind(node.m_squares[from]);
    const int front = p + 8;
    if (child.m_squares[p] != WHITE_PAWN) {
        if (node.m_nWhitePawns == 1)
            s.major -= 10;
        else if (SquareRank(p) == 6 && !(from == front && AttackedByWhite(child, p)))
            s.major -= 5;
        return;
    }
    int e = 0;
    if (moverKind == KIND_KING || moverKind == KIND_KNIGHT)
        e = SquareDistance(to, front) - SquareDistance(from, front);
    const bool bPawnAttacked = AttackedByBlack(child, p);
    bool bAheadAttacked;
    {
        board_scratch::TSquareOverride emptied(child, p, EMPTY);
        bAheadAttacked = IsSquareAttackedByBlackExceptKing(child, SquareFile(front), SquareRank(front));
    }
    // The black king next to the square in front holds it, unless White's
    // king, out of check, stands beside the pawn's path (and Black has no
    // counter-chance, when asked).
    const int kingToFront = SquareDistance(child.BlackKingSquare(), front);
    if (!bAheadAttacked && (kingToFront == 1 || (bKingOnFrontHolds && kingToFront == 0)))
        bAheadAttacked = !((!pawn.bAheadAttacked || moverKind == KIND_KING) && child.m_whiteKingChecker == NO_CHECK &&
                           IsWhiteKingNextToPawnPath(child, SquareFile(p), SquareRank(p)) &&
                           !(bAskCounterplay && HasUncapturableBlackCheck(child)));
    e += 4 * (2 * (int{pawn.bAheadAttacked} - int{bAheadAttacked}) - int{bPawnAttacked} + int{pawn.bAttacked});
    if (e >= 0) {
        s.minor += e;
        return;
    }
    uint8_t list[MAX_ATTACKERS + 2];
    const int n = GetWhitePiecesReachingSquare(child, SquareFile(to), SquareRank(to), list);
    if (n == 0 || (n == 1 && child.FindBlackPieceCoveringSquare(SquareFile(to), SquareRank(to), list) &&
                   SquareDistance(to, node.WhiteKingSquare()) == 1))
        s.minor += e;
}

void ScoreAttackOnLoneQueen(TChessboard& node, TChessboard& child, const TMove& reply, TReplyScore& s)
{
    // Most replies meet no lone queen: the reply is described only for one.
    const int q = FindLoneWhiteQueen(child);
    if (q < 0)
        return;
    ScoreAttackersOfLoneQueen(node, child, DescribeReply(node, child, reply), q, s);
    ScoreQueenLineOpened(child, reply.m_from, q, s);
}

int FindLoneWhiteQueen(const TChessboard& child)
{
    if (child.m_nWhiteQueens != 1)
        return -1;
    // The tracked square, where it is trusted and holds the queen: with one
    // queen on the board it is the square the scan would find.
    if (child.m_bWhitePieceSquaresValid && child.m_whiteQueenSquare < 64 && child.m_squares[child.m_whiteQueenSquare] == WHITE_QUEEN)
        return child.m_whiteQueenSquare;
    for (int q = 0; q < 64; ++q)
        if (child.m_squares[q] == WHITE_QUEEN)
            return q;
    return -1;
}

bool IsQueenAttackerPinned(const TChessboard& child, int t, int q)
{
    return IsReplyPinned(child, t, q);
}

void ScoreLineOpenedToLoneQueen(TChessboard&, TChessboard& child, const TMove& reply, TReplyScore& s)
{
    const int q = FindLoneWhiteQueen(child);
    if (q >= 0)
        ScoreQueenLineOpened(child, reply.m_from, q, s);
}

void ScoreFinalPassTerms(const TChessboard& node, TChessboard& child, const TMove& reply, TReplyScore& s)
{
    const int capturedKind = reply.m_from != reply.m_to ? PieceKind(node.m_squares[reply.m_to]) : 0;
    ScoreFinalPass(node, child, reply.m_to, capturedKind, s);
}

void ScoreReply(TChessboard& node, TChessboard& child, const TMove& reply, TNodeAnalysis& a, TReplyScore& s)
{
    const TReply r = DescribeReply(node, child, reply);

    ScoreCheckingReply(node, child, reply, TCheckTerms{a.secondPass, a.whiteOfficers, a.noHeavyPieces, false}, s);
    ScorePin(node, child, r, a, s);
    ScoreBackRankPawn(node, r, s);
    ScoreHeuristicSwitches(node, child, reply, s);
    ScoreDiagonalAnchorReply(node, r.from, r.to, r.v, a.diagonalSquare, s);
    ScoreCapture(node, child, r, a, s);
    ScoreKingZoneEntry(node, r, s);
    ScorePromotion(node, child, r, a, s);
    switch (r.moverKind) {
    case KIND_KING: ScoreKingReply(node, child, r, a, s); break;
    case KIND_PAWN: ScorePawnReply(node, child, r, a, s); break;
    case KIND_BISHOP: ScoreBishopDiagonals(node, child, r.from, r.to, r.capturedKind != 0, true, s); break;
    case KIND_KNIGHT: ScoreKnightReply(node, child, r, a, s); break;
    case KIND_ROOK: ScoreRookReply(node, child, r, a, s); break;
    case KIND_QUEEN: ScoreQueenReply(node, child, r, a, s); break;
    default: break;
    }
    ScoreLoneQueenAttack(node, child, r, s);
    ScoreScannedWhitePawn(node, child, reply, a.pawnScan, false, false, s);
    ScorePromotingPawnStopped(node, child, a.promotingPawn, r.to, a.whiteOfficers, s);
    ScoreKingNeighbourhood(node, child, r, s);
    ScoreFinalPass(node, child, r.to, r.capturedKind, s);
}

} // namespace reply_ordering
