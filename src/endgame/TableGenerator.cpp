#include "endgame/TableGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "board/PieceCodes.h"
#include "endgame/TableType.h"
#include "platform/ParallelFor.h"

namespace {

// Values of the Black-to-move array while a table is generated.
constexpr uint8_t B_OPEN = 0;    // not known to be lost yet
constexpr uint8_t B_DRAWN = 254; // stalemate: never lost
constexpr uint8_t B_ILLEGAL = 255;
// White-to-move array: 0 open, 1..MAX_MOVES mate, W_ILLEGAL no position.
constexpr uint8_t W_ILLEGAL = 255;
// A Black position lost in v moves is kept as v + 1; both must fit a byte.
constexpr int MAX_MOVES = 252;

struct TStopped {};

// A small board of a few men: the squares and the men in a list.
struct TGenBoard {
    uint8_t sq[64];
    int wk, bk;
};

constexpr int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};

int Step(int s, int dx, int dy)
{
    const int x = (s & 7) + dx, y = (s >> 3) + dy;
    return x < 0 || x > 7 || y < 0 || y > 7 ? -1 : x + 8 * y;
}

bool IsWhite(uint8_t c) { return c & COLOR_WHITE; }

// A man of the given colour attacks square s (kings included).
bool Attacked(const TGenBoard& b, int s, bool byWhite)
{
    const uint8_t colour = byWhite ? COLOR_WHITE : COLOR_BLACK;
    for (const auto& d : KING_STEPS) {
        const int t = Step(s, d[0], d[1]);
        if (t >= 0 && b.sq[t] == (colour | KIND_KING))
            return true;
    }
    for (const auto& d : KNIGHT_STEPS) {
        const int t = Step(s, d[0], d[1]);
        if (t >= 0 && b.sq[t] == (colour | KIND_KNIGHT))
            return true;
    }
    for (int i = 0; i < 8; ++i) {
        const bool diagonal = i >= 4;
        for (int t = Step(s, KING_STEPS[i][0], KING_STEPS[i][1]); t >= 0; t = Step(t, KING_STEPS[i][0], KING_STEPS[i][1])) {
            const uint8_t c = b.sq[t];
            if (!c)
                continue;
            if ((c & (COLOR_WHITE | COLOR_BLACK)) == colour) {
                const int kind = c & KIND_MASK;
                if (kind == KIND_QUEEN || kind == (diagonal ? KIND_BISHOP : KIND_ROOK))
                    return true;
            }
            break;
        }
    }
    return false;
}

struct TGenMove {
    uint8_t from, to;
};

// A move played on the board, taken back when it goes.
class TPlayed {
public:
    TPlayed(TGenBoard& b, TGenMove m) : m_b(b), m_m(m), m_moving(b.sq[m.from]), m_taken(b.sq[m.to]), m_wk(b.wk), m_bk(b.bk)
    {
        b.sq[m.to] = m_moving;
        b.sq[m.from] = 0;
        if ((m_moving & KIND_MASK) == KIND_KING)
            (IsWhite(m_moving) ? b.wk : b.bk) = m.to;
    }
    ~TPlayed()
    {
        m_b.sq[m_m.from] = m_moving;
        m_b.sq[m_m.to] = m_taken;
        m_b.wk = m_wk;
        m_b.bk = m_bk;
    }
    TPlayed(const TPlayed&) = delete;
    TPlayed& operator=(const TPlayed&) = delete;
    bool Captures() const { return m_taken != 0; }

private:
    TGenBoard& m_b;
    TGenMove m_m;
    uint8_t m_moving, m_taken;
    int m_wk, m_bk;
};

// The legal moves of a side (no pawns on the board).
int LegalMoves(TGenBoard& b, bool white, TGenMove* out)
{
    int n = 0;
    auto tryMove = [&](int from, int to) {
        const uint8_t taken = b.sq[to];
        if (taken && (IsWhite(taken) == white || (taken & KIND_MASK) == KIND_KING))
            return false;
        bool legal;
        {
            const TPlayed played(b, {static_cast<uint8_t>(from), static_cast<uint8_t>(to)});
            legal = !Attacked(b, white ? b.wk : b.bk, !white);
        }
        if (legal)
            out[n++] = {static_cast<uint8_t>(from), static_cast<uint8_t>(to)};
        return taken != 0;
    };
    for (int s = 0; s < 64; ++s) {
        const uint8_t c = b.sq[s];
        if (!c || IsWhite(c) != white)
            continue;
        const int kind = c & KIND_MASK;
        if (kind == KIND_KING || kind == KIND_KNIGHT) {
            for (const auto& d : kind == KIND_KING ? KING_STEPS : KNIGHT_STEPS) {
                const int t = Step(s, d[0], d[1]);
                if (t >= 0)
                    tryMove(s, t);
            }
            continue;
        }
        for (int i = kind == KIND_BISHOP ? 4 : 0; i < (kind == KIND_ROOK ? 4 : 8); ++i)
            for (int t = Step(s, KING_STEPS[i][0], KING_STEPS[i][1]); t >= 0; t = Step(t, KING_STEPS[i][0], KING_STEPS[i][1])) {
                if (b.sq[t] && IsWhite(b.sq[t]) == white)
                    break;
                if (tryMove(s, t) || b.sq[t])
                    break;
            }
    }
    return n;
}

int LetterRank(uint8_t code)
{
    return static_cast<int>(std::strchr(TYPE_LETTERS, LetterOfPieceCode(code)) - TYPE_LETTERS);
}

// The placement of a board: men in letter order, equal men by square.
TTablePlacement PlacementOfBoard(const TGenBoard& b)
{
    TTablePlacement p;
    p.m_whiteKing = static_cast<uint8_t>(b.wk);
    p.m_blackKing = static_cast<uint8_t>(b.bk);
    for (int s = 0; s < 64; ++s) {
        const uint8_t c = b.sq[s];
        if (!c || (c & KIND_MASK) == KIND_KING)
            continue;
        int i = p.m_nMen++;
        while (i > 0 && LetterRank(p.m_code[i - 1]) > LetterRank(c)) {
            p.m_code[i] = p.m_code[i - 1];
            p.m_square[i] = p.m_square[i - 1];
            --i;
        }
        p.m_code[i] = c;
        p.m_square[i] = static_cast<uint8_t>(s);
    }
    return p;
}

std::string LettersOf(const TTablePlacement& p)
{
    std::string s;
    for (int i = 0; i < p.m_nMen; ++i)
        s += LetterOfPieceCode(p.m_code[i]);
    return s;
}

TGenBoard BoardOf(const TTablePlacement& p)
{
    TGenBoard b{};
    b.wk = p.m_whiteKing;
    b.bk = p.m_blackKing;
    b.sq[b.wk] = WHITE_KING;
    b.sq[b.bk] = BLACK_KING;
    for (int i = 0; i < p.m_nMen; ++i)
        b.sq[p.m_square[i]] = p.m_code[i];
    return b;
}

// The finished tables of the smaller types, asked for once each.
class TSubTables {
public:
    explicit TSubTables(std::function<const TTableData*(const std::string&)> source) : m_source(std::move(source)) {}

    const TTableData* SubTable(const std::string& letters)
    {
        std::lock_guard lock(m_subMutex);
        auto it = m_subs.find(letters);
        if (it != m_subs.end())
            return it->second;
        const TTableData* t = m_source ? m_source(letters) : nullptr;
        m_subs.emplace(letters, t);
        return t;
    }

    // White to move after a capture: the mate length of a smaller type.
    int SubValue(const TTablePlacement& p)
    {
        bool whiteMen = false;
        for (int i = 0; i < p.m_nMen; ++i)
            whiteMen |= IsWhite(p.m_code[i]);
        if (!whiteMen)
            return 0;
        const std::string letters = LettersOf(p);
        const TTableData* t = SubTable(letters);
        if (!t)
            throw std::runtime_error("No global register found for position type " + letters);
        const uint8_t v = t->ValueOf(p);
        if (v == TTableData::UNKNOWN)
            throw std::runtime_error("The table of " + letters + " holds no answer for a position");
        return v;
    }

private:
    std::function<const TTableData*(const std::string&)> m_source;
    std::mutex m_subMutex;
    std::map<std::string, const TTableData*> m_subs; // under m_subMutex
};

class TGenerator {
public:
    TGenerator(const std::string& letters, const TTableGeneration& run)
        : m_run(run), m_subTables(run.m_subTable), m_index(letters), m_w(m_index.Count(), 0), m_b(m_index.Count(), 0)
    {
    }

    std::unique_ptr<TTableData> Run()
    {
        int longestSub = 0;
        for (const std::string& sub : SubTypesOf(m_index.Letters()))
            if (const TTableData* t = m_subTables.SubTable(sub))
                longestSub = std::max<int>(longestSub, t->LongestMate());
        ForAll([&](uint64_t i) { Init(i); });
        for (int n = 1;; ++n) {
            if (n > MAX_MOVES)
                throw std::runtime_error("Mates longer than " + std::to_string(MAX_MOVES) + " moves do not fit the table");
            std::atomic<uint64_t> lost{0}, mates{0};
            if (n > 1)
                ForAll([&](uint64_t j) {
                    if (m_b[j] == B_OPEN && BlackLostWithin(j, n))
                        lost.fetch_add(1, std::memory_order_relaxed);
                });
            ForAll([&](uint64_t i) {
                if (m_w[i] == 0 && WhiteMatesIn(i, n))
                    mates.fetch_add(1, std::memory_order_relaxed);
            });
            if (m_run.m_progress)
                m_run.m_progress(n, mates.load());
            // A capture may still lead to a longer mate of a smaller type.
            if (lost.load() == 0 && mates.load() == 0 && n > longestSub + 1)
                break;
        }
        auto table = std::make_unique<TTableData>(m_index.Letters());
        std::vector<uint8_t>& v = table->Values();
        v.resize(m_w.size());
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = m_w[i] == W_ILLEGAL ? 0 : m_w[i];
        v[0] = m_index.HasPawns() ? TTableData::FLAG_PAWNS_ON_48 : 0;
        return table;
    }

private:
    template <class F>
    void ForAll(F&& body)
    {
        platform::ParallelFor(0, static_cast<int64_t>(m_index.Count()), m_run.m_nThreads, [&](int64_t i) {
            if (m_run.m_pStop && (i & 4095) == 0 && m_run.m_pStop->load(std::memory_order_relaxed))
                throw TStopped{};
            body(static_cast<uint64_t>(i));
        });
    }

    void Init(uint64_t i)
    {
        TTablePlacement p;
        if (!m_index.PlacementOf(i, p)) {
            m_w[i] = W_ILLEGAL;
            m_b[i] = B_ILLEGAL;
            return;
        }
        TGenBoard b = BoardOf(p);
        if (Attacked(b, b.bk, true))
            m_w[i] = W_ILLEGAL;
        if (Attacked(b, b.wk, false)) {
            m_b[i] = B_ILLEGAL;
            return;
        }
        TGenMove moves[128];
        if (LegalMoves(b, false, moves) == 0)
            m_b[i] = Attacked(b, b.bk, true) ? 1 : B_DRAWN;
    }

    // Black to move at b: every reply leads to a mate within n - 1 moves
    // (Black mated counts as lost).
    bool BlackLostAt(TGenBoard& b, int n)
    {
        TGenMove moves[128];
        const int count = LegalMoves(b, false, moves);
        if (count == 0)
            return Attacked(b, b.bk, true);
        for (int k = 0; k < count; ++k) {
            const TPlayed played(b, moves[k]);
            const int v = WhiteValue(b);
            if (v == 0 || v > n - 1)
                return false;
        }
        return true;
    }

    // White to move: the mate length in moves, from this table while it
    // is generated (values of earlier levels) or from a smaller one.
    int WhiteValue(const TGenBoard& b)
    {
        const TTablePlacement p = PlacementOfBoard(b);
        if (p.m_nMen != m_index.Letters().size())
            return m_subTables.SubValue(p);
        const uint8_t v = m_w[m_index.IndexOf(p)];
        return v == W_ILLEGAL ? 0 : v;
    }

    bool BlackLostWithin(uint64_t j, int n)
    {
        TTablePlacement p;
        m_index.PlacementOf(j, p);
        TGenBoard b = BoardOf(p);
        if (!BlackLostAt(b, n))
            return false;
        m_b[j] = static_cast<uint8_t>(n);
        return true;
    }

    bool WhiteMatesIn(uint64_t i, int n)
    {
        TTablePlacement p;
        m_index.PlacementOf(i, p);
        TGenBoard b = BoardOf(p);
        TGenMove moves[128];
        const int count = LegalMoves(b, true, moves);
        for (int k = 0; k < count; ++k) {
            const TPlayed played(b, moves[k]);
            bool mates;
            if (played.Captures()) {
                mates = BlackLostAt(b, n);
            } else {
                const uint8_t v = m_b[m_index.IndexOf(PlacementOfBoard(b))];
                mates = v != B_OPEN && v <= n && v != B_DRAWN && v != B_ILLEGAL;
            }
            if (mates) {
                m_w[i] = static_cast<uint8_t>(n);
                return true;
            }
        }
        return false;
    }

    const TTableGeneration& m_run;
    TSubTables m_subTables;
    TTableIndex m_index;
    std::vector<uint8_t> m_w, m_b;
};

// Checks every stored length against the lengths one move away: White to
// move mates in v when some move leaves Black only replies into positions
// of stored lengths 1 .. v - 1 (or mated), with v the least such.
class TVerifier {
public:
    TVerifier(TTableData& table, const TTableGeneration& run) : m_table(table), m_run(run), m_subTables(run.m_subTable) {}

    // The faults of one round; with bFix the stored values are replaced by
    // the ones found once the round is over.
    std::vector<std::pair<uint64_t, uint8_t>> Round()
    {
        const TTableIndex& index = m_table.Index();
        std::mutex mutex;
        std::vector<std::pair<uint64_t, uint8_t>> faults; // under mutex
        platform::ParallelFor(1, static_cast<int64_t>(index.Count()), m_run.m_nThreads, [&](int64_t i) {
            if (m_run.m_pStop && (i & 4095) == 0 && m_run.m_pStop->load(std::memory_order_relaxed))
                throw TStopped{};
            TTablePlacement p;
            if (!index.PlacementOf(static_cast<uint64_t>(i), p))
                return;
            TGenBoard b = BoardOf(p);
            if (Attacked(b, b.bk, true))
                return;
            const uint8_t found = Found(b);
            if (found != m_table.Values()[static_cast<size_t>(i)]) {
                std::lock_guard lock(mutex);
                faults.emplace_back(static_cast<uint64_t>(i), found);
            }
        });
        std::sort(faults.begin(), faults.end());
        return faults;
    }

private:
    int StoredWhiteValue(const TGenBoard& b)
    {
        const TTablePlacement p = PlacementOfBoard(b);
        if (p.m_nMen != m_table.Index().Letters().size())
            return m_subTables.SubValue(p);
        const uint8_t v = m_table.ValueOf(p);
        return v == TTableData::UNKNOWN ? 0 : v;
    }

    uint8_t Found(TGenBoard& b)
    {
        TGenMove moves[128], replies[128];
        const int count = LegalMoves(b, true, moves);
        int best = 0;
        for (int k = 0; k < count; ++k) {
            const TPlayed played(b, moves[k]);
            const int n = LegalMoves(b, false, replies);
            int worst = 0; // the longest reply, in moves after it
            bool lost = n > 0 || Attacked(b, b.bk, true);
            for (int r = 0; r < n && lost; ++r) {
                const TPlayed reply(b, replies[r]);
                const int v = StoredWhiteValue(b);
                lost = v > 0;
                worst = std::max(worst, v);
            }
            if (lost && (best == 0 || worst + 1 < best))
                best = worst + 1;
        }
        return static_cast<uint8_t>(best > MAX_MOVES ? 0 : best);
    }

    TTableData& m_table;
    const TTableGeneration& m_run;
    TSubTables m_subTables;
};

} // namespace

std::vector<std::string> SubTypesOf(const std::string& letters)
{
    std::set<std::string> seen;
    std::vector<std::string> order;
    std::vector<std::string> todo{letters};
    while (!todo.empty()) {
        const std::string t = todo.back();
        todo.pop_back();
        for (size_t i = 0; i < t.size(); ++i) {
            std::string s = t;
            s.erase(i, 1);
            if (s.empty() || s.find_first_of("QRBNP") == std::string::npos || !seen.insert(s).second)
                continue;
            order.push_back(s);
            todo.push_back(s);
        }
    }
    std::sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : TypeNumberOfLetters(a) < TypeNumberOfLetters(b);
    });
    return order;
}

std::unique_ptr<TTableData> GenerateTable(const std::string& letters, const TTableGeneration& run, std::string& error)
{
    if (letters.empty() || letters.size() > static_cast<size_t>(MAX_TYPE_LETTERS) || TypeNumberOfLetters(letters) == 0) {
        error = "Not a position type: " + letters;
        return nullptr;
    }
    if (letters.find_first_of("Pp") != std::string::npos) {
        error = "Tables of types with pawns cannot be generated here: " + letters;
        return nullptr;
    }
    try {
        TGenerator generator(letters, run);
        return generator.Run();
    } catch (const TStopped&) {
        error = "Cancelled";
    } catch (const std::exception& e) {
        error = std::string("An error occurred during data generation.\n") + e.what();
    }
    return nullptr;
}

TTableVerification VerifyTable(TTableData& table, const TTableGeneration& run, bool bFix)
{
    TTableVerification result;
    try {
        TVerifier verifier(table, run);
        auto faults = verifier.Round();
        result.m_nFaults = faults.size();
        result.m_firstFaults.assign(faults.begin(), faults.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(faults.size(), 16)));
        // A wrong value misleads the check of the positions before it: fix
        // and check again until the table agrees with itself.
        for (int round = 0; bFix && !faults.empty() && round < 8; ++round) {
            for (const auto& [index, value] : faults)
                table.Values()[index] = value;
            result.m_nFixed += faults.size();
            faults = verifier.Round();
        }
        result.m_nLeft = faults.size();
    } catch (const TStopped&) {
        result.m_error = "Cancelled";
    } catch (const std::exception& e) {
        result.m_error = std::string("Check failed because of the following reason:\n") + e.what();
    }
    return result;
}
