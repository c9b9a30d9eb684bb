#include "endgame/CustomFilling.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "board/node/Chessboard.h"
#include "endgame/CustomType.h"
#include "endgame/GeneratorBoard.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/MaxMate.h"
#include "endgame/TableFileIo.h"
#include "endgame/TableIntegrity.h"
#include "endgame/TableType.h"
#include "platform/FileBackups.h"
#include "platform/MessageBox.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"
#include "settings/LangText.h"

using namespace generator_board;

namespace {

namespace fs = std::filesystem;

TGenBoard GenBoardOf(const uint8_t* squares)
{
    TGenBoard b{};
    for (int s = 0; s < 64; ++s) {
        b.sq[s] = squares[s];
        if (squares[s] == WHITE_KING)
            b.wk = s;
        if (squares[s] == BLACK_KING)
            b.bk = s;
    }
    return b;
}

TChessboard ChessboardOf(const TGenBoard& g)
{
    TChessboard b;
    std::copy(g.sq, g.sq + 64, b.m_squares);
    b.RecountPieces(false);
    return b;
}

// Black's replies: the moves of the black men and, out of check in the game
// where Black may pass, the pass (from = to = the black king's square).  out
// holds MAX_GEN_MOVES + 1 moves.
int BlackReplies(const TGenBoard& b, bool bPasses, TGenMove* out)
{
    int n = PseudoMoves(b, false, out);
    if (bPasses && !BlackInCheck(b))
        out[n++] = {static_cast<uint8_t>(b.bk), static_cast<uint8_t>(b.bk), 0, 0};
    return n;
}

struct TCount {
    int white = 0, black = 0;
    uint8_t whiteKinds[8] = {}, blackKinds[8] = {};
    int nWhite(uint8_t kind) const
    {
        int n = 0;
        for (int i = 0; i < white; ++i)
            n += whiteKinds[i] == kind;
        return n;
    }
    int nBlack(uint8_t kind) const
    {
        int n = 0;
        for (int i = 0; i < black; ++i)
            n += blackKinds[i] == kind;
        return n;
    }
};

TCount CountMen(const TGenBoard& b)
{
    TCount c;
    for (uint8_t code : b.sq) {
        if (!code || (code & KIND_MASK) == KIND_KING)
            continue;
        if (IsWhiteCode(code)) {
            if (c.white < 8)
                c.whiteKinds[c.white] = code & KIND_MASK;
            ++c.white;
        } else {
            if (c.black < 8)
                c.blackKinds[c.black] = code & KIND_MASK;
            ++c.black;
        }
    }
    return c;
}

bool OnEdge(int s)
{
    const int f = s & 7, r = s >> 3;
    return f == 0 || f == 7 || r == 0 || r == 7;
}

// White to move mates within two moves (bPasses: Black may pass).
bool MateInTwo(TGenBoard& b, bool bPasses)
{
    TGenMove moves[MAX_GEN_MOVES];
    const int n = PseudoMoves(b, true, moves);
    for (int k = 0; k < n; ++k) {
        const TPlayed played(b, moves[k]);
        if (!played.Legal())
            continue;
        TGenMove replies[MAX_GEN_MOVES + 1];
        const int m = BlackReplies(b, bPasses, replies);
        int legal = 0;
        bool bHolds = false;
        for (int r = 0; r < m && !bHolds; ++r) {
            const TPlayed reply(b, replies[r]);
            if (!reply.Legal())
                continue;
            ++legal;
            bHolds = !MateInOne(b);
        }
        if (!bHolds && (legal > 0 || BlackInCheck(b)))
            return true;
    }
    return false;
}

// The tests of a custom type's filling: the table being filled and the
// tables of the types its positions turn into.
class TFixedTests {
public:
    TFixedTests(const TGlobalRegister& reg, const std::set<uint8_t>& blocked)
        : m_reg(reg), m_E(blocked), m_bPasses(reg.m_bBlackPasses != 0)
    {
    }

    bool Fixed(int s) const { return m_reg.m_FixedSquares.count(static_cast<uint8_t>(s)) != 0; }
    bool Enterable(int s) const { return !Fixed(s) || m_E.count(static_cast<uint8_t>(s)) != 0; }

    // White to move at b: a mate within n moves.
    bool FindMateByGlobalRegister(TGenBoard& b, int n)
    {
        if (n == 1)
            return MateInOne(b);
        TGenMove moves[MAX_GEN_MOVES];
        const int count = PseudoMoves(b, true, moves);
        for (int k = 0; k < count; ++k) {
            const TGenMove& m = moves[k];
            if (Fixed(m.from) || !Enterable(m.to))
                continue;
            const TPlayed played(b, m);
            if (!played.Legal())
                continue;
            // A man a fixed black man would have to leave its square to take
            // is not put there, unless the move uncovers a check.
            if (!IsCheckByAnotherMan(b, m.to) && IsSquareAttackedFromFixedSquare(b, m.to))
                continue;
            if (CheckDefencesWithFixedSquares(b, n))
                return true;
        }
        return false;
    }

    // Black's double step to `to`, answered by White's en passant capture
    // (left pawn first): the line wins in time.  n counts White's moves from
    // the one before the step on, so at n = 2 the capture is White's last
    // move and must mate on the spot, a mate as the mate in one judges it
    // (a fixed black man's reply counts too).
    bool EnPassantWins(TGenBoard& b, int to, int n)
    {
        for (int dx : {-1, 1}) {
            const int beside = Step(to, dx, 0);
            if (beside < 0 || b.sq[beside] != WHITE_PAWN || Fixed(beside))
                continue;
            const TGenMove ep{static_cast<uint8_t>(beside), static_cast<uint8_t>(to + 8), 0, GEN_EN_PASSANT};
            const TPlayed capture(b, ep);
            if (!capture.Legal())
                continue;
            if (n == 2 ? BlackMated(b) : CheckDefencesWithFixedSquares(b, n - 1))
                return true;
        }
        return false;
    }

private:
    bool HasFreeWhiteMan(const TGenBoard& b) const
    {
        for (int s = 0; s < 64; ++s)
            if (b.sq[s] && IsWhiteCode(b.sq[s]) && !Fixed(s))
                return true;
        return false;
    }

    bool IsSquareAttackedFromFixedSquare(TGenBoard& b, int s) const
    {
        TGenMove replies[MAX_GEN_MOVES];
        const int n = PseudoMoves(b, false, replies);
        for (int k = 0; k < n; ++k) {
            if (replies[k].to != s || !Fixed(replies[k].from))
                continue;
            const TPlayed played(b, replies[k]);
            if (played.Legal())
                return true;
        }
        return false;
    }

    // Black to move: every reply leads to a mate within n - 1 moves.
    bool CheckDefencesWithFixedSquares(TGenBoard& b, int n)
    {
        TGenMove replies[MAX_GEN_MOVES + 1];
        const int count = BlackReplies(b, m_bPasses, replies);
        int legal = 0;
        for (int k = 0; k < count; ++k) {
            const TGenMove& r = replies[k];
            if (Fixed(r.from) || !Enterable(r.to))
                continue;
            const TPlayed played(b, r);
            if (!played.Legal())
                continue;
            const TCount c = CountMen(b);
            const int N = c.white + c.black;
            if (N == 0 || !HasFreeWhiteMan(b))
                return false; // fixed men never move: no mate is left

            if (N == 1 && !(c.white == 1 && (c.whiteKinds[0] == KIND_QUEEN || c.whiteKinds[0] == KIND_ROOK ||
                                             c.whiteKinds[0] == KIND_PAWN)))
                return false;
            ++legal;
            if (ReplyLoses(b, c, n))
                continue;
            if (!(r.flags & GEN_DOUBLE_STEP) || !EnPassantWins(b, r.to, n))
                return false;
        }
        return legal > 0 || BlackInCheck(b);
    }

    enum class TDecide { Direct, TwoMoves, Table, Holds };

    static TDecide Decide(const TGenBoard& b, const TCount& c)
    {
        const int N = c.white + c.black;
        const auto heavyOrPawn = [](uint8_t k) { return k == KIND_QUEEN || k == KIND_ROOK || k == KIND_PAWN; };
        if (N == 2) {
            if (c.nWhite(KIND_KNIGHT) == 2)
                return TDecide::Direct;
            if (c.black == 0)
                return TDecide::Table;
            const uint8_t w = c.whiteKinds[0];
            if (heavyOrPawn(w) || (w == KIND_KNIGHT && c.blackKinds[0] == KIND_PAWN))
                return TDecide::Table;
            return TDecide::Direct;
        }
        if (N == 3 && c.white == 1) {
            const uint8_t w = c.whiteKinds[0];
            if (heavyOrPawn(w))
                return TDecide::Table;
            if (c.nBlack(KIND_PAWN) == 0)
                return OnEdge(b.bk) ? TDecide::Direct : TDecide::Holds;
            if (w == KIND_KNIGHT || (c.nBlack(KIND_QUEEN) == 0 && c.nBlack(KIND_ROOK) == 0))
                return TDecide::Table;
            return TDecide::TwoMoves;
        }
        if (N == 3 && c.nWhite(KIND_KNIGHT) == 2 && c.white == 2) {
            if (c.blackKinds[0] == KIND_QUEEN)
                return TDecide::Direct;
            if (c.blackKinds[0] == KIND_ROOK)
                return TDecide::TwoMoves;
        }
        return TDecide::Table;
    }

    bool ReplyLoses(TGenBoard& b, const TCount& c, int n)
    {
        switch (Decide(b, c)) {
        case TDecide::Direct: return MateInOne(b);
        case TDecide::TwoMoves: return n >= 3 ? MateInTwo(b, m_bPasses) : MateInOne(b);
        case TDecide::Holds: return false;
        case TDecide::Table: break;
        }
        const int m = WhitePlies(b, c);
        return m > 0 && m <= 2 * n - 3;
    }

    // White to move: the mate length in plies the tables give (0 none).
    int WhitePlies(const TGenBoard& b, const TCount& c)
    {
        if (c.white == 0)
            return 0;
        uint64_t index = 0;
        if (m_reg.TryCustomIndexOfSquares(b.sq, index)) {
            const uint8_t v = m_reg.PlainData()[index];
            return v == 0xFF || v == 0 ? 0 : 2 * v - 1;
        }
        const TGlobalRegister* reg = Table(b, c);
        const bool bIndexed =
            reg && (reg->IsCustom() ? reg->TryCustomIndexOfSquares(b.sq, index) : reg->TryIndexOfSquares(b.sq, b.wk, b.bk, index));
        if (!bIndexed)
            throw std::runtime_error("No global register found for position type " + TypeText(b));
        const uint16_t v = reg->IsMateByIndexValue(index);
        return v == TABLE_NO_ANSWER ? 0 : v;
    }

    std::string TypeText(const TGenBoard& b) const
    {
        const TChessboard board = ChessboardOf(b);
        if (CountMen(b).white + CountMen(b).black <= 5)
            return GetSimplePositionTypeString(board);
        return GetCustomPositionTypeString(board, FixedOf(b), m_reg.m_bFreePawns != 0);
    }

    std::set<uint8_t> FixedOf(const TGenBoard& b) const
    {
        std::set<uint8_t> fixed;
        for (uint8_t s : m_reg.m_FixedSquares)
            if (b.sq[s])
                fixed.insert(s);
        return fixed;
    }

    // The table of another type: a simple one through the manager, a custom
    // one (fixed men taken) from its file.
    const TGlobalRegister* Table(const TGenBoard& b, const TCount& c)
    {
        const TChessboard board = ChessboardOf(b);
        if (c.white + c.black <= 5) {
            // The simple types' tables are of the game without passes: where
            // Black may pass none of them answers.
            if (m_bPasses)
                return nullptr;
            const uint64_t t = GetPositionTypeNumberSimple(board);
            auto it = m_simple.find(t);
            if (it == m_simple.end())
                it = m_simple.emplace(t, TGlobalRegisterManager::Instance().Request(t, false)).first;
            return it->second.Get();
        }
        TCustomTypeLists lists;
        lists.m_fixed = FixedOf(b);
        for (uint8_t s : m_E)
            if (b.sq[s] == BLACK_PAWN)
                lists.m_blockedPawns.insert(s);
        const uint64_t t = GetCustomPositionTypeNumber(board, lists);
        auto it = m_custom.find(t);
        if (it == m_custom.end()) {
            auto reg = std::make_unique<TGlobalRegister>(t, board, lists.m_fixed, m_reg.m_bFreePawns != 0);
            reg->m_bBlackPasses = m_reg.m_bBlackPasses;
            // Only a finished table of the smaller type answers.
            const std::string A = reg->GetFileName(TTableFileKind::Plain, false, false);
            const std::string lz4 = reg->GetFileName(TTableFileKind::Lz4, false, false);
            if (!(AcceptTableFile(*reg, A) && reg->LoadPlainFile(A, true)) && !(AcceptTableFile(*reg, lz4) && reg->LoadLz4File(lz4)))
                reg.reset();
            it = m_custom.emplace(t, std::move(reg)).first;
        }
        return it->second.get();
    }

    const TGlobalRegister& m_reg;
    const std::set<uint8_t>& m_E;
    const bool m_bPasses; // the game of the table: Black may pass
    std::map<uint64_t, TGlobalRegisterUse> m_simple;
    std::map<uint64_t, std::unique_ptr<TGlobalRegister>> m_custom;
};

} // namespace

bool EnPassantAnswerWins(const TGlobalRegister& reg, const std::set<uint8_t>& blocked, const uint8_t* squares, int to, int n)
{
    TFixedTests tests(reg, blocked);
    TGenBoard b = GenBoardOf(squares);
    return tests.EnPassantWins(b, to, n);
}

namespace {

// A failure the user is told of, under the caption of the generation's
// errors: in a box of the window, or in error for a headless run.
int8_t FillFailed(const TFillRun& run, std::string& error, const std::string& text)
{
    const std::string caption = GetLangText("Wystąpił błąd podczas generowania danych",
                                            "An error occurred during data generation",
                                            "An error occurred during data generation");
    if (run.m_bAsk) {
        error.clear();
        platform::ShowMessageBox(text, caption, platform::MB_ICONERROR);
    } else {
        error = caption + "\n" + text;
    }
    return 0;
}

// A failure the window shows by its status line alone ("Failure"): a table
// too large for the memory, a data file cut short, a short write.  A headless
// run still gets the reason back.
int8_t FillFailedQuietly(const TFillRun& run, std::string& error, const std::string& text)
{
    if (run.m_bAsk)
        error.clear();
    else
        error = text;
    return 0;
}

// Where a level's sweep stands at index i, in percent: the first free man's
// square over the squares the free men leave, the second man's square
// (by the same share) refining it.
double SweepPercent(const TGlobalRegister& reg, uint64_t i)
{
    uint8_t at[64];
    const size_t men = reg.CustomManSquares(i, at);
    if (men == 0)
        return 0;
    const double squares = 64.0 - static_cast<double>(men);
    const double x = men == 1 ? at[0] : at[0] + at[1] / squares;
    return 100.0 * x / squares;
}

// A run that finds the type's file asks whether to go on after the longest
// mate m the file holds (IDYES) or to fill level m again (IDNO).
int AskResume(const TFillRun& run, int m)
{
    if (!run.m_bAsk)
        return run.m_nResume;
    const std::string text =
        GetLangText("Plik już istnieje i zawiera dane do #", "The file already exists and contains up to #",
                    "Файл вже існує і містить дані до #") +
        std::to_string(m) +
        GetLangText(".\nAby kontynuować wypełnianie danych od następnego poziomu, wybierz 'Tak', a aby wypełnić dane od "
                    "bieżącego #n, wybierz 'Nie'.",
                    ".\nTo continue filling in the data from the next level, select 'Yes' or to fill in the contents from the "
                    "current #n select 'No'.",
                    ".\nЩоб продовжити заповнення даних з наступного рівня, виберіть 'Так', а щоб заповнити дані з "
                    "поточного #n, виберіть 'Ні'.");
    return platform::ShowMessageBox(text, CaptionQuestionText(), platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
}

} // namespace

uint16_t GetMaxMateOfSubTypesCustom(const TChessboard& board, const TGlobalRegister& reg)
{
    // The items that may leave: the ranged pawns (by their range's top
    // square) and the fixed men.
    std::vector<uint8_t> items(reg.m_FixedSquares.begin(), reg.m_FixedSquares.end());
    const std::string head = reg.GetTypeString().substr(0, reg.GetTypeString().find('+'));
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] != 'p')
            continue;
        // A pawn without its range may stand anywhere: the types its capture
        // leads to are not worked out, and a longest mate taken without them
        // could end the filling too early.
        if (i + 4 >= head.size() || head[i + 1] != '(')
            throw std::runtime_error("Not implemented yet!!!");
        items.push_back(static_cast<uint8_t>((head[i + 2] - 'a') + 8 * (head[i + 3] - '1')));
    }
    const int k = static_cast<int>(items.size());
    uint16_t best = 0;
    for (int take = k; take >= 1; --take) {
        std::vector<int> c(static_cast<size_t>(take));
        for (int i = 0; i < take; ++i)
            c[static_cast<size_t>(i)] = i;
        do {
            TChessboard sub = board;
            std::set<uint8_t> fixed = reg.m_FixedSquares;
            for (int i : c) {
                sub.m_squares[items[static_cast<size_t>(i)]] = EMPTY;
                fixed.erase(items[static_cast<size_t>(i)]);
            }
            if (!sub.RecountPieces(false) || (sub.m_squares[sub.WhiteKingSquare()] & KIND_MASK) != KIND_KING)
                continue;
            if (const uint64_t t = GetPositionTypeNumberSimple(sub); t != 0) {
                best = std::max(best, GetMaxMateOfType(GetSimplePositionTypeString(sub)));
                continue;
            }
            TCustomTypeLists lists;
            lists.m_fixed = fixed;
            TGlobalRegister custom(GetCustomPositionTypeNumber(sub, lists), sub, fixed, reg.m_bFreePawns != 0);
            custom.m_bBlackPasses = reg.m_bBlackPasses;
            const std::string file = custom.GetFileName(TTableFileKind::Plain, false, false);
            if (AcceptTableFile(custom, file) && custom.LoadPlainFile(file, true)) {
                std::set<uint64_t> none;
                best = std::max<uint16_t>(best, static_cast<uint16_t>(std::max<int16_t>(0, custom.FindMaxMate(none, 0, false))));
            }
        } while (NextCombination(k, take, c.data()));
    }
    return best;
}

int8_t FillDataLevelByLevel(TGlobalRegister& reg, const TChessboard& start, const TFillRun& run, std::string& error)
{
    const uint64_t n = reg.GetElementCount();
    const uint64_t budget = TGlobalRegisterManager::Instance().GetBusyCount() != 0
                                ? platform::GetTotalPhysicalMemory() / 4 * 3
                                : platform::GetTotalPhysicalMemory() / 2;
    if (n == 0 || n > budget)
        return FillFailedQuietly(run, error, "Not enough memory for the table of " + reg.GetTypeString());
    if (!reg.PlainData() || reg.PlainDataBytes() != n) {
        std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[n]);
        if (!data)
            return FillFailedQuietly(run, error, "Not enough memory for the table of " + reg.GetTypeString());
        std::fill(data.get(), data.get() + n, 0xFF);
        reg.AttachPlainData(std::move(data), n);
    }
    uint8_t* table = reg.PlainData();
    const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
    std::error_code ec;
    fs::create_directories(fs::path(A).parent_path(), ec);
    TFixedTests tests(reg, run.m_blockedPawns);
    uint16_t M = 0;
    try {
        M = GetMaxMateOfSubTypesCustom(start, reg);
    } catch (const std::exception& e) {
        return FillFailed(run, error, e.what());
    }
    int level = 1;
    if (fs::is_regular_file(A, ec)) {
        if (!ReadFileBytes(A, table, n, false))
            return FillFailedQuietly(run, error, "Cannot read " + A);
        int m = 0;
        for (uint64_t i = 0; i < n; ++i)
            if (table[i] != 0xFF)
                m = std::max<int>(m, table[i]);
        const int answer = AskResume(run, m);
        if (answer == platform::IDCANCEL)
            return -1;
        level = answer == platform::IDYES ? m + 1 : std::max(1, m);
    }
    TPrecalcProgressPace pace;
    while (level <= 255) {
        uint64_t mates = 0;
        bool bAllMates = true;
        bool bPliesTold = false;
        for (uint64_t i = 0; i < n; ++i) {
            while (run.m_pCommand && run.m_pCommand->load(std::memory_order_relaxed) != 0) {
                if (run.m_pCommand->load(std::memory_order_relaxed) == 3)
                    return -1;
                platform::SleepMs(100);
            }
            if (table[i] != 0xFF)
                continue;
            if (level != 255 && !bPliesTold && run.m_levelPlies) {
                run.m_levelPlies(static_cast<uint16_t>(2 * level - 1));
                bPliesTold = true;
            }
            uint8_t squares[64];
            if (level == 255 || !reg.SquaresOfCustomIndex(i, squares)) {
                if (level == 255)
                    table[i] = 0; // what no level settled has no mate
                continue;
            }
            TGenBoard b = GenBoardOf(squares);
            if (BlackInCheck(b)) {
                table[i] = 0; // no position with White to move
                continue;
            }
            try {
                if (tests.FindMateByGlobalRegister(b, level)) {
                    table[i] = static_cast<uint8_t>(level);
                    ++mates;
                } else {
                    bAllMates = false;
                }
            } catch (const std::exception& e) {
                return FillFailed(run, error, e.what());
            }
            if (run.m_tick && pace.Due())
                run.m_tick(TPrecalcProgress{static_cast<int16_t>(level), SweepPercent(reg, i), false, static_cast<int16_t>(M)});
        }
        // The last level: what is left unsettled is no position.
        if (bAllMates)
            std::replace(table, table + n, uint8_t{0xFF}, uint8_t{0});
        platform::BackupFileToBak(A, true);
        bool bShort = false;
        if (!WriteFileBytes(A, table, n, &bShort))
            return bShort ? FillFailedQuietly(run, error, "Cannot write " + A)
                           : FillFailed(run, error, GetLangText("Błąd otwarcia pliku ", "Error opening file ", "Помилка відкриття файлу ") + A);
        // The finished table gets its check record: the loads read no table
        // without one.
        if (bAllMates && !WriteTableCheck(reg, A))
            return FillFailed(run, error, "Cannot write the check record of " + A);
        // A table of the type loaded or refused before is not the one saved now.
        UnloadGlobalRegisterForBoard(start);
        if (run.m_levelDone)
            run.m_levelDone(static_cast<uint16_t>(level), mates);
        if (bAllMates) {
            // The copy only loads quicker: a copy that cannot be written
            // leaves the loads the table itself, and none of an earlier run.
            const std::string lz4 = reg.GetFileName(TTableFileKind::Lz4, false, false);
            const std::string temp = TableTempName(lz4);
            std::string commitError;
            if (!WritePackedImage(table, n, temp) || !CommitTableFile(reg, temp, lz4, nullptr, commitError))
                RemoveTableFile(lz4);
            return 1;
        }
        level = mates == 0 && level > M ? 255 : level + 1;
    }
    return 1;
}
