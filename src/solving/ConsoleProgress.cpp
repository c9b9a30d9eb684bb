#include "solving/ConsoleProgress.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <new>
#include <vector>

#include "board/node/Chessboard.h"
#include "board/texts/MoveText.h"
#include "problems/ChessProblem.h"
#include "registers/TemporaryRegister.h"

namespace {

std::atomic<uint64_t> g_nSwallowedAllocationFailures{0};

struct TChainMove {
    TMove move;
    TPieceCode piece;
    int number;
    bool bCapture;
};

size_t MoveLimit(int pliesAtRoot)
{
    if (pliesAtRoot <= 40)
        return 24;
    if (pliesAtRoot <= 80)
        return 48;
    if (pliesAtRoot <= 140)
        return 144;
    return 288;
}

std::string MovesText(const TChessboard& node)
{
    std::vector<TChainMove> chain;
    for (const TChessboard* p = node.m_pParent; p && p->m_pParent; p = p->m_pParent) {
        if (p->m_shPliesAtRoot < static_cast<int>(chain.size()) || p->m_shPliesLeft == p->m_shPliesAtRoot)
            break;
        const TMove& m = p->m_lastMove;
        if (m.m_from > 63 || m.m_to > 63)
            continue;
        const TChessboard& before = *p->m_pParent;
        const TPieceCode moved = before.m_squares[m.m_from];
        const bool bCapture = !m.IsPass() && (before.m_squares[m.m_to] != EMPTY
                                              || (PieceKind(moved) == KIND_PAWN && SquareFile(m.m_from) != SquareFile(m.m_to)));
        chain.push_back({m, static_cast<TPieceCode>(p->m_squares[m.m_to] & KIND_MASK), p->m_shPliesLeft + 1, bCapture});
    }
    std::string out;
    const size_t limit = MoveLimit(node.m_shPliesAtRoot);
    size_t printed = 0;
    for (auto it = chain.rbegin(); it != chain.rend() && printed < limit; ++it) {
        char buffer[16] = {};
        MoveToString(it->move, buffer, it->piece, it->bCapture);
        if (!buffer[0])
            continue;
        if (printed % 2 == 0)
            out += std::to_string(it->number) + ". ";
        out += buffer;
        out += ", ";
        ++printed;
    }
    return out;
}

// Whether a line was written since the last one that ended the line.
std::atomic<bool> g_bLineOpen{false};

} // namespace

std::string PrintPassProgressLine(const TChessboard& node)
{
    std::string out;
    try {
        const TChessProblem* pProblem = ProblemOf(node);
        std::string heuristics;
        if (node.m_specialHeuristics) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "SH:%xh", node.m_specialHeuristics);
            heuristics = buffer;
        }
        if (pProblem && pProblem->m_TempRegister) {
            const uint32_t n = pProblem->m_TempRegister->GetElementsCount();
            if (n)
                heuristics += ",TR:" + std::to_string(n) + "(" + std::to_string(n - pProblem->m_TempRegister->GetSecondaryCount()) + ")";
        }
        out = "Pass " + std::to_string(node.m_passState) + heuristics + ", " + MovesText(node);
        char tail[64];
        std::snprintf(tail, sizeof tail, "%0.1f%% %" PRIu64 "             \r",
                      pProblem ? static_cast<double>(pProblem->m_fProgress.load()) : 0.0,
                      pProblem ? pProblem->m_nProgressNodes.load() : uint64_t{0});
        out += tail;
    } catch (const std::bad_alloc&) {
        g_nSwallowedAllocationFailures.fetch_add(1);
    } catch (...) {
    }
    return out;
}

void ConsoleProgressCallback(TChessboard* pNode, uint64_t)
{
    if (!pNode)
        return;
    const std::string line = PrintPassProgressLine(*pNode);
    // Standard error: on standard output the line would fall between the
    // result lines that a redirected run writes there.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    g_bLineOpen.store(true);
}

void FinishConsoleProgressLine()
{
    if (g_bLineOpen.exchange(false))
        std::fputs("\n", stderr);
}
