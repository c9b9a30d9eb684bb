#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "board/BoardTables.h"
#include "board/Move.h"
#include "board/PieceCodes.h"

class TChessProblem;
struct TSearchContext;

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

// A checker value: no check, the square of the single checker, or double check.
constexpr int8_t NO_CHECK = -1;
constexpr int8_t DOUBLE_CHECK = 64;

// One attacker in a list filled by FindWhiteAttackers/FindBlackAttackers.
struct TAttackerSquare {
    uint8_t m_file;
    uint8_t m_rank;
};

// The position and the search node in one.  It holds no owning pointer and is
// copied whole, once per move made, into the next slot of the context's node
// array; there is no undo.
class TChessboard {
public:
    TPieceCode m_squares[64] = {};
    TChessProblem* m_pProblem = nullptr;
    // Squares of the pieces guarded under SH_DONTLETFIGUREUNBLOCK; 255 = free.
    uint8_t m_dontLetFigureUnblockSquares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    TChessboard* m_pParent = nullptr;
    TSearchContext* m_pContext = nullptr;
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
    // Pass of the root solve: 0, 1 or 2 (the last, without heuristics).
    uint8_t m_passState = 1;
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

    // ---- small accessors --------------------------------------------------
    int WhiteKingSquare() const { return m_whiteKingFile + 8 * m_whiteKingRank; }
    int BlackKingSquare() const { return m_blackKingFile + 8 * m_blackKingRank; }
    bool IsWhiteToMove() const { return (m_shPliesLeft & 1) != 0; }
    int BlackKingEdgeDistance() const { return (m_kingFlags & KF_EDGE_DISTANCE_MASK) >> KF_EDGE_DISTANCE_SHIFT; }
    void SetBlackKingEdgeDistance(int distance)
    {
        m_kingFlags = static_cast<uint16_t>((m_kingFlags & ~KF_EDGE_DISTANCE_MASK) | (distance << KF_EDGE_DISTANCE_SHIFT));
    }
    int OneColorPlayMode() const { return m_moveFlags & MF_ONE_COLOR_MASK; }

    // ---- set-up and validity ---------------------------------------------
    // Writes a piece and adds it to the bookkeeping of a consistent node.
    void SetSquare(uint8_t square, TPieceCode code);
    // Rebuilds counters, kings, tracked squares and checkers from m_squares;
    // false for a position that cannot be searched.
    bool RecountPieces(bool bResetFlags);
    // The same rebuild for positions from the user: a bad position throws
    // ChessException with a text for the user.
    bool CheckValidity(bool bResetFlags);
    // Pieces of one colour attacking (file, rank): NO_CHECK, the square of the
    // single attacker, or DOUBLE_CHECK.  With a list, every attacker but the
    // king is appended and *pCount raised by one for each.
    int8_t FindWhiteAttackers(int file, int rank, TAttackerSquare* pList = nullptr, uint64_t* pCount = nullptr) const;
    int8_t FindBlackAttackers(int file, int rank, TAttackerSquare* pList = nullptr, uint64_t* pCount = nullptr) const;

    // ---- move texts -------------------------------------------------------
    // The coordinate text of m_lastMove ("e2-e4", "d7:c8N", "0-0"), at least 7 bytes.
    void GetLastMoveText(char* buffer) const;
    std::pair<TMove, std::string> GetMoveText() const;
};

static_assert(sizeof(TChessboard) == 144, "the node is copied whole once per move");
static_assert(std::is_trivially_copyable_v<TChessboard>);
static_assert(offsetof(TChessboard, m_pProblem) == 64);
static_assert(offsetof(TChessboard, m_lastMove) == 96);
static_assert(offsetof(TChessboard, m_bWhitePieceSquaresValid) == 141);

// Physical memory as read once at start-up; the endgame tables take their
// memory limit from it.
struct TMemoryStatus {
    uint64_t m_totalPhysical = 0;
    uint64_t m_availablePhysical = 0;
};
extern TMemoryStatus g_StartupMemoryStatus;
void ReadMemoryStatusAtStartup();

// ---- move texts -----------------------------------------------------------
// Fills buffer (7 bytes) with the coordinate text of a move made by the piece
// `piece`; empty for a square off the board.
void MoveToString(const TMove& move, char* buffer, TPieceCode piece, bool bCapture);
// Parses "e2-e4", "Ng1-f3", "e7-e8Q", "0-0", "0-0-0" (blanks around allowed);
// throws ChessException on bad text.
void ParseFullMoveDescription(TMove& move, const std::string& text, bool bWhite);
// Piece kind of a promotion letter, English or Polish; throws on an unknown letter.
uint8_t FigureLetterToPiece(char letter);
