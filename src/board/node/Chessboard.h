#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "board/node/BoardTables.h"
#include "board/node/Move.h"
#include "board/node/PieceCodes.h"

class TSearchProblem;
class TNodeStack;

// Bits of TChessboard::m_nodeFlags.  Most are set on the root by the analysis
// before solving and travel down the line with the node copies.
enum : uint16_t {
    NF_CANDIDATE_STATISTICS = 0x0001,
    NF_PRESELECTED = 0x0002,
    NF_BLACK_KING_NOT_HEMMED = 0x0008,
    NF_ORDERING_HINT = 0x0010,
    NF_MANY_PIECES = 0x0020,
    NF_SINGLE_WHITE_BISHOP = 0x0080,
    NF_WHITE_MATERIAL_TESTED = 0x0100,
    NF_NO_SEASNAKE = 0x0200,
    NF_BLACK_BARE_KING = 0x0400,
    NF_PRECALCULATED = 0x0800,
    NF_HEURISTIC_WHITE_MOVES = 0x1000,
    NF_HEURISTIC_GENERATION = 0x2000,
    NF_WHITE_OFFICERS = 0x4000,
    // The problem's expected-move tables name White's moves at this node:
    // the preselection puts a move they name first.  Whoever fills the
    // tables sets the bit; the solve itself never does.
    NF_EXPECTED_MOVES = 0x8000,
};

// Bit fields of TChessboard::m_kingFlags.
enum : uint16_t {
    KF_PROMOTED_BLACK_MASK = 0x0003, // black pieces that arose from promotion, 3 = three or more
    KF_FRESH = 0x0004,
    KF_EDGE_DISTANCE_MASK = 0x0018, // the black king's distance to the edge
    KF_EDGE_DISTANCE_SHIFT = 3,
    KF_SAVED_PIECE_LOST_COUNTED = 0x0020,
    KF_SAVED_PIECE_LOST = 0x0040,
    KF_WHITE_PROMOTED_QUEEN = 0x0080,
    KF_KING_OUTSIDE_ZONE = 0x0100,
    KF_PRESELECTION = 0x0200,
    KF_KNIGHTS_ENDING = 0x0400,
    KF_WRONG_BISHOP = 0x0800,
    KF_SINGLE_QUEEN_DROPPED = 0x1000,
    KF_LOST_OFFICER = 0x2000,
    KF_KEY_SQUARE_SWITCH = 0x4000,
    KF_HEURISTIC_GENERATION = 0x8000,
};

// Fields of TChessboard::m_moveFlags.
enum : uint8_t {
    MF_ONE_COLOR_MASK = 0x03, // one-colour play: 0 off, 1/2 bishop removed (1 + its colour), 3 root set-up
    MF_WHITE_LOST_MASK = 0x0C, // white pieces captured by Black and recorded, 0..3
    MF_WHITE_LOST_SHIFT = 2,
    MF_BLACK_LOST_MASK = 0x30, // black pieces captured by White and recorded, 0..3
    MF_BLACK_LOST_SHIFT = 4,
    MF_CAPTURE_RECORDS_MASK = 0x3C,
};

// What MakeBlackMove made of a reply.
enum TBlackMoveResult : uint8_t {
    BLACK_MOVE_REFUSED = 0,    // illegal: the node is left half-changed
    BLACK_MOVE_MADE = 1,
    BLACK_MOVE_REFUTES = 255,  // made, and already shows that White cannot force mate any more
};

// The contract a move maker keeps.  A search move is also refused, or cut,
// where the material left cannot mate, which ends the search's line early; a
// checked move (entered on the board or as text, read from a file, part of a
// stored line or an analysis) is made whenever it is legal.  A display move
// (a stored line played back) is made whenever legal and touches neither the
// heuristics, the tables nor the per-ply words of the solving state.  A
// register move (the look-ahead over precalculated tables) keeps the rules of
// the game and the minor-piece endgame cuts, and nothing of the search.
enum TMoveRules : uint8_t {
    MOVE_RULES_SEARCH,
    MOVE_RULES_CHECKED,
    MOVE_RULES_DISPLAY,
    MOVE_RULES_GLOBAL_REGISTER,
};

// Passes of the root solve (m_passState): 0 accepts only first moves after
// which every reply is mated within three moves, 1 searches under the special
// heuristics (relaxed while it fails), 2 searches without them.
constexpr uint8_t PASS_QUICK = 0;
constexpr uint8_t PASS_HEURISTICS = 1;
constexpr uint8_t PASS_FINAL = 2;

// Which start node the precalculated-table mark is decided for: the root
// solve leaves a shallow or table-less start unmarked, a solving worker still
// looks for a table held whole in memory.
enum class TPrecalcMarkRule : uint8_t { RootSolve, Worker };

// A checker value: no check, the square of the single checker, or double check.
constexpr int8_t NO_CHECK = -1;
constexpr int8_t DOUBLE_CHECK = 64;

// One attacker in a list filled by FindWhiteAttackers/FindBlackAttackers.
struct TAttackerSquare {
    uint8_t m_file;
    uint8_t m_rank;
};
// A square has at most 18 attackers of one colour besides the king (two pawn,
// eight knight and eight line squares).
constexpr int MAX_ATTACKERS = 18;

// The position and the search node in one.  It holds no owning pointer and is
// copied whole, once per move made, into the next slot of the context's node
// array; there is no undo.
class TChessboard {
public:
    TPieceCode m_squares[64] = {};
    TSearchProblem* m_pProblem = nullptr; // the search layer's view of the problem; board code never looks inside
    // Squares of the pieces guarded under SH_DONTLETFIGUREUNBLOCK; 255 = free.
    uint8_t m_dontLetFigureUnblockSquares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    TChessboard* m_pParent = nullptr;
    TNodeStack* m_pContext = nullptr;
    TMove m_lastMove = {};
    // Odd = White to move.  The move makers subtract 1.
    uint16_t m_shPliesLeft = 0;
    // 2n - 1 for a mate in n.
    uint16_t m_shPliesAtRoot = 0;
    uint32_t m_specialHeuristics = 0;
    uint32_t m_heurParams = 0;
    uint16_t m_nodeFlags = 0;
    uint16_t m_kingFlags = KF_FRESH;
    uint8_t m_moveFlags = 0;
    // Pass of the root solve: PASS_QUICK, PASS_HEURISTICS or PASS_FINAL.
    uint8_t m_passState = PASS_HEURISTICS;
    int8_t m_whiteKingFile = -1;
    int8_t m_whiteKingRank = -1;
    int8_t m_blackKingFile = -1;
    int8_t m_blackKingRank = -1;
    int8_t m_whiteKingChecker = NO_CHECK;
    int8_t m_blackKingChecker = NO_CHECK;
    uint8_t m_nWhiteQueens = 0;
    uint8_t m_nBlackQueens = 0;
    uint8_t m_nWhiteRooks = 0;
    uint8_t m_nBlackRooks = 0;
    uint8_t m_nWhiteBishops = 0;
    uint8_t m_nBlackBishops = 0;
    uint8_t m_nWhiteKnights = 0;
    uint8_t m_nBlackKnights = 0;
    uint8_t m_nWhitePawns = 0;
    uint8_t m_nBlackPawns = 0;
    // Squares of the first two white rooks, bishops and knights and of the
    // white queen, trusted only while m_bWhitePieceSquaresValid is 1.
    uint8_t m_whiteRookSquares[2] = {};
    uint8_t m_whiteBishopSquares[2] = {};
    uint8_t m_whiteKnightSquares[2] = {};
    uint8_t m_whiteQueenSquare = 0;
    uint8_t m_bWhitePieceSquaresValid = 0;

    // Small accessors.
    int WhiteKingSquare() const { return m_whiteKingFile + 8 * m_whiteKingRank; }
    int BlackKingSquare() const { return m_blackKingFile + 8 * m_blackKingRank; }
    bool IsWhiteToMove() const { return (m_shPliesLeft & 1) != 0; }
    int BlackKingEdgeDistance() const { return (m_kingFlags & KF_EDGE_DISTANCE_MASK) >> KF_EDGE_DISTANCE_SHIFT; }
    void SetBlackKingEdgeDistance(int distance)
    {
        m_kingFlags = static_cast<uint16_t>((m_kingFlags & ~KF_EDGE_DISTANCE_MASK) | (distance << KF_EDGE_DISTANCE_SHIFT));
    }
    int OneColorPlayMode() const { return m_moveFlags & MF_ONE_COLOR_MASK; }

    // Set-up and validity.

    // Writes a piece and adds it to the bookkeeping of a consistent node.
    void SetSquare(uint8_t square, TPieceCode code);
    // Rebuilds counters, kings, tracked squares and checkers from m_squares;
    // false for a position that cannot be searched.
    bool RecountPieces(bool bResetFlags);
    // The same rebuild for positions from the user: a bad position throws
    // ChessException with a text for the user.
    bool CheckValidity(bool bResetFlags);
    // Recomputes both kings' checkers and the black king's edge distance from
    // the squares and king squares; false, with the edge distance unchanged,
    // when both kings are attacked (no position).
    bool ComputeKingTables();
    // Pieces of one colour attacking (file, rank): NO_CHECK, the square of the
    // single attacker, or DOUBLE_CHECK.  With a list, every attacker but the
    // king is appended and *pCount raised by one for each.
    int8_t FindWhiteAttackers(int file, int rank, TAttackerSquare* pList = nullptr, uint64_t* pCount = nullptr) const;
    int8_t FindBlackAttackers(int file, int rank, TAttackerSquare* pList = nullptr, uint64_t* pCount = nullptr) const;

    // Attack tests.

    // FindBlackPieceAttackingSquare under the name most callers use.
    bool FindBlackPieceReachingSquare(int file, int rank, uint8_t* out) const;

    // Move generation.

    // Generators write from, to and the promotion kind at `out` (leaving the
    // score byte alone) and return the number written.  Pseudo-legal unless
    // said otherwise; castling is written only when legal.
    uint8_t GenerateWhiteMovesFromSquare(int square, TMove* out) const;
    uint8_t GenerateBlackMovesFromSquare(int square, TMove* out) const;
    // White's moves piece by piece: each call writes the next piece's moves
    // at out (count = their number) and answers true; in check it writes all
    // evasions at once, adds their number to count and answers false.
    bool GenerateWhiteMovesFrom(TMove* out, uint8_t& count, uint8_t& next) const;
    // Black's legal moves, the pass last when one-colour play allows it.
    uint8_t GenerateBlackMoves(TMove* out);
    uint8_t GenerateWhiteMovesOutOfCheck(TMove* out) const;
    uint8_t GenerateBlackMovesOutOfCheck(TMove* out) const;
    // A move from outside the generators (a register, the window) fits the
    // piece of the side to move and the position; legality is not tested.
    bool IsMoveValid(const TMove& move) const;
    // Black is in check: false means mate.
    bool CanBlackEscapeCheck();

    uint8_t GenerateWhiteKingMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateWhiteKingCaptures(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackKingMoves(int file, int rank, TMove* out) const;
    // Men other than the king that can step onto the empty (file, rank)
    // without capturing; pins are not looked at.
    uint8_t ListWhitePiecesForInterposition(int file, int rank, TAttackerSquare* out) const;
    uint8_t ListBlackPiecesForInterposition(int file, int rank, TAttackerSquare* out) const;

    // The castling rights of one side that the line still grants: 2 for the
    // a-rook, plus 1 for the h-rook.  The root is the search's start board
    // unless one is given.
    uint8_t CastlingRightsValue(bool bWhite, const TChessboard* pRoot = nullptr) const;
    // The rights the line grants are those the squares show (a rook on a
    // corner beside its king on its square).
    bool AreCastlingRightsSettled(bool bWhite) const;
    // The repetition walk: the ancestors nFirst, nFirst + 2, ... plies up, at
    // most nLast, reached over moves that are neither pawn moves nor
    // captures; the first whose squares and Black castling rights equal this
    // node's, or null.  *pbPassedLast: every candidate up to nLast was
    // compared without a match.
    const TChessboard* FindRepeatedAncestor(int nFirst, int nLast, bool* pbPassedLast = nullptr) const;

    // Legal-move filters.

    bool DoesBlackEnPassantExposeKing(const TMove& move);
    bool DoesWhiteEnPassantExposeKing(const TMove& move);

    // Move makers.

    // Make the move on this node, a fresh copy of its parent in the context's
    // node array.  The fourth byte of the move becomes 1 for an en-passant
    // capture, else 0.  White: true made, false refused.  Black: 1 made,
    // 0 refused, 255 made far enough to show that White cannot force mate
    // any more.  A refused node is left half-changed and must not be used.
    bool MakeWhiteMove(TMove& move);
    bool MakeWhitePassMove();
    TBlackMoveResult MakeBlackMove(TMove& move, bool bSkipLegality);
    // The same given the occupied squares of the node copied (0: not known,
    // read here).  A node that makes many moves reads them once for all.
    bool MakeWhiteMove(TMove& move, uint64_t occupied);
    TBlackMoveResult MakeBlackMove(TMove& move, bool bSkipLegality, uint64_t occupied);
    // The same moves without the search's cuts, for moves from outside the
    // search: made whenever legal (legality is always tested), true made,
    // false refused.
    bool MakeWhiteMoveChecked(TMove& move);
    bool MakeBlackMoveChecked(TMove& move);
    // Either maker by the side to move.
    bool MakeMoveChecked(TMove& move) { return IsWhiteToMove() ? MakeWhiteMoveChecked(move) : MakeBlackMoveChecked(move); }
    // For a stored line played back: as the checked makers, without the
    // heuristics, the table probes and the per-ply words.
    bool MakeWhiteMoveForDisplay(TMove& move);
    bool MakeBlackMoveForDisplay(TMove& move);
    bool MakeMoveForDisplay(TMove& move) { return IsWhiteToMove() ? MakeWhiteMoveForDisplay(move) : MakeBlackMoveForDisplay(move); }
    // For the look-ahead over precalculated tables: the rules of the game and
    // the minor-piece endgame cuts only (BLACK_MOVE_REFUTES: White's material
    // can no longer mate).
    bool ApplyWhiteMoveForGlobalRegister(TMove& move);
    TBlackMoveResult ApplyBlackMoveForGlobalRegister(TMove& move);
    // Counters and tracked squares after a promotion has been put on the board.
    void UpdatePieceCountsForPromotion(const TMove& move);
    void UpdateBlackPieceCountsForPromotion(const TMove& move);

    // Lifts White's only minor piece when it masks no line to the black king:
    // its code (square in `square`), else 0.
    bool IsPieceTracedToBlackPawn(uint8_t square) const;

    // After a Black move that changed the material or in a known ending: 255
    // when White can no longer force mate (the search's rules only).
    template <TMoveRules kRules = MOVE_RULES_SEARCH>
    uint8_t ApplyBlackEndgameSteps(const TMove& move, TPieceCode captured, uint8_t captureSquare);
    // White to move, with no queen and no rook: true when the minor-piece
    // rules of those steps prove that White can no longer force mate within
    // the plies left; false decides nothing.  May mark the node's ending.
    // The minor-piece rules of the Black move maker, square rule included:
    // true when they prove that White cannot force mate (may mark the node's
    // ending).  bAnyDepth: also with two plies or fewer left, which the move
    // maker leaves to the search (the analysis's look at a reply).
    bool IsMinorPieceEndingLost(bool bAnyDepth = false);

    // Move texts.

    // The coordinate text of m_lastMove ("e2-e4", "d7:c8N", "0-0"), at least 7 bytes.
    void GetLastMoveText(char* buffer) const;
    std::pair<TMove, std::string> GetMoveText() const;

    // Node stack.

    // Frees the node's search context, when it has one, and clears m_pContext.
    void ReleaseSearchContext();

    // Board predicates.

    // Predicates over one node.  None changes the node on return: a man lifted
    // or a square emptied for a test is put back, and moves are made on the
    // child slot of the node's context.  Square lists hold one byte a man;
    // ATTACKER_PINNED (64) marks a man pinned against its own king for the
    // target, ATTACKER_BEHIND (128) a man behind another attacker on its line.
    static constexpr uint8_t ATTACKER_PINNED = 64;
    static constexpr uint8_t ATTACKER_BEHIND = 128;

    // Attackers of a square (capture geometry; the target's content is not
    // looked at; no en passant).  A find writes one entry and answers whether
    // it found one; a list answers its count (at most one entry per man).
    bool FindBlackPieceAttackingSquare(int file, int rank, uint8_t* out) const;
    bool FindBlackAttackerIncludingKing(int file, int rank, uint8_t* out) const;
    bool FindBlackPieceAttackingSquareMarkPinned(int file, int rank, uint8_t* out) const;
    bool FindWhitePieceAttackingSquare(int file, int rank, uint8_t* out) const;
    bool FindWhiteAttackerIncludingKingMarkPinned(int file, int rank, uint8_t* out) const;
    bool FindWhitePieceAttackingSquareMarkPinned(int file, int rank, uint8_t* out) const;
    // Direct: no king, pinned men left out, no batteries.  Plain: king, left
    // out, batteries.  Deep: no king, pinned flagged, batteries.  Ext: king,
    // pinned flagged (white: left out), batteries.
    uint8_t ListBlackPiecesAttackingSquareDirect(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackPiecesAttackingSquare(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackPiecesAttackingSquareDeep(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackPiecesAttackingSquareExt(int file, int rank, uint8_t* out) const;
    uint8_t ListWhitePiecesAttackingSquareDirect(int file, int rank, uint8_t* out) const;
    uint8_t ListWhitePiecesAttackingSquareExt(int file, int rank, uint8_t* out) const;
    uint8_t ListWhitePiecesAttackingSquareDeep(int file, int rank, uint8_t* out) const;

    // Covering men: which men guard a square, in the order own king, pawns
    // (lower file first), knights, diagonals (black: up-right, up-left,
    // down-right, down-left; white: up-right, down-right, up-left,
    // down-left), lines (down, up, left, right).  A black man pinned off the
    // target's line is reported with ATTACKER_PINNED (the first man found is
    // the answer, pinned or not); a pinned white man is passed over.  A list
    // holds at most 19 entries.
    bool FindBlackPieceCoveringSquare(int file, int rank, uint8_t* out) const;
    uint8_t CollectBlackPiecesCoveringSquare(int file, int rank, uint8_t* out) const;
    uint8_t CollectBlackPiecesCoveringSquareExceptKing(int file, int rank, uint8_t* out) const;
    bool FindWhitePieceCoveringSquare(int file, int rank, uint8_t* out) const;
    // A black man of exactly that kind (a queen is neither bishop nor rook)
    // can take on the square without leaving a pin.
    bool CanBlackKnightCaptureOn(int file, int rank) const;
    bool CanBlackBishopCaptureOn(int file, int rank) const;
    bool CanBlackRookCaptureOn(int file, int rank) const;
    bool CanBlackQueenCaptureOn(int file, int rank) const;
    // The squares the man on `square` attacks, of either colour, without the
    // directions a pin against its own king forbids; each once, at most the
    // list's 23.
    void CollectSquaresAttackedByPiece(int square, struct TSquareList& list) const;

    // Tests on the scratch ply (the child slot of the node), each asked
    // after a pass of the side to move when the other side's moves matter.
    // A side in check cannot pass: the test then answers false.

    // White's captures onto the square, one per man (only the king's when
    // White is in check by a man elsewhere); a pawn reaching the last rank
    // becomes a knight.  out holds 16 moves.
    uint8_t GenerateWhiteCapturesOnSquare(int square, TMove* out);

    // On a child whose parent is set: Black passes (1), refused (0) when
    // Black is in check in the parent.
    uint8_t MakeBlackPassMove();

    // Ray, neighbour and exchange tests.
    bool IsSquareAttackedByBlackWithout(int file, int rank, int emptied);
    bool IsSquareAttackedByBlackPieceWithout(int file, int rank, int emptied);
    bool IsWhiteRookLineAttackedFrom(int file, int rank, int df, int dr) const;
    bool IsWhiteBishopLineAttackedFrom(int file, int rank, int df, int dr) const;
    // The square of the first man on the ray when it is a white bishop or queen, else 255.
    uint8_t FindWhiteBishopLineAttackerFrom(int file, int rank, int df, int dr) const;

    // En-passant lines.  The move must be an en-passant capture of the side.
    // Exposure looks only at the lines through the emptied squares; the
    // "illegal" forms add the capturing pawn's own pin.
    bool IsWhiteEnPassantIllegal(const TMove& move);
    bool IsBlackEnPassantIllegal(const TMove& move);
    // A white line piece checks the black king through a square the capture empties.
    bool DoesWhiteEnPassantDiscoverCheck(const TMove& move);

    // White pawn and bishop captures, pins against the white king respected.
    bool CanWhitePawnCaptureOn(int file, int rank) const;
    // The capturing pawn's square, 64 when both can, 255 when none.
    uint8_t FindWhitePawnCapturingOn(int file, int rank) const;
    bool CanWhiteBishopCaptureOn(int file, int rank) const;

    // Black king's neighbourhood.
    uint16_t CountWhiteControlNearBlackKing(uint16_t a, uint16_t b);

    // Quick White move of the short solvers (the mate tests built on it are
    // declared in makers/QuickWhiteMoves.h).
    bool MakeWhiteMoveQuick(TMove& move);

    // Check and line tests of single moves (the moves are not made).
    bool DoesBlackEnPassantDiscoverCheck(int file, int rank);
    bool DoesWhiteEnPassantDiscoverCheck(int file, int rank);

    // Checks by single pieces.
    bool CanWhiteQueenGiveCheck();

    // Reach, line and pawn primitives.
    bool CanPieceReach(int target, int from) const;
    bool CanPieceReachWithSquareEmptied(int target, int from, int emptied);
    bool IsWhitePieceMoveLegal(int from, int to) const;
    uint8_t CountAllBlackPawnMoves();
    bool HasSingleBlackLegalMove();
    bool DoesMoveUncoverWhiteLine(const TMove& move, int square) const;
    uint8_t FindEnPassantDiscoveredChecker(const TMove& move);
    void KeepWhiteRookSquares(uint8_t* list, uint8_t& count) const;

    // Operations of other parts that the predicates use (stand-ins in the
    // pending.cpp of their folders until those are built).
    uint8_t ListBlackPiecesAbleToCapture(int file, int rank, uint8_t* out) const;
    uint8_t ListWhitePiecesAbleToCapture(int file, int rank, uint8_t* out) const;
    uint8_t ListWhitePiecesAttackingSquareExceptKing(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackPiecesReachingEmptySquare(int file, int rank, TAttackerSquare* out) const;
    uint8_t ListWhitePiecesReachingEmptySquare(int file, int rank, TAttackerSquare* out) const;

    // Short solvers and checking moves.

    // Captures only, in the order of the full generators.
    uint8_t GenerateWhiteRookMovesVariant(int square, TMove* out) const;
    uint8_t GenerateWhiteBishopMovesVariant(int square, TMove* out) const;
    uint8_t GenerateWhiteKnightMovesVariant(int file, int rank, TMove* out) const;
    uint8_t GenerateWhitePawnCapturesOfChecker(int file, int rank, TMove* out) const;
    // The captures of the white man on the square (at most 8): king steps
    // onto black men, pawn captures (promotions, en passant; in check only of
    // the checker), first black man on each ray of a bishop, rook or queen
    // (rook rays first), knight jumps onto black men.  No pin test.
    uint8_t GenerateCapturesOfWhitePiece(int square, TMove* out) const;
    // Every legal White move onto the square, which must not hold a white
    // man: knights, queen, bishops, rooks, pawns (promotions as queen, rook,
    // bishop, knight; en passant onto the square behind the pawn that has
    // just stepped twice), then the king; never castling.  At most 25 moves.
    // The king is lifted for its test and put back.
    uint8_t GenerateLegalWhiteMovesToSquare(int square, TMove* out);

    // Pawn counts, officer balance and the tracing of men along the line.
    uint8_t CountBlackPawnsOnSecondRank() const;
    uint8_t CountBlackPawnsUpToRank(int nRank) const;
    uint8_t FindLastWhitePawnSquare() const;
    bool TestBlackPawnsAgainstRookPawn(int square) const;
    uint8_t GetBlackOfficerSurplus() const;
    // Where the man that stood on `square` at the root stands now (255: taken),
    // and where the man now on `square` stood at the root.
    uint8_t TraceSquareFromRoot(int square) const;
    uint8_t TraceSquareBackToRoot(int square) const;
    // As TraceSquareFromRoot for a square taken after the first move below
    // the root: that move is not followed.
    uint8_t TraceSquareThroughHistory(int square) const;

private:
    template <bool kWhite>
    int GenerateCastling(TMove* out) const;
    // bRemoveRootBishop: mode 3 takes a black bishop off on the first move
    // from the root (the search's rules only).
    bool PassesOneColorRules(int from, int to, int kind, bool bRemoveRootBishop = true);
    // `occupied`: the board's occupied squares before the move, 0 for unknown.
    template <TMoveRules kRules>
    bool MakeWhiteMoveWith(TMove& move, uint64_t occupied = 0);
    template <TMoveRules kRules>
    TBlackMoveResult MakeBlackMoveWith(TMove& move, bool bSkipLegality, uint64_t occupied = 0);
    int ComputeWhiteKingChecker(uint64_t occupied, int from, int to, int vacated, int rookTo) const;
    // bSearchMarks: the saved-piece marks and the hemmed-king bit, which a
    // register move leaves alone.
    void UpdateAfterWhitePieceLost(const TMove& move, TPieceCode captured, uint8_t square, bool bSearchMarks);
    void FollowGuardedFigure(int from, int to, TPieceCode piece);
    void ApplyBlackKingHeuristics(const TMove& move, int rookTo);
};

static_assert(sizeof(TChessboard) == 144, "the node is copied whole once per move");
static_assert(std::is_trivially_copyable_v<TChessboard>);
static_assert(offsetof(TChessboard, m_pProblem) == 64);
static_assert(offsetof(TChessboard, m_lastMove) == 96);
static_assert(offsetof(TChessboard, m_bWhitePieceSquaresValid) == 141);
