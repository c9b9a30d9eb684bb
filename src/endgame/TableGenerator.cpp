#include "endgame/TableGenerator.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "board/nodetests/MaterialQuickVerdict.h"
#include "endgame/GenerationErrors.h"
#include "endgame/GeneratorBoard.h"
#include "endgame/MaxMate.h"
#include "endgame/TableType.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"

using namespace generator_board;

namespace {

// Counts of the men of a board in the order of the type letters.
struct TMen {
    uint8_t count[10] = {};
    int white = 0, black = 0;
};

int LetterIndexOfCode(uint8_t code)
{
    const char letter = LetterOfPieceCode(code);
    const char* p = letter ? std::strchr(TYPE_LETTERS, letter) : nullptr;
    return p ? static_cast<int>(p - TYPE_LETTERS) : -1;
}

TMen MenOf(const TGenBoard& b)
{
    TMen m;
    for (int s = 0; s < 64; ++s) {
        const uint8_t c = b.sq[s];
        if (!c || (c & KIND_MASK) == KIND_KING)
            continue;
        const int i = LetterIndexOfCode(c);
        if (i >= 0)
            ++m.count[i];
        (IsWhiteCode(c) ? m.white : m.black) += 1;
    }
    return m;
}

uint64_t TypeNumberOf(const TMen& m)
{
    uint64_t n = 0;
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < m.count[i]; ++k)
            n = n * 16 + static_cast<uint64_t>(i + 1);
    return n << 1;
}

std::string LettersOf(const TMen& m)
{
    std::string s;
    for (int i = 0; i < 10; ++i)
        s.append(m.count[i], TYPE_LETTERS[i]);
    return s;
}

int MaterialQuickResult(const TMen& m)
{
    TMaterialCounts counts;
    uint8_t* fields[10] = {&counts.m_nWhiteQueens, &counts.m_nWhiteRooks,  &counts.m_nWhiteBishops, &counts.m_nWhiteKnights,
                           &counts.m_nWhitePawns,  &counts.m_nBlackQueens, &counts.m_nBlackRooks,   &counts.m_nBlackBishops,
                           &counts.m_nBlackKnights, &counts.m_nBlackPawns};
    for (int i = 0; i < 10; ++i)
        *fields[i] = m.count[i];
    return TableMaterialResult(counts);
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

bool IsPawnDoubleStep(const TGenMove& m) { return (m.flags & GEN_DOUBLE_STEP) != 0; }

// The lookups of the generator's tests: the register being built (or the
// finished one verified), the tables of the other types, and the entries
// of the built register as the levels leave them.
class TLookups {
public:
    TLookups(const TGlobalRegister& table, const TSubTypeTables& subs, bool bGenerating)
        : m_table(table), m_subs(subs), m_bGenerating(bGenerating), m_b2Bit(table.m_b2Bit != 0),
          m_pData(table.PlainData()), m_typeNumber(TypeNumberOfLetters(table.GetTypeString()))
    {
    }

    uint8_t Entry(uint64_t i) const { return std::atomic_ref<uint8_t>(m_pData[m_b2Bit ? i / 4 : i]).load(std::memory_order_relaxed); }

    // Black to move at index i of the built table is marked lost.
    bool BlackLost(uint64_t i) const
    {
        const uint8_t e = Entry(i);
        return m_b2Bit ? ((e >> (2 * (i % 4))) & 2) != 0 : (e & 0x80) != 0;
    }

    uint64_t IndexIn(const TGlobalRegister& reg, const TGenBoard& b) const
    {
        uint64_t index = 0;
        if (!reg.TryIndexOfSquares(b.sq, b.wk, b.bk, index))
            throw std::runtime_error("No index of a position of type " + reg.GetTypeString());
        return index;
    }

    // White to move: the mate length in plies the tables give (0 none).
    int WhitePlies(const TGenBoard& b, const TMen& men) const
    {
        if (MaterialQuickResult(men) == 0)
            return 0;
        const uint64_t t = TypeNumberOf(men);
        if (t == m_typeNumber)
            return SameTypeWhitePlies(IndexIn(m_table, b));
        const TGlobalRegister* reg = m_subs.Find(t);
        if (!reg)
            throw std::runtime_error("No global register found for position type " + LettersOf(men));
        return PliesOf(*reg, IndexIn(*reg, b));
    }

    // The same for a position of the type of reg (the built table or a
    // finished one).
    int WhitePliesIn(const TGlobalRegister* reg, const TGenBoard& b) const
    {
        if (reg == &m_table)
            return SameTypeWhitePlies(IndexIn(m_table, b));
        return PliesOf(*reg, IndexIn(*reg, b));
    }

    const TGlobalRegister& Table() const { return m_table; }
    const TSubTypeTables& Subs() const { return m_subs; }

private:
    static int PliesOf(const TGlobalRegister& reg, uint64_t index)
    {
        const uint16_t v = reg.IsMateByIndexValue(index);
        return v == TABLE_NO_ANSWER ? 0 : static_cast<int16_t>(v);
    }

    int SameTypeWhitePlies(uint64_t i) const
    {
        if (!m_bGenerating)
            return PliesOf(m_table, i);
        const uint8_t e = Entry(i);
        if (m_b2Bit)
            return ((e >> (2 * (i % 4))) & 1) ? 1 : 0; // a mate found at an earlier level
        const int v = e & 0x7F;
        return v == 0x7F || v == 0 ? 0 : 2 * v - 1;
    }

    const TGlobalRegister& m_table;
    const TSubTypeTables& m_subs;
    bool m_bGenerating;
    bool m_b2Bit;
    uint8_t* m_pData;
    uint64_t m_typeNumber;
};

// Black to move at b with A plies left: every reply leads to a White-to-move
// position mated within A - 1 plies (Black mated counts).  reg: the table
// of b's type whose entries answer the replies of that type; null in the
// full-index form, where every reply is looked up by its own type.
bool DefenceTest(const TLookups& look, TGenBoard& b, const TGlobalRegister* reg, int A)
{
    TGenMove replies[MAX_GEN_MOVES];
    const int n = PseudoMoves(b, false, replies);
    int legal = 0;
    for (int k = 0; k < n; ++k) {
        const TGenMove& r = replies[k];
        const TPlayed played(b, r);
        if (!played.Legal())
            continue;
        ++legal;
        const TMen men = MenOf(b);
        if (MaterialQuickResult(men) == 0)
            return false;
        const int f = reg && !played.Captures() && !r.promo ? look.WhitePliesIn(reg, b) : look.WhitePlies(b, men);
        if (f > 0 && f <= A - 1)
            continue;
        // The reply holds unless White takes the pawn en passant in time.
        if (!IsPawnDoubleStep(r) || A - 1 < 1)
            return false;
        const bool bLost =
            AnyEnPassant(b, r.to, true, [&] { return A == 2 ? BlackMated(b) : DefenceTest(look, b, nullptr, A - 1); });
        if (!bLost)
            return false;
    }
    return legal > 0 || BlackInCheck(b);
}

// White's only man is a new bishop or knight: a few material cases are
// decided here, since tables of such types are not kept.  1 mates, 0 fails,
// -1 go on with the table of the type.
int MinorPromotionCase(TGenBoard& b, const TGenMove& m, const TMen& men)
{
    const int kind = m.promo & KIND_MASK;
    if (kind != KIND_BISHOP && kind != KIND_KNIGHT)
        return -1;
    if (men.white != 1)
        return -1;
    if (men.black == 0)
        return 0;
    if (men.black == 1) {
        if (kind == KIND_KNIGHT && men.count[9] == 1)
            return -1;
        return BlackMated(b) ? 1 : 0;
    }
    if (men.black == 2 && kind == KIND_BISHOP && (men.count[5] + men.count[6]) > 0) {
        if (BlackMated(b))
            return 1;
        // Every reply allows a mate at once.
        TGenMove replies[MAX_GEN_MOVES];
        const int n = PseudoMoves(b, false, replies);
        int legal = 0;
        for (int k = 0; k < n; ++k) {
            const TPlayed played(b, replies[k]);
            if (!played.Legal())
                continue;
            ++legal;
            if (!MateInOne(b))
                return 0;
        }
        return legal > 0 ? 3 : 0;
    }
    return -1;
}

// White to move at b (index i of the built table, level L odd): White mates
// within L plies.
bool MateTest(const TLookups& look, TGenBoard& b, int L)
{
    if (L == 1)
        return MateInOne(b);
    TGenMove moves[MAX_GEN_MOVES];
    const int n = PseudoMoves(b, true, moves);
    for (int k = 0; k < n; ++k) {
        const TGenMove& m = moves[k];
        const TPlayed played(b, m);
        if (!played.Legal())
            continue;
        bool ok;
        if (!m.promo && !played.Captures()) {
            ok = look.BlackLost(look.IndexIn(look.Table(), b));
        } else if (!m.promo) {
            ok = DefenceTest(look, b, nullptr, L - 1);
        } else {
            const TMen men = MenOf(b);
            const int special = MinorPromotionCase(b, m, men);
            if (special > 0)
                return true;
            if (special == 0)
                continue;
            if (MaterialQuickResult(men) == 0)
                continue;
            const TGlobalRegister* reg = look.Subs().Find(TypeNumberOf(men));
            if (!reg)
                throw std::runtime_error("No global register found for position type " + LettersOf(men));
            ok = DefenceTest(look, b, reg, L - 1);
        }
        if (!ok)
            continue;
        if (!IsPawnDoubleStep(m))
            return true;
        // Black's en passant capture must be answered within L - 2 plies.
        const bool bAnswered = !AnyEnPassant(b, m.to, false, [&] {
            const TMen men = MenOf(b);
            const int v = MaterialQuickResult(men) == 0 ? 0 : look.WhitePlies(b, men);
            return !(v > 0 && v <= L - 2);
        });
        if (bAnswered)
            return true;
    }
    return false;
}

// One worker's walk of one level.
class TLevelWorker {
public:
    TLevelWorker(TGlobalRegister& built, const TLookups& look, uint16_t L, std::atomic<uint8_t>& allMates,
                 std::atomic<uint64_t>& newMates)
        : m_built(built), m_look(look), m_L(L), m_allMates(allMates), m_newMates(newMates),
          m_pData(built.PlainData()), m_b2Bit(built.m_b2Bit != 0)
    {
    }

    void Step(uint64_t i)
    {
        if (m_b2Bit)
            StepTwoBit(i);
        else
            StepByte(i);
    }

private:
    void Store(uint64_t i, uint8_t v) { std::atomic_ref<uint8_t>(m_pData[i]).store(v, std::memory_order_relaxed); }

    // The position of the index; false for none (both kings in check too).
    bool Prepare(uint64_t i, TGenBoard& b) const
    {
        TTablePlacement p;
        if (!m_built.PlacementOfIndex(i, p))
            return false;
        b = BoardOf(p);
        return !(WhiteInCheck(b) && BlackInCheck(b));
    }

    void StepByte(uint64_t i)
    {
        const uint8_t e = m_look.Entry(i);
        const bool bWhiteLevel = (m_L & 1) != 0;
        if (m_L == 255) {
            if ((e & 0x7F) == 0x7F)
                Store(i, 0);
            else if (e & 0x80)
                Store(i, e & 0x7F);
            return;
        }
        if (bWhiteLevel ? (e & 0x7F) != 0x7F : (e & 0x80) != 0)
            return;
        TGenBoard b;
        if (!Prepare(i, b)) {
            Store(i, 0);
            return;
        }
        if (bWhiteLevel ? BlackInCheck(b) : WhiteInCheck(b))
            return;
        if (bWhiteLevel ? MateTest(m_look, b, m_L) : DefenceTest(m_look, b, &m_built, m_L)) {
            Store(i, static_cast<uint8_t>(bWhiteLevel ? (e & 0x80) + m_L / 2 + 1 : e | 0x80));
            m_newMates.fetch_add(1, std::memory_order_relaxed);
        } else {
            m_allMates.store(0, std::memory_order_relaxed);
        }
    }

    void StepTwoBit(uint64_t i)
    {
        const bool bWhiteLevel = (m_L & 1) != 0;
        const uint8_t bit = bWhiteLevel ? 1 : 2;
        if ((m_look.Entry(i) >> (2 * (i % 4))) & bit)
            return;
        TGenBoard b;
        if (!Prepare(i, b) || (bWhiteLevel ? BlackInCheck(b) : WhiteInCheck(b)))
            return;
        if (bWhiteLevel ? MateTest(m_look, b, m_L) : DefenceTest(m_look, b, &m_built, m_L)) {
            m_built.SetMateByIndex(i, bit);
            if (bWhiteLevel && !SetBitData(m_built, i, static_cast<uint16_t>(m_L / 2 + 1)))
                throw std::runtime_error("Error in Generate_MainLoop2 in call to SetBitData()");
            m_newMates.fetch_add(1, std::memory_order_relaxed);
        } else {
            m_allMates.store(0, std::memory_order_relaxed);
        }
    }

    TGlobalRegister& m_built;
    const TLookups& m_look;
    uint16_t m_L;
    std::atomic<uint8_t>& m_allMates;
    std::atomic<uint64_t>& m_newMates;
    uint8_t* m_pData;
    bool m_b2Bit;
};

// Types one change away: a man taken (any colour) or a pawn promoted.
std::vector<std::string> OneChange(const std::string& letters)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < letters.size(); ++i) {
        std::string s = letters;
        s.erase(i, 1);
        out.push_back(s);
        if (letters[i] == 'P' || letters[i] == 'p')
            for (char promo : std::string(letters[i] == 'P' ? "QRBN" : "qrbn")) {
                std::string t = s + promo;
                std::string normal, error;
                if (NormalizeTypeText(t, normal, error))
                    out.push_back(normal);
            }
    }
    return out;
}

// The type needs a table: White keeps a man that can mate.
bool NeedsTable(const std::string& letters)
{
    TMen m;
    for (char c : letters) {
        const char* p = std::strchr(TYPE_LETTERS, c);
        if (!p)
            return false;
        ++m.count[p - TYPE_LETTERS];
        (std::isupper(static_cast<unsigned char>(c)) ? m.white : m.black) += 1;
    }
    return !letters.empty() && MaterialQuickResult(m) != 0;
}

} // namespace

TSubTypeTables::TSubTypeTables(const std::string& letters) : m_letters(letters)
{
    std::set<std::string> seen{letters};
    std::vector<std::string> frontier{letters};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<std::string> next;
        for (const std::string& t : frontier)
            for (const std::string& s : OneChange(t))
                if (seen.insert(s).second)
                    next.push_back(s);
        frontier = std::move(next);
    }
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const std::string& s : seen) {
        if (s == letters || !NeedsTable(s))
            continue;
        const uint64_t t = TypeNumberOfLetters(s);
        if (TGlobalRegisterUse use = manager.Request(t, false))
            m_tables.emplace(t, std::move(use));
    }
}

TGlobalRegister* TSubTypeTables::Find(uint64_t typeNumber) const
{
    const auto it = m_tables.find(typeNumber);
    return it == m_tables.end() ? nullptr : it->second.Get();
}

int TSubTypeTables::LongestSubTypeMate() const
{
    return GetMaxMateOfSubTypes(m_letters);
}

TLevelResult RunGenerationLevel(TGlobalRegister& built, const TSubTypeTables& subs, uint16_t L, unsigned nThreads,
                                const std::atomic<uint8_t>* pCommand, const std::function<void(uint64_t index)>& visit,
                                const TLevelProgress& progress)
{
    const unsigned T = nThreads ? nThreads : std::max(1u, platform::GetLogicalProcessorCount());
    const uint64_t count = built.GetElementCount();
    const TLookups look(built, subs, true);
    std::atomic<uint8_t> allMates{1}, cancel{0};
    std::atomic<uint64_t> newMates{0};
    std::vector<int8_t> results(T, -2);
    const auto walk = [&](unsigned t) -> int8_t {
        TLevelWorker worker(built, look, L, allMates, newMates);
        for (uint64_t i = t; i < count; i += T) {
            while (pCommand && pCommand->load(std::memory_order_relaxed) != 0) {
                if (pCommand->load(std::memory_order_relaxed) == 3)
                    return -1;
                platform::SleepMs(100);
            }
            if (cancel.load(std::memory_order_relaxed))
                return 0;
            try {
                if (visit)
                    visit(i);
                worker.Step(i);
                // The interleaved walk keeps worker 0's index near the level's share done.
                if (t == 0 && (i & 1023) == 0 && progress.pReport != nullptr && progress.pPace->Due())
                    (*progress.pReport)(TPrecalcProgress{static_cast<int16_t>((L - 1) / 2 + 1),
                                                         static_cast<double>(i) * 100.0 / static_cast<double>(count),
                                                         (L & 1) == 0,
                                                         static_cast<int16_t>((2 * progress.nSubTypeMate - 1) / 2 + 1)});
            } catch (const std::exception& e) {
                AddGenerationError(e.what());
                return 0;
            } catch (const std::string& s) {
                AddGenerationError(s);
                return 0;
            }
        }
        return 1;
    };
    const auto run = [&](unsigned t) {
        results[t] = walk(t);
        if (results[t] == 0)
            cancel.store(1);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < T; ++t)
        threads.emplace_back(run, t);
    run(0);
    for (std::thread& thread : threads)
        thread.join();
    TLevelResult result;
    for (int8_t r : results)
        if (r <= 0)
            result.m_nResult = r;
    result.m_nNewMates = newMates.load();
    result.m_bAllExaminedWereMates = allMates.load() != 0;
    return result;
}

int TableMaterialResult(const TMaterialCounts& counts)
{
    return MaterialQuickVerdict(counts) == TMaterialVerdict::NoMatePossible ? 0 : 255;
}

std::vector<std::string> SubTypesOf(const std::string& letters)
{
    std::set<std::string> seen;
    std::vector<std::string> todo{letters};
    while (!todo.empty()) {
        const std::string t = todo.back();
        todo.pop_back();
        for (const std::string& s : OneChange(t))
            if (s != letters && NeedsTable(s) && seen.insert(s).second)
                todo.push_back(s);
    }
    std::vector<std::string> order(seen.begin(), seen.end());
    const auto pawns = [](const std::string& s) { return std::count_if(s.begin(), s.end(), [](char c) { return c == 'P' || c == 'p'; }); };
    std::sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        if (a.size() != b.size())
            return a.size() < b.size();
        if (pawns(a) != pawns(b))
            return pawns(a) < pawns(b);
        return TypeNumberOfLetters(a) < TypeNumberOfLetters(b);
    });
    return order;
}
