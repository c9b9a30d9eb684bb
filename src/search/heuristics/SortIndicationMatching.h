#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "board/Move.h"

class TChessboard;

// Sort indications as the search matches them: at White's move n, this move
// first; optionally only after given earlier moves (a chain), only on the
// line of a variant, only from a position that fits a placement pattern, or
// only when the moved piece cannot be taken.

// A variant's half-moves, from the start position.
using TSortVariant = std::vector<TMove>;

struct TSortIndication {
    uint8_t m_chPiece = 0;       // the moving White piece's code, 0 any
    uint8_t m_sqFrom = 255;      // 255 any
    uint8_t m_sqTo = 0;
    uint8_t m_chCapture = 255;   // 1 captures, 0 does not, 255 either
    uint8_t m_byChecks = 0;      // least checks the move gives: 0, 1, 2 (double)
    uint8_t m_byPromotion = 0;   // promotion kind required, 0 none
    int16_t m_shMoveNumber = 0;
    bool m_bTilde = false;       // written with a leading "~"
    bool m_bSafe = false;        // "*": the moved piece must not be capturable
    const TSortVariant* m_pVariant = nullptr;
    bool m_bChain = false;       // only when the earlier moves fit their own indications
    std::string m_strPattern;    // placement before the move, empty for any
};

// Move number (0: any move) to its indications in the order added.
using TSortIndicationRules = std::map<int16_t, std::vector<TSortIndication>>;

// A placement pattern covers each of the eight ranks exactly (digits and
// letters of a rank add up to eight, ranks separated by "/").  Indications
// with another pattern are refused where they are read.
bool IsValidFenPattern(std::string_view pattern);
// The squares fit the pattern: a digit d stands for d squares that are empty
// or hold a black pawn, a piece letter for that piece, any other character
// for an empty square.  A pattern that is not valid fits nothing.
bool MatchesFenPattern(const uint8_t* squares, std::string_view pattern);
// The `count` half-moves ending with the move that led to the node are the
// variant's first `count`; false when the line or the variant is shorter.
bool DoesLineMatchVariant(const TSortVariant* pVariant, const TChessboard& node, int count);
// The node is the position after White's move `moveNumber`: every earlier
// move number with indications is matched by the move White played there.
bool MatchEarlierSortIndications(const TSortIndicationRules& rules, int16_t moveNumber, const TChessboard& node);
// The indication fits the move that led to the node.
bool DoesIndicationFit(const TSortIndicationRules& rules, const TSortIndication& indication, int16_t moveNumber,
                       const TChessboard& node);
