#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "registers/CombinationMapping.h"

// K equal men (2 to 5) on N squares from nOffset on: all 64 squares, or the
// 48 of a pawn (a2 to h7).  Both directions are look-ups: a table of every
// set's squares in lexicographic order, and for the rank the counts of the
// sets that a smaller first square passes over.
template <uint32_t N, uint32_t K, class T, uint32_t nOffset>
class CMappingCombinationIndexIntoSet final : public CMappingCombinationIndexIntoSetBase {
    static_assert((N == 64 && nOffset == 0) || (N == 48 && nOffset == 8));
    static_assert(K >= 2 && K <= 5);

public:
    CMappingCombinationIndexIntoSet();

    uint64_t GetCombinationCount() const override { return m_nCount; }
    const uint8_t* GetSquaresOfIndex(uint64_t index) const override { return m_Rows.data() + index * K; }
    uint64_t GetIndexOfSquares(const uint8_t* squares) const override;

private:
    // Sum over j = 0 .. d - 1 of C(n - j, k): the sets of k + 1 men on n + 1
    // positions whose smallest man stands before position d.
    uint64_t PassedSets(uint32_t n, uint32_t k, uint32_t d) const { return m_Passed[(k * (N + 1) + n) * (N + 1) + d]; }

    uint64_t m_nCount = 0;
    std::vector<T> m_Rows;
    std::vector<uint64_t> m_Passed;
};

// The mapping of k equal men (2 to 5), pawns or not; null for another k.
std::unique_ptr<CMappingCombinationIndexIntoSetBase> CreateCombinationMapping(bool bPawns, int k);
