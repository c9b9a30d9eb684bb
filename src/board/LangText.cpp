#include "board/LangText.h"

#include <cstdio>

#include "board/Options.h"
#include "board/PieceCodes.h"
#include "platform/SystemInfo.h"

namespace {

template <class TText>
TText PickLangText(TText polish, TText english, TText ukrainian)
{
    switch (LanguageId.load(std::memory_order_relaxed)) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
    }
}

} // namespace

const char* GetLangText(const char* polish, const char* english, const char* ukrainian)
{
    return PickLangText(polish, english, ukrainian);
}

std::string_view GetLangText(std::string_view polish, std::string_view english, std::string_view ukrainian)
{
    return PickLangText(polish, english, ukrainian);
}

std::string GetThreadsText(int kind, size_t threads, size_t levels)
{
    char buffer[64];
    if (levels >= 2)
        std::snprintf(buffer, sizeof(buffer), "%2zu^%zuthrd(s)", threads, levels);
    else
        std::snprintf(buffer, sizeof(buffer), "%2zuthrd(s)", threads);
    std::string text;
    if (kind == 1 || kind == 5)
        text = "SnglSolution,";
    else if (kind == 2 || kind == 6)
        text = "AllSolutions,";
    return text + buffer;
}

bool IsValidPieceCode(uint8_t code)
{
    if (code == EMPTY || code == BLOCKED_BLACK_PAWN)
        return true;
    uint8_t color = code & 0xC0;
    if (color != COLOR_WHITE && color != COLOR_BLACK)
        return false;
    switch (code & 0x3F) {
    case KIND_KING:
    case KIND_PAWN:
    case KIND_BISHOP:
    case KIND_ROOK:
    case KIND_QUEEN:
    case KIND_KNIGHT:
        return true;
    default:
        return false;
    }
}

namespace {
std::atomic<uint32_t> g_nLogicalCount {0};
std::atomic<uint32_t> g_nCoreCount {0};
} // namespace

uint32_t GetProcessorCoreCount(bool bLogical, bool bUseCache)
{
    // The core count is published last (release), so a reader that sees it
    // also sees the logical count.
    if (!bUseCache || g_nCoreCount.load(std::memory_order_acquire) == 0) {
        uint32_t logical = platform::GetLogicalProcessorCount();
        uint32_t cores = logical;
        if (logical > 1) {
            uint32_t physical = platform::GetPhysicalCoreCount();
            if (physical != 0)
                cores = physical;
        }
        // Threads racing here store the same values.
        g_nLogicalCount.store(logical, std::memory_order_relaxed);
        g_nCoreCount.store(cores, std::memory_order_release);
        return bLogical ? logical : cores;
    }
    return bLogical ? g_nLogicalCount.load(std::memory_order_relaxed) : g_nCoreCount.load(std::memory_order_relaxed);
}

std::atomic<uint32_t> ProcessorCoreCount {GetProcessorCoreCount(false, true)};
std::atomic<uint32_t> LogicalProcessorCount {GetProcessorCoreCount(true, true)};
std::atomic<uint64_t> NumberOfThreads {GetProcessorCoreCount(false, true)};
