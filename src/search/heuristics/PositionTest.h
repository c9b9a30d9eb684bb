#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"

// Verdicts of the position test.
enum : int8_t {
    PT_PASSES = 0,
    PT_REJECTED = 1,   // under the active heuristics White is not expected to mate in time
    PT_IMPOSSIBLE = 2, // White is mated, or the mate cannot come in the moves left
    PT_DOUBTFUL = -1,  // passes, but a sub-search of a block ended undecided
};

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
constexpr int POSITION_TEST_BLOCKS = 19;
// The heuristic blocks in the order they run; tests may replace entries.
TPositionTestStep* GetPositionTestBlocks();
// The steps outside the mask order: the SH_3MOVESTOMATE block first, the
// main gate (whatever the mask: PT_IMPOSSIBLE when White is checkmated), and
// the end tests (their verdict, with the reason code of an impossible mate in
// *pReason).
int8_t TestThreeMovesToMate(TChessboard& node, TMove* pReply, bool& bDoubtful);
int8_t TestPositionMainGate(TChessboard& node, TMove* pReply, bool& bDoubtful);
int8_t RunPositionEndTests(TChessboard& node, int32_t* pReason);

// SH_KEYLINE / SH_KEYDIAGONAL: a black rook or queen moved along the key
// file, or a bishop or queen along the key diagonal.
int8_t TestKeyLineBlocks(TChessboard& node, TMove* pReply, bool& bDoubtful);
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
// once the king has left its square.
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
// Black's last move left the first rank from a square a black pawn had
// promoted on earlier in the line.
bool DidPromotedBlackPieceLeave(const TChessboard& node);
// SH_DONTLEAVEMAINDIAGONAL: the black piece pinned on the king's diagonal
// at the root leaves it, or takes White's bishop there, only when White
// still has its way.
int8_t TestMainDiagonalBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// Where the black piece that stood on rootSquare at the top of the line
// stands now; -1 when it was taken.
int WatchedBlackPieceSquare(const TChessboard& node, int rootSquare);
// SH_SEASNAKE: a black queen moved to a square White does not attack cuts
// the line unless White mates at once; a running quicker-mate search passes.
int8_t TestSeaSnakeBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// SH_DONTLETBLACKQUEENCHECKTWICE: a black queen checking again from a new
// square refutes the line unless White wins it or a known win stands.
int8_t TestQueenChecksBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// White wins the black man on the last move's target: a pawn takes it, a
// taker worth less than a queen, no defender, or a queen against a square
// only the king defends, with more takers than defenders.
bool CanWhiteWinPieceOnTarget(TChessboard& node);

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

// Black to move.  Some reply escapes: the move maker refuses a legal one or
// it cuts the line, the position test objects to the position it leads to,
// or White has no mate in one there.
bool HasBlackEscapingReply(TChessboard& node);
// Black to move: 1 when Black is mated or has a single legal move, 2 when
// its only two moves are pawn moves and its king, on the edge, has no
// flight square, else 0 (also for stalemate and three moves or more).
uint8_t ClassifyBlackReplies(TChessboard& node);
// Black to move: every legal reply leaves White a mate within
// min(plies left, 3) plies; a mated Black counts, a stalemated one does not.
bool AreAllBlackRepliesMated(TChessboard& node);

// The white queen on q can take control of (x, y) along file x with one
// move: along its own rank to file x, with the file open on to the square;
// already on the file with exactly one man between that White owns or may
// take; or landing diagonally on the file where no black man attacks.  A
// move off the line of a pin to its king does not count.
bool CanQueenControlSquareAlongFile(const TChessboard& node, int x, int y, int q);
// The same along rank y, files and ranks exchanged.
bool CanQueenControlSquareAlongRank(const TChessboard& node, int x, int y, int q);

// White, to move, has a double check by a man that screened a white line
// piece from the black king, after which the king has fewer than three
// flight squares.
bool HasWhiteDiscoveredCheckResource(TChessboard& node);

// The heuristic blocks not built yet: each lets the next one run.
int8_t PositionTestBlockPending(TChessboard& node, TMove* pReply, bool& bDoubtful);
