// The autosave of a solve: a solve retires its own process's autosave when
// it starts and when it ends normally, keeps it after a failure (for a
// resume), and the solve that resumes an interrupted analysis keeps the one
// it resumes from at its start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "board/node/ChessException.h"
#include "platform/ProgramDirectory.h"
#include "problems/FileUtilities.h"
#include "solving/SolveProblem.h"
#include "SolvingFixtures.h"

using namespace solving_test;
namespace fs = std::filesystem;

TEST(ResumedSolve, AutoSaveKeptOnlyByTheResumeOrAfterAFailure)
{
    const fs::path folder = fs::temp_directory_path() / ("torvale-resume-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "SavedTmpRegisterData");
    const fs::path before = platform::GetProgramDirectory();
    platform::SetProgramDirectory(folder);
    const fs::path reg = folder / "SavedTmpRegisterData" / "AutoSave.tmpReg";

    struct TCase {
        bool bResuming;
        const char* position; // a mate in one, or a start position the solve refuses
        bool bKept;
    };
    const char* mate = "White: Kb6, Qc7\n\tBlack: Ka8";
    const char* refused = "White: Kb6, Qa7, Qc7\n\tBlack: Ka8"; // Black in check, White to move
    for (const TCase& c : {TCase{false, mate, false}, TCase{true, mate, false}, TCase{false, refused, false},
                           TCase{true, refused, true}}) {
        std::ofstream(reg) << "data";
        std::ofstream(reg.string() + ".ini") << "[AutoSave]\nProcessId=" << getpid() << "\n";
        fs::remove(reg.string() + ".BAK");
        TProblemCollection collection;
        LoadText(collection, std::string("UTF-8\n1 #1\n{\n\t") + c.position + "\n}\n");
        TChessProblem& problem = *collection.Find(1);
        g_bResumingAutoSave.store(c.bResuming);
        g_bAcceptThreadProposal.store(c.bResuming);
        testing::internal::CaptureStdout();
        bool bThrew = false;
        try {
            SolveProblem(problem, TSolveProblemArgs{});
        } catch (const ChessException&) {
            bThrew = true;
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(bThrew, c.position == refused);
        EXPECT_EQ(fs::exists(reg), c.bKept) << c.bResuming << " " << c.position;
        EXPECT_EQ(fs::exists(reg.string() + ".BAK"), !c.bKept);
        // The autosave flag serves the one solve that follows; the answer to
        // a thread-count proposal waits for the first proposal (a mate in
        // one makes none).
        EXPECT_FALSE(g_bResumingAutoSave.load());
        EXPECT_EQ(g_bAcceptThreadProposal.load(), c.bResuming);
        g_bAcceptThreadProposal.store(false);
    }
    platform::SetProgramDirectory(before);
    fs::remove_all(folder);
}
