#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/Move.h"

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
    uint8_t m_byPatternLetters = 0; // the pattern's letters: the more, the earlier its move
};

// Move number (0: any move) to its indications in the order added.
using TSortIndicationRules = std::map<int16_t, std::vector<TSortIndication>>;


// The problem's working sort indications as the search reads them: White
// moves by move number (1 the key; 0 the indications given without a
// number), each number's records in the order added.  A record taken from a
// variant names its line, so that the search can check that the line to a
// node is the variant's.  Filled before the search starts and only read
// while it runs.
struct TSearchSortIndications {
    // Every indication in full, negated ones too; the variants they name
    // are shared by copies.
    TSortIndicationRules m_Rules;
    std::vector<std::shared_ptr<const TSortVariant>> m_RuleVariants;
    uint8_t m_byMaxLetters = 0; // the most letters of an indication's pattern

    bool IsEmpty() const { return m_Rules.empty(); }
    void Clear()
    {
        m_Rules.clear();
        m_RuleVariants.clear();
        m_byMaxLetters = 0;
    }
};
