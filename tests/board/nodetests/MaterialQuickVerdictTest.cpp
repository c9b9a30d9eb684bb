// The material's quick verdict, row by row: the counts are written as type
// letters (upper case White, kings left out).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/nodetests/MaterialQuickVerdict.h"

namespace {

TMaterialCounts CountsOf(const std::string& letters)
{
    TMaterialCounts m;
    uint8_t* fields[10] = {&m.m_nWhiteQueens, &m.m_nWhiteRooks,  &m.m_nWhiteBishops, &m.m_nWhiteKnights, &m.m_nWhitePawns,
                           &m.m_nBlackQueens, &m.m_nBlackRooks,  &m.m_nBlackBishops, &m.m_nBlackKnights, &m.m_nBlackPawns};
    for (char c : letters)
        ++*fields[std::strchr("QRBNPqrbnp", c) - "QRBNPqrbnp"];
    return m;
}

} // namespace

TEST(MaterialQuickVerdict, EachMaterialSetGetsItsRow)
{
    using V = TMaterialVerdict;
    const struct {
        const char* m_letters;
        V m_verdict;
    } cases[] = {
        // Proofs: the lone white king, one minor piece against the bare king.
        {"", V::NoMatePossible}, {"qrp", V::NoMatePossible}, {"B", V::NoMatePossible}, {"N", V::NoMatePossible},
        {"Q", V::Open}, {"R", V::Open}, {"P", V::Open},
        // Three men besides the black king.
        {"NN", V::MateInOneTest}, {"BN", V::Open}, {"RR", V::Open},
        {"Qr", V::Open}, {"Pq", V::Open}, {"Np", V::Open},
        {"Bq", V::NoMateJudged}, {"Nq", V::NoMateJudged},
        {"Br", V::MateInOneTest}, {"Bp", V::MateInOneTest}, {"Nb", V::MateInOneTest}, {"Nn", V::MateInOneTest},
        // Four.
        {"Qrb", V::Open}, {"Bqr", V::MateInOneTestOnEdge}, {"Nbn", V::MateInOneTestOnEdge},
        {"Nqp", V::Open}, {"Bbp", V::Open}, {"Bpp", V::Open}, {"Bqp", V::MateInTwoTest}, {"Brp", V::MateInTwoTest},
        {"NNq", V::MateInOneTest}, {"NNr", V::MateInTwoTest}, {"NNb", V::Open}, {"NNp", V::Open}, {"BNr", V::Open},
        // Five and more.
        {"NNqr", V::MateInOneTest}, {"NNqqrr", V::MateInOneTest}, {"NNqp", V::Open}, {"NNrn", V::Open}, {"BNqr", V::Open},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaterialQuickVerdict(CountsOf(c.m_letters)), c.m_verdict) << c.m_letters;
}
