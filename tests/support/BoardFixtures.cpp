#include "support/BoardFixtures.h"

#include <sstream>
#include <stdexcept>

namespace test_support {

namespace {

TNodeProblemFacts g_scopeFacts;

TNodeProblemFacts ScopeFacts(const TChessboard&)
{
    return g_scopeFacts;
}

} // namespace

TProblemFactsScope::TProblemFactsScope(TNodeProblemFacts facts)
{
    g_scopeFacts = facts;
    m_pPrevious = InstallNodeProblemFacts(&ScopeFacts);
}

TProblemFactsScope::~TProblemFactsScope()
{
    InstallNodeProblemFacts(m_pPrevious);
}

TChessboard BoardFromFen(const std::string& fen, int plies)
{
    std::istringstream in(fen);
    std::string placement, side;
    in >> placement >> side;
    TChessboard b;
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            if (g_PieceFromLetter[static_cast<unsigned char>(c)] == 0 || file > 7 || rank < 0)
                throw std::invalid_argument("bad FEN: " + fen);
            b.m_squares[file + 8 * rank] = g_PieceFromLetter[static_cast<unsigned char>(c)];
            ++file;
        }
    }
    bool white = side != "b";
    b.m_shPliesLeft = static_cast<uint16_t>(plies >= 0 ? plies : (white ? 1 : 2));
    b.m_shPliesAtRoot = b.m_shPliesLeft;
    if (!b.RecountPieces(true))
        throw std::invalid_argument("position refused: " + fen);
    return b;
}

std::string PlacementOf(const char* board)
{
    std::string placement;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            const char c = board[f + 8 * r];
            if (c == '.' || c == '\0') {
                ++empty;
                continue;
            }
            if (empty)
                placement += static_cast<char>('0' + empty);
            empty = 0;
            placement += c;
        }
        if (empty)
            placement += static_cast<char>('0' + empty);
        if (r)
            placement += '/';
    }
    return placement;
}

} // namespace test_support
