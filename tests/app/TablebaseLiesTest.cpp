// A tablebase on this machine that lies and holds together (every legal move
// listed once, results and distances that agree, so that the answer check
// cannot tell) never makes a solve answer wrongly: the keys of long mates of
// seven men stay the keys, with the answers asked anew, with the answers an
// earlier run kept in the problems' files, without the tablebase, and when
// another tablebase is asked.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseAnswerCheck.h"
#include "platform/TestTempDirectory.h"
#include "support/LoopbackHttpServer.h"
#include "support/LyingTablebase.h"

namespace {

using test_support::TTablebaseLie;

struct TLongMate {
    int nMoves;
    const char* placement;
    std::set<std::string> keys; // every key, in coordinates
};

// Long mates of seven men, the tablebase's reach, solved quickly.
const TLongMate kMates[] = {
    {8, "8/7B/8/8/3K4/2R5/pk1P4/b7", {"d4d3"}},
    {7, "8/3p4/3p4/8/2N5/1P3K2/1R6/k7", {"f3e2", "f3e3"}},
    {7, "8/2R5/4k3/4P3/4P3/4PN2/8/5K2", {"f3e1"}},
};

std::string Collection()
{
    std::string text = "UTF-8\n";
    int number = 0;
    for (const TLongMate& m : kMates)
        text += std::to_string(++number) + " #" + std::to_string(m.nMoves) + "\n{\n FEN: " + m.placement + "\n}\n";
    return text;
}

// The standard output of the command, its wait status in status.
std::string RunCommand(const std::string& command, int& status)
{
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    status = pipe ? pclose(pipe) : -1;
    return out;
}

// The keys of each problem's result line ("Prob.#2 M0 Kf3-e2, Kf3-e3 (...)")
// in coordinates; a problem without keys ("No solution") has none.
std::map<int, std::set<std::string>> KeysOfResultLines(const std::string& out)
{
    std::map<int, std::set<std::string>> keys;
    const std::regex line(R"(Prob\.#(\d+) M0 ([^(\n]*) \()");
    const std::regex move(R"(([a-h][1-8])[-x]([a-h][1-8])(=?([QRBN]))?)");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
        std::set<std::string>& found = keys[std::stoi((*it)[1])];
        const std::string text = (*it)[2];
        for (std::sregex_iterator m(text.begin(), text.end(), move); m != end; ++m)
            found.insert((*m)[1].str() + (*m)[2].str() +
                         ((*m)[4].matched ? std::string(1, static_cast<char>(std::tolower((*m)[4].str()[0]))) : ""));
    }
    return keys;
}

// A lying service: every position it is asked for gets the lie of its kind,
// the true keys spared from being its winning move.  It keeps the positions
// it was asked for.
struct TLyingService {
    testsupport::TLoopbackServer server{100000, 600};
    std::mutex mutex;
    std::set<std::string> asked; // under mutex: the placements

    explicit TLyingService(TTablebaseLie lie)
    {
        std::set<std::string> spared;
        for (const TLongMate& m : kMates)
            spared.insert(m.keys.begin(), m.keys.end());
        server.AnswerBy([this, lie, spared](const std::string& request) {
            const std::string fen = test_support::FenOfTablebaseRequest(request);
            {
                std::lock_guard lock(mutex);
                asked.insert(fen.substr(0, fen.find('_')));
            }
            try {
                return test_support::LyingTablebaseAnswer(fen, lie, spared);
            } catch (const std::exception&) {
                return std::string("{}");
            }
        });
    }
    bool WasAsked(const std::string& placement)
    {
        std::lock_guard lock(mutex);
        return asked.count(placement) != 0;
    }
};

const char* NameOf(TTablebaseLie lie)
{
    return lie == TTablebaseLie::WrongKey ? "wrong key" : lie == TTablebaseLie::LongLoss ? "long loss" : "draw";
}

} // namespace

// The lies hold together: the program's own check of an answer passes them,
// so only the search can find them out.
TEST(TablebaseLies, TheLiesPassTheAnswerCheck)
{
    for (const TTablebaseLie lie : {TTablebaseLie::WrongKey, TTablebaseLie::LongLoss, TTablebaseLie::Draw})
        for (const TLongMate& m : kMates) {
            const std::string fen = std::string(m.placement) + " w - - 0 64";
            TTablebaseAnswer answer;
            ASSERT_TRUE(ParseTablebaseAnswer(test_support::LyingTablebaseAnswer(fen, lie, m.keys), answer)) << fen;
            std::string reason;
            EXPECT_EQ(CheckTablebaseAnswer(fen, answer, &reason), TTablebaseAnswerCheck::Consistent)
                << NameOf(lie) << " " << fen << ": " << reason;
        }
}

TEST(TablebaseLies, ALyingTablebaseLeavesEveryKeyAsItIs)
{
    for (const TTablebaseLie lie : {TTablebaseLie::WrongKey, TTablebaseLie::LongLoss, TTablebaseLie::Draw}) {
        TTestTempDirectory dir;
        std::filesystem::create_directories(dir / "SavedTmpSyzygyData");
        WriteTextFile(dir / "long.cp", Collection());
        TLyingService liar(lie), other(lie);
        const std::string solve = "cd " + dir.Path().string() + " && " + TORVALE_BINARY + " --data-dir . --solve long.cp ";
        // The root solve on one thread, the first-move workers on two.
        struct TRun {
            const char* name;
            std::string options;
        } runs[] = {
            {"asked", "--threads 1 --tablebase " + liar.server.Address()},
            {"asked again, with the answers kept", "--threads 2 --tablebase " + liar.server.Address()},
            {"not asked, with the answers kept", "--threads 1"},
            {"another one asked", "--threads 2 --tablebase " + other.server.Address()},
        };
        for (const TRun& run : runs) {
            int status = 0;
            const std::string out = RunCommand(solve + run.options + " 2>/dev/null", status);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << NameOf(lie) << ", " << run.name << ":\n" << out;
            const std::map<int, std::set<std::string>> found = KeysOfResultLines(out);
            for (size_t k = 0; k < std::size(kMates); ++k) {
                const auto it = found.find(static_cast<int>(k + 1));
                ASSERT_NE(it, found.end()) << NameOf(lie) << ", " << run.name << ": no result line for " << k + 1
                                           << ":\n" << out;
                EXPECT_FALSE(it->second.empty()) << NameOf(lie) << ", " << run.name << ": " << kMates[k].placement;
                for (const std::string& key : it->second)
                    EXPECT_TRUE(kMates[k].keys.count(key)) << NameOf(lie) << ", " << run.name << ": "
                                                           << kMates[k].placement << " answered " << key;
            }
        }
        // The answers kept of the first service are not taken for the
        // other's: it is asked for every start position.
        for (const TLongMate& m : kMates) {
            EXPECT_TRUE(liar.WasAsked(m.placement)) << NameOf(lie) << " " << m.placement;
            EXPECT_TRUE(other.WasAsked(m.placement)) << NameOf(lie) << " " << m.placement;
        }
    }
}
