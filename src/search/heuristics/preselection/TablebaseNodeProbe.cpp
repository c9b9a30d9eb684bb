#include "search/heuristics/preselection/TablebaseNodeProbe.h"

#include <atomic>
#include <thread>

#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "endgame/OnlineTablebase.h"
#include "platform/Ticks.h"
#include "search/runtime/SearchProblem.h"
#include "settings/Options.h"

std::atomic<uint64_t> g_nSkippedTablebaseProbes{0};

namespace {

constexpr int kMostMen = 7;

// Gives the place back on every way out of the client, an exception
// included: a count left raised would make every later probe wait and give up.
struct TProbePlace {
    TProbePlace() = default;
    TProbePlace(const TProbePlace&) = delete;
    TProbePlace& operator=(const TProbePlace&) = delete;
    ~TProbePlace() { LeaveTablebaseProbe(); }
};

int CountMen(const TChessboard& node)
{
    return 2 + node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks +
           node.m_nWhiteBishops + node.m_nBlackBishops + node.m_nWhiteKnights + node.m_nBlackKnights +
           node.m_nWhitePawns + node.m_nBlackPawns;
}

void AskEndgameClient(const uint8_t* startSquares, const std::string& fen)
{
    ProbeOnlineTablebase(startSquares, fen, nullptr);
}

} // namespace

int8_t ProbeOnlineTablebaseForNode(TChessboard& node, TTablebaseClient client)
{
    const int16_t own = node.m_pProblem ? node.m_pProblem->m_shLichessLevels : -1;
    if (LichessLevels.load(std::memory_order_relaxed) < 0 && own <= 0)
        return 0;
    if (CountMen(node) > kMostMen)
        return 0;
    if (!EnterTablebaseProbe()) {
        g_nSkippedTablebaseProbes.fetch_add(1, std::memory_order_relaxed);
        return -1;
    }
    TProbePlace place;
    // The answer also goes to the cache file of the node's problem.
    // Every key is made with the move number 64, whatever the node's own.
    client(node.m_pProblem ? node.m_pProblem->GetStartSquares() : nullptr,
           ToFenPlacement(node, false, kTablebaseKeyMoveNumber));
    return 0;
}

int8_t ProbeOnlineTablebaseForNode(TChessboard& node)
{
    return ProbeOnlineTablebaseForNode(node, &AskEndgameClient);
}

bool GroupTablebaseMovesByScore(const std::vector<TTablebaseCacheRecord>* answer, TTablebaseMoveMap& map,
                                const TChessboard& node)
{
    if (!answer)
        return false;
    const TTablebaseMoveMap grouped = TablebaseEntryToMoveMap(*answer, node.IsWhiteToMove());
    for (const auto& [key, entries] : grouped)
        map[key].insert(entries.begin(), entries.end());
    return true;
}
