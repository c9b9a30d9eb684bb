#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/MessageBoxRecorder.h"
#include "platform/SafeFileFault.h"
#include "platform/TestTempDirectory.h"
#include "solving/SolvedProblemRecord.h"

namespace {

// Runs in a fresh working folder: the records go to ./SolvedProblemsDB.
class SolvedProblemRecord : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
        uint8_t squares[64] = {};
        squares[4] = 0x41;
        squares[60] = 0x81;
        m_reg.m_rootId.FromSquares(squares);
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    std::string FileBytes() const
    {
        std::ifstream in(GetSolvedProblemsDBFileName2(m_reg.m_rootId), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TTestTempDirectory m_dir;
    std::filesystem::path m_previous;
    TChessboardRegister m_reg;
};

} // namespace

TEST_F(SolvedProblemRecord, AnEmptyAllSolutionsListWritesExactly48Bytes)
{
    ASSERT_TRUE(StoreAllSolutions(m_reg, {}, 13, 250));
    const std::string bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes, SolvedProblemFileBytes(m_reg.m_rootRecord, {}));
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 13);
    EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[36]), 250);
    EXPECT_EQ(static_cast<uint8_t>(bytes[40]), 993 & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[41]), 993 >> 8);
    EXPECT_EQ(bytes.substr(44, 4), std::string(4, '\0'));

    const TMove moves[] = {PackMove(12, 28), PackMove(6, 21)};
    ASSERT_TRUE(StoreAllSolutions(m_reg, {moves[0], moves[1]}, 13, 300));
    const std::string two = FileBytes();
    ASSERT_EQ(two.size(), 56u);
    EXPECT_EQ(static_cast<uint8_t>(two[44]), 2);
    EXPECT_EQ(static_cast<uint8_t>(two[48]), 12);
    EXPECT_EQ(static_cast<uint8_t>(two[53]), 21);
    // The file it replaced stays as the backup.
    std::filesystem::path backup = GetSolvedProblemsDBFileName2(m_reg.m_rootId);
    backup += ".BAK";
    EXPECT_EQ(std::filesystem::file_size(backup), 48u);
}

TEST_F(SolvedProblemRecord, WhatIsWrittenIsReadBack)
{
    const TMove key = PackMove(12, 28, MOVE_PROMOTION_MASK & 0x03);
    ASSERT_TRUE(StoreSingleSolution(m_reg, &key, 11, 70000));
    const TMove moves[] = {PackMove(12, 28), PackMove(6, 21), PackMove(52, 60)};
    ASSERT_TRUE(StoreAllSolutions(m_reg, {moves[0], moves[1], moves[2]}, 11, 123456));

    // A register of the same root: the file's check record names its root.
    TChessboardRegister read;
    read.m_rootId = m_reg.m_rootId;
    read.m_sIndexFileName = GetSolvedProblemsDBFileName2(m_reg.m_rootId);
    ASSERT_TRUE(read.ReadIndexFile());
    EXPECT_EQ(0, std::memcmp(&read.m_rootRecord, &m_reg.m_rootRecord, sizeof(TSolvedProblemRecord)));
    ASSERT_EQ(read.m_rootMoves.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read.m_rootMoves[i].AsWord(), moves[i].AsWord()) << i;
}

TEST_F(SolvedProblemRecord, TheSameKeyAgainKeepsTheFirstStore)
{
    const TMove key = PackMove(12, 28);
    ASSERT_TRUE(StoreSingleSolution(m_reg, &key, 9, 100));
    m_reg.m_rootRecord.m_noMateResult[0] = 19991231;
    ASSERT_TRUE(StoreSingleSolution(m_reg, &key, 11, 500));
    EXPECT_EQ(m_reg.m_rootRecord.m_noMateResult[0], 19991231);
    EXPECT_EQ(m_reg.m_rootRecord.m_shDepth, 9);
    EXPECT_EQ(m_reg.m_rootRecord.m_noMateResult[2], 100);
}

TEST_F(SolvedProblemRecord, WhichRequestsAHalfAnswers)
{
    TSolvedProblemRecord r;
    r.m_bNoMate = 1;
    r.m_shDepth = 9;
    // No key: no mate within 9 plies, so none within fewer.
    EXPECT_TRUE(SingleSolutionAnswers(r, 9));
    EXPECT_TRUE(SingleSolutionAnswers(r, 7));
    EXPECT_FALSE(SingleSolutionAnswers(r, 11));
    // A key: a mate within 9 plies is one within more.
    r.m_nMoveFlag = 1;
    EXPECT_FALSE(SingleSolutionAnswers(r, 7));
    EXPECT_TRUE(SingleSolutionAnswers(r, 9));
    EXPECT_TRUE(SingleSolutionAnswers(r, 11));
    EXPECT_TRUE(SingleSolutionAnswers(r, 0x8000 | 3));
    EXPECT_FALSE(AllSolutionsAnswer(r, 9));
    r.m_bMate = 1;
    EXPECT_TRUE(AllSolutionsAnswer(r, 9));
    EXPECT_FALSE(AllSolutionsAnswer(r, 11));
}

// Both halves are read against one plies field: a store at other plies keeps
// the other half only where what it said still holds there.
TEST_F(SolvedProblemRecord, AHalfThatWouldSayOtherwiseAtTheNewPliesIsDropped)
{
    const TMove key = PackMove(12, 28);
    const std::vector<TMove> none, mates{key};
    const struct {
        bool bAllFirst;           // the all-solutions half stored first
        const TMove* pKey;        // the single-solution store's key
        int16_t single, all;      // the plies of each store
        const std::vector<TMove>* pAll;
        bool bSingleStays, bAllStays;
    } cases[] = {
        {false, nullptr, 9, 11, &mates, false, true}, // "no mate within 11" would be wrong
        {false, nullptr, 9, 11, &none, true, true},   // no mate within 11 holds
        {false, nullptr, 11, 9, &none, true, true},   // no mate within 9 holds
        {false, &key, 9, 7, &none, false, true},      // the key would be claimed within 7
        {false, &key, 9, 11, &mates, true, true},     // a mate within 9 is one within 11
        {true, nullptr, 7, 9, &mates, true, false},   // the list would be claimed for 7
        {true, nullptr, 7, 9, &none, true, true},     // no mate within 7 either
        {true, &key, 11, 9, &none, true, false},      // an empty list at 11 would deny the key
        {true, &key, 9, 9, &mates, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        m_reg.m_rootRecord = TSolvedProblemRecord{};
        m_reg.m_rootMoves.clear();
        if (c.bAllFirst) {
            ASSERT_TRUE(StoreAllSolutions(m_reg, *c.pAll, c.all, 1));
            ASSERT_TRUE(StoreSingleSolution(m_reg, c.pKey, c.single, 1));
        } else {
            ASSERT_TRUE(StoreSingleSolution(m_reg, c.pKey, c.single, 1));
            ASSERT_TRUE(StoreAllSolutions(m_reg, *c.pAll, c.all, 1));
        }
        const TSolvedProblemRecord& r = m_reg.m_rootRecord;
        const int16_t last = c.bAllFirst ? c.single : c.all;
        EXPECT_EQ(r.m_shDepth, last) << n;
        EXPECT_EQ(r.m_bNoMate != 0, c.bSingleStays) << n;
        EXPECT_EQ(r.m_bMate != 0, c.bAllStays) << n;
        EXPECT_EQ(r.m_nMoves, static_cast<int32_t>(m_reg.m_rootMoves.size())) << n;
        ++n;
    }
}

TEST_F(SolvedProblemRecord, ARegisterWithoutFilesWritesNothing)
{
    m_reg.m_bTemporary = 1;
    EXPECT_FALSE(StoreSingleSolution(m_reg, nullptr, 13, 1));
    EXPECT_FALSE(std::filesystem::exists("SolvedProblemsDB"));
}

TEST_F(SolvedProblemRecord, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    ASSERT_TRUE(StoreAllSolutions(m_reg, {}, 13, 250));
    const std::string before = FileBytes();
    const TMove key = PackMove(12, 28);
    // Every step of the replacement fails once in turn: each store says so
    // and the record on disk is whole, the old one or (when only the last
    // flush of the folder failed) the new one.
    TMessageBoxRecorder recorder;
    bool bStored = false;
    for (int n = 0; n < 20 && !bStored; ++n) {
        TSafeFileFaultAt fault(n);
        bStored = StoreSingleSolution(m_reg, &key, 13, 1);
        if (!bStored) {
            const std::string now = FileBytes();
            EXPECT_TRUE(now == before || now == SolvedProblemFileBytes(m_reg.m_rootRecord, m_reg.m_rootMoves)) << n;
            m_reg.m_rootRecord.m_bNoMate = 0; // the next try stores again
        }
    }
    EXPECT_TRUE(bStored);
    EXPECT_NE(FileBytes(), before);
    // The failures were said, each cause once.
    // The notices are posted: they come in any order.
    const std::vector<std::string> warnings = recorder.WaitForText(".cpdb cannot be written (");
    const auto record = std::find_if(warnings.begin(), warnings.end(), [](const std::string& text) {
        return text.find(".cpdb cannot be written (") != std::string::npos;
    });
    ASSERT_NE(record, warnings.end());
    EXPECT_NE(record->find("the result is not kept"), std::string::npos) << *record;
    const std::set<std::string> distinct(warnings.begin(), warnings.end());
    EXPECT_EQ(distinct.size(), warnings.size());
    // Whatever step failed, the record on disk reads back as a record.
    TChessboardRegister read;
    read.m_rootId = m_reg.m_rootId;
    read.m_sIndexFileName = GetSolvedProblemsDBFileName2(m_reg.m_rootId);
    EXPECT_TRUE(read.ReadIndexFile());
}
