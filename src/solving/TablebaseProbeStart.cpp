#include "solving/TablebaseProbeStart.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "board/texts/Fen.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "settings/Options.h"

std::atomic<uint64_t> g_nGivenUpTablebaseProbes{0};
std::atomic<int> g_nFailTablebaseProbeThreadStarts{0};

namespace {

// A system that keeps refusing threads would hold the caller (the window's
// thread, or a solve about to start) here for good: after this many tries
// the probe is given up.
constexpr int kThreadTries = 100;

// A detached thread running proc; std::system_error when none can be made.
void StartProbeThread(std::function<void()> proc)
{
    for (int n = g_nFailTablebaseProbeThreadStarts.load(); n > 0; n = g_nFailTablebaseProbeThreadStarts.load())
        if (g_nFailTablebaseProbeThreadStarts.compare_exchange_weak(n, n - 1))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    std::thread(std::move(proc)).detach();
}

} // namespace

int CountMen(const TChessboard& node)
{
    int n = 0;
    for (uint8_t code : node.m_squares)
        n += code != EMPTY ? 1 : 0;
    return n;
}

uint8_t StartDetachedThread(const TChessboard& node, TTablebaseProbeCallback callback)
{
    const TChessProblem* pProblem = node.m_pProblem ? ProblemOf(node) : nullptr;
    if (LichessLevels.load() < 0 && (!pProblem || pProblem->m_shLichessLevels <= 0))
        return 0;
    if (CountMen(node) > 7)
        return 0;
    if (!EnterTablebaseProbe()) {
        g_nGivenUpTablebaseProbes.fetch_add(1);
        return 255;
    }
    // The probe gets copies of its own: the node may be gone before it ends.
    // The answer goes to the cache file of the node's problem.
    // Every key is made with the move number 64, whatever the node's own.
    const std::string fen = ToFenPlacement(node, false, kTablebaseKeyMoveNumber);
    std::array<uint8_t, 64> start{};
    const bool bFile = pProblem && pProblem->GetStartBoard();
    if (bFile)
        std::copy(std::begin(pProblem->GetStartBoard()->m_squares), std::end(pProblem->GetStartBoard()->m_squares),
                  start.begin());
    for (int attempt = 0; attempt < kThreadTries; ++attempt) {
        try {
            StartProbeThread([start, bFile, fen, callback] {
                ProbeOnlineTablebase(bFile ? start.data() : nullptr, fen, callback);
                LeaveTablebaseProbe();
            });
            return 1;
        } catch (const std::system_error&) {
            platform::SleepMs(1);
        }
    }
    // No thread could be made: nothing is pending, and nobody will be called.
    LeaveTablebaseProbe();
    g_nGivenUpTablebaseProbes.fetch_add(1);
    return 255;
}
