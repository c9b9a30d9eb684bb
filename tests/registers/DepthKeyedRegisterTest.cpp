#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/node/ChessException.h"
#include "platform/TestTempDirectory.h"
#include "registers/RegisterSettings.h"
#include "registers/SolvedProblemsFiles.h"
#include "registers/TemporaryRegister.h"

namespace {

// Kings on e1 and e8, a white rook on square `rook`: distinct positions.
struct TBoard {
    uint8_t squares[64] = {};
    explicit TBoard(int rook = 0)
    {
        squares[4] = 0x41;
        squares[60] = 0x81;
        squares[rook] = 0x48;
    }
};

const TBoard P(0);
const TBoard Q(7);

// Runs in a fresh working folder: the files go to ./SolvedProblemsDB.
class DepthKeyedRegister : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    static std::string Bytes(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << bytes;
    }

    TTestTempDirectory m_dir;
    std::filesystem::path m_previous;
    TChessboardRegister m_reg;
};

} // namespace

TEST_F(DepthKeyedRegister, AStrongerResultAnswersOtherDepthsAndPrunesTheWeakerOne)
{
    m_reg.Insert(5, P.squares, true, nullptr, false);
    m_reg.Insert(9, P.squares, true, nullptr, false);   // known: mate within 5 answers 9
    EXPECT_EQ(m_reg.GetElementsCount(), 1u);
    EXPECT_EQ(m_reg.m_depthMap.count(9), 0u);

    m_reg.Insert(9, Q.squares, true, nullptr, false);
    m_reg.Insert(5, Q.squares, true, nullptr, false);   // the longer mate is now redundant
    EXPECT_EQ(m_reg.GetElementsCount(), 2u);
    EXPECT_TRUE(m_reg.m_depthMap[9].empty());

    struct {
        uint16_t d;
        TRegisterLookupResult expected;
    } odd[] = {{3, REGISTER_UNKNOWN}, {5, REGISTER_MATE}, {11, REGISTER_MATE}};
    for (const auto& c : odd)
        EXPECT_EQ(m_reg.FindOddDepth(c.d, Q.squares), c.expected) << c.d;

    // No mate within 7 answers every shorter depth, and a later no-mate
    // within 9 prunes it.
    const TBoard R(9);
    m_reg.Insert(7, R.squares, false, nullptr, false);
    EXPECT_EQ(m_reg.FindOddDepth(3, R.squares), REGISTER_NO_MATE);
    EXPECT_EQ(m_reg.FindOddDepth(9, R.squares), REGISTER_UNKNOWN);
    m_reg.Insert(9, R.squares, false, nullptr, false);
    EXPECT_EQ(m_reg.GetElementsCount(), 3u);
}

TEST_F(DepthKeyedRegister, EvenDepthsAnswerTheOtherWayRound)
{
    const TMove defence = PackMove(60, 59);
    m_reg.InsertDefence(6, P.squares, true, &defence, false);
    TMove move = {};
    EXPECT_EQ(m_reg.FindDepth(4, P.squares, &move), REGISTER_MATE);
    EXPECT_EQ(move, defence);
    EXPECT_EQ(m_reg.FindDepth(8, P.squares, nullptr), REGISTER_UNKNOWN);

    m_reg.InsertDefence(4, Q.squares, false, nullptr, false);
    EXPECT_EQ(m_reg.FindDepth(6, Q.squares, nullptr), REGISTER_NO_MATE);
    EXPECT_EQ(m_reg.FindDepth(2, Q.squares, nullptr), REGISTER_UNKNOWN);
    m_reg.InsertDefence(2, Q.squares, false, nullptr, false); // prunes the depth-4 entry
    EXPECT_EQ(m_reg.GetElementsCount(), 2u);
    // Odd and even depths never answer for each other.
    EXPECT_EQ(m_reg.FindOddDepth(7, P.squares), REGISTER_UNKNOWN);
}

TEST_F(DepthKeyedRegister, AContradictionThrowsAndChangesNothing)
{
    m_reg.Insert(7, P.squares, false, nullptr, false);
    EXPECT_THROW(m_reg.Insert(5, P.squares, true, nullptr, false), ChessException);
    m_reg.InsertDefence(6, Q.squares, true, nullptr, false);
    EXPECT_THROW(m_reg.InsertDefence(4, Q.squares, false, nullptr, false), ChessException);
    EXPECT_EQ(m_reg.GetElementsCount(), 2u);
    EXPECT_EQ(m_reg.FindOddDepth(7, P.squares), REGISTER_NO_MATE);
}

TEST_F(DepthKeyedRegister, ShortResultsAreKeptOnlyWhenAsked)
{
    m_reg.m_bKeepShortResults.store(0);
    m_reg.Insert(3, P.squares, true, nullptr, false);
    EXPECT_EQ(m_reg.GetElementsCount(), 0u);
    m_reg.m_bKeepShortResults.store(1);
    m_reg.Insert(3, P.squares, true, nullptr, false);
    EXPECT_EQ(m_reg.GetElementsCount(), 1u);
}

TEST_F(DepthKeyedRegister, TheFilesAreNamedAfterTheRootAndItsCase)
{
    TChessboardId id;
    id.FromSquares(P.squares);
    const std::string text = id.ToAlphanum6();
    EXPECT_EQ(GetSolvedProblemsDBFileName(id), "SolvedProblemsDB/" + text + "." + MakeRegisterFileName(text) + ".cspdb");
    EXPECT_EQ(GetSolvedProblemsDBFileName2(id), "SolvedProblemsDB/" + text + "." + MakeRegisterFileName(text) + ".cpdb");

    // A register of a problem only marks the problem; without one the files
    // are read at once.
    TRegisterSettings problem;
    m_reg.SetRootPosition(P.squares, &problem);
    EXPECT_EQ(problem.m_bRegisterRootChanged.load(), 1);
    EXPECT_EQ(m_reg.m_sIndexFileName, GetSolvedProblemsDBFileName2(id));
}

TEST_F(DepthKeyedRegister, WhatIsWrittenIsReadBackByANewRegisterOfTheSameRoot)
{
    m_reg.SetRootPosition(P.squares, nullptr);
    const TMove key = PackMove(0, 56);
    m_reg.Insert(5, Q.squares, true, &key, false);
    m_reg.InsertDefence(4, P.squares, false, nullptr, false);
    m_reg.Insert(9, P.squares, false, nullptr, true);
    const std::string name = m_reg.m_sRegisterFileName;
    EXPECT_EQ(Bytes(name).size(), 3 * SOLVED_PROBLEMS_RECORD_SIZE);

    TChessboardRegister again;
    again.SetRootPosition(P.squares, nullptr);
    EXPECT_EQ(again.GetElementsCount(), 3u);
    EXPECT_EQ(again.FindOddDepth(7, Q.squares), REGISTER_MATE);
    EXPECT_EQ(again.FindOddDepth(9, P.squares), REGISTER_NO_MATE);
    EXPECT_EQ(again.FindDepth(6, P.squares, nullptr), REGISTER_NO_MATE);
    EXPECT_EQ(again.m_depthMap[5].begin()->second.m_move, key);

    // Rewriting keeps the previous file as ".BAK".
    EXPECT_TRUE(again.WriteFile());
    EXPECT_EQ(Bytes(name + ".BAK"), Bytes(name));
}

// The record files of a root are written only as files of their own: links
// put at their names (another user's, in a shared folder) are refused, and
// what they point to stays as it was.
TEST_F(DepthKeyedRegister, LinksAtTheRecordNamesAreNotWrittenThrough)
{
    m_reg.SetRootPosition(P.squares, nullptr);
    std::ofstream("victim") << "keep";
    std::filesystem::create_directories("SolvedProblemsDB");
    for (const std::string& name : {m_reg.m_sRegisterFileName, m_reg.m_sIndexFileName})
        std::filesystem::create_symlink(std::filesystem::absolute("victim"), name);
    m_reg.Insert(5, Q.squares, true, nullptr, false);
    EXPECT_FALSE(m_reg.WriteFile());
    EXPECT_FALSE(WriteSolvedProblemFile(m_reg));
    EXPECT_EQ(Bytes("victim"), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(m_reg.m_sRegisterFileName));
    EXPECT_TRUE(std::filesystem::is_symlink(m_reg.m_sIndexFileName));
}

TEST_F(DepthKeyedRegister, ACutRegisterFileKeepsItsWholeRecordsAndReportsTheCut)
{
    m_reg.SetRootPosition(P.squares, nullptr);
    m_reg.Insert(5, Q.squares, true, nullptr, false);
    m_reg.Insert(7, P.squares, true, nullptr, true);
    const std::string name = m_reg.m_sRegisterFileName;
    const std::string whole = Bytes(name);
    Write(name, whole.substr(0, whole.size() - 5));
    EXPECT_FALSE(m_reg.ReadFile());
    EXPECT_EQ(m_reg.GetElementsCount(), 1u);
    EXPECT_EQ(m_reg.m_bLoaded, 1);

    // A file that contradicts itself is broken, not a result.
    std::string twice = whole.substr(0, SOLVED_PROBLEMS_RECORD_SIZE);
    twice += twice;
    twice[SOLVED_PROBLEMS_RECORD_SIZE + 72] = 0;
    Write(name, twice);
    EXPECT_FALSE(m_reg.ReadFile());
    EXPECT_EQ(m_reg.GetElementsCount(), 1u);
}

TEST_F(DepthKeyedRegister, AFileTakesAtMostItsLimitOfRecords)
{
    m_reg.SetRootPosition(P.squares, nullptr);
    // The register keeps square bytes as they come: a counter in two of
    // them makes the positions distinct.
    TBoard b;
    for (uint32_t n = 0; n < MAX_SOLVED_PROBLEMS_RECORDS; ++n) {
        b.squares[8] = static_cast<uint8_t>(n);
        b.squares[9] = static_cast<uint8_t>(n >> 8);
        m_reg.Insert(5, b.squares, true, nullptr, false);
    }
    // All written, and still reported: the file is full.
    ASSERT_EQ(m_reg.GetElementsCount(), MAX_SOLVED_PROBLEMS_RECORDS);
    EXPECT_FALSE(m_reg.WriteFile());
    EXPECT_EQ(Bytes(m_reg.m_sRegisterFileName).size(), MAX_SOLVED_PROBLEMS_RECORDS * SOLVED_PROBLEMS_RECORD_SIZE);
}

TEST_F(DepthKeyedRegister, TheRootFileGivesTheRecordAndItsMoves)
{
    m_reg.SetRootPosition(P.squares, nullptr);
    std::string header(48, '\0');
    header[0] = 9;      // depth
    header[3] = 1;      // mate
    header[26] = '\xC3'; // kind byte with the session's marks
    const auto withCount = [&](uint8_t n) {
        std::string h = header;
        h[44] = static_cast<char>(n);
        return h;
    };
    const std::string oneMove("\x04\x0C\x00\x00", 4);

    struct {
        std::string bytes;
        bool bRead;
        size_t nMoves;
    } cases[] = {
        {withCount(0), true, 0},
        {withCount(2) + oneMove + oneMove, true, 2},
        {withCount(2) + oneMove, false, 0},      // cut short: no half list
        {withCount(0xFF) + oneMove, false, 0},   // a damaged count asks for nothing
        {header.substr(0, 47), false, 0},
    };
    for (const auto& c : cases) {
        Write(m_reg.m_sIndexFileName, c.bytes);
        m_reg.m_rootMoves.clear();
        EXPECT_EQ(m_reg.ReadIndexFile(), c.bRead) << c.bytes.size();
        EXPECT_EQ(m_reg.m_rootMoves.size(), c.nMoves) << c.bytes.size();
    }
    EXPECT_EQ(m_reg.GetRootRecord().m_move.m_flags, 0x03);
    EXPECT_TRUE(m_reg.IsRootMate(9));
    EXPECT_TRUE(m_reg.IsRootMate(static_cast<uint16_t>(-1)));
    EXPECT_FALSE(m_reg.IsRootMate(7));
    EXPECT_FALSE(m_reg.IsRootNoMate(static_cast<uint16_t>(-1)));
}

TEST_F(DepthKeyedRegister, ATemporaryRegisterKeepsNoFiles)
{
    TTemporaryChessboardRegister<0> temporary;
    temporary.SetRootPosition(P.squares, nullptr);
    EXPECT_TRUE(temporary.m_sRegisterFileName.empty());
    EXPECT_FALSE(temporary.ReadFile());
    EXPECT_FALSE(temporary.WriteFile());
    EXPECT_FALSE(temporary.ReadIndexFile());
}

// The analysis and defence threads store while the window looks up.
TEST(DepthKeyedRegisterConcurrency, StoresAndLookUpsOnSeveralThreads)
{
    TChessboardRegister reg;
    constexpr int kPerThread = 250;
    const auto store = [&reg](int nThread) {
        TBoard b;
        for (int n = 0; n < kPerThread; ++n) {
            b.squares[8] = static_cast<uint8_t>(n);
            b.squares[9] = static_cast<uint8_t>(nThread);
            if (nThread == 0)
                reg.Insert(5, b.squares, true, nullptr, false);
            else
                reg.InsertDefence(4, b.squares, false, nullptr, false);
        }
    };
    std::thread white(store, 0);
    std::thread black(store, 1);
    TBoard probe;
    for (int n = 0; n < kPerThread; ++n) {
        probe.squares[8] = static_cast<uint8_t>(n);
        const TRegisterLookupResult r = reg.FindOddDepth(7, probe.squares);
        EXPECT_TRUE(r == REGISTER_MATE || r == REGISTER_UNKNOWN);
    }
    white.join();
    black.join();
    EXPECT_EQ(reg.GetElementsCount(), 2u * kPerThread);
}
