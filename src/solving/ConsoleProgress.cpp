#include "solving/ConsoleProgress.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "board/node/BoardSolveFields.h"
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

// The moves above a node: no more than the deepest search holds, one per ply.
constexpr size_t kChainCapacity = static_cast<size_t>(MAX_ROOT_PLIES) + 1;
// Room kept at the end of the line for the percentage and the node counter.
constexpr size_t kTailRoom = 64;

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

// Text appended to a fixed buffer; what does not fit is cut off, and the
// buffer always holds a terminated text.
class TLineWriter {
public:
    TLineWriter(char* out, size_t size) : m_out(out), m_size(size)
    {
        if (m_size)
            m_out[0] = '\0';
    }
    size_t Length() const { return m_nLength; }
    size_t Size() const { return m_size; }
    void Append(const char* text) { Format("%s", text); }
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (m_nLength + 1 >= m_size)
            return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(m_out + m_nLength, m_size - m_nLength, format, args);
        va_end(args);
        if (n > 0)
            m_nLength = std::min(m_nLength + static_cast<size_t>(n), m_size - 1);
    }

private:
    char* m_out;
    size_t m_size;
    size_t m_nLength = 0;
};

// The moves from the root to the node's parent, root first; a move that
// would leave no room for the end of the line is left out with the rest.
void WriteMoves(const TChessboard& node, TLineWriter& out)
{
    TChainMove chain[kChainCapacity];
    size_t nChain = 0;
    for (const TChessboard* p = node.m_pParent; p && p->m_pParent && nChain < kChainCapacity; p = p->m_pParent) {
        if (p->m_shPliesAtRoot < static_cast<int>(nChain) || p->m_shPliesLeft == p->m_shPliesAtRoot)
            break;
        const TMove& m = p->m_lastMove;
        if (m.m_from > 63 || m.m_to > 63)
            continue;
        const TChessboard& before = *p->m_pParent;
        const TPieceCode moved = before.m_squares[m.m_from];
        const bool bCapture = !m.IsPass() && (before.m_squares[m.m_to] != EMPTY
                                              || (PieceKind(moved) == KIND_PAWN && SquareFile(m.m_from) != SquareFile(m.m_to)));
        chain[nChain++] = {m, static_cast<TPieceCode>(p->m_squares[m.m_to] & KIND_MASK), p->m_shPliesLeft + 1, bCapture};
    }
    const size_t limit = MoveLimit(node.m_shPliesAtRoot);
    const size_t room = out.Size() > kTailRoom ? out.Size() - kTailRoom : 0;
    size_t printed = 0;
    for (size_t i = nChain; i-- > 0 && printed < limit;) {
        char text[16] = {};
        MoveToString(chain[i].move, text, chain[i].piece, chain[i].bCapture);
        if (!text[0])
            continue;
        char item[48];
        const int n = printed % 2 == 0 ? std::snprintf(item, sizeof item, "%d. %s, ", chain[i].number, text)
                                       : std::snprintf(item, sizeof item, "%s, ", text);
        if (n < 0 || out.Length() + static_cast<size_t>(n) > room)
            break;
        out.Append(item);
        ++printed;
    }
}

// Whether a line was written since the last one that ended the line.
std::atomic<bool> g_bLineOpen{false};

} // namespace

void PrintPassProgressLine(const TChessboard& node, char* out, size_t size)
{
    TLineWriter line(out, size);
    try {
        const TChessProblem* pProblem = ProblemOf(node);
        line.Format("Pass %d", static_cast<int>(node.m_passState));
        if (node.m_specialHeuristics)
            line.Format("SH:%xh", node.m_specialHeuristics);
        if (pProblem && pProblem->m_TempRegister) {
            const uint32_t n = pProblem->m_TempRegister->GetElementsCount();
            if (n)
                line.Format(",TR:%u(%u)", n, n - pProblem->m_TempRegister->GetSecondaryCount());
        }
        line.Append(", ");
        WriteMoves(node, line);
        line.Format("%0.1f%% %" PRIu64 "             \r",
                    pProblem ? static_cast<double>(pProblem->m_fProgress.load()) : 0.0,
                    pProblem ? pProblem->m_nProgressNodes.load() : uint64_t{0});
    } catch (const std::bad_alloc&) {
        g_nSwallowedAllocationFailures.fetch_add(1);
    } catch (...) {
    }
}

void ConsoleProgressCallback(TChessboard* pNode, uint64_t)
{
    if (!pNode)
        return;
    char line[PROGRESS_LINE_SIZE];
    PrintPassProgressLine(*pNode, line, sizeof line);
    std::fputs(line, stdout);
    std::fflush(stdout);
    g_bLineOpen.store(true);
}

void FinishConsoleProgressLine()
{
    if (g_bLineOpen.exchange(false))
        std::fputs("\n", stdout);
}

void WriteProblemOutput(const std::string& text)
{
    FinishConsoleProgressLine();
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}
