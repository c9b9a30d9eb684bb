#pragma once
#include <cstdint>
#include <set>
#include <string>

class TChessboard;

// Custom position types: positions of more than five men of which only a
// few move (a white queen, the black king, black pawns that can still
// advance), the others standing on fixed squares.  The type number is odd;
// the type string names the free men, each free black pawn with the top
// square of its range, then the fixed men by kind ("Qk+Kg1+Pf2g2h2+pf7g6h7").

// The fixed men of a board (every white man but the queens, every black man
// but the king and the pawns, and the black pawns on the second rank or with
// only fixed squares below them), and the fixed black pawns that cannot move.
struct TCustomTypeLists {
    std::set<uint8_t> m_fixed;
    std::set<uint8_t> m_blockedPawns;
};
TCustomTypeLists CollectCustomTypeLists(const TChessboard& board);

// The custom type number of a board with those lists; 0 with more than seven
// free men (kings included).
uint64_t GetCustomPositionTypeNumber(const TChessboard& board, const TCustomTypeLists& lists);
// The top rank (0 to 6) of a free black pawn's range: up from its square
// until a fixed square above, a fixed square beside that holds no black man,
// or a square above claimed by a pawn handled before; the pawn's top square
// is claimed then.
int GetBlackPawnRangeRank(int square, const TChessboard& board, const std::set<uint8_t>& fixed,
                          std::set<uint8_t>& claimed);
// The custom type string; bFreePawns writes the free black pawns without
// their ranges.
std::string GetCustomPositionTypeString(const TChessboard& board, const std::set<uint8_t>& fixed, bool bFreePawns);
// The name of the board's type: the custom type string (pawn ranges kept) of
// a board of fixed men, else the simple type string.
std::string GetPositionTypeString(const TChessboard& board);

// The type number searches use: the simple number up to five men besides
// the kings; for more, a custom number when the board is the root of its
// search (remaining plies equal to the plies at the root), has more than 7
// plies left, exactly one white queen, at least two black officers, and
// every black man but the king stays where it is (without the queen) while
// the white men are held by the black pawns; else 0.  At any node a board
// of more men is of its custom type while a single-queen mate is played:
// the node's heuristics hold SH_SINGLEQUEENMATE in a problem solved to
// make tables (bPrecalcMode, the caller's to say), or the solving state
// holds a single-queen-mate pattern.  The lists are filled for a custom
// number.
uint64_t GetPositionTypeNumber(const TChessboard& board, TCustomTypeLists& lists, bool bPrecalcMode = false);
// The same without the two conditions that tie a custom type to the root of
// a search (the window's commands on the displayed position).
uint64_t GetPositionTypeNumberForMenu(const TChessboard& board, TCustomTypeLists& lists);
