#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// Verdicts of the position test.
constexpr int8_t PT_PASSES = 0;
constexpr int8_t PT_REJECTED = 1;   // under the active heuristics White is not expected to mate in time
constexpr int8_t PT_IMPOSSIBLE = 2; // no mate can follow: White is mated, or cannot mate in the moves left
constexpr int8_t PT_OUT_OF_REACH = 3; // the two knights' end test judges by distances that the mate cannot come in time
constexpr int8_t PT_DOUBTFUL = -1;  // passes, but a sub-search of a block ended undecided

// Every verdict above 0 ends the line it judges, but only PT_IMPOSSIBLE is
// a proof: a rejection holds under the heuristics of the node, and the two
// knights' distances are a judgement, so a search that takes either for "no
// mate" must keep it doubtful (the exact pass then searches the node).
inline bool ProvesNoMate(int8_t verdict)
{
    return verdict == PT_IMPOSSIBLE;
}

// Judges a search node by the special heuristics of its mask and by the end
// tests: the blocks run in a fixed order, each only when its bit is set, and
// the first that decides ends the test.  pReply is the Black reply that led
// to the node when reply ordering asks (blocks may mark it), else null.  The
// logging form writes the deciding block's bit (or an end test's negative
// code) to the solving state's m_nDoubtReason before a rejection.
template <bool bLog>
int8_t TestPositionByHeuristics(TChessboard& node, TMove* pReply);

// One block of the test: its verdict, or PT_CONTINUE to let the next block
// run.  bDoubtful is set by blocks whose sub-search ended undecided.
constexpr int8_t PT_CONTINUE = 100;
using TPositionTestBlock = int8_t (*)(TChessboard& node, TMove* pReply, bool& bDoubtful);

struct TPositionTestStep {
    uint32_t m_nMask;          // the block runs when any of these bits is set
    TPositionTestBlock m_pfnBlock;
};
constexpr int POSITION_TEST_BLOCKS = 20;
// The heuristic blocks in the order they run; tests may replace entries
// while no search runs.
extern TPositionTestStep g_PositionTestBlocks[POSITION_TEST_BLOCKS];
// The steps outside the mask order: the SH_3MOVESTOMATE block first, the
// main gate (whatever the mask: PT_IMPOSSIBLE when White is checkmated), and
// the end tests (their verdict, with the reason code in *pReason:
// PT_IMPOSSIBLE, PT_REJECTED, or PT_OUT_OF_REACH for the two knights).
int8_t TestThreeMovesToMate(TChessboard& node, TMove* pReply, bool& bDoubtful);
int8_t TestPositionMainGate(TChessboard& node, TMove* pReply, bool& bDoubtful);
// White, in check, has a legal move: a safe king square or a move out of check.
bool CanWhiteParryCheck(TChessboard& node);
int8_t RunPositionEndTests(TChessboard& node, int32_t* pReason);

// SH_KEYLINE: a black rook or queen moved along the key file.
int8_t TestKeyLineBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// SH_KEYDIAGONAL: a black bishop or queen moved along the key diagonal.
int8_t TestKeyDiagonalBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// SH_AREKINGSNEAR: a white king too far to take part in the moves left cuts
// the line unless White wins by material or mates at once.
int8_t TestKingsNearBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// White, with a pawn and two officers, wins against a lone king (or one it
// can strip of its last man at once) by running a pawn home in time.
bool IsPawnEndingWonForWhite(TChessboard& node);

// SH_CAPTUREKNIGHT: a black knight that wandered off must stay within
// White's reach.
int8_t TestCaptureKnightBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// White can take the black man on s: with the white king in check from
// elsewhere only the king may, which needs the man beside it and undefended
// once the king has left its square.  Otherwise any white man that reaches
// s counts, the king beside it and pinned men included, so it answers yes
// more often than TestWhiteKingNeighbourhoodForSquare (which also weighs
// en passant).
bool CanWhiteTakeManOn(TChessboard& node, int s);
// SH_DONTLOSEANYFIGURES: after Black wins white material the line stays only
// while White mates quickly or the black king stays held; else the reply
// that won it is marked.
int8_t TestDontLoseFiguresBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// The quicker-mate searches of that block (bounds 11 and 9), run with the
// edge switch on while the black king is on the edge or one step inside a
// corner: 1 when a mate was found.
uint8_t LookForQuickerMateOnEdge(TChessboard& node);
uint8_t QuickNodeTestOnEdge(TChessboard& node);

// SH_ONECOLORPLAYPOSSIBLE: under one-colour play, a promoted black piece
// leaving its promotion square cuts the line unless White mates at once.
int8_t TestOneColorPlayBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// SH_DONTLEAVEMAINDIAGONAL: the black piece pinned on the king's diagonal
// at the root leaves it, or takes White's bishop there, only when White
// still has its way.
int8_t TestMainDiagonalBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// Where the black piece that stood on rootSquare at the top of the line
// stands now; -1 when it was taken.
int WatchedBlackPieceSquare(const TChessboard& node, int rootSquare);
// Under SH_DONTLEAVEMAINDIAGONAL: where that piece stands now while it is
// still on a diagonal of the black king; -1 otherwise.
int FindDiagonalKeySquare(const TChessboard& node);
// SH_SEASNAKE: a black queen moved to a square White does not attack cuts
// the line unless White mates at once; a running quicker-mate search passes.
int8_t TestSeaSnakeBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// SH_DONTLETBLACKQUEENCHECKTWICE: a black queen checking again from a new
// square refutes the line unless White wins it or a known win stands.
int8_t TestQueenChecksBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);

// SH_SWEEPINGWHITEROOK: a black bishop off the king's colour leaving the
// diagonals it held at the top of the line must stay within White's reach,
// else only a short mate keeps the line; a promoted one always needs it.
int8_t TestSweepingRookBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// SH_REDUCTIONTOGLOBREGPOS / SH_ZUGZWANGTRIANGLES: with little material left
// a long way from the end, a line whose reduced position the endgame tables
// know as no mate in time is cut.
int8_t TestReductionBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// A black pawn stands on the black king's square or next to it.
bool HasBlackPawnNextToBlackKing(const TChessboard& node);
// Removes the black pawns White wins from the node and asks the endgame
// tables: true when they give no mate, or none within the plies left plus
// two.  The caller restores the node.
bool IsReducedPositionNoMateInTables(TChessboard& node);

// Black's legal replies in the order of the reply list: in check the ways
// out, else square by square, the pass last when the node allows one.
uint8_t ListLegalBlackReplies(TChessboard& node, TMove* out);
// White to move after Black's move b0-b1: a White check after which every
// legal Black reply is harmless, written to *pCheck: the return b1-b0 that
// repeats no earlier position of the search, or a move onto b0 after which
// Black cannot escape the short mate.  1 found, 0 none.
uint8_t FindCheckForcingReturn(TChessboard& node, TMove* pCheck);
// Every such check, in generation order, into out (MOVE_LIST_SIZE moves):
// the whole White move list of a key-figure node.  The count.
uint8_t GenerateChecksForcingReturn(TChessboard& node, TMove* out);

// Black to move.  Some reply escapes: the move maker refuses a legal one or
// it cuts the line, the position test objects to the position it leads to
// (or doubts it), or the shallowest verification search finds no mate there.
bool HasBlackEscapingReply(TChessboard& node);
// Black to move: 1 when Black is mated or has a single legal move, 2 when
// its only two moves are pawn moves and its king, on the edge, has no
// flight square, else 0 (also for stalemate and three moves or more).
uint8_t ClassifyFewBlackReplies(TChessboard& node);
// Black to move: every legal reply leaves White a mate within
// min(plies left, 3) plies; a mated Black counts, a stalemated one does not.
bool AreAllBlackRepliesMated(TChessboard& node);

// White to move: a mate in one, or within min(depth, plies left) plies a
// check after which no Black reply avoids a mate in one, or exactly one does
// and the same holds two plies deeper after it.
bool FindCheckingMateSequenceDeep(TChessboard& node, uint16_t depth);
// The same series from the node within five plies, without asking first for
// a mate in one.
bool FindCheckingMateSequence(TChessboard& node);
// The same skipping every check whose checking man (or uncovered line piece)
// Black can simply take, and every line whose single reply takes the
// checker.
bool FindMateByChecksSingleEscape(TChessboard& node, uint16_t depth);
// The same, but a capture by a man Black can take still gets its chance
// against a king with at most one flight square while White keeps a queen
// (two, when the queen is the man); Black taking it back then goes on.  The
// Ext form starts at a bound of 7 plies and does not look for a mate in one
// first.
bool FindMateBySafeChecksWithSingleReply(TChessboard& node, uint16_t depth);
bool FindMateByChecksSingleEscapeExt(TChessboard& node);
// White to move: the filtered chain of checks, each leaving Black at most
// one reply that avoids a mate in one, mates within min(plies left,
// maxPlies, 7); no mate in one is looked for first.
bool TestMateByChecksShallow(TChessboard& node, int maxPlies);
// White to move: a quiet move (no check) that leaves the black king no
// flight square and Black's rooks and queens without a free move and
// threatens mate in one, after which Black has no defence, or a single one
// that takes nothing and after which the same holds again.
bool FindMateByQuietThreats(TChessboard& node);

// Against a bare black king, White with a pawn and at least two officers has
// a pawn within its moves left (single steps) of the last rank.
bool CanPawnPromoteAgainstBareKing(const TChessboard& node);
// The square (file, rank) is not held by Black: no black man but the king
// can take on it (pins respected), or a single one that White can take there
// (the king only where Black does not guard it; in check from another man,
// only the king).  The caller lifts any man that should not count.
bool CanWinCoverOfSquare(TChessboard& node, int file, int rank);

// What CollectUncapturableChecks lets through besides its common rule.
enum TUncapturableCheckFlags : uint8_t {
    UC_PLAIN = 0,
    // A castling that checks with its rook counts as a check of its own;
    // otherwise a king move counts only where it uncovers a check.
    UC_CASTLING = 1,
    // A check that repeats an earlier position of the line is left out.
    UC_NO_REPEATS = 2,
};
// White's checks whose checking man Black cannot take at once: after a
// direct check the king may not take the moved man, no black man reaches it
// and no en-passant capture removes it; after a discovered or double check
// only the king taking the moved man on a square White leaves free counts.
// With Black to move (not in check) the checks after a Black pass.  Returns
// their number; the node is left as found.
uint8_t CollectUncapturableChecks(TChessboard& node, TMove* out, uint8_t flags = UC_PLAIN);

// White to move has exactly one such check, and after it Black's king
// steps (to squares not holding a white man now) and interpositions number
// at most one in all: the check is written to out, which is left alone on
// false.
bool FindSingleReplyCheck(TChessboard& node, TMove& out);

// Black's moves onto the squares strictly between a line checker and the
// black king, square by square from the checker; a pawn reaching the first
// rank promotes to queen, rook, bishop and knight in that order.  The count.
uint8_t ListInterpositionMoves(const TChessboard& node, int checker, int king, TMove* out);

// White, to move, has a double check by a man that screened a white line
// piece from the black king, after which the king has fewer than three
// flight squares.
bool HasWhiteDiscoveredCheckResource(TChessboard& node);

// SH_SAVEQUEEN/ROOK: after Black wins White's queen (or last rook) the line
// stays only while White mates quickly or a new queen comes in time; the
// deadline form marks the reply and sets the deadline in plies.
int8_t TestSaveQueenBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// White to move: White forces mate by checks within nMoves moves (and the
// plies left), every legal reply answered; a reply left over gets the main
// search when White has just won Black's queen and holds the rest.  1 mate
// (stored in the temporary register), 0 none found (nothing stored).
uint8_t SubSearchForTest(TChessboard& node, uint16_t nMoves);
// The sub-search's kind-3 step, with which it searches a Black reply again
// (threats of mate in one as well as checks); it recurses into itself.
// 1 mate, 0 none found.
uint8_t SubSearchForTestStep(TChessboard& node, uint16_t nMoves);

// SH_DONTLETFIGUREUNBLOCK: a guarded black figure that leaves its square
// cuts the line unless it offers itself to White or White mates by checks
// (the strict form); the relaxed form follows each figure on its square.
int8_t TestGuardedFigureBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
int8_t TestRelaxedGuardedFigures(TChessboard& node, TMove* pReply, bool& bDoubtful);
// The recursive test of Black's moves of the save-rook choice; the
// selection acts when it answers false.
bool TryBlackMovesRecursive(TChessboard& node);

// SH_DONTLETPROMOTEDQUEENMOVE / SH_DONTLETPROMOTEDFIGUREMOVE: a free move of
// a piece Black has promoted cuts the line unless White mates quickly or
// holds the black king tightly; in the strict form a move onto a square
// White attacks marks the reply (0x80).
int8_t TestPromotedQueenBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
int8_t TestPromotedFigureBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);

// SH_KEEPKINGNEARCORNER: the black king stays within the corner limit, in
// squares (edge distances of file and rank added) or in moves (the larger).
int8_t TestKingNearCornerBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// SH_KEEPKINGONTHEEDGE: the black-king move rule when that setting is on,
// else the edge rule (the king off the edge cuts the line unless White won
// material, a deferral still runs, or a short probe mates).
int8_t TestKeepKingOnTheEdgeBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// The black-king move rule: after a king move the line is cut unless an
// exception holds or White mates at once.
int8_t TestBlackKingMoveRule(TChessboard& node);
// Its tests.  A white pawn on the seventh rank promotes to a queen legally
// with check or with a mate threat.
bool CanPromoteWithAttack(TChessboard& node);
// With `emptied` empty, the black cover of (file, rank) is none, or one man
// White can take.
bool IsFlankPieceCapturable(TChessboard& node, int file, int rank, int emptied);
// A White check leaves Black one legal reply, after which the black king has
// at most one flight square and White mates in two by the selected probe.
bool FindForcedKingNetMate(TChessboard& node);
// The last move, a straight black pawn advance, is under White's control.
bool IsBlackPawnAdvanceHarmless(TChessboard& node);
// Its side-file test for the file next to the pawn on rank r.
bool TestSideFileForPawn(TChessboard& node, int file, int rank);
// parent: the position after White's last move.  That move took a black
// officer and Black's remaining officers cannot move.
bool CanBlackOfficersBeBlocked(const TChessboard& parent);
// SH_KEEPKINGWITHINEXTEDGE: "out of ext.edge" (the king stays in the two
// outer rings) or "move unless on the edge" (its moves go to the edge).
int8_t TestExtEdgeBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// SH_ASSERTBLACKKINGSURROUNDED: a king with more room than the threshold cuts
// the line unless White holds one of the listed resources.
int8_t TestSurroundBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);

// How free the black king is for the surround block: its flight squares,
// lowered to 3 when four line up along a guarded line, recounted without
// loose black men, and 0 when every flight leads nowhere.  mode 0 the count,
// 1 always the onward check, -1 the onward check only after one of its
// exceptions (a line to the king, a queen close by, a rook check square, a
// cut-off line, a check just given).  The edge-weighted form counts rim
// squares as half and behaves as mode -1.
uint8_t AssessBlackKingSurround(TChessboard& node, uint8_t threshold, int8_t mode);
uint8_t AssessBlackKingSurroundEdgeWeighted(TChessboard& node, uint8_t threshold);
// The kings on one open diagonal with a white bishop or queen behind the
// white king: the white king's free neighbours (not on that diagonal) Black
// does not attack, into out (8 at most).  The count.
uint8_t ListWhiteKingBatterySquares(TChessboard& node, uint8_t* out);
// The kings three apart: the white king steps two from the black king onto a
// square only the black king attacks, after which Black, its king with at
// most one flight square, has no legal move.
bool CanWhiteKingApproachBlockBlack(TChessboard& node);

// The most advanced white pawn (the last found from a1); NO_SQUARE without one.
uint8_t FindMostAdvancedWhitePawn(const TChessboard& node);
// The first square after `square` (NO_SQUARE: from a1) holding a black
// officer; NO_SQUARE when none.
uint8_t FindNextBlackOfficer(const TChessboard& node, uint8_t square);
// The free squares two steps from the black king reached through one of its
// flight squares (the king lifted).
uint8_t CountBlackKingTwoStepEscapes(TChessboard& node);
// White's only queen wins the black man on (file, rank) by a check: taking
// it safely, or checking from a square on an open line to it that Black
// cannot take, the man undefended and far enough from its king.
bool CanQueenWinPieceOnSquare(TChessboard& node, int file, int rank);

// SH_KEYWHITEFIGURE: the key figure taken, or a second black man put on its
// line to the black king that White cannot simply take, cuts the line unless
// White mates by checks.
int8_t TestKeyFigureBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// White's figure on k takes on q and Black's man on d takes back: true when
// that fails White (no white man on k, the capture or the recapture cannot be
// made, or the recapture stands without a mate in one after it).
bool DoesKeyFigureExchangeFail(TChessboard& node, int k, int q, int d);
