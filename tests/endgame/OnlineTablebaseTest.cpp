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

#include "board/PieceCodes.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseCacheFiles.h"
#include "registers/ChessboardId.h"
#include "support/LoopbackHttpServer.h"

namespace {

using testsupport::TLoopbackServer;

const char* const kAnswer = R"({"checkmate":false,"category":"win","dtz":3,"dtm":19,
  "moves":[{"uci":"a7a8q","category":"loss","dtz":-2,"dtm":-18},
           {"uci":"h1g2","category":"blessed-loss","dtz":-300,"dtm":null}]})";

std::string g_lastCallbackKey;
void OnDone(const std::string& key) { g_lastCallbackKey = key; }

TEST(OnlineTablebase, AnswersAreReadAndRefused)
{
    TTablebaseAnswer a;
    ASSERT_TRUE(ParseTablebaseAnswer(kAnswer, a));
    EXPECT_EQ(a.m_result, 1);
    EXPECT_EQ(a.m_dtm, 19);
    EXPECT_EQ(a.m_dtz, 3);
    ASSERT_EQ(a.m_moves.size(), 2u);
    EXPECT_EQ(a.m_moves[0].m_from, 48);
    EXPECT_EQ(a.m_moves[0].m_to, 56);
    EXPECT_EQ(a.m_moves[0].m_promotion, 12);
    EXPECT_EQ(a.m_moves[0].m_result, -1);
    EXPECT_EQ(a.m_moves[1].m_result, -1);
    EXPECT_EQ(a.m_moves[1].m_dtm, -32768);
    EXPECT_EQ(a.m_moves[1].m_dtz, 255);

    ASSERT_TRUE(ParseTablebaseAnswer(R"({"wdl":-2,"dtm":null,"moves":[]})", a));
    EXPECT_EQ(a.m_result, -1);
    const char* refused[] = {
        "<html>502 Bad Gateway</html>",
        R"({"category":"win","moves":[]})",                                         // no dtm
        R"({"category":"win","dtm":3,"moves":[{"uci":"e7e8k","category":"loss","dtm":-2}]})", // no such promotion
        R"({"category":"win","dtm":3,"moves":[{"uci":"e9e8","category":"loss","dtm":-2}]})",
        R"({"category":"win","dtm":3,"moves":[{"uci":"e7e7","category":"loss","dtm":-2}]})",
        R"({"category":"win","dtm":99999,"moves":[]})",
        R"([1,2,3])",
    };
    for (const char* text : refused)
        EXPECT_FALSE(ParseTablebaseAnswer(text, a)) << text;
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
    const uint64_t before = TablebaseRequestCount();
    ProbeOnlineTablebase(nullptr, fen, OnDone);
    EXPECT_EQ(g_lastCallbackKey, "8/P7/8/8/8/8/k7/7K_w_-_-_0_64");
    EXPECT_NE(server.LastRequestLine().find("GET /standard?fen=8/P7/8/8/8/8/k7/7K_w_-_-_0_64 "), std::string::npos)
        << server.LastRequestLine();
    ASSERT_TRUE(FindTablebaseAnswer(fen));
    EXPECT_EQ(FindTablebaseAnswer(fen)->m_dtm, 19);
    // Another move number is the same position: served from the cache.
    ProbeOnlineTablebase(nullptr, "8/P7/8/8/8/8/k7/7K w - - 3 70", OnDone);
    EXPECT_EQ(TablebaseRequestCount(), before + 1);
    ASSERT_TRUE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 3 70"));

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
        ProbeOnlineTablebase(nullptr, other, OnDone);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << c.name;
        EXPECT_FALSE(FindTablebaseAnswer(other)) << c.name;
        EXPECT_NE(LastTablebaseError().find(c.reason), std::string::npos) << c.name << ": " << LastTablebaseError();
    }
    // Without an address nothing is asked.
    SetTablebaseAddress("");
    const uint64_t count = TablebaseRequestCount();
    ProbeOnlineTablebase(nullptr, "8/8/8/8/8/8/k7/6QK w - - 0 64", OnDone);
    EXPECT_EQ(TablebaseRequestCount(), count);
    EXPECT_EQ(LastTablebaseError(), "No internet connection");
    ClearTablebaseCache();
}

} // namespace

namespace {

// A cache file of a problem in a folder of the test's own, as the current
// folder.
struct TablebaseCacheFiles : ::testing::Test {
    std::filesystem::path m_previous, m_folder;
    uint8_t m_start[64] = {};

    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::temp_directory_path() / ("torvale-lichess-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder / "SavedTmpSyzygyData");
        std::filesystem::current_path(m_folder);
        m_start[7] = WHITE_KING;
        m_start[8] = BLACK_KING;
        m_start[48] = WHITE_PAWN;
        ClearTablebaseCache();
        SetTablebaseCacheFilesReadOnly(false);
    }
    void TearDown() override
    {
        ClearTablebaseCache();
        SetTablebaseCacheFilesReadOnly(false);
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path Path() const
    {
        TChessboardId id;
        id.FromSquares(m_start);
        return GetLichessCachePath(id);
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

} // namespace

TEST_F(TablebaseCacheFiles, RecordsAreAppendedAndReadBack)
{
    EXPECT_EQ(Path().parent_path(), "SavedTmpSyzygyData");
    EXPECT_EQ(Path().extension(), ".lichess");
    ASSERT_TRUE(WriteLichessCacheFile(kKey, AnswerWithMoves(0), m_start));
    EXPECT_EQ(Bytes().size(), kKey.size() + 8);
    const std::string second = "8/P7/8/8/8/8/1k6/7K_w_-_-_0_64";
    ASSERT_TRUE(WriteLichessCacheFile(second, AnswerWithMoves(30), m_start));
    EXPECT_EQ(Bytes().size(), kKey.size() + 8 + second.size() + 8 + 240);

    ASSERT_TRUE(ReadLichessCacheFile(m_start, true));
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
    EXPECT_FALSE(WriteLichessCacheFile(kKey, AnswerWithMoves(1), m_start));
    EXPECT_EQ(Bytes().size(), size);
}

TEST_F(TablebaseCacheFiles, ADamagedRecordStopsTheMerge)
{
    ASSERT_TRUE(WriteLichessCacheFile(kKey, AnswerWithMoves(2), m_start));
    TTablebaseAnswer bad = AnswerWithMoves(1);
    bad.m_result = 2;
    ASSERT_TRUE(WriteLichessCacheFile("8/P7/8/8/8/8/1k6/7K_w_-_-_0_64", bad, m_start));
    EXPECT_FALSE(ReadLichessCacheFile(m_start, true));
    EXPECT_TRUE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64"));
    EXPECT_FALSE(FindTablebaseAnswer("8/P7/8/8/8/8/1k6/7K w - - 0 64"));

    // A record cut by the end of the file, and a key that is no position.
    ClearTablebaseCache();
    std::vector<uint8_t> bytes = Bytes();
    bytes.resize(kKey.size() + 8 + 16 - 3);
    {
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_FALSE(ReadLichessCacheFile(m_start, true));
    EXPECT_FALSE(FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64"));
    std::filesystem::remove(Path());
    ASSERT_TRUE(WriteLichessCacheFile("9/P7/8/8/8/8/k7/7K_w_-_-_0_64", AnswerWithMoves(0), m_start));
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
    ClearTablebaseCache();
    UseTablebaseCacheOfProblem(m_start);
    const auto answer = FindTablebaseAnswer("8/P7/8/8/8/8/k7/7K w - - 0 64");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_dtm, 19);
}
