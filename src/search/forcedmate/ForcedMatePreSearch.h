#pragma once
#include <cstdint>

#include "search/forcedmate/ForcedMateAxes.h"

class TChessboard;

// The heuristics mask a forced-mate node's pre-search runs under, by the
// VerifyHeuristics family: 0 drops every heuristic; 1 drops the forced-mate
// switch (and the surrounded-king rule when the whole cycle runs twice);
// 255 does the same and, where the black king is kept on the edge, turns
// that into the surrounded-king rule with sparse material: with the edge
// flag set (bTakesEdgeFlag then says the pre-search takes it) for exactly a
// queen and a bishop, else for no queen, at most one rook and four officers
// or more with the kings three steps apart or more.  The edge flag is the
// analysis' one, or with bStrictEdge the strict form of the edge rule (the
// byte HeurParams reads), as the variant of the node has it
// (FFMPreSearchTakesStrictEdge).
uint32_t ChooseFFMPreSearchMask(const TChessboard& node, TVerifyHeuristics verifyHeuristics, bool& bTakesEdgeFlag,
                                bool bStrictEdge = false);

// Whether the pre-search of a forced-mate kind keys its edge swap on the
// strict form of the edge rule ("Don't let bl.king move"): the check kinds
// with exceptions (2), the threat kinds 3 and 4 and the long kinds 7 to 9
// do; kinds 0, 1, 5 and 6 take the analysis' edge flag.
constexpr bool FFMPreSearchTakesStrictEdge(uint8_t kind)
{
    return kind == 2 || kind == 3 || kind == 4 || kind >= 7;
}

// The same choice for one variant.  The variants the first forced-mate run
// enters (partly with the other heuristics, with the register, without the
// queen cap, in their kind's default quicker-mate group, 9 up to "#2+" and
// 11 from "#3", or in the unlimited one; with the moves log or without)
// take the strict form whatever their kind: the flag that the knight-capture
// relaxation of White's moves clears for the rest of the search.  Every
// other variant goes by its kind.
constexpr bool FFMPreSearchTakesStrictEdge(const TFFMInstanceParams& variant)
{
    const TFFMDepthGroup defaultDepth =
        variant.m_kind <= TFFMKind::MateInTwoPlus ? TFFMDepthGroup::Depth9 : TFFMDepthGroup::Depth11;
    const bool bFirstRunGroup = variant.m_depth == defaultDepth || variant.m_depth == TFFMDepthGroup::Unlimited;
    const bool bFirstRunVariant = variant.m_verifyHeuristics == TVerifyHeuristics::PartlyWithOthers &&
                                  variant.LooksUp() && !variant.CapsQueenMoves() && bFirstRunGroup;
    return bFirstRunVariant || FFMPreSearchTakesStrictEdge(variant.KindNumber());
}

// The node under its pre-search mask (ChooseFFMPreSearchMask) and the
// HeurParams of that mask (and of the edge flag taken) for the guard's
// life; the mask, HeurParams and the edge flag are put back when it ends,
// on every path.
class TFFMPreSearchHeuristics {
public:
    TFFMPreSearchHeuristics(TChessboard& node, TVerifyHeuristics verifyHeuristics, bool bStrictEdge = false);
    ~TFFMPreSearchHeuristics();
    TFFMPreSearchHeuristics(const TFFMPreSearchHeuristics&) = delete;
    TFFMPreSearchHeuristics& operator=(const TFFMPreSearchHeuristics&) = delete;

private:
    TChessboard& m_node;
    uint32_t m_nMask;
    uint32_t m_nHeurParams;
    bool m_bEdgeFlagTaken = false;
    bool m_bStrictEdge;
};

// The approach test of the long forced-mate lines, run where nine plies of
// quicker-mate search found nothing: a white rook or queen steps onto the
// files or ranks next to the black king (from off them), safely or as a
// check that Black cannot meet by taking the piece, threatening mate in
// four when it gives no check, and every legal Black reply is mated within
// nine plies.  True then (the node is mated within eleven plies); false
// with ten plies or fewer left, or when no such move is found.  Writes only
// the node's child slots.
bool QuickMateByRookOrQueenNearKing(TChessboard& node);

