#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "board/Move.h"

// The problem's working sort indications as the search reads them: White
// moves by move number (1 the key; 0 the indications given without a
// number), each number's records in the order added.  A record taken from a
// variant names it, so that the search can check that the line to a node is
// the variant's.  Filled before the search starts and only read while it runs.
struct TSearchSortIndication {
    uint8_t m_byFrom = 255; // 255: the indication names no from square
    uint8_t m_byTo = 0;
    uint8_t m_byPromotion = 0; // piece kind, 0 none
    int16_t m_shMoveNumber = 0;
    int m_nVariant = -1; // index into m_Variants; -1 for text and predefined records
};

struct TSearchSortIndications {
    std::map<int16_t, std::vector<TSearchSortIndication>> m_Entries;
    // The variants' lines in play order, White's first move first.
    std::vector<std::vector<TMove>> m_Variants;

    bool IsEmpty() const { return m_Entries.empty(); }
    void Clear()
    {
        m_Entries.clear();
        m_Variants.clear();
    }
};
