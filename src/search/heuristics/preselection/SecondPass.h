#pragma once
#include <cstdint>

#include "board/Move.h"
#include "board/PieceCodes.h"
#include "board/SquareList.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"

class TChessboard;
struct TPreselectionFrame;

// The analysis pass of preselection: every White move is made once and
// scored by what it does to the material, the checks and the position; the
// score byte is read as a signed number, lower searched first.

// Fixed score bytes of the pass.
constexpr int8_t SECOND_PASS_REFUSED = 127;   // the board refuses the move; not counted
constexpr int8_t SECOND_PASS_REPEATS = 126;   // the move repeats a position of the line
constexpr int8_t SECOND_PASS_NO_MATE = 125;   // known not to mate; also the highest ordinary score
constexpr int8_t SECOND_PASS_MATES = -127;    // every reply known to be mated; also the lowest ordinary score
constexpr int8_t SECOND_PASS_NAMED = -128;    // named by a sort indication or the expected-move tables

inline int8_t SecondPassScoreOf(const TMove& move) { return static_cast<int8_t>(move.m_score); }

// The node's values the tests of every move read, computed once a call.
struct TSecondPassNode {
    uint8_t nWhiteOfficers = 0;
    uint8_t nBlackOfficers = 0;
    int nLoneQueenClass = 0;
    int nPawnRaceClass = 0;
    bool bSplitPawnsVsRook = false;
    bool bBlackMayPass = false;
    // A white pawn breaks through by force from the node, and (that, or a
    // white pawn promotes in time) some white pawn promotes.
    bool bNodePawnBreakthrough = false;
    bool bPawnPromotes = false;
    // That, or in a lone-queen ending a white pawn would promote in time
    // were Black's minor piece gone (or the piece is weak on its own).
    bool bPawnPromotesOrMinorWeak = false;
    // The first white pawn on the seventh rank that promotes at once (255
    // none).
    uint8_t promotingPawnSquare = 255;
    // A white officer that Black can win in the node, and its value.
    uint8_t queenLineSquare = 255;
    uint8_t queenLineValue = 0;
    // At the root of a pawnless defence against one white officer: the key
    // of a short mate found by the iterative proof search.
    bool bRootMateFound = false;
    TMove rootMateMove{};
    // The white piece checking the white king (0 none) and its square.
    uint8_t whiteKingCheckerCode = 0;
    uint8_t whiteKingCheckerSquare = 255;
    uint8_t kingsDistance = 0;
    uint8_t kingsManhattan = 0;
    uint8_t blackPiecesNearWhiteKing = 0;
    uint8_t blackKingEdgeDistance = 0;
    bool bBlackKingInCorner = false;
    // The kings shuttle in a locked pawn position.
    bool bLockedPosition = false;
    // The white king's approach distance (255 none; only from 17 plies on),
    // and the queen endings in which it decides: near (mode) or still far.
    uint8_t whiteKingApproachNode = 255;
    bool bQueenEndgameMode = false;
    bool bQueenEndgameFar = false;
    // Where the kings are to come near in one-colour play: the steps of the
    // white king's walk to the black king (255 none, or not measured).
    uint8_t whiteKingRouteLength = 255;
    // In the lone-queen endings from 17 plies on: Black's bishop's race to
    // the squares next to its king (GetBishopRaceValue; 255 none).
    uint8_t bishopRaceNode = 255;
    // White can take a black officer safely (never where Black may pass).
    bool bCanWinBlackOfficer = false;
    // Where Black may pass: a black man on the pass colour passes the white
    // king's neighbourhood test.
    bool bBlackPassResult = false;
    // The node's own searches and their first moves: promotion lines (from
    // 15 plies on), material won against two officers or a heavy one, and
    // against none (both from 13 plies on); none where Black may pass.
    uint8_t nPromotionLines = 0;
    uint8_t nMaterialWinsA = 0;
    uint8_t nMaterialWinsB = 0;
    TMove promotionLineMoves[MOVE_LIST_SIZE];
    TMove materialWinMovesA[MOVE_LIST_SIZE];
    TMove materialWinMovesB[MOVE_LIST_SIZE];
    // The one black man guarding a seventh-rank pawn's promotion square
    // that a capture is to take (FindPromotionSupportSquare; 255 none, or
    // where the node found promotion lines).
    uint8_t blackPieceTargetSquare = 255;
    // The black pawns a white pawn below would pass were they taken
    // (ListBlockingBlackPawnsToWin).
    TSquareList targetSquares;
    // In the quiet lone-queen ending with the white king still far: White
    // takes on one of those squares at once.
    bool bSquaresReachable = false;
    // The black king's room: its region's width in the lone-queen endings,
    // else its distance to the edge plus one.
    uint8_t kingRegionWidth = 0;
    // The diagonal mobility of the node's man on a square, filled on first
    // use (255 not yet).
    uint8_t mobilityCache[64];
    // In the lone-queen endings: Black's first knight, else bishop (255
    // none), and whether Black leaves it unprotected; the square in front of
    // a black pawn the white king cannot catch (255 none), and whether that
    // pawn is unprotected.
    uint8_t blackMinorSquare = 255;
    bool bBlackMinorUnattacked = false;
    uint8_t blackPawnTarget = 255;
    bool bBlackPawnUnprotected = false;
    // ... and the queen can win it.
    bool bBlackPawnWinnable = false;
    // A black officer Black does not protect, two or more king steps from
    // its king, in an ending where White's few pieces may win it; whether
    // White attacks it already.
    bool bBlackOfficerHangs = false;
    uint8_t officerSquare = 255;
    bool bOfficerAttacked = false;
    // The most advanced black pawn that can run (255 none), whether White
    // already holds the square in front of it, and attacks it.
    uint8_t advancedBlackPawnSquare = 255;
    bool bBlackPawnHeld = false;
    bool bBlackPawnSquareAttacked = false;
    // That pawn outruns White's pawns, the white king too far to catch it
    // and no white officer but knights on the board, none of which stops
    // the black pawns.
    bool bBlackPawnWinsRace = false;
    // No white officer reaches that pawn's way down in time (false without
    // such a pawn).
    bool bBlackPawnUnstoppable = false;
    // The black pawns that matter against few white officers (those that
    // run, and those a lone white man blockades), both together, and with
    // them every black pawn no white pawn faces; whether the black king is
    // far from them, and the middle file a lone rook on the first rank
    // guards between two of them (0 none).
    TSquareList watchedPawnsA;
    TSquareList watchedPawnsB;
    TSquareList watchedPawns;
    TSquareList blackPawnsToStop;
    // In a pawn race against a lone white officer: it and the king stop two
    // of those pawns; per pawn of them, the officer stops it within three
    // plies (the advanced pawn's entry 0, the others unused).
    bool bStopsTwoPawns = false;
    uint8_t pawnStopTable[64] = {};
    // Knights only (no rook, no queen) against an advanced or a watched
    // black pawn: per white knight's square, how well it stops them
    // (RateKnightAgainstBlackPawns; 0 elsewhere).
    uint8_t knightStop[64] = {};
    // In a pawn race: the weakness of Black's pawns in the node and the total
    // of White's attackers on them.
    TBlackPawnWeakness pawnWeakness;
    int pawnWeaknessTotal = 0;
    bool bBlackKingFarFromPawns = false;
    int rookStopFile = 0;
    // A lone white rook against black pawns in the pattern of two files the
    // white king is to keep between (MatchRookAgainstPawnsPattern).
    bool bRookVsPawns = false;
    int rookPatternFiles[2] = {0, 0};
    // In a locked position: Black's unprotected pawns with a barred and with
    // a free way down, those whose chain above is guarded, and the white
    // king's first step on its route to each (255 none), also the route
    // round a black man on the first step.
    TSquareList listP;
    TSquareList listQ;
    TSquareList defendedChains;
    uint8_t routeStep[64];
    uint8_t detourStep[64];
    // White's most advanced pawn (255 none), and how it stands: Black can
    // take on its promotion square (with the first such man) and White covers
    // it, the pawn is defended, attacked, blocked by a white man.
    uint8_t chosenWhitePawnSquare = 255;
    bool bPromotionSquareGuarded = false;
    bool bPromotionSquareCovered = false;
    uint8_t promotionSquareCapturer = 255;
    bool bChosenPawnDefended = false;
    bool bChosenPawnAttacked = false;
    bool bChosenPawnBlocked = false;
    // Another white pawn can step or take safely.
    bool bOtherWhitePawnMobile = false;
    // Few black men around a king White's minor pieces hunt.
    bool bBlackKingShelterThin = false;
    // Kings and pawns only: the loose pawns of each side and the white
    // king's distance codes to them (the nearest black one, the farthest
    // white one), and the black king's code to that black pawn.
    bool bPawnsOnly = false;
    // A white pawn breaks through in a pawn ending and queens unstoppably:
    // a pawn capture that leaves a black pawn in front of the capturer weighs.
    bool bPawnRaceWon = false;
    TSquareList looseBlackPawns;
    TSquareList looseWhitePawns;
    int nearestLooseBlackPawnCode = 127;
    int blackKingCodeToIt = 127;
    int farthestLooseWhitePawnCode = 255;
    bool bTwoKnightsOnly = false;
    // Set once a call when the stalemate trap made the pass start again.
    bool bRestartedForStalemate = false;
    // The white officers that pass their neighbourhood test around the
    // black king (0: a capture's loss of them is not weighed).
    uint8_t pieceCountValue = 0;
    // White's last move promoted to a queen, and the plies within which
    // White is to win material back after a reply: 1 when it wins two
    // points in three plies already, else 3.
    bool bQueenJustPromoted = false;
    uint8_t promotionFollowUp = 3;
    // SH_CAPTUREKNIGHT: the hunted black knight (255 none), whether Black
    // protects it, and the square from which White's rook would cut it off
    // from its king (255 none).
    uint8_t knightSquare = 255;
    bool bKnightProtected = false;
    uint8_t rookTargetSquare = 255;
};

// The hunted knight of SH_CAPTUREKNIGHT and the rook's square against it.
void AnalyzeKnightHunt(const TChessboard& node, TSecondPassNode& values);

// The values of one move the tests share; bonusCount weighs four times.
struct TSecondPassMove {
    TMove move = {};
    TPieceCode movedPiece = 0;
    TPieceCode capturedPiece = 0;
    uint8_t capturedValue = 0;
    uint8_t checkClass = 0; // 0 no check, else the checking man's class
    bool bPawnCapture = false;
    int baseScore = 0;
    int bonusCount = 0;
    int checkMinusCapture = 0;
    uint8_t whiteKingApproach = 255;
    // Black's bishop's race in the child (255 none), as bishopRaceNode.
    uint8_t bishopRaceValue = 255;
    // Taking the pushed pawn would stalemate Black: the pass is to start
    // again, once.
    bool bStalemateTrap = false;
    // Black can force a man onto the chosen pawn's guard square after the
    // move, and White has no other pawn to play: the pawn's own tests are off.
    bool bGuardPenalised = false;
};

// The pattern tests: the colour of Black's bishop, the guard pawn on the
// seventh rank, a single attacked pawn, two rooks at the edge.
void ScoreSecondPassPatterns(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);

// The last tests: a black pawn the move lets run or promote, and the
// precalculated table of positions without officers.
void ScoreBlackPawnAdvance(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);
// The table's test of the position after a move without White's rook and
// Black's pawns: the largest mate length every Black reply leads to within
// the plies, 0 when it fails.
uint16_t LoadNoMovePrecalc(TChessboard& child);
// A white pawn below the square on its file has no black pawn ahead of it
// or beside its way; a black pawn met first ends the look.
bool HasPassedWhitePawnBelow(const TChessboard& board, int square);
// The no-move table's verdict on king moves and quiet pawn moves when a
// lone rook faces split black pawns.
void ScoreNoMoveTable(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);
// The no-move table's value w (not 0) lowers the final score by
// (2240 - 80x) / 28 + 20 with x = w / 2 kept within 0..28, split into
// its bonus (multiples of sixteen) and base parts.
void ApplyNoMoveTableValue(int w, TSecondPassMove& m);

// The advanced black pawn's ways forward after a move that does not take
// it: a capture or push onto a path White does not hold puts the move back.
void ScoreBlackPawnWays(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);
// The race of the black king and its pawns: the white king's distance to
// the blockaded pawns, and a move that wins or loses the race for the
// black king to its pawns against the white king's distance to the target.
void ScoreBlackPawnRace(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);
// King moves in a locked position: captures, the routes to the black
// pawns, and stepping next to a black officer.
void ScoreLockedKingMove(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);
// The tests against the advanced black pawn: White's hold on the square it
// pushes to, with the stalemate trap a capture there can set.
void ScoreAdvancedBlackPawn(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);

// The tests by the kind of the moved man: rook and queen approach, the
// bishop's diagonals and centre, the knight's approach, promotions and the
// king's approach.
void ScoreByMovedPiece(TChessboard& node, TChessboard& child, TSecondPassNode& values, TSecondPassMove& m);

// Where the node breaks through by force, a capture that leaves Black
// only king and pawns with the breakthrough holding after every reply:
// bonusCount -6 (a pawn capture only of a low pawn White did not attack).
// Otherwise, in a lone-queen ending without a promoting pawn and a long
// search left, a capture after which Black is helpless: baseScore -6.
void ScoreBreakthroughAfterCapture(TChessboard& node, TChessboard& child, const TSecondPassNode& values,
                                   TSecondPassMove& m);
// A capture after which fewer white officers pass their neighbourhood test
// than in the node: bonusCount -3, unless the capturer, next to the black
// king and undefended, or reached by a black man, is only lost again.
void ScoreOfficerMobilityLost(TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);

// The moves the node's own searches found: a promotion line -5, a material
// win against Black's officers by what it takes less its check and 9, one
// against bare pawns -2 (bonusCount; each list once).
void ScoreSearchListMoves(const TSecondPassNode& values, TSecondPassMove& m);

// The pawn endings (a pawn race at the node): the change of the weakness of
// Black's pawns, the stops of the lone officer and the king, a lone rook
// against pawns, a white officer en prise, the sweeping rook's pawn trap and
// the king's step beside a black pawn chain.
void ScorePawnEnding(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);
// Its lone rook against black pawns, the rook to keep the first-rank square
// of the middle file (rookStopFile): the white king's steps by the ranks
// and files of the two kings.
void ScoreLoneRookAgainstPawns(TChessboard& node, TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);

// The exchange test: a move after which White wins back whatever Black's
// reply takes (within the promotion follow-up after a new queen, else at
// once) comes earlier, more so against a single black officer.
void ScoreExchange(TChessboard& child, const TSecondPassNode& values, TSecondPassMove& m);

// The node values of the pass.
// At the root of a search (Black without pawns, one white officer): unless a
// precalculated table covers the position (its mark is set), a proof search
// over 1, 3, 5, ... plies up to half the node's plies; the first mate found
// fills bRootMateFound and rootMateMove.  A failed depth leaves no no-mate of
// its own behind in the temporary register.
void RunRootMateShortcut(TChessboard& node, TSecondPassNode& values);
TSecondPassNode AnalyzeSecondPassNode(TChessboard& node, const TPreselectionFrame& frame);

// A verdict that settles a move before any test (the position after the
// move is `child`): a repetition, the registers' knowledge of Black's
// replies, a sort indication (noted in the frame), the expected-move
// tables.  True with the score in `score`.
bool FindSecondPassVerdict(TChessboard& node, TChessboard& child, const TSecondPassNode& values,
                           TPreselectionFrame& frame, int8_t& score);

// The class of the man that checks the black king on the board: pawn 1,
// bishop 2, knight 2, rook 3, queen 4, king 5; 0 without check.  A double
// check counts the stronger man.
uint8_t ClassifyCheckingPiece(const TChessboard& board);

// The per-move values and the capture chain, then the tests of material
// and checks: the move's two accumulators.
void ScoreSecondPassMove(TChessboard& node, TChessboard& child, TSecondPassNode& values, TSecondPassMove& m);

// The score byte from the accumulators: the indication bias added in eight
// bits, four times the bonus, the tablebase byte's distance (255 none), then
// kept within SECOND_PASS_MATES..SECOND_PASS_NO_MATE.
int8_t ComposeSecondPassScore(int baseScore, int bonusCount, uint8_t indicationBias, uint8_t tablebaseByte);

// Sorts the whole list ascending by signed score byte (equal scores keep
// their order) and gives the count to search: the kept moves, capped under
// SH_SKIPWORSTWHITEMOVES.
uint8_t SortSecondPassMoves(uint32_t mask, TMove* moves, uint8_t count, uint8_t nKept);
