#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/node/SpecialHeuristics.h"
#include "board/movegen/AttackTests.h"

// The scoring of Black's replies shared by the reply orderings.  A reply's
// score byte is clamp(4 * major + minor) to -128..126; lower is searched
// first, 127 marks a reply the move maker refused.
namespace reply_ordering {

// Whether the side attacks the square, by its index.
inline bool AttackedByWhite(const TChessboard& b, int square)
{
    return IsSquareAttackedByWhite(b, square & 7, square >> 3);
}
inline bool AttackedByBlack(const TChessboard& b, int square)
{
    return IsSquareAttackedByBlack(b, square & 7, square >> 3);
}

struct TReplyScore {
    int major = 0;
    int minor = 0;
};

// White's most advanced pawn (255 = none), scanned only with the black king
// not hemmed in or White without officers, and whether Black attacks its
// square and the square in front.
struct TScannedPawn {
    uint8_t square = 255;
    bool bAttacked = false;
    bool bAheadAttacked = false;
};
TScannedPawn ScanLeadingWhitePawn(const TChessboard& node, int whiteOfficers);

// With the black king not hemmed in, a reply that takes White's leading
// pawn, above all the last one, comes first; otherwise one that makes its
// way ahead harder comes earlier, one that eases it later unless it leaves
// the mover en prise.  bAskCounterplay: a black king next to the square in
// front holds it also while Black has a counter-chance in the child.
// bKingOnFrontHolds: a black king standing on that square holds it as one
// beside it does (the full ordering; the quick one looks only beside it).
void ScoreScannedWhitePawn(const TChessboard& node, TChessboard& child, const TMove& reply, const TScannedPawn& pawn,
                           bool bAskCounterplay, bool bKingOnFrontHolds, TReplyScore& s);
// Whether that rule scores anything at the node: a pawn was found and the
// black king is not hemmed in.  Asked before the call, it spares most
// replies the call.
inline bool IsScannedWhitePawnScored(const TChessboard& node, const TScannedPawn& pawn)
{
    return (node.m_nodeFlags & NF_BLACK_KING_NOT_HEMMED) && pawn.square != NO_SQUARE;
}

// The weight of a promotion at stake (a new queen Black lets in, or the
// node's promoting pawn stopped): larger with few white officers, far from
// the leaves, and under the switches that keep promoted men or the queen.
// bGuardTerm: the promoted-man switches count.
void ScoreNewQueenAtStake(const TChessboard& node, int nWhiteOfficers, bool bGuardTerm, TReplyScore& s);
// The reply stopped the node's promoting pawn on m (-1: none): searched
// early, more so while White has no queen.
void ScorePromotingPawnStopped(const TChessboard& node, TChessboard& child, int m, int replyTo, int nWhiteOfficers,
                               TReplyScore& s);

// Under the king flag 0x800: the white pawn on the highest square (file 7,
// rank -1 without one) and the black king's distance score to it in the node.
struct TLastWhitePawn {
    bool bActive = false;
    int file = 7, rank = -1, score = 0;
};

// What the scoring needs of the node, computed once per call or per pass.
struct TNodeAnalysis {
    int whiteOfficers = 0; // white knights, bishops, rooks and queens
    int blackOfficers = 0;
    bool noHeavyPieces = false; // no rook or queen of either colour: minor pieces count as rooks
    bool blackMaterialFlag = false; // Black's material is ahead enough for its pins to count
    bool secondPass = false;
    int kingReplies = 0; // king replies scored in this pass
    int edgeValue = 0;   // KingEdgeValue of the node
    int whiteHeavyAndBishops = 0; // white queens, rooks and bishops
    TScannedPawn pawnScan;
    int promotingPawn = -1; // a white pawn that promotes freely, unless the reply stops it
    int diagonalSquare = -1; // SH_DONTLEAVEMAINDIAGONAL: the watched black piece, on its king's diagonal
    TLastWhitePawn lastWhitePawn;
    // Free squares on the lines of the node's rook or queen on a square, -1
    // until counted: every reply of that man needs the same count.
    int8_t nodeFreeSquares[64];
};

// The king edge value of a board: negative once the black king has left the
// edge, larger in a corner; nodeFlags (of the node being ordered) chooses
// the scale.
int KingEdgeValue(const TChessboard& board, uint16_t nodeFlags);

int8_t ComposeScore(int major, int minor);

// A reply that takes White's pawn on the seventh rank (square), which
// would have promoted freely: worth more while White has no queen.
void ScoreCaptureOfPromotingPawn(TChessboard& node, const TChessboard& child, int square, TReplyScore& s);

// What the check rule needs of the node.
struct TCheckTerms {
    bool bSecondPass;
    int nWhiteOfficers;
    bool bNoHeavyPieces;  // no queen or rook of either colour
    bool bBlackPromoPawn; // a black pawn promotes at once: the checker's rank keeps 2
};
// Scores a reply that checks White's king; true for a discovered check
// whose mover does not stand unguarded next to that king.
bool ScoreCheckingReply(const TChessboard& node, TChessboard& child, const TMove& reply, const TCheckTerms& t,
                        TReplyScore& s);

// A man on the first rank leaves its square in front of a black pawn and
// does not stop in front of another first-rank pawn.
bool UnblocksBackRankPawn(const TChessboard& node, int from, int to);

// The terms the special heuristics' switches add (surrounded king without
// losses, sea snake, sweeping rook); nothing under an empty mask.
// bLineAfterReply: the sweeping rook's open line to the black king is read
// in the child, else in the node.
void ScoreHeuristicSwitches(TChessboard& node, TChessboard& child, const TMove& reply, TReplyScore& s,
                            bool bLineAfterReply = false);
// The switches that have terms there: under a mask without them the call
// adds nothing and may be left out.
inline constexpr uint32_t kSwitchesWithReplyTerms = SH_ASSERTBLACKKINGSURROUNDED | SH_SEASNAKE | SH_SWEEPINGWHITEROOK;

// The bishop, rook or queen on `from` stands on a line of White's king with
// exactly one man between, a white piece but a pawn that cannot move along
// that line: the black piece pins it.
bool HeldWhitePieceBeforeKing(const TChessboard& node, int from);
// The score term of a reply onto `to` whose pin of a white piece has the
// grade (of the pin grading, on the child): 0, -2 or -5, and -1 or -2 when
// the man between is a white pawn that could promote safely in `node`; 0
// for any other pawn between or when White takes the pinner for free.
int PinGradeTerm(TChessboard& node, const TChessboard& child, int to, int grade);

// A reply that attacks White's lone queen, above all with check, or
// uncovers a line piece on her when she cannot be saved.
void ScoreAttackOnLoneQueen(TChessboard& node, TChessboard& child, const TMove& reply, TReplyScore& s);
// White's only queen in the child, or -1 (none, or more than one).
int FindLoneWhiteQueen(const TChessboard& child);
// The black man on t, attacking the queen on q, is pinned to its king.
bool IsQueenAttackerPinned(const TChessboard& child, int t, int q);
// The second half of the lone-queen rule alone: the reply uncovers a line
// piece on a queen that cannot be saved.
void ScoreLineOpenedToLoneQueen(TChessboard& node, TChessboard& child, const TMove& reply, TReplyScore& s);
// With White to move after a Black reply: White loses its lone queen for
// nothing, since no pawn promotes now, nor (out of check) advances from the
// sixth rank into a promotion Black cannot stop.
bool IsLoneQueenTrapped(TChessboard& child);
// In the pass without heuristics (the caller asks only there): the loss of
// White's last heavy piece, and checks White cannot simply take.
void ScoreFinalPassTerms(const TChessboard& node, TChessboard& child, const TMove& reply, TReplyScore& s);

// The reply of the piece SH_DONTLEAVEMAINDIAGONAL watches (on `anchor`, a
// diagonal of the black king; no square: no term): what it takes (value v)
// counts on the major score, and leaving the king's diagonals 20 more.
void ScoreDiagonalAnchorReply(const TChessboard& node, int from, int to, int v, int anchor, TReplyScore& s);

// A bishop reply: onto the problem's key diagonal (when asked), under the
// ordering hint a capture or a new diagonal onto a white man, and the
// squares in front of a cornered white knight.
void ScoreBishopDiagonals(const TChessboard& node, const TChessboard& child, int from, int to, bool bCapture,
                          bool bKeyDiagonal, TReplyScore& s);

// The last white pawn of the node.
TLastWhitePawn FindLastWhitePawn(const TChessboard& node);
// A king reply's change of its distance score.
int LastWhitePawnTerm(const TChessboard& child, const TLastWhitePawn& p);

// Adds the reply's terms to s.  node: Black to move; child: node with the
// reply made.
void ScoreReply(TChessboard& node, TChessboard& child, const TMove& reply, TNodeAnalysis& a, TReplyScore& s);

} // namespace reply_ordering
