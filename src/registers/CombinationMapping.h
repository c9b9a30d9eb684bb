#pragma once
#include <cstdint>

// The rank of a set of K squares among all K-element sets of the squares the
// men may stand on, and back: one digit of a table index for K equal men.
class CMappingCombinationIndexIntoSetBase {
public:
    virtual ~CMappingCombinationIndexIntoSetBase() = default;
    // The number of sets: the radix of the digit.
    virtual uint64_t GetCombinationCount() const = 0;
    // The K positions (square minus the first square) of the set of that
    // rank, ascending; the index must be below the count.
    virtual const uint8_t* GetSquaresOfIndex(uint64_t index) const = 0;
    // The rank of K squares given in ascending order, each a square the men
    // may stand on.
    virtual uint64_t GetIndexOfSquares(const uint8_t* squares) const = 0;

protected:
    const uint8_t* m_pFirstRow = nullptr;
    uint64_t m_nK = 0;
};
