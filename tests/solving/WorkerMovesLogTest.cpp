// A multithreaded solve with the moves log on: every worker writes its own
// log, and the logging search finds the same keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "settings/Options.h"
#include "solving/SolveProblem.h"
#include "SolvingFixtures.h"

using namespace solving_test;

namespace {

// Runs the test in a fresh directory (the moves logs go to the working one)
// and puts the working directory and the setting back.
class TLogDirectory {
public:
    TLogDirectory()
    {
        m_old = std::filesystem::current_path();
        m_dir = std::filesystem::temp_directory_path() / ("torvale-moveslog-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        LogMoves.store(true);
    }
    ~TLogDirectory()
    {
        LogMoves.store(false);
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_old, m_dir;
};

} // namespace

TEST(WorkerMovesLog, EachWorkerWritesItsOwnLogAndTheKeysStay)
{
    const TCorpusCollection corpus = CorpusCollection("AllSolutions");
    size_t k = 0;
    while (k < corpus.m_Entries.size() && corpus.m_Entries[k].m_nMoves != 2)
        ++k;
    ASSERT_LT(k, corpus.m_Entries.size());
    TLogDirectory dir;
    TProblemCollection collection;
    LoadText(collection, corpus.m_sText);
    TChessProblem& problem = *collection.Find(static_cast<uint32_t>(k + 1));
    problem.m_byRequestedThreads = 2;
    TSolveProblemArgs args;
    testing::internal::CaptureStdout();
    const TMoveVector keys = SolveProblem(problem, args);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(KeyTexts(keys.m_Moves), corpus.m_Entries[k].m_keys) << corpus.m_Entries[k].m_fen;
    // A worker that found no open move left writes nothing; every log there
    // is belongs to one worker and holds first moves.
    int logs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Dir())) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = "MovesLogger_problem" + std::to_string(k + 1) + "_thread";
        ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
        const std::string worker = name.substr(prefix.size());
        EXPECT_TRUE(worker == "0.log" || worker == "1.log") << name;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("1."), std::string::npos) << name << " logs first moves";
        ++logs;
    }
    EXPECT_GE(logs, 1);
}
