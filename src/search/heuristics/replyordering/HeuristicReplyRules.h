#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/SquareList.h"
#include "search/heuristics/replyordering/ReplyScoring.h"

class TChessboard;

// The scoring rules of the heuristic ordering (the deep searches' member):
// checks, the special heuristics' switches, captures, promotions, king and
// pawn moves, piece moves and the closing rules.  Two accumulators: score
// (weight 4) and bonus (weight 1); lower is searched first.
namespace heuristic_rules {

// What the rules need of the node: set once per call, and per pass.
struct TNodeTerms {
    // Once per call.
    bool bShallow7 = true;  // at most 7 plies left, or inside a short search of the ordering
    bool bShallow13 = true; // the same with 13 plies
    int nWhiteOfficers = 0;
    int nBlackOfficers = 0;
    int nBlackKingFlights = 0; // with the king lifted; valid when bShallow7 is clear
    int sqBlackPromoPawn = 255; // a black pawn that promotes at once and cannot be taken back
    int nBlackKingStepsToCentre = 6; // under SH_KEEPKINGWITHINEXTEDGE far from the leaves
    bool bBlackKingCanCaptureNearWhiteKing = false; // far from the leaves
    // A black queen (else rook) White can win, far from the leaves with two
    // black officers or more and room for the king; 255 none.
    int sqThreatenedBlackPiece = 255;
    // Black's only officer (no promotion pawn), far from the leaves; 255
    // none.  Its capture class: 0 safe, 1 exchanged, 2 hanging.
    int sqLoneBlackOfficer = 255;
    int nLoneOfficerCapture = 0;
    // White's only officer, far from the leaves, when Black cannot simply
    // take it: Black's replies that win it within three plies.
    int nLoneWhiteOfficerGains = 0;
    TMove loneWhiteOfficerGains[MOVE_LIST_SIZE];
    // Deep in the tree: the black officers White may win, with their flags.
    uint8_t nAttackedBlackPieces = 0;
    uint8_t attackedBlackSquares[16] = {};
    uint8_t attackedBlackFlags[16] = {};
    // Black's material is enough to weigh White's captures of its pawns
    // against the white king's neighbourhood.  Asked only where a rule
    // reads it: with bShallow13 clear, or with a pawn list; else false.
    bool bBlackMaterialTest = false;
    // The black pawns that matter, with their tags (far from the leaves,
    // against at most two white officers, outside the forced-mate search).
    bool bPawnDataEx = false;
    TSquareList blackPawnsA;
    TSquareList blackPawnsB; // the stopped ones a single white man blockades
    // Either list holds a pawn and the material test holds: the pawn and
    // king rules then work from the lists.
    bool bBlackPawnData = false;
    uint8_t blackPawnValuesA[TSquareList::CAPACITY] = {};
    // Per pass.
    reply_ordering::TScannedPawn whitePawnScan;
    int nKingZoneLimit = 0; // the black king's edge class in the node
    int nWhiteHeavyMinor = 0; // white queens, rooks and bishops
    int nWhiteMaterial = 0, nBlackMaterial = 0; // 9, 5, 3, 3, 1
    bool bBlackMaterialRich = false;
    int sqWhitePromoPawn = -1; // a white pawn that promotes next move unless Black stops it
    int sqDiagonalAnchor = 255; // the man SH_DONTLEAVEMAINDIAGONAL watches, on a diagonal of the black king
    reply_ordering::TLastWhitePawn lastWhitePawn;
    bool bRecursiveReplyTest = false; // far from the leaves: Black has a counter-chance by check in the node
    bool bSecondPass = false;
    // Set by a reply that leaves the promotion pawn's threat standing while
    // White has no decisive check: the pass then keeps its checks' scores.
    mutable bool bQuietPass = false;
    uint8_t nPassByte = 0;
    bool bExhaustive = false; // the problem's safe mode: every line searched out
    // Counts on the node by the moving man's square, -1 until first asked:
    // every reply of that man needs the same ones.  Reset each pass.
    mutable int8_t nodeFreeLines[64];
    mutable int8_t nodeFreeDiagonals[64];
    mutable int8_t nodeKingLines[64];
    // 1 when the line piece on the square holds a white piece before
    // White's king where White can take it, 0 when not.
    mutable int8_t nodeHeldPinTaken[64];

    bool HasBlackPromoPawn() const { return sqBlackPromoPawn != 255; }
};

void SetUpNodeTerms(TChessboard& node, TNodeTerms& t);
void StartPass(TChessboard& node, TNodeTerms& t);

// Adds the reply's terms (major: score, minor: bonus).  nReplyKingFlights:
// the black king's flights in the child, king lifted (valid when bShallow7
// is clear).  nHeuristicDelta: what the guarded-figure and key-square rules
// gave the reply (the bishop rule reads its sign).
void ScoreReply(TChessboard& node, TChessboard& child, const TMove& reply, int nReplyKingFlights, const TNodeTerms& t,
                reply_ordering::TReplyScore& s, int nHeuristicDelta = 0);

// The rules of White's lone queen: near the leaves the quick ordering's;
// deeper, an attack counts only where White cannot simply take the
// attacker and Black holds its square, with the trap test and the check
// the queen cannot step out of.  The opened line to her in both.
void ScoreLoneQueenRules(TChessboard& node, TChessboard& child, const TMove& reply, const TNodeTerms& t,
                         reply_ordering::TReplyScore& s);

// White, to move with more than one ply left, has a move that mates next
// move: a check every answer to which allows a mate in one, or a quiet move
// that mates after a Black pass.  Only the scratch plies are written.
bool HasMateThreatMove(TChessboard& b);

// The squares next to a (or a itself) that the line piece on p reaches,
// each walk from p ending at the first man, who counts when near a.
int CountLineSquaresNearSquare(const TChessboard& b, int a, int p);

// Rank of a captured or promoted kind: pawn 1, bishop 2, knight 2, rook 3,
// queen 4, king 5; a 2 counts 3 without queens and rooks on the board (and,
// with bPromoPawnMatters, without a black pawn that promotes at once).
int AdjustedRank(int kind, const TChessboard& node, bool bBlackPromoPawn);

} // namespace heuristic_rules
