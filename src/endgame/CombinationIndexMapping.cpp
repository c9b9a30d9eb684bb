#include "endgame/CombinationIndexMapping.h"

namespace {

constexpr uint64_t Binomial(uint32_t n, uint32_t k)
{
    if (k > n)
        return 0;
    uint64_t c = 1;
    for (uint32_t i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

} // namespace

template <uint32_t N, uint32_t K, class T, uint32_t nOffset>
CMappingCombinationIndexIntoSet<N, K, T, nOffset>::CMappingCombinationIndexIntoSet()
    : m_nCount(Binomial(N, K)), m_Rows(m_nCount * K), m_Passed(static_cast<size_t>(K) * (N + 1) * (N + 1), 0)
{
    m_pFirstRow = m_Rows.data();
    m_nK = K;
    // The sets in lexicographic order: each row grows the last position that
    // can still grow and packs the ones after it behind it.
    T row[K];
    for (uint32_t i = 0; i < K; ++i)
        row[i] = static_cast<T>(i);
    for (uint64_t r = 0; r < m_nCount; ++r) {
        std::copy(row, row + K, m_Rows.data() + r * K);
        int i = static_cast<int>(K) - 1;
        while (i >= 0 && row[i] >= N - K + i)
            --i;
        if (i < 0)
            break;
        ++row[i];
        for (uint32_t j = static_cast<uint32_t>(i) + 1; j < K; ++j)
            row[j] = static_cast<T>(row[j - 1] + 1);
    }
    // Only sums for fewer than K men are read; they fit in 64 bits.
    for (uint32_t k = 0; k < K; ++k)
        for (uint32_t n = 0; n <= N; ++n) {
            uint64_t sum = 0;
            for (uint32_t d = 1; d <= n + 1 && d <= N; ++d) {
                sum += Binomial(n - (d - 1), k);
                m_Passed[(k * (N + 1) + n) * (N + 1) + d] = sum;
            }
        }
}

template <uint32_t N, uint32_t K, class T, uint32_t nOffset>
uint64_t CMappingCombinationIndexIntoSet<N, K, T, nOffset>::GetIndexOfSquares(const uint8_t* squares) const
{
    uint64_t rank = 0;
    uint32_t n = N, c = 0, i = 0;
    for (uint32_t k = K; k > 2; --k) {
        const uint32_t p = squares[i++] - nOffset;
        if (p > c) {
            rank += PassedSets(n - 1, k - 1, p - c);
            n -= p - c + 1;
        } else {
            n -= 1;
        }
        c = p + 1;
    }
    const uint64_t d = squares[i] - nOffset - c, e = squares[i + 1] - nOffset - c;
    return rank + d * (2 * n - d - 1) / 2 + e - d - 1;
}

template class CMappingCombinationIndexIntoSet<64, 2, uint8_t, 0>;
template class CMappingCombinationIndexIntoSet<64, 3, uint8_t, 0>;
template class CMappingCombinationIndexIntoSet<64, 4, uint8_t, 0>;
template class CMappingCombinationIndexIntoSet<64, 5, uint8_t, 0>;
template class CMappingCombinationIndexIntoSet<48, 2, uint8_t, 8>;
template class CMappingCombinationIndexIntoSet<48, 3, uint8_t, 8>;
template class CMappingCombinationIndexIntoSet<48, 4, uint8_t, 8>;
template class CMappingCombinationIndexIntoSet<48, 5, uint8_t, 8>;

std::unique_ptr<CMappingCombinationIndexIntoSetBase> CreateCombinationMapping(bool bPawns, int k)
{
    switch (k + (bPawns ? 10 : 0)) {
    case 2: return std::make_unique<CMappingCombinationIndexIntoSet<64, 2, uint8_t, 0>>();
    case 3: return std::make_unique<CMappingCombinationIndexIntoSet<64, 3, uint8_t, 0>>();
    case 4: return std::make_unique<CMappingCombinationIndexIntoSet<64, 4, uint8_t, 0>>();
    case 5: return std::make_unique<CMappingCombinationIndexIntoSet<64, 5, uint8_t, 0>>();
    case 12: return std::make_unique<CMappingCombinationIndexIntoSet<48, 2, uint8_t, 8>>();
    case 13: return std::make_unique<CMappingCombinationIndexIntoSet<48, 3, uint8_t, 8>>();
    case 14: return std::make_unique<CMappingCombinationIndexIntoSet<48, 4, uint8_t, 8>>();
    case 15: return std::make_unique<CMappingCombinationIndexIntoSet<48, 5, uint8_t, 8>>();
    default: return nullptr;
    }
}
