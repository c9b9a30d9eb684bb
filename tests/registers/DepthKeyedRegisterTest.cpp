#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/node/ChessException.h"
#include "platform/FileCheck.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxRecorder.h"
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
    // Its check record says it was cut: nothing of it is taken.
    EXPECT_FALSE(m_reg.ReadFile());
    EXPECT_EQ(m_reg.GetElementsCount(), 0u);

    // An older program's file has no check record: its whole records count.
    platform::RemoveFileCheck(name);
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

// The two files of a root are taken only when they are the files the
// program wrote for that root: a damaged, swapped or foreign file is refused
// whole and named once, and a sound file of an older program (no check
// record) is taken and checked from then on.
TEST_F(DepthKeyedRegister, ADamagedOrForeignSolvedProblemsFileIsRefusedAndNamed)
{
    std::vector<std::string> warnings;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        warnings.push_back(text);
        return static_cast<int>(platform::IDOK);
    });
    m_reg.SetRootPosition(P.squares, nullptr);
    m_reg.Insert(5, Q.squares, true, nullptr, false);
    m_reg.Insert(7, P.squares, true, nullptr, true);
    m_reg.m_rootRecord.m_shDepth = 7;
    m_reg.m_rootRecord.m_bMate = 1;
    m_reg.m_rootMoves = {PackMove(0, 56)};
    m_reg.m_rootRecord.m_nMoves = 1;
    ASSERT_TRUE(WriteSolvedProblemFile(m_reg));
    const std::string registerFile = m_reg.m_sRegisterFileName, rootFile = m_reg.m_sIndexFileName;
    const std::string goodRegister = Bytes(registerFile), goodRoot = Bytes(rootFile);

    // The files of another root, written by the program.
    TChessboardRegister other;
    other.SetRootPosition(Q.squares, nullptr);
    other.Insert(5, P.squares, true, nullptr, true);
    other.m_rootRecord = m_reg.m_rootRecord;
    other.m_rootMoves = m_reg.m_rootMoves;
    ASSERT_TRUE(WriteSolvedProblemFile(other));

    std::string flipped = goodRegister;
    flipped[3] ^= 0x40;
    // Bytes in the shape of a precalculated table: no position records.
    std::string table(299 * SOLVED_PROBLEMS_RECORD_SIZE, '\0');
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<char>((i * 37) & 0x7F);
    const struct {
        const char* what;
        std::string file;
        std::string bytes;
        std::string copyFrom; // a file whose check record goes with it
        const char* reason;
    } cases[] = {
        {"a root file of 0xFF bytes", rootFile, std::string(goodRoot.size(), '\xFF'), "", "holds no solved-problem record"},
        {"a table in place of the register file", registerFile, table, "", "is no solved position"},
        {"a flipped bit", registerFile, flipped, "", "its bytes are damaged"},
        {"a cut root file", rootFile, goodRoot.substr(0, 50), "", "cut short"},
        {"another root's register file", registerFile, "", other.m_sRegisterFileName, "not the file its name says"},
        {"another root's root file", rootFile, "", other.m_sIndexFileName, "not the file its name says"},
    };
    for (const auto& c : cases) {
        warnings.clear();
        if (!c.copyFrom.empty()) {
            std::filesystem::copy_file(c.copyFrom, c.file, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file(c.copyFrom + ".check", c.file + ".check",
                                       std::filesystem::copy_options::overwrite_existing);
        } else {
            Write(c.file, c.bytes);
            if (c.bytes.size() != 50 && c.bytes != flipped)
                platform::RemoveFileCheck(c.file); // an older program's file, with no record
        }
        // A register without a problem reads its files as it takes its root.
        TChessboardRegister reg;
        reg.SetRootPosition(P.squares, nullptr);
        if (c.file == registerFile) {
            EXPECT_FALSE(reg.ReadFile()) << c.what;
            EXPECT_EQ(reg.GetElementsCount(), 0u) << c.what;
        } else {
            EXPECT_FALSE(reg.ReadIndexFile()) << c.what;
            EXPECT_FALSE(reg.IsRootMate(static_cast<uint16_t>(-1))) << c.what;
            EXPECT_FALSE(reg.IsRootNoMate(static_cast<uint16_t>(-1))) << c.what;
        }
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_NE(warnings[0].find(c.file), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << c.what << ": " << warnings[0];
        // The sound files back, with their records.
        Write(registerFile, goodRegister);
        Write(rootFile, goodRoot);
        ASSERT_TRUE(m_reg.WriteFile());
        ASSERT_TRUE(WriteSolvedProblemFile(m_reg));
    }

    // Sound files of an older program: taken, and their records written.
    platform::RemoveFileCheck(registerFile);
    platform::RemoveFileCheck(rootFile);
    warnings.clear();
    TChessboardRegister old;
    old.SetRootPosition(P.squares, nullptr);
    EXPECT_TRUE(old.ReadFile());
    EXPECT_EQ(old.GetElementsCount(), 2u);
    EXPECT_TRUE(old.ReadIndexFile());
    EXPECT_TRUE(old.IsRootMate(7));
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(std::filesystem::exists(registerFile + ".check"));
    EXPECT_TRUE(std::filesystem::exists(rootFile + ".check"));
    platform::SetMessageBoxHandler(nullptr);
}

// A record that cannot be written (a folder name past the system's limit, as
// a long --data-dir gives) is said, once, with its cause.
TEST_F(DepthKeyedRegister, AFileThatCannotBeWrittenIsSaid)
{
    TMessageBoxRecorder recorder;
    const std::filesystem::path previous = GetSolvedProblemsFolder();
    SetSolvedProblemsFolder(m_dir.Path() / std::string(300, 'd'));
    TChessboardRegister reg;
    reg.SetRootPosition(Q.squares, nullptr);
    reg.Insert(5, P.squares, true, nullptr, false);
    EXPECT_FALSE(reg.WriteFile());
    EXPECT_FALSE(reg.WriteFile());
    reg.m_rootRecord.m_shDepth = 5;
    EXPECT_FALSE(WriteSolvedProblemFile(reg));
    SetSolvedProblemsFolder(previous);
    // The boxes are posted: the writer, which may hold the register lock, does
    // not wait for them.
    std::vector<std::string> warnings = recorder.WaitFor(2);
    ASSERT_EQ(warnings.size(), 2u);
    std::sort(warnings.begin(), warnings.end(), [](const std::string& a, const std::string& b) {
        return a.find(".cspdb") != std::string::npos && b.find(".cspdb") == std::string::npos;
    });
    EXPECT_NE(warnings[0].find(".cspdb cannot be written (File name too long)"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find(".cpdb cannot be written (File name too long)"), std::string::npos) << warnings[1];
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
    header[40] = '\xE1'; // the version mark of the mate half, 993
    header[41] = '\x03';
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
        platform::RemoveFileCheck(m_reg.m_sIndexFileName);
        m_reg.m_rootMoves.clear();
        EXPECT_EQ(m_reg.ReadIndexFile(), c.bRead) << c.bytes.size();
        EXPECT_EQ(m_reg.m_rootMoves.size(), c.nMoves) << c.bytes.size();
    }
    EXPECT_EQ(m_reg.GetRootRecord().m_move.m_flags, 0x03);
    EXPECT_TRUE(m_reg.IsRootMate(9));
    {
        // A no-mate record cut short before its first move keeps a list of
        // empty moves of its count; one cut after a move keeps nothing.
        std::string noMate(48, '\0');
        noMate[0] = 9;
        noMate[2] = 1;
        noMate[16] = '\xE1';
        noMate[17] = '\x03';
        noMate[44] = 2;
        for (const auto& [bytes, nMoves] : {std::pair{noMate, size_t{2}}, std::pair{noMate + oneMove, size_t{0}}}) {
            Write(m_reg.m_sIndexFileName, bytes);
            platform::RemoveFileCheck(m_reg.m_sIndexFileName);
            EXPECT_FALSE(m_reg.ReadIndexFile());
            ASSERT_EQ(m_reg.m_rootMoves.size(), nMoves) << bytes.size();
            for (const TMove& m : m_reg.m_rootMoves)
                EXPECT_EQ(m.AsWord(), 0u);
        }
        Write(m_reg.m_sIndexFileName, withCount(2) + oneMove + oneMove);
        platform::RemoveFileCheck(m_reg.m_sIndexFileName);
        ASSERT_TRUE(m_reg.ReadIndexFile());
    }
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
