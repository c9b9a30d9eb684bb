// The online tablebase client against a small HTTP server of the test on the
// loopback address: answers read and cached, broken, oversized and slow ones
// refused within their limits.  No request leaves the machine.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>
#include <chrono>
#include <string>
#include <thread>

#include "board/node/ChessException.h"
#include "board/node/PieceCodes.h"
#include "endgame/TablebaseAnswerCheck.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseCacheFiles.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/ProgramDirectory.h"
#include "platform/TestTempDirectory.h"
#include "registers/ChessboardId.h"
#include "settings/Options.h"
#include "support/LoopbackHttpServer.h"
#include "TablebaseAnswerFixture.h"

namespace {

using testsupport::TLoopbackServer;

std::string g_lastCallbackKey;
int g_lastCallbackCode = -1;
void OnDone(const std::string& key, uint8_t code)
{
    g_lastCallbackKey = key;
    g_lastCallbackCode = code;
}

TEST(OnlineTablebase, AnswersAreReadAndRefused)
{
    TTablebaseAnswer a;
    ASSERT_TRUE(ParseTablebaseAnswer(kAnswer, a));
    EXPECT_EQ(a.m_result, 1);
    EXPECT_EQ(a.m_dtm, 19);
    EXPECT_EQ(a.m_dtz, 3);
    ASSERT_EQ(a.m_moves.size(), 7u);
    EXPECT_EQ(a.m_moves[0].m_from, 48);
    EXPECT_EQ(a.m_moves[0].m_to, 56);
    EXPECT_EQ(a.m_moves[0].m_promotion, 12);
    EXPECT_EQ(a.m_moves[0].m_result, -1);
    EXPECT_EQ(a.m_moves[1].m_result, -1);
    EXPECT_EQ(a.m_moves[1].m_dtm, -32768);
    EXPECT_EQ(a.m_moves[1].m_dtz, 255);

    ASSERT_TRUE(ParseTablebaseAnswer(R"({"wdl":-2,"dtm":null,"moves":[]})", a));
    EXPECT_EQ(a.m_result, -1);
    EXPECT_TRUE(IsUsableTablebaseAnswer(a));
    // Not readable at all, or read but out of range, or in range but not
    // true of the position asked.
    struct Refused {
        const char* text;
        enum { Unread, Throws, OutOfRange, NotTrue } stage;
    };
    const Refused refused[] = {
        {"<html>502 Bad Gateway</html>", Refused::Unread},
        {R"({"category":"win","moves":[]})", Refused::Unread}, // no dtm
        {R"({"category":"win","dtm":3})", Refused::Unread},    // no moves
        {R"({"category":"win","dtm":3,"moves":[{"uci":"e7e8k","category":"loss","dtm":-2}]})", Refused::Unread},
        {R"({"category":"win","dtm":3,"moves":[{"uci":"e7e8q","category":"loss"}]})", Refused::Unread},
        {R"({"category":"win","dtm":3,"moves":[{"uci":"e7e8)", Refused::Unread}, // cut short
        {R"({"category":"win","dtm":3,"moves":[{"uci":"e7"}]})", Refused::Throws},
        {R"({"category":"win","dtm":3,"moves":[{"uci":"e9e8","category":"loss","dtm":-2}]})", Refused::Throws},
        {R"({"category":"win","dtm":3,"moves":[{"uci":"e7e7","category":"loss","dtm":-2}]})", Refused::OutOfRange},
        {R"({"wdl":null,"dtm":null,"moves":[]})", Refused::OutOfRange},
        {R"({"category":"win","dtm":99999,"moves":[]})", Refused::NotTrue}, // taken as 16 bits: a negative win
        {R"([1,2,3])", Refused::Unread},
        // Zeroing distances against their result's sign.
        {R"({"category":"win","dtz":-3,"dtm":3,"moves":[]})", Refused::Unread},
        {R"({"category":"draw","dtz":2,"dtm":null,"moves":[]})", Refused::Unread},
        {R"({"category":"win","dtz":3,"dtm":3,"moves":[{"uci":"a7a8q","category":"loss","dtz":2,"dtm":-2}]})",
         Refused::Unread},
    };
    const std::string fen = "8/P7/8/8/8/8/k7/7K w - - 0 64";
    for (const Refused& r : refused) {
        TTablebaseAnswer b;
        if (r.stage == Refused::Throws) {
            EXPECT_THROW(ParseTablebaseAnswer(r.text, b), ChessException) << r.text;
            continue;
        }
        const bool bRead = ParseTablebaseAnswer(r.text, b);
        EXPECT_EQ(bRead, r.stage != Refused::Unread) << r.text;
        if (bRead) {
            EXPECT_EQ(IsUsableTablebaseAnswer(b), r.stage != Refused::OutOfRange) << r.text;
        }
        if (bRead && r.stage == Refused::NotTrue) {
            EXPECT_NE(CheckTablebaseAnswer(fen, b), TTablebaseAnswerCheck::Consistent) << r.text;
        }
    }
}

// The answer is read by finding its keys in the text, not as JSON: what the
// first key of a name says counts, wherever it stands, and a value is read
// only where it begins right after the colon and its blanks.
TEST(OnlineTablebase, KeysAreFoundAsTexts)
{
    struct Case {
        const char* text;
        int8_t result;
        int16_t dtm;
        uint8_t dtz;
    };
    const Case cases[] = {
        {R"({"wdl":2,"dtm":5,"moves":[]})", 1, 5, 255},
        {R"({"wdl":-2,"dtm":-4,"moves":[]})", -1, -4, 255},
        {R"({"wdl":null,"dtm":7,"moves":[]})", -2, 7, 255},
        {R"({"category":"cursed-win","dtm":null,"moves":[]})", 1, -32768, 255},
        {R"({"category":"blessed-loss","dtm":null,"moves":[]})", -1, -32768, 255},
        {R"({"category": "win","dtm":3,"moves":[]})", -2, 3, 255}, // a blank before the quoted value
        {R"({"dtm":  9, "wdl":  2,"moves":[],"category":"loss"})", 1, 9, 255},
        // Not JSON, yet every key is there.
        {R"("category":"win" "dtm":3 "dtz":5 "moves":)", 1, 3, 5},
    };
    for (const Case& c : cases) {
        TTablebaseAnswer a;
        ASSERT_TRUE(ParseTablebaseAnswer(c.text, a)) << c.text;
        EXPECT_EQ(a.m_result, c.result) << c.text;
        EXPECT_EQ(a.m_dtm, c.dtm) << c.text;
        EXPECT_EQ(a.m_dtz, c.dtz) << c.text;
        EXPECT_TRUE(a.m_moves.empty()) << c.text;
    }
    // A move's fields are the first of each key after its "uci".
    TTablebaseAnswer a;
    ASSERT_TRUE(ParseTablebaseAnswer(
        R"({"wdl":1,"dtm":3,"moves":[{"uci": "e7e8q","dtm":-2,"wdl":-2},{"uci":"h1g2","category":"draw","dtm":null}]})",
        a));
    ASSERT_EQ(a.m_moves.size(), 2u);
    EXPECT_EQ(a.m_moves[0].m_from, 52);
    EXPECT_EQ(a.m_moves[0].m_to, 60);
    EXPECT_EQ(a.m_moves[0].m_promotion, 12);
    EXPECT_EQ(a.m_moves[0].m_result, -1);
    EXPECT_EQ(a.m_moves[0].m_dtm, -2);
    EXPECT_EQ(a.m_moves[1].m_promotion, 0);
    EXPECT_EQ(a.m_moves[1].m_result, 0);
    EXPECT_EQ(a.m_moves[1].m_dtm, -32768);

    EXPECT_EQ(ParseTablebaseCategory(R"("win",)"), 1);
    EXPECT_EQ(ParseTablebaseCategory(R"("winning")"), -2);
    EXPECT_EQ(ParseTablebaseCategory(R"("draw"})"), 0);
    EXPECT_EQ(ParseTablebaseCategory(R"( "loss")"), -2);
    const std::pair<const char*, int> dtz[] = {{"-3,", 3},  {"300", 254}, {"-300", 255}, {"null", 255},
                                               {",", 255},  {"0}", 0},    {"-255", 255}, {"x", 0}};
    for (const auto& [text, value] : dtz)
        EXPECT_EQ(ParseTablebaseDtz(text), value) << text;
}

TEST(OnlineTablebase, ProbesAreCachedAndBadAnswersRefused)
{
    TLoopbackServer server(8);
    ASSERT_FALSE(SetTablebaseAddress("ftp://127.0.0.1/"));
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 1000, 4096);
    ClearTablebaseCache();

    const std::string fen = "8/P7/8/8/8/8/k7/7K w - - 0 64";
    server.Answer(kAnswer);
    EXPECT_EQ(ProbeOnlineTablebase(nullptr, fen, OnDone), TABLEBASE_PROBE_STORED);
    EXPECT_EQ(g_lastCallbackKey, "8/P7/8/8/8/8/k7/7K_w_-_-_0_64");
    EXPECT_EQ(g_lastCallbackCode, TABLEBASE_PROBE_STORED);
    EXPECT_NE(server.LastRequestLine().find("GET /standard?fen=8/P7/8/8/8/8/k7/7K_w_-_-_0_64 "), std::string::npos)
        << server.LastRequestLine();
    ASSERT_TRUE(FindTablebaseAnswer(fen));
    EXPECT_EQ(FindTablebaseAnswer(fen)->m_dtm, 19);
    // Another move number is the same position: served from the cache.
    EXPECT_EQ(ProbeOnlineTablebase(nullptr, "8/P7/8/8/8/8/k7/7K w - - 0 70", OnDone), TABLEBASE_PROBE_CACHED);
    EXPECT_EQ(g_lastCallbackCode, TABLEBASE_PROBE_CACHED);
    EXPECT_EQ(server.RequestCount(), 1);
    ASSERT_TRUE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 70"));
    ASSERT_TRUE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K_w_-_-_0_1"));
    // The halfmove count is part of the position asked; a key without any
    // "_" names none.
    EXPECT_FALSE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 3 70"));
    EXPECT_FALSE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K"));

    struct Case {
        const char* name;
        std::string body;
        int delayMs;
        const char* reason;
    };
    const Case cases[] = {{"broken", "{\"category\":", 0, "cannot be read"},
                          {"oversized", std::string(8000, ' ') + kAnswer, 0, "too long"},
                          {"slow", kAnswer, 3000, "Tablebase request failed"}};
    int k = 0;
    for (const Case& c : cases) {
        server.Answer(c.body, c.delayMs);
        ++k;
        const std::string other = "8/P7/8/8/8/8/k7/" + std::to_string(k) + "K" + std::to_string(7 - k) + " w - - 0 64";
        const auto start = std::chrono::steady_clock::now();
        g_lastCallbackCode = -1;
        EXPECT_EQ(ProbeOnlineTablebase(nullptr, other, OnDone), TABLEBASE_PROBE_NO_ANSWER) << c.name;
        EXPECT_EQ(g_lastCallbackCode, TABLEBASE_PROBE_NO_ANSWER) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << c.name;
        EXPECT_FALSE(FindTablebaseAnswer(other)) << c.name;
        EXPECT_NE(LastTablebaseError().find(c.reason), std::string::npos) << c.name << ": " << LastTablebaseError();
    }
    // Without an address nothing is asked, and the position is left with its
    // placeholder as after any failed probe.
    SetTablebaseAddress("");
    const int count = server.RequestCount();
    EXPECT_EQ(ProbeOnlineTablebase(nullptr, "8/8/8/8/8/8/k7/6QK w - - 0 64", OnDone), TABLEBASE_PROBE_NO_ANSWER);
    EXPECT_EQ(server.RequestCount(), count);
    EXPECT_EQ(LastTablebaseError(), "No internet connection");
    EXPECT_EQ(ProbeOnlineTablebase(nullptr, "8/8/8/8/8/8/k7/6QK w - - 0 64", OnDone), TABLEBASE_PROBE_CACHED);
    EXPECT_FALSE(FindTablebaseAnswer("8/8/8/8/8/8/k7/6QK w - - 0 64"));
    ClearTablebaseCache();
}

// A negative LichessLevels switches the service off, whatever levels a
// problem names: the probe asks nothing and leaves no placeholder, so the
// position is asked once the service is on again.
TEST(OnlineTablebase, ANegativeLevelSettingAsksNothing)
{
    TLoopbackServer server(4);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 1000, 4096);
    ClearTablebaseCache();
    const int16_t levels = LichessLevels.load();
    const std::string fen = "8/P7/8/8/8/8/k7/7K w - - 0 64";
    server.Answer(kAnswer);
    LichessLevels.store(-1);
    g_lastCallbackKey.clear();
    EXPECT_EQ(ProbeOnlineTablebase(nullptr, fen, OnDone), TABLEBASE_PROBE_NO_ANSWER);
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(FindTablebaseAnswer(fen));
    EXPECT_EQ(g_lastCallbackKey, "8/P7/8/8/8/8/k7/7K_w_-_-_0_64") << "a waiting caller is released";
    LichessLevels.store(1);
    ProbeOnlineTablebase(nullptr, fen, OnDone);
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_TRUE(FindTablebaseAnswer(fen));
    LichessLevels.store(levels);
    SetTablebaseAddress("");
    ClearTablebaseCache();
}

} // namespace

namespace {

const std::string kService = "https://tablebase.example.org/";
// What the record that names the service takes in a file.
const size_t kServiceBytes = 1 + kService.size() + 8;

// A cache file of a problem in a folder of the test's own, as the current
// folder.
struct TablebaseCacheFiles : ::testing::Test {
    std::filesystem::path m_previous, m_folder;
    uint8_t m_start[64] = {};

    std::filesystem::path m_previousProgramDirectory;

    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        m_previousProgramDirectory = platform::GetProgramDirectory();
        m_folder = std::filesystem::temp_directory_path() / ("torvale-lichess-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder / "SavedTmpSyzygyData");
        std::filesystem::current_path(m_folder);
        // The program's log of the test is its own.
        platform::SetProgramDirectory(m_folder);
        m_start[7] = WHITE_KING;
        m_start[8] = BLACK_KING;
        m_start[48] = WHITE_PAWN;
        ClearTablebaseCache();
        SetTablebaseCacheFilesReadOnly(false);
        // The files are read for the service asked; no request is made here.
        SetTablebaseAddress(kService);
    }
    void TearDown() override
    {
        ClearTablebaseCache();
        SetTablebaseCacheFilesReadOnly(false);
        SetTablebaseAddress("");
        platform::SetProgramDirectory(m_previousProgramDirectory);
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path Path() const
    {
        TChessboardId id;
        id.FromSquares(m_start);
        return GetLichessCachePath(id);
    }
    // The lines of the program's log that tell of a dropped answer.
    size_t DroppedAnswerLines() const
    {
        std::ifstream in(m_folder / "zadodERO.log");
        size_t n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find("Tablebase answer for " + std::string("8/P7/8/8/8/8/k7/7K_w_-_-_0_64")) != std::string::npos &&
                 line.find(" dropped: ") != std::string::npos;
        return n;
    }
    std::vector<uint8_t> Bytes() const
    {
        std::ifstream in(Path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TTablebaseAnswer AnswerWithMoves(size_t n)
{
    TTablebaseAnswer a;
    a.m_result = 1;
    a.m_dtm = 19;
    a.m_dtz = 1;
    for (size_t i = 0; i < n; ++i)
        a.m_moves.push_back({static_cast<uint8_t>(48), static_cast<uint8_t>(i % 60 + 1), 0, -1, -18, 0});
    return a;
}

const std::string kKey = "8/P7/8/8/8/8/k7/7K_w_-_-_0_64";

// The answer above, which holds for the position of kKey.
TTablebaseAnswer HoldingAnswer()
{
    TTablebaseAnswer a;
    EXPECT_TRUE(ParseTablebaseAnswer(kAnswer, a));
    return a;
}

} // namespace

TEST_F(TablebaseCacheFiles, RecordsAreAppendedAndReadBack)
{
    EXPECT_EQ(Path().parent_path(), "SavedTmpSyzygyData");
    EXPECT_EQ(Path().extension(), ".lichess");
    ASSERT_TRUE(WriteLichessCacheFile(kService, kKey, AnswerWithMoves(0), m_start));
    EXPECT_EQ(Bytes().size(), kServiceBytes + kKey.size() + 8);
    const std::string second = "8/P7/8/8/8/8/1k6/7K_w_-_-_0_64";
    ASSERT_TRUE(WriteLichessCacheFile(kService, second, AnswerWithMoves(30), m_start));
    EXPECT_EQ(Bytes().size(), 2 * kServiceBytes + kKey.size() + 8 + second.size() + 8 + 240);

    // The records' layout, read back without the check of the answers
    // against their positions (these are made up).
    ASSERT_TRUE(ReadLichessCacheFile(m_start, false));
    // The move number of the key does not count.
    const auto first = FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 12");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->m_dtm, 19);
    EXPECT_TRUE(first->m_moves.empty());
    const auto thirty = FindTablebaseAnswer("8/P7/8/8/8/8/1k6/7K w - - 0 64");
    ASSERT_TRUE(thirty);
    ASSERT_EQ(thirty->m_moves.size(), 30u);
    EXPECT_EQ(thirty->m_moves[29].m_to, 30);
    EXPECT_EQ(thirty->m_moves[29].m_dtm, -18);

    // A second instance reads, never writes.
    SetTablebaseCacheFilesReadOnly(true);
    const size_t size = Bytes().size();
    EXPECT_FALSE(WriteLichessCacheFile(kService, kKey, AnswerWithMoves(1), m_start));
    EXPECT_EQ(Bytes().size(), size);
}

// The cache file is appended to only as a file of its own: a link put at
// its name is refused, and what it points to stays as it was.
TEST_F(TablebaseCacheFiles, ALinkAtTheCacheFileIsNotWrittenThrough)
{
    std::ofstream(m_folder / "victim") << "keep";
    std::filesystem::create_symlink(m_folder / "victim", Path());
    TMessageBoxRecorder boxes;
    EXPECT_FALSE(WriteLichessCacheFile(kService, kKey, HoldingAnswer(), m_start));
    EXPECT_FALSE(WriteLichessCacheFile(kService, kKey, HoldingAnswer(), m_start));
    // Said once per file, in the words of the message.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Error writing do file " + Path().string() +
                                                      "\n\nCurrent directory = " + m_folder.string()});
    std::ifstream in(m_folder / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
}

TEST_F(TablebaseCacheFiles, ADamagedRecordStopsTheMerge)
{
    const TTablebaseAnswer first = HoldingAnswer();
    ASSERT_TRUE(WriteLichessCacheFile(kService, kKey, first, m_start));
    TTablebaseAnswer bad = AnswerWithMoves(1);
    bad.m_result = 2;
    ASSERT_TRUE(WriteLichessCacheFile(kService, "8/P7/8/8/8/8/1k6/7K_w_-_-_0_64", bad, m_start));
    EXPECT_FALSE(ReadLichessCacheFile(m_start, true));
    EXPECT_TRUE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64"));
    EXPECT_FALSE(FindTablebaseAnswer("8/P7/8/8/8/8/1k6/7K w - - 0 64"));

    // A record cut by the end of the file, and a key that is no position.
    ClearTablebaseCache();
    std::vector<uint8_t> bytes = Bytes();
    bytes.resize(kServiceBytes + kKey.size() + 8 + 8 * first.m_moves.size() - 3);
    {
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_FALSE(ReadLichessCacheFile(m_start, true));
    EXPECT_FALSE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64"));
    std::filesystem::remove(Path());
    ASSERT_TRUE(WriteLichessCacheFile(kService, "9/P7/8/8/8/8/k7/7K_w_-_-_0_64", AnswerWithMoves(0), m_start));
    EXPECT_FALSE(ReadLichessCacheFile(m_start, true));
    EXPECT_TRUE(ReadLichessCacheFile(m_start, false));
    // No file: nothing to merge, and nothing said.
    std::filesystem::remove(Path());
    EXPECT_FALSE(ReadLichessCacheFile(m_start, true));
}

TEST_F(TablebaseCacheFiles, AProbeAppendsItsAnswerToTheProblemsFile)
{
    TLoopbackServer server(2);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 1000, 4096);
    server.Answer(kAnswer);
    ProbeOnlineTablebase(m_start, "8/P7/8/8/8/8/k7/7K w - - 0 64", OnDone);
    SetTablebaseAddress("");
    ASSERT_FALSE(Bytes().empty());
    // The answer is the service's: read when it is asked, not when none is
    // (the cache emptied and filled from the file, as a new problem does).
    ClearTablebaseCache();
    EXPECT_FALSE(ReadLichessCacheFile(m_start, true));
    EXPECT_FALSE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64"));
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    ClearTablebaseCache();
    EXPECT_TRUE(ReadLichessCacheFile(m_start, true));
    const auto answer = FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_dtm, 19);
}

// What one service said is never taken for another's, nor for an answer
// when none is asked; answers kept before their service was written down
// belong to none.
TEST_F(TablebaseCacheFiles, TheAnswersOfAServiceAreReadOnlyWhenItIsAsked)
{
    const std::string other = "https://other.example.org/";
    ASSERT_TRUE(WriteLichessCacheFile(kService, kKey, HoldingAnswer(), m_start));
    TTablebaseAnswer another = HoldingAnswer();
    another.m_dtz = 7;
    ASSERT_TRUE(WriteLichessCacheFile(other, kKey, another, m_start));
    const std::string fen = "8/P7/8/8/8/8/k7/7K w - - 0 64";
    struct TCase {
        std::string asked;
        bool bRead;
        int dtz; // the answer's, -1 for none
    } cases[] = {{kService, true, 3}, {other, true, 7}, {"", false, -1}, {"https://third.example.org/", true, -1}};
    for (const TCase& c : cases) {
        ASSERT_TRUE(SetTablebaseAddress(c.asked));
        EXPECT_FALSE(FindTablebaseAnswer(fen)) << "another service's answers are left behind: " << c.asked;
        EXPECT_EQ(ReadLichessCacheFile(m_start, true), c.bRead) << c.asked;
        const auto answer = FindTablebaseAnswer(fen);
        EXPECT_EQ(answer ? answer->m_dtz : -1, c.dtz) << c.asked;
    }

    // A record of the file's first form, without its service: not read.
    std::filesystem::remove(Path());
    ASSERT_TRUE(WriteLichessCacheFile(kService, kKey, HoldingAnswer(), m_start));
    std::vector<uint8_t> bytes = Bytes();
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kServiceBytes));
    {
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(SetTablebaseAddress(kService));
    EXPECT_TRUE(ReadLichessCacheFile(m_start, true));
    EXPECT_FALSE(FindTablebaseAnswer(fen));
}

namespace {

// The text with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// A service that claims what the position cannot have, each lie one change
// to the answer that holds: the answer is neither cached nor written to the
// problem's file, and the log says why.  The answer that holds is kept.
TEST_F(TablebaseCacheFiles, AnAnswerThatDoesNotHoldIsNeitherUsedNorStored)
{
    TLoopbackServer server(16);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 1000, 4096);
    const std::string fen = "8/P7/8/8/8/8/k7/7K w - - 0 64";
    struct TLie {
        const char* name;
        std::string from, to;
        const char* reason;
    };
    const std::string lastMove = R"(,
           {"uci":"a7a8n","category":"draw","dtz":0,"dtm":null}])";
    const TLie lies[] = {
        {"a move from an empty square", R"("uci":"a7a8n")", R"("uci":"e2e4")", "the move e2e4 is not legal"},
        {"a move of the other side's man", R"("uci":"a7a8n")", R"("uci":"a2b2")", "the move a2b2 is not legal"},
        {"a move the man cannot make", R"("uci":"a7a8n")", R"("uci":"a7b8n")", "the move a7b8n is not legal"},
        {"a legal move left out", lastMove, "]", "the legal move a7a8n is not listed"},
        {"a move listed twice", R"("uci":"a7a8n")", R"("uci":"a7a8b")", "the move a7a8b is listed twice"},
        {"a move that claims to mate", R"({"uci":"h1h2","category":"loss","dtz":-4,"dtm":-20})",
         R"({"uci":"h1h2","category":"loss","dtz":0,"dtm":0})", "the move h1h2"},
        {"a win of an even count of plies", R"("dtm":19,)", R"("dtm":18,)", "distance to mate"},
        {"a mate longer than its best move gives", R"("dtm":19,)", R"("dtm":21,)", "distance to mate"},
        {"a draw with a winning move", R"("category":"win","dtz":3,"dtm":19)", R"("category":"draw","dtz":0,"dtm":null)",
         "the position's result"},
        {"a loss with a winning move", R"("category":"win","dtz":3,"dtm":19)", R"("category":"loss","dtz":-3,"dtm":-20)",
         "the position's result"},
    };
    for (const TLie& lie : lies) {
        server.Answer(Replaced(kAnswer, lie.from, lie.to));
        ClearTablebaseCache();
        ProbeOnlineTablebase(m_start, fen, OnDone);
        EXPECT_FALSE(FindTablebaseAnswer(fen)) << lie.name;
        EXPECT_NE(LastTablebaseError().find(lie.reason), std::string::npos) << lie.name << ": " << LastTablebaseError();
        EXPECT_NE(LastTablebaseError().find("does not hold for the position"), std::string::npos) << lie.name;
    }
    EXPECT_TRUE(Bytes().empty()) << "nothing written to the problem's file";
    EXPECT_EQ(DroppedAnswerLines(), std::size(lies));

    server.Answer(kAnswer);
    ClearTablebaseCache();
    ProbeOnlineTablebase(m_start, fen, OnDone);
    ASSERT_TRUE(FindTablebaseAnswer(fen)) << LastTablebaseError();
    EXPECT_EQ(FindTablebaseAnswer(fen)->m_moves.size(), 7u);
    EXPECT_FALSE(Bytes().empty());
}

// A record kept by an earlier run whose answer does not hold is left out on
// reading (and logged) and dropped from the file, whichever service gave it:
// the answers that hold stay, read and kept.  A second instance leaves the
// file as it is.
TEST_F(TablebaseCacheFiles, AKeptAnswerThatDoesNotHoldIsLeftOutOnReading)
{
    const auto write = [&] {
        std::filesystem::remove(Path());
        ASSERT_TRUE(WriteLichessCacheFile(kService, kKey, HoldingAnswer(), m_start));
        ASSERT_TRUE(WriteLichessCacheFile(kService, kKey, AnswerWithMoves(1), m_start)); // a7-b1
        ASSERT_TRUE(WriteLichessCacheFile("https://other.example.org/", kKey, AnswerWithMoves(1), m_start));
    };
    write();
    const std::vector<uint8_t> written = Bytes();
    SetTablebaseCacheFilesReadOnly(true);
    ASSERT_TRUE(ReadLichessCacheFile(m_start, true));
    EXPECT_EQ(Bytes(), written);
    EXPECT_EQ(DroppedAnswerLines(), 2u);

    SetTablebaseCacheFilesReadOnly(false);
    ClearTablebaseCache();
    ASSERT_TRUE(ReadLichessCacheFile(m_start, true));
    const auto answer = FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_moves.size(), 7u);
    EXPECT_EQ(DroppedAnswerLines(), 4u);
    // The file holds the answer that holds, after its service, and nothing more.
    const std::vector<uint8_t> kept = Bytes();
    EXPECT_EQ(kept, std::vector<uint8_t>(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(
                                                                                  kServiceBytes + kKey.size() + 8 + 8 * 7)));
    ClearTablebaseCache();
    ASSERT_TRUE(ReadLichessCacheFile(m_start, true));
    EXPECT_TRUE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64"));
    EXPECT_EQ(DroppedAnswerLines(), 4u) << "nothing left to drop";
}

// Answers travel over https: plain http only to this machine, as the URL
// parser of the requests reads the host.
TEST(OnlineTablebase, OnlyALoopbackAddressMayBePlainHttp)
{
    using K = TTablebaseAddress;
    const std::pair<const char*, K> cases[] = {
        {"", K::None},
        {"https://tablebase.example.org/", K::Secure},
        {"https://10.0.0.1:8443/tb/", K::Secure},
        {"http://tablebase.example.org/", K::Refused},
        {"http://10.0.0.1/", K::Refused},
        {"HTTP://tablebase.example.org/", K::Refused},
        {"HTTPS://tablebase.example.org/", K::Secure},
        {"//tablebase.example.org/", K::Refused},
        {"tablebase.example.org", K::Refused},
        {"http://127.0.0.1:9/", K::Loopback},
        {"http://127.255.3.4/", K::Loopback},
        {"http://[::1]:9/", K::Loopback},
        {"http://LocalHost/", K::Loopback},
        {"https://localhost/", K::Loopback},
        {"http://127.0.0.1.example.org/", K::Refused},
        {"http://127.0.0.1@example.org/", K::Refused},
        {"http://user:secret@127.0.0.1/", K::Refused},
        {"https://user@tablebase.example.org/", K::Refused},
        // Short and hexadecimal forms are read as the request reads them.
        {"http://127.1/", K::Loopback},
        {"http://0x7f000001/", K::Loopback},
        {"http://0x0a000001/", K::Refused},
        {"http://[::ffff:127.0.0.1]/", K::Refused},
        {"http://[::2]/", K::Refused},
        {"http://localhost.example.org/", K::Refused},
        {"127.0.0.1:80/", K::Refused},
        {"ftp://127.0.0.1/", K::Refused},
        {"file:///etc/passwd", K::Refused},
        {"https://", K::Refused},
    };
    for (const auto& [address, kind] : cases)
        EXPECT_EQ(ClassifyTablebaseAddress(address), kind) << address;

    ASSERT_TRUE(SetTablebaseAddress("https://tablebase.example.org/"));
    EXPECT_FALSE(SetTablebaseAddress("http://tablebase.example.org/"));
    EXPECT_EQ(GetTablebaseAddress(), "https://tablebase.example.org/");
    SetTablebaseAddress("");
}

// A request to this machine goes straight to it, never through a proxy of
// the environment (which would carry plain http off the machine).
TEST(OnlineTablebase, ALoopbackRequestTakesNoProxy)
{
    TLoopbackServer server(2);
    server.Answer(kAnswer);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 1000, 4096);
    ClearTablebaseCache();
    // Nothing listens on port 9 of this machine.
    ::setenv("http_proxy", "http://127.0.0.1:9/", 1);
    ::setenv("HTTP_PROXY", "http://127.0.0.1:9/", 1);
    ProbeOnlineTablebase(nullptr, "8/P7/8/8/8/8/k7/7K w - - 0 64", OnDone);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    EXPECT_TRUE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64")) << LastTablebaseError();
    EXPECT_EQ(server.RequestCount(), 1);
    SetTablebaseAddress("");
    ClearTablebaseCache();
}

namespace {

// Positions of three men, each another: the white king on c1 .. g1.
std::string OtherPosition(int i)
{
    return "8/P7/8/8/8/8/k7/" + std::to_string(i + 2) + "K" + std::to_string(5 - i) + " w - - 0 64";
}

} // namespace

// A request that fails costs its own position only: that position keeps its
// placeholder and is not asked again, the next one is asked at once.
TEST(OnlineTablebase, AFailedRequestLeavesOnlyItsPlaceholder)
{
    TLoopbackServer server(8);
    server.Answer(kAnswer, 1500);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 200, 4096);
    ClearTablebaseCache();
    EXPECT_EQ(ProbeOnlineTablebase(nullptr, OtherPosition(0), OnDone), TABLEBASE_PROBE_NO_ANSWER);
    EXPECT_NE(LastTablebaseError().find("Tablebase request failed"), std::string::npos) << LastTablebaseError();
    EXPECT_EQ(ProbeOnlineTablebase(nullptr, OtherPosition(0), OnDone), TABLEBASE_PROBE_CACHED);
    EXPECT_FALSE(FindTablebaseAnswer(OtherPosition(0)));
    EXPECT_EQ(server.RequestCount(), 1);
    server.Answer(kAnswer);
    SetTablebaseLimits(1000, 1000, 4096);
    EXPECT_EQ(ProbeOnlineTablebase(nullptr, "8/P7/8/8/8/8/k7/7K w - - 0 64", OnDone), TABLEBASE_PROBE_STORED)
        << LastTablebaseError();
    EXPECT_EQ(server.RequestCount(), 2);
    SetTablebaseAddress("");
    ClearTablebaseCache();
}

// Probes of two positions on two threads each send their request, also
// while the other's runs; an answer that arrives after the address changed
// is still the position's answer and is kept.
TEST(OnlineTablebase, ProbesOnTwoThreadsEachAskAndKeepTheirAnswers)
{
    TLoopbackServer server(4), other(2);
    server.Answer(kAnswer, 1500);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 3000, 4096);
    ClearTablebaseCache();
    const std::string fen = "8/P7/8/8/8/8/k7/7K w - - 0 64";
    // A probe on another thread whose request is under way when it returns.
    uint8_t code = 0;
    const auto probeOnAThread = [&] {
        const int asked = server.RequestCount();
        std::thread probe([&] { code = ProbeOnlineTablebase(nullptr, fen, nullptr); });
        for (int i = 0; i < 400 && server.RequestCount() == asked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return probe;
    };
    std::thread first = probeOnAThread();
    EXPECT_EQ(server.RequestCount(), 1);
    // The second probe's answer does not hold for its position: it is asked
    // all the same, and only the answer is refused.
    ProbeOnlineTablebase(nullptr, OtherPosition(2), nullptr);
    EXPECT_EQ(server.RequestCount(), 2);
    first.join();
    EXPECT_EQ(code, TABLEBASE_PROBE_STORED);

    ClearTablebaseCache();
    std::thread again = probeOnAThread();
    EXPECT_EQ(server.RequestCount(), 3);
    EXPECT_TRUE(SetTablebaseAddress(other.Address()));
    again.join();
    EXPECT_EQ(code, TABLEBASE_PROBE_STORED);
    EXPECT_TRUE(FindTablebaseAnswer(fen)) << LastTablebaseError();
    SetTablebaseAddress("");
    ClearTablebaseCache();
}
