#include "search/main/MateInOneMemo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "search/short/ShortSolvers.h"

namespace {

// 65536 entries of 68 bytes: about 4.5 MB a thread, its pages touched as
// entries are written.
constexpr int kIndexBits = 16;

struct TMemoEntry {
    TPieceCode m_squares[64];
    // 0: empty.  Else 0x80 with the node words the answer was found under
    // (the shortcuts of the scan read them; they are kept apart so that a
    // shortcut's answer stands only for its own kind of node).
    uint8_t m_tag;
    int8_t m_whiteKingChecker;
    uint8_t m_bMate;
};

struct TMemo {
    TMemoEntry m_entries[1u << kIndexBits];
};

struct TFreeMemo {
    void operator()(TMemo* p) const { std::free(p); }
};

// Zeroed pages, touched only where an entry is written.
TMemo& ThisThreadMemo()
{
    thread_local std::unique_ptr<TMemo, TFreeMemo> t_pMemo;
    if (!t_pMemo) [[unlikely]] {
        t_pMemo.reset(static_cast<TMemo*>(std::calloc(1, sizeof(TMemo))));
        if (!t_pMemo)
            throw std::bad_alloc();
    }
    return *t_pMemo;
}

uint32_t IndexOf(const TPieceCode* squares)
{
    uint64_t h = 0;
    for (int i = 0; i < 64; i += 8) {
        uint64_t word;
        std::memcpy(&word, squares + i, sizeof word);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    return static_cast<uint32_t>(h >> (64 - kIndexBits));
}

uint8_t TagOf(const TChessboard& node)
{
    return static_cast<uint8_t>(0x80 | ((node.m_nodeFlags & NF_MANY_PIECES) ? 1 : 0) | (node.m_bWhitePieceSquaresValid ? 2 : 0) |
                                (node.BlackKingEdgeDistance() << 2));
}

} // namespace

bool IsMateInOneDecidedBySquares(const TChessboard& node)
{
    if ((node.m_moveFlags & MF_ONE_COLOR_MASK) || (node.m_specialHeuristics & SH_SINGLEQUEENMATE) || node.m_blackKingChecker >= 0)
        return false;
    const TPieceCode* sq = node.m_squares;
    if (sq[4] == WHITE_KING && (sq[0] == WHITE_ROOK || sq[7] == WHITE_ROOK))
        return false;
    const TMove& last = node.m_lastMove;
    const int to = last.m_to;
    if (node.m_pParent && (to >> 3) == 4 && last.m_from == to + 16 &&
        (((to & 7) > 0 && sq[to - 1] == WHITE_PAWN) || ((to & 7) < 7 && sq[to + 1] == WHITE_PAWN)))
        return false;
    return true;
}

bool FindMateInOneMemoized(TChessboard& node)
{
    if (!IsMateInOneDecidedBySquares(node))
        return FindMateInOne(node);
    TMemoEntry& entry = ThisThreadMemo().m_entries[IndexOf(node.m_squares)];
    const uint8_t tag = TagOf(node);
    if (entry.m_tag == tag && entry.m_whiteKingChecker == node.m_whiteKingChecker &&
        std::memcmp(entry.m_squares, node.m_squares, sizeof entry.m_squares) == 0)
        return entry.m_bMate != 0;
    const bool bMate = FindMateInOne(node);
    std::memcpy(entry.m_squares, node.m_squares, sizeof entry.m_squares);
    entry.m_tag = tag;
    entry.m_whiteKingChecker = node.m_whiteKingChecker;
    entry.m_bMate = bMate ? 1 : 0;
    return bMate;
}
