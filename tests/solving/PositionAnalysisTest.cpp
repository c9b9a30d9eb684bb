// Analysis of positions reached on the board: White to move (the mating moves
// and how fast they mate) and Black to move (the reply that holds out
// longest), each against the exhaustive oracle on the short mates of the
// corpus: the start position, the positions after the key and a Black reply,
// and the Black-to-move positions after the key and after a try.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <unistd.h>
#include <tuple>

#include "SolvingFixtures.h"
#include "board/node/ChessException.h"
#include "settings/Options.h"
#include "solving/SolvingHost.h"
#include "board/movegen/SideMoves.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/Fen.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/CustomType.h"
#include "endgame/TableGenerator.h"
#include "problems/BoardVerdicts.h"
#include "problems/MoveNotation.h"
#include "problems/SolutionTexts.h"
#include "problems/StartingPositions.h"
#include "registers/TemporaryRegister.h"
#include "registers/ProblemRegisters.h"
#include "search/main/RootMoveTests.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/GlobalRegisterMateLength.h"
#include "solving/AnalysisTexts.h"
#include "solving/DefenceChoice.h"
#include "solving/DefenceNodeSearch.h"
#include "solving/PositionAnalysis.h"
#include "solving/ScopedRestore.h"
#include "solving/SolvingCommands.h"
#include "search/FixedAnswerTable.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "board/makers/HeurParams.h"

using namespace solving_test;
using namespace test_support;

namespace {

std::vector<TMove> Sorted(std::vector<TMove> moves)
{
    for (TMove& m : moves) {
        m.m_flags &= 0x1F; // marks are no part of the move
        m.m_score = 0;
    }
    std::sort(moves.begin(), moves.end(), [](const TMove& a, const TMove& b) {
        return std::tie(a.m_from, a.m_to, a.m_flags) < std::tie(b.m_from, b.m_to, b.m_flags);
    });
    return moves;
}

bool Contains(const std::vector<TMove>& moves, const TMove& m)
{
    return std::find(moves.begin(), moves.end(), m) != moves.end();
}

// Problem 1 of the collection, a #7 of the placement prepared for solving,
// its start node under the one-colour play switch and with a temporary
// register: the start node.
TChessboard& OneColourPlayStart(TProblemCollection& collection, const std::string& placement)
{
    LoadText(collection, "UTF-8\n1 #7\n{\n  FEN: " + placement + "\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies), true);
    start.m_specialHeuristics = SH_ONECOLORPLAYPOSSIBLE;
    start.m_heurParams = ComputeHeurParams(start);
    return start;
}

// Problem 1 of the collection, ready to be analysed on one thread.
TChessProblem& OneThreadProblem(TProblemCollection& collection, const std::string& stipulation, const std::string& placement)
{
    LoadText(collection, "UTF-8\n1 " + stipulation + "\n{\n  FEN: " + placement + "\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 1;
    problem.PrepareForSolving(0);
    CheckStartingPosition(*problem.GetStartBoard(), problem.m_wPlies, true, nullptr);
    return problem;
}

} // namespace

TEST(PositionAnalysis, DepthsRunShortMatesFirstAndEndAtThePliesAsked)
{
    EXPECT_EQ(AnalysisDepths(1), (std::vector<uint16_t>{1}));
    EXPECT_EQ(AnalysisDepths(3), (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(AnalysisDepths(7), (std::vector<uint16_t>{1, 3, 5, 7}));
    EXPECT_EQ(AnalysisDepths(9), (std::vector<uint16_t>{1, 3, 5, 9}));
    EXPECT_EQ(AnalysisDepths(17), (std::vector<uint16_t>{1, 3, 5, 7, 9, 11, 13, 17}));
}

// White to move, at the start and after the key and each Black reply: the
// analysis proves a mate exactly when the oracle finds one, of the oracle's
// length, with a key the oracle accepts; asked for one move less than the
// problem needs, it proves there is none.
TEST(PositionAnalysis, WhiteToMoveAgreesWithTheOracle)
{
    TCorpusProblems problems;
    const std::vector<TShortMate> cases = problems.ShortMates(12);
    ASSERT_GE(cases.size(), 6u);
    for (const auto& [problem, start, n, fen] : cases) {

        const TWhiteAnalysis atStart = AnalyzeWhiteToMove(problem, start);
        ASSERT_EQ(atStart.m_verdict, TMateVerdict::Mate) << fen;
        EXPECT_EQ(atStart.MatePlies(), 2 * n - 1) << fen;
        EXPECT_EQ(start.m_shPliesLeft, 2 * n - 1) << "the node is left as it was";
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        ASSERT_FALSE(keys.empty());
        EXPECT_TRUE(Contains(keys, atStart.m_Keys.front().m_move)) << fen;

        // One move short: proved no mate, as the oracle says.
        start.m_shPliesLeft = static_cast<int16_t>(2 * n - 3);
        ASSERT_FALSE(OracleMatesWithin(start, n - 1)) << fen;
        EXPECT_EQ(AnalyzeWhiteToMove(problem, start).m_verdict, TMateVerdict::NoMate) << fen;
        start.m_shPliesLeft = static_cast<int16_t>(2 * n - 1);

        TChessboard* afterKey = Play(start, keys.front(), true);
        ASSERT_NE(afterKey, nullptr);
        TMove replies[1024];
        const int nReplies = GeneratePseudoLegalMoves(*afterKey, replies);
        for (int i = 0; i < nReplies; ++i) {
            TChessboard* node = Play(*afterKey, replies[i], false);
            if (!node)
                continue;
            const int m = OracleShortestMate(*node, n - 1);
            const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, *node);
            ASSERT_NE(m, 0) << fen;
            ASSERT_EQ(a.m_verdict, TMateVerdict::Mate) << fen;
            EXPECT_EQ(a.MatePlies(), 2 * m - 1) << fen;
            EXPECT_TRUE(Contains(OracleMatingKeys(*node, m), a.m_Keys.front().m_move)) << fen;
        }
    }
}

namespace {

// The shown reply and its equivalents, each once, all of the oracle's
// longest resistance; where few plies are left the shown ones are those
// that leave White the fewest mates, elsewhere every one of them.
void ExpectAmongTheLongest(const TBestDefence& d, const TChessboard& node, const std::vector<TMove>& longest,
                           const std::string& what)
{
    std::vector<TMove> chosen{d.m_move};
    chosen.insert(chosen.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
    const std::vector<TMove> sorted = Sorted(chosen);
    const std::vector<TMove> all = Sorted(longest);
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << what;
    for (const TMove& m : sorted)
        EXPECT_TRUE(Contains(all, m)) << what;
    const int p = node.m_shPliesLeft;
    if (p == 9 || p > 10)
        EXPECT_EQ(sorted, all) << what;
}

} // namespace

// Black to move after the key: the reply chosen holds out as long as the
// longest resistance of the oracle, and the equivalent replies are others
// that do.  After a try that fails, the reply chosen refutes it.
TEST(PositionAnalysis, BestDefenceIsTheLongestResistance)
{
    TCorpusProblems problems;
    const std::vector<TShortMate> cases = problems.ShortMates(10);
    ASSERT_GE(cases.size(), 6u);
    size_t refuted = 0;
    for (const auto& [problem, start, n, fen] : cases) {
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        ASSERT_FALSE(keys.empty());

        TChessboard* afterKey = Play(start, keys.front(), true);
        ASSERT_NE(afterKey, nullptr);
        std::vector<TMove> longest;
        const int resistance = OracleLongestResistance(*afterKey, n - 1, longest);
        const TBestDefence d = FindBestDefence(problem, *afterKey);
        ASSERT_FALSE(d.m_bUndecided) << fen;
        ASSERT_GT(resistance, 0) << "every reply to a key is mated: " << fen;
        {
            EXPECT_FALSE(d.m_bRefutes) << fen;
            EXPECT_EQ(d.m_wMatePlies, 2 * resistance - 1) << fen;
            ExpectAmongTheLongest(d, *afterKey, longest, fen);
        }

        // A White move that is no key: Black has a refutation.
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves; ++i) {
            if (Contains(keys, moves[i]))
                continue;
            TChessboard* afterTry = Play(start, moves[i], true);
            if (!afterTry)
                continue;
            const TBestDefence t = FindBestDefence(problem, *afterTry);
            if (t.m_bNoReply)
                continue;
            if (!t.m_bUndecided) {
                EXPECT_TRUE(t.m_bRefutes) << fen;
                TChessboard* afterRefutation = Play(*afterTry, t.m_move, false);
                // A reply the maker cuts ends White's chances at once.
                if (afterRefutation) {
                    EXPECT_EQ(OracleShortestMate(*afterRefutation, n - 1), 0) << fen;
                }
                ++refuted;
            }
            break;
        }
    }
    EXPECT_GE(refuted, 3u);
}

// A stop before the first depth ends both analyses at once: nothing is
// claimed, neither a mate nor its absence, and the stop stays in force.
TEST(PositionAnalysis, AStopClaimsNothing)
{
    TCorpusProblems problems;
    const std::vector<TShortMate> cases = problems.ShortMates(1);
    ASSERT_EQ(cases.size(), 1u);
    const auto& [problem, start, n, fen] = cases.front();
    problem.m_nCommand.store(CMD_STOP);
    const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, start);
    EXPECT_TRUE(a.m_bStopped);
    EXPECT_EQ(a.m_verdict, TMateVerdict::Unproved);
    EXPECT_TRUE(a.m_Keys.empty());

    TChessboard* afterKey = Play(start, OracleMatingKeys(start, n).front(), true);
    ASSERT_NE(afterKey, nullptr);
    const TBestDefence d = FindBestDefence(problem, *afterKey);
    EXPECT_TRUE(d.m_bStopped && d.m_bUndecided);
    EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
}

// The main line of a shortest mate: the key, each best defence and the
// quickest answer, 2n - 1 moves ending in mate; a move that is no key gives
// no complete line.
TEST(PositionAnalysis, MainLineRunsToMateInTheStipulatedMoves)
{
    TCorpusProblems problems;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(8)) {
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        bool bComplete = false;
        const std::vector<TMove> line = MainLine(problem, start, keys.front(), &bComplete);
        EXPECT_TRUE(bComplete) << fen;
        EXPECT_EQ(line.size(), static_cast<size_t>(2 * n - 1)) << fen;
        EXPECT_EQ(start.m_shPliesLeft, 2 * n - 1) << "the start is left as it was";

        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves; ++i) {
            if (Contains(keys, moves[i]) || !Play(start, moves[i], true))
                continue;
            MainLine(problem, start, moves[i], &bComplete);
            EXPECT_FALSE(bComplete) << fen;
            break;
        }
    }
}

// A legal move the search cuts (a capture leaving a lone bishop against a
// bare king) still starts the line shown for it.
TEST(PositionAnalysis, MainLineShowsALegalKeyTheSearchCuts)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#2", "7k/8/8/8/8/8/1p6/B3K3");
    TChessboard& start = *problem.GetStartBoard();
    bool bComplete = true;
    const std::vector<TMove> line = MainLine(problem, start, MoveOf("a1b2"), &bComplete);
    EXPECT_FALSE(bComplete);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(MoveToCoordinates(line.front()), MoveToCoordinates(MoveOf("a1b2")));
}

namespace {

// A table verdict on a White move of a #3 against the oracle: the length of
// the mate where the oracle's fewest moves after the move (after every
// reply) are within the plies, else no mate or a longer one.  Those fewest
// moves, 0 for none, -1 when the move cannot be played.
int ExpectTheOraclesVerdictWithinThree(TChessboard& start, const TTimedMove& v)
{
    TChessboard* after = Play(start, v.m_move, true);
    EXPECT_NE(after, nullptr) << MoveToCoordinates(v.m_move);
    if (!after)
        return -1;
    int oracle = 0;
    for (int m = 1; m <= 3 && oracle == 0; ++m)
        if (OracleAllRepliesMated(*after, m))
            oracle = m;
    if (oracle != 0) {
        EXPECT_EQ(v.m_wPlies, 2 * oracle - 1) << MoveToCoordinates(v.m_move);
    } else {
        EXPECT_TRUE(v.m_wPlies == 0 || v.m_wPlies > 5) << MoveToCoordinates(v.m_move);
    }
    return oracle;
}

} // namespace

// A castling right of the node does not keep the tables out: each White
// move is answered from what the tables say after every reply, and the
// replies' nodes carry no right.  Each verdict is the oracle's.
TEST(PositionAnalysis, TablesAnswerANodeThatMayStillCastle)
{
    TTableFolder tables({"R"});
    ASSERT_TRUE(tables.Ready()) << tables.Error();

    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#3", "8/8/8/8/8/3k4/8/R3K3");
    TChessboard& start = *problem.GetStartBoard();
    ASSERT_NE(GetCastlingRights(start), 0);

    const std::optional<std::vector<TTimedMove>> verdicts = TableVerdicts(start);
    ASSERT_TRUE(verdicts);
    bool bCastling = false;
    for (const TTimedMove& v : *verdicts) {
        bCastling = bCastling || MoveToCoordinates(v.m_move) == "e1c1";
        ExpectTheOraclesVerdictWithinThree(start, v);
    }
    EXPECT_TRUE(bCastling) << "the castling is answered too";
}

// With the queen's table in the table folder a king-and-queen ending is
// answered from the table alone: each White move's mate length is the
// oracle's, and the analysis reports the fastest keys without a search,
// the mates beyond the plies asked apart.
TEST(PositionAnalysis, TablesSettleEveryMoveOfATableEnding)
{
    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();

    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#3", "7k/8/5K2/8/8/8/8/1Q6");
    TChessboard& start = *problem.GetStartBoard();

    const std::optional<std::vector<TTimedMove>> verdicts = TableVerdicts(start);
    ASSERT_TRUE(verdicts);
    size_t mates = 0, beyond = 0;
    int fastest = 99;
    for (const TTimedMove& v : *verdicts) {
        const int oracle = ExpectTheOraclesVerdictWithinThree(start, v);
        if (oracle > 0) {
            ++mates;
            fastest = std::min(fastest, 2 * oracle - 1);
        } else {
            beyond += v.m_wPlies > 5 ? 1 : 0;
        }
    }
    EXPECT_GT(mates, 0u);
    EXPECT_GT(beyond, 0u);
    // The tables answer for the moves of the game: whatever heuristics the
    // node carries, no move or reply is left out while they are read, and
    // the node keeps its heuristics.
    {
        TChessboard withHeuristics = start;
        withHeuristics.m_specialHeuristics = 0xFFFFFFFFu & ~uint32_t{SH_SINGLEQUEENMATE};
        withHeuristics.m_heurParams = ComputeHeurParams(withHeuristics);
        const uint32_t nParams = withHeuristics.m_heurParams;
        const std::optional<std::vector<TTimedMove>> same = TableVerdicts(withHeuristics);
        ASSERT_TRUE(same);
        ASSERT_EQ(same->size(), verdicts->size());
        for (size_t i = 0; i < same->size(); ++i) {
            EXPECT_EQ((*same)[i].m_move, (*verdicts)[i].m_move) << i;
            EXPECT_EQ((*same)[i].m_wPlies, (*verdicts)[i].m_wPlies) << MoveToCoordinates((*verdicts)[i].m_move);
        }
        EXPECT_EQ(withHeuristics.m_specialHeuristics, 0xFFFFFFFFu & ~uint32_t{SH_SINGLEQUEENMATE});
        EXPECT_EQ(withHeuristics.m_heurParams, nParams);
    }

    // Every mate within the plies is a key, by ascending plies, whether one
    // solution is asked or all: the tables settled them all.
    for (const uint8_t byMode : {MODE_FIRST_SOLUTION, MODE_ALL_SOLUTIONS}) {
        problem.m_byMode = byMode;
        const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, start);
        EXPECT_TRUE(a.m_bFromTables);
        ASSERT_EQ(a.m_verdict, TMateVerdict::Mate);
        EXPECT_EQ(a.MatePlies(), fastest);
        EXPECT_FALSE(a.m_Longer.empty());
        EXPECT_EQ(a.m_Keys.size(), mates) << int(byMode);
        EXPECT_GT(a.m_Keys.back().m_wPlies, fastest) << "keys of two lengths";
        EXPECT_TRUE(std::is_sorted(a.m_Keys.begin(), a.m_Keys.end(), [](const TTimedMove& x, const TTimedMove& y) {
            return x.m_wPlies < y.m_wPlies;
        }));
        // The lengths are exact: the groups go without labels.
        const std::string text = WhiteAnalysisText(a, start, problem.m_wPlies, 0, {});
        EXPECT_NE(text.find(" | "), std::string::npos) << text;
        EXPECT_EQ(text.find(" (#"), std::string::npos) << text;
        EXPECT_NE(text.find(" (from register)"), std::string::npos) << text;
    }
    const TWhiteAnalysis all = AnalyzeWhiteToMove(problem, start);
    // The tables' lengths are exact: no key is said to mate perhaps sooner.
    for (const TTimedMove& k : all.m_Keys)
        EXPECT_EQ(all.FewestPossiblePlies(k.m_wPlies), k.m_wPlies) << MoveToCoordinates(k.m_move);
}

// The minor-piece rules settle a reply only where they prove that White can
// no longer mate.  Where a rule would call the position lost on what it does
// not prove, the oracle finds the mate within the plies and the rules leave
// the position open.
TEST(PositionAnalysis, TheMinorPieceRulesNeverCallAMateLost)
{
    struct TCase {
        const char* fen;
        int moves;
        const char* why;
    } cases[] = {
        // Two knights against the bare king on the edge, reached without a
        // capture: Nf7 mates at once.
        {"7k/8/5NK1/4N3/8/8/8/8 w - - 0 1", 1, "two knights, bare king on the edge"},
        // A lone knight against a king with one piece: the piece blocks its
        // king's last flight, Ng6 mates.
        {"6bk/8/7K/8/5N2/8/8/8 w - - 0 1", 1, "lone knight, one black piece"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.why);
        TSearchRoot position(c.fen, 2 * c.moves + 1);
        ASSERT_TRUE(OracleMatesWithin(position.Root(), c.moves, TCutPolicy::PlainMakers));
        EXPECT_FALSE(position.Root().IsMinorPieceEndingLost());
    }
    // A bare king off the edge against two knights, or against a lone
    // knight, is out of reach: the rules say so, and the oracle agrees.
    for (const char* fen : {"8/8/8/3k4/8/2N1N3/8/K7 w - - 0 1", "8/8/8/3k4/8/4N3/8/K7 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        TSearchRoot position(fen, 5);
        EXPECT_TRUE(position.Root().IsMinorPieceEndingLost());
        EXPECT_FALSE(OracleMatesWithin(position.Root(), 2, TCutPolicy::PlainMakers));
    }
}

// On the start node of a long problem, prepared for its solve, the oracle
// answers every Black reply as an exhaustive solver outside this program
// does: after 1.a3 of this mate in 8, White mates within two moves after all
// replies but four, and not within three after those four (1...Rd1+ among
// them).  A reply handed to White's maker is refused: that board knows
// nothing of White's check, and every reply would seem mated.
TEST(PositionAnalysis, TheOracleOnAPreparedLongStartAgreesWithAnOutsideSolver)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #8\n{\n  FEN: k2r4/2Q5/8/8/4n3/8/P7/1R5K\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessboard* after = PlayMove(start, "a2a3");
    ASSERT_NE(after, nullptr);
    const std::vector<TMove> escapes = {MoveOf("e4f2"), MoveOf("e4g3"), MoveOf("d8d1"), MoveOf("d8h8")};
    TMove replies[1024];
    const int n = GeneratePseudoLegalMoves(*after, replies);
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        const TMove reply = PackMove(replies[i].m_from, replies[i].m_to, replies[i].m_flags);
        for (int moves : {2, 3}) {
            TChessboard* child = Play(*after, reply, false);
            if (!child)
                break;
            legal += moves == 2;
            EXPECT_EQ(OracleMatesWithin(*child, moves), !Contains(escapes, reply))
                << ToFen(*child, false) << " #" << moves;
        }
    }
    EXPECT_EQ(legal, 21);
    EXPECT_THROW(Play(*after, MoveOf("d8d1"), true), std::logic_error);
}

// Where White keeps to one colour, the analysis also looks the position up
// with Black's bishop replaced by the right to pass: a move the register
// proves there is a key; without the one-colour switch nothing is read.
TEST(PositionAnalysis, TheOneColourBishopStepReadsTheReducedPosition)
{
    TProblemCollection collection;
    TChessboard& start = OneColourPlayStart(collection, "7k/8/8/8/8/8/8/K1B4b");
    TChessProblem& problem = *collection.Find(1);
    EXPECT_TRUE(FindOneColourBishopRegisterKeys(problem, start).empty()) << "nothing is known yet";

    // The reduced position and, after Bc1-b2, every Black reply (the pass
    // among them) are stored as mated.
    TChessboard reduced = start;
    problem.m_bPrecalcMode.store(1);
    ASSERT_TRUE(ApplyOneColourBishopReduction(reduced));
    problem.m_bPrecalcMode.store(0);
    EXPECT_EQ(reduced.m_squares[7], EMPTY);
    auto store = [&](TChessboard& node, uint16_t depth) {
        TPassMarkerGuard marker(node);
        ASSERT_TRUE(marker.IsKeyComplete());
        problem.m_TempRegister->Store(depth, node, true);
    };
    store(reduced, 13);
    const TMove key = PackMove(2, 9); // Bc1-b2
    TChessboard& child = CopyToChildSlot(reduced);
    TMove made = key;
    ASSERT_TRUE(child.MakeWhiteMove(made));
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(child, replies);
    int stored = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& reply = CopyToChildSlot(child);
        TMove r = replies[i];
        if (reply.MakeBlackMove(r, false) != BLACK_MOVE_MADE)
            continue;
        TChessboard kept = reply;
        store(kept, 11);
        ++stored;
    }
    ASSERT_GT(stored, 1);

    EXPECT_EQ(FindOneColourBishopRegisterKeys(problem, start), (std::vector<TMove>{key}));
    EXPECT_EQ(start.m_squares[7], BLACK_BISHOP) << "the position itself keeps its bishop";
    EXPECT_EQ(problem.m_bPrecalcMode.load(), 0);
    start.m_specialHeuristics = 0;
    start.m_heurParams = ComputeHeurParams(start);
    EXPECT_TRUE(FindOneColourBishopRegisterKeys(problem, start).empty());
}

// A key the register proves on the position with Black's bishop traded for
// a pass is named as it plays there.  Bh6-g7 mates either way, but with the
// bishop on h7 the knight on g5 guards nothing of the king's field (a model
// mate); on the position the key was proved on, it guards h7 (an ideal one).
TEST(PositionAnalysis, AKeyOfTheOneColourBishopStepIsNamedAsItPlaysWithoutTheBishop)
{
    TProblemCollection collection;
    TChessboard& start = OneColourPlayStart(collection, "5K1k/7b/7B/6N1/8/8/8/8");
    TChessProblem& problem = *collection.Find(1);

    TChessboard reduced = start;
    problem.m_bPrecalcMode.store(1);
    ASSERT_TRUE(ApplyOneColourBishopReduction(reduced));
    problem.m_bPrecalcMode.store(0);
    {
        TPassMarkerGuard marker(reduced);
        ASSERT_TRUE(marker.IsKeyComplete());
        problem.m_TempRegister->Store(13, reduced, true);
    }
    const TMove key = MoveOf("h6g7");
    ASSERT_EQ(FindOneColourBishopRegisterKeys(problem, start), (std::vector<TMove>{key}));
    const std::string withBishop = RegisterKeyText(start, key);
    const std::string withoutBishop = RegisterKeyText(reduced, key);
    ASSERT_EQ(withBishop, "Bh6-g7x model mate");
    ASSERT_EQ(withoutBishop, "Bh6-g7x ideal mate");

    problem.m_byMode = MODE_FIRST_SOLUTION;
    const TWhiteAnalysis a = AnalyzeByIncreasingDepth(problem, start, {}, false, false);
    EXPECT_EQ(a.m_nRegisterKeys, 1u);
    ASSERT_EQ(a.m_Keys.size(), 1u);
    EXPECT_EQ(a.m_Keys.front().m_move, key);
    EXPECT_EQ(a.m_sText, withoutBishop);
    EXPECT_EQ(start.m_squares[55], BLACK_BISHOP) << "the position itself keeps its bishop";
}

// After a search has filled the temporary register, the moves it proves
// without a search all mate within the plies: the queen's table confirms
// each one.
TEST(PositionAnalysis, MovesTheRegisterProvesAreMates)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #6\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies), true);
    problem.m_byMode = MODE_ALL_SOLUTIONS;
    const TWhiteAnalysis searched = AnalyzeWhiteToMove(problem, start);
    ASSERT_EQ(searched.m_verdict, TMateVerdict::Mate);
    // The positions the search went through after a key and a reply are in
    // the register; their proved moves are what the tables say.
    std::vector<std::pair<std::unique_ptr<TChessboard>, std::vector<TMove>>> proved;
    for (const TTimedMove& key : searched.m_Keys) {
        TChessboard* after = Play(start, key.m_move, true);
        ASSERT_NE(after, nullptr);
        TMove replies[1024];
        const int n = GeneratePseudoLegalMoves(*after, replies);
        for (int i = 0; i < n && proved.empty(); ++i)
            if (TChessboard* node = Play(*after, replies[i], false)) {
                std::vector<TMove> known = FindRegisterMatingMoves(*node);
                if (!known.empty()) {
                    // The node's slot is reused below: keep a copy.
                    proved.emplace_back(std::make_unique<TChessboard>(*node), std::move(known));
                }
            }
        if (!proved.empty())
            break;
    }
    ASSERT_FALSE(proved.empty()) << "the search stored the positions it proved";

    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    for (auto& [node, known] : proved) {
        const std::optional<std::vector<TTimedMove>> verdicts = TableVerdicts(*node);
        ASSERT_TRUE(verdicts);
        for (const TMove& m : known) {
            const auto it = std::find_if(verdicts->begin(), verdicts->end(), [&](const TTimedMove& v) { return v.m_move == m; });
            ASSERT_NE(it, verdicts->end());
            EXPECT_TRUE(it->m_wPlies != 0 && it->m_wPlies <= node->m_shPliesLeft) << MoveToCoordinates(m);
        }
    }
}

namespace {

// The best defence's answer against the oracle's longest resistance.
void ExpectLongestResistance(const TBestDefence& d, TChessboard& node, int maxMoves, const std::string& what)
{
    std::vector<TMove> longest;
    const int resistance = OracleLongestResistance(node, maxMoves, longest);
    if (resistance < 0) {
        EXPECT_TRUE(d.m_bNoReply) << what;
        return;
    }
    ASSERT_FALSE(d.m_bStopped || d.m_bUndecided) << what << ": settled without a search";
    EXPECT_EQ(d.m_bRefutes, resistance == 0) << what;
    if (resistance == 0)
        return;
    EXPECT_EQ(d.m_wMatePlies, 2 * resistance - 1) << what;
    ExpectAmongTheLongest(d, node, longest, what);
    // White's answer the search found is a quickest mate after the reply:
    // the main line takes it as its next move.
    if (d.m_answer) {
        TChessboard* afterReply = Play(node, d.m_move, false);
        ASSERT_NE(afterReply, nullptr) << what;
        EXPECT_TRUE(Contains(OracleMatingKeys(*afterReply, resistance), *d.m_answer)) << what;
    }
}

// Enters into the problem's register every reply's result after the key as
// the oracle has it: the fewest plies proved by a mate there and none two
// plies less.  With bOmitLastMate a mate at the last depth is left out.
// False (nothing entered) when the squares do not state a reply's key.
bool EnterOracleReplyResults(TChessProblem& problem, TChessboard& afterKey, int n, bool bOmitLastMate)
{
    const uint16_t last = static_cast<uint16_t>(2 * n - 3);
    TMove replies[1024];
    const int nReplies = GeneratePseudoLegalMoves(afterKey, replies);
    std::vector<std::tuple<uint16_t, std::array<uint8_t, 64>, bool>> results;
    for (int i = 0; i < nReplies; ++i) {
        TChessboard* child = Play(afterKey, replies[i], false);
        if (!child)
            continue;
        if (IsRegisterKeyAmbiguous(*child))
            return false;
        std::array<uint8_t, 64> squares;
        std::copy(std::begin(child->m_squares), std::end(child->m_squares), squares.begin());
        const int m = OracleShortestMate(*child, n - 1);
        if (m == 0) {
            results.emplace_back(last, squares, false);
            continue;
        }
        if (!bOmitLastMate || 2 * m - 1 < last)
            results.emplace_back(static_cast<uint16_t>(2 * m - 1), squares, true);
        if (m > 1)
            results.emplace_back(static_cast<uint16_t>(2 * m - 3), squares, false);
    }
    for (const auto& [plies, squares, bMate] : results)
        problem.m_Register->Insert(plies, squares.data(), bMate, nullptr, false);
    return true;
}

} // namespace

// What the problem's register and the tables prove is taken without a
// search: with a stop pending, which ends every search, a best defence they
// settle reply by reply is still the oracle's longest resistance.
TEST(PositionAnalysis, BestDefenceTakesWhatTheRegisterAndTablesProve)
{
    {
        TCorpusProblems problems;
        bool bChecked = false;
        for (const auto& [problem, start, n, fen] : problems.ShortMates(10, 3, 3)) {
            TChessboard* afterKey = Play(start, OracleMatingKeys(start, n).front(), true);
            ASSERT_NE(afterKey, nullptr);
            ASSERT_TRUE(problem.m_Register);
            if (!EnterOracleReplyResults(problem, *afterKey, n, false))
                continue;
            problem.m_nCommand.store(CMD_STOP);
            const TBestDefence d = FindBestDefence(problem, *afterKey);
            problem.m_nCommand.store(CMD_RUN);
            ExpectLongestResistance(d, *afterKey, n - 1, fen);
            bChecked = true;
            break;
        }
        EXPECT_TRUE(bChecked) << "a mate in 3 whose replies the squares state";
    }

    // The queen's table answers every reply that keeps the queen.
    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    TMove moves[1024];
    const int nMoves = GeneratePseudoLegalMoves(start, moves);
    size_t settled = 0;
    for (int i = 0; i < nMoves; ++i) {
        TChessboard* after = Play(start, moves[i], true);
        if (!after || after->m_nWhiteQueens == 0)
            continue;
        TMove replies[1024];
        bool bQueenSafe = true;
        const int nReplies = GeneratePseudoLegalMoves(*after, replies);
        for (int r = 0; r < nReplies && bQueenSafe; ++r)
            if (TChessboard* reply = Play(*after, replies[r], false))
                bQueenSafe = reply->m_nWhiteQueens != 0;
        if (!bQueenSafe)
            continue;
        after = Play(start, moves[i], true);
        problem.m_nCommand.store(CMD_STOP);
        const TBestDefence d = FindBestDefence(problem, *after);
        problem.m_nCommand.store(CMD_RUN);
        ExpectLongestResistance(d, *after, 2, MoveToCoordinates(moves[i]));
        ++settled;
    }
    EXPECT_GE(settled, 10u);
}

// Every White move of mates in 3 and 4, keys and tries alike: the best
// defence after it, with its shortcuts (the one reply that escapes every
// short mate is searched alone, after a key as after a try), is the oracle's
// longest resistance; asked for the first refutation only, it ends there.
TEST(PositionAnalysis, BestDefenceAfterEveryWhiteMoveIsTheLongestResistance)
{
    TCorpusProblems problems;
    size_t checked = 0;
    size_t answered = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(8, 3, 4)) {
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves; ++i) {
            TChessboard* after = Play(start, moves[i], true);
            if (!after)
                continue;
            const TBestDefence d = FindBestDefence(problem, *after);
            const std::string what = fen + " " + MoveToCoordinates(moves[i]);
            after = Play(start, moves[i], true);
            ExpectLongestResistance(d, *after, n - 1, what);
            answered += d.m_answer ? 1 : 0;
            // Asked for the first refutation: the same answer, without the
            // other refutations.
            const TBestDefence first = FindBestDefence(problem, *after, true);
            EXPECT_EQ(first.m_move, d.m_move) << what;
            EXPECT_EQ(first.m_bRefutes, d.m_bRefutes) << what;
            EXPECT_EQ(first.m_wMatePlies, d.m_wMatePlies) << what;
            EXPECT_EQ(first.m_Equivalent, d.m_bRefutes ? std::vector<TMove>{} : d.m_Equivalent) << what;
            ++checked;
        }
    }
    EXPECT_GE(checked, 60u);
    EXPECT_GT(answered, 0u) << "no best defence kept White's answer";
}

// The tables' verdict on every reply after each White move of a queen
// ending: every reply mated, the longest mate and its reply as the oracle
// has them; or, where a reply escapes within the plies left, every such
// reply listed when all are asked for (a table mate too long to fit counts
// as an escape).  Past seven men the tables say nothing.
TEST(PositionAnalysis, TheTablesDefenceIsTheLongestResistance)
{
    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    // Loaded already, as a search's first look-up would have it: this
    // shallow a node loads no table itself.
    ASSERT_TRUE(TGlobalRegister::GetForPositionType(start));
    TMove moves[1024];
    const int nMoves = GeneratePseudoLegalMoves(start, moves);
    size_t mated = 0, refuted = 0;
    for (int i = 0; i < nMoves; ++i) {
        TChessboard* after = Play(start, moves[i], true);
        if (!after || after->m_nWhiteQueens == 0)
            continue;
        const std::string what = MoveToCoordinates(moves[i]);
        std::vector<TMove> longest;
        const int resistance = OracleLongestResistance(*after, 2, longest);
        std::vector<TMove> best, all;
        const int16_t r = FindDefenceByTables(*after, best, false);
        EXPECT_EQ(FindDefenceByTables(*after, all, true), r) << what;
        if (resistance < 0) {
            EXPECT_EQ(r, -1) << what;
            continue;
        }
        ASSERT_EQ(best.size(), 1u) << what;
        EXPECT_TRUE(Contains(longest, best.front())) << what;
        // The defence analysis answers with the tables' own verdict.
        for (const bool bOne : {true, false}) {
            after = Play(start, moves[i], true);
            const TBestDefence d = FindBestDefenceOfNode(*collection.Find(1), *after, bOne);
            if (d.m_bUnsearched)
                continue;
            EXPECT_TRUE(d.m_bFromTables) << what;
            EXPECT_EQ(d.m_bRefutes, resistance == 0) << what;
            std::vector<TMove> named{d.m_move};
            named.insert(named.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
            EXPECT_EQ(named, bOne ? best : all) << what;
        }
        after = Play(start, moves[i], true);
        if (resistance > 0) {
            EXPECT_EQ(r, 2 * resistance - 1) << what;
            EXPECT_EQ(all, best) << what;
            ++mated;
        } else {
            EXPECT_TRUE(r == 0 || r > 3) << what << " " << r;
            EXPECT_EQ(Sorted(all), Sorted(longest)) << what;
            ++refuted;
        }
    }
    EXPECT_GE(mated, 1u);
    EXPECT_GE(refuted, 5u);

    TProblemCollection many;
    LoadText(many, "UTF-8\n1 #3\n{\n  FEN: 7k/pp6/5K2/8/8/8/PP6/1Q2B1N1\n}\n");
    TChessboard& crowded = PreparedStart(many, 1);
    TChessboard* after = Play(crowded, PackMove(1, 2), true);
    ASSERT_NE(after, nullptr);
    std::vector<TMove> none;
    EXPECT_EQ(FindDefenceByTables(*after, none, true), -1);
    EXPECT_TRUE(none.empty());

    // Past seven men the replies are looked at only under the single-queen
    // pattern: there b7:a6, which leaves White the bare king, is the escape.
    TProblemCollection eight;
    LoadText(eight, "UTF-8\n1 #3\n{\n  FEN: k7/ppppp3/8/8/8/8/8/R6K\n}\n");
    TChessboard& rook = PreparedStart(eight, 1);
    TChessboard* offered = Play(rook, PackMove(0, 40), true); // Ra1-a6
    ASSERT_NE(offered, nullptr);
    SolveStateOf(*offered).m_bSingleQueenMatePawnMode = -1;
    EXPECT_EQ(FindDefenceByTables(*offered, none, true), -1);
    EXPECT_TRUE(none.empty());
    SolveStateOf(*offered).m_bSingleQueenMatePawnMode = 0;
    EXPECT_EQ(FindDefenceByTables(*offered, none, true), 0);
    EXPECT_EQ(none, (std::vector<TMove>{PackMove(49, 40)}));
    // The escape the tables know is the answer: the replies no table
    // answers are not searched for another.
    TChessProblem& eightProblem = *eight.Find(1);
    const uint64_t nodes = eightProblem.m_nProgressNodes.load();
    const TBestDefence d = FindBestDefenceOfNode(eightProblem, *offered, true);
    EXPECT_TRUE(d.m_bFromTables && d.m_bRefutes);
    EXPECT_EQ(d.m_move, PackMove(49, 40));
    EXPECT_EQ(eightProblem.m_nProgressNodes.load(), nodes);
}

// A Black right to pass (the one-colour play's stand-in for a removed
// bishop) is unknown to the tables, so where every reply is mated by their
// reading they decide nothing once Black may pass.
TEST(PositionAnalysis, TheTablesSayNothingWhileBlackMayPass)
{
    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    // Loaded already, as a search's first look-up would have it: this
    // shallow a node loads no table itself.
    ASSERT_TRUE(TGlobalRegister::GetForPositionType(start));
    TMove moves[1024];
    const int nMoves = GeneratePseudoLegalMoves(start, moves);
    size_t mated = 0;
    for (int i = 0; i < nMoves; ++i) {
        TChessboard* after = Play(start, moves[i], true);
        if (!after || after->m_nWhiteQueens == 0)
            continue;
        std::vector<TMove> best;
        if (FindDefenceByTables(*after, best, false) <= 0)
            continue;
        ++mated;
        after->m_moveFlags = static_cast<uint8_t>((after->m_moveFlags & ~MF_ONE_COLOR_MASK) | 1);
        std::vector<TMove> none;
        EXPECT_EQ(FindDefenceByTables(*after, none, true), -1) << MoveToCoordinates(moves[i]);
        EXPECT_TRUE(none.empty());
    }
    EXPECT_GE(mated, 1u);
}

// The defence thread's search over the whole node, after every White move
// of mates in 2 and 3, keys and tries alike, started under a heuristic
// or without: its verdict is the oracle's (every reply mated, or the
// escapes, all of them when all are asked for),
// the best defence built on it is the oracle's longest resistance, and the
// search leaves the node, the defence list and the search plies as they were.
TEST(PositionAnalysis, TheWholeNodeSearchAgreesWithTheLongestResistance)
{
    TCorpusProblems problems;
    size_t mated = 0, refuted = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(6, 2, 3)) {
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves; ++i) {
            TChessboard* after = Play(start, moves[i], true);
            if (!after)
                continue;
            const std::string what = fen + " " + MoveToCoordinates(moves[i]);
            std::vector<TMove> longest;
            const int resistance = OracleLongestResistance(*after, n - 1, longest);
            if (resistance < 0)
                continue;
            const auto squares = std::to_array(after->m_squares);
            for (const bool bOne : {true, false}) {
                // The best defence below starts its own defence list, and
                // leaves the replies it names there.
                problem.ClearMarkedMoves();
                problem.SetMoveMark(moves[i], true);
                // Started under a heuristic, the search relaxes it and
                // answers as without.
                const uint32_t mask = bOne ? static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE) : 0u;
                after->m_specialHeuristics = mask;
                const TNodeDefenceSearch whole = SearchDefenceNode(problem, *after);
                EXPECT_EQ(after->m_specialHeuristics, mask) << what;
                ASSERT_NE(whole.m_verdict, TNodeDefenceVerdict::Open) << what;
                EXPECT_EQ(whole.m_verdict == TNodeDefenceVerdict::Mated, resistance > 0) << what;
                if (resistance == 0) {
                    ASSERT_FALSE(whole.m_Refutations.empty()) << what;
                    if (!bOne)
                        EXPECT_EQ(Sorted(whole.m_Refutations), Sorted(longest)) << what;
                    for (const TMove& r : whole.m_Refutations)
                        EXPECT_TRUE(Contains(longest, r)) << what << " " << MoveToCoordinates(r);
                }
                EXPECT_EQ(std::to_array(after->m_squares), squares) << what;
                EXPECT_EQ(problem.m_MarkedMoves, std::vector<TMove>{moves[i]}) << what;
                EXPECT_EQ(problem.m_wSearchPlies, problem.m_wPlies) << what;
                EXPECT_EQ(problem.m_bDefenceAnalysis.load(), 0) << what;
                // The analysis starts its search from the position alone:
                // the mask and flags the board carried in are gone, and the
                // answer is still the oracle's.
                after->m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
                after->m_nodeFlags |= NF_PRECALCULATED;
                const TBestDefence d = FindBestDefenceOfNode(problem, *after, bOne);
                if (d.m_bUnsearched)
                    continue;
                EXPECT_EQ(after->m_specialHeuristics, 0u) << what;
                EXPECT_EQ(after->m_nodeFlags, 0u) << what;
                after = Play(start, moves[i], true);
                ExpectLongestResistance(d, *after, n - 1, what);
                if (resistance == 0 && !bOne) {
                    std::vector<TMove> all{d.m_move};
                    all.insert(all.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
                    EXPECT_EQ(Sorted(all), Sorted(longest)) << what;
                }
            }
            problem.ClearMarkedMoves();
            (resistance > 0 ? mated : refuted)++;
        }
    }
    EXPECT_GE(mated, 6u);
    EXPECT_GE(refuted, 30u);
}

// Mates in four, after every White move that Black escapes: where the run
// without heuristics cannot settle the node with the depth left (it needs
// a deeper search), no mate is its answer all the same, and the replies it
// reported are escapes (the oracle's); the best defence refutes with one.
TEST(PositionAnalysis, ARunWithoutHeuristicsLeftUnsettledRefutesWithTheRepliesItReported)
{
    const std::vector<std::string> starts{"7k/1p3p2/4pNpB/1b2K3/3p4/8/8/8 ", "8/8/5pp1/6k1/6p1/6K1/8/7Q ",
                                          "8/1K6/B7/1n2B3/8/4k1p1/6Q1/8 "};
    TCorpusProblems problems;
    size_t refuted = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(1000, 4, 4)) {
        if (std::none_of(starts.begin(), starts.end(), [&](const std::string& s) { return fen.rfind(s, 0) == 0; }))
            continue;
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves; ++i) {
            TChessboard* after = Play(start, moves[i], true);
            std::vector<TMove> escapes;
            if (!after || OracleLongestResistance(*after, n - 1, escapes) != 0)
                continue;
            const std::string what = fen + " " + MoveToCoordinates(moves[i]);
            for (const bool bOne : {true, false}) {
                after = Play(start, moves[i], true);
                const TNodeDefenceSearch whole = SearchDefenceNode(problem, *after);
                ASSERT_EQ(whole.m_verdict, TNodeDefenceVerdict::Refuted) << what << " " << bOne;
                for (const TMove& r : whole.m_Refutations)
                    EXPECT_TRUE(Contains(escapes, r)) << what << " " << MoveToCoordinates(r);
                after = Play(start, moves[i], true);
                const TBestDefence d = FindBestDefenceOfNode(problem, *after, bOne);
                EXPECT_TRUE(d.m_bUnsearched || (d.m_bRefutes && Contains(escapes, d.m_move))) << what;
            }
            ++refuted;
        }
    }
    EXPECT_GE(refuted, 20u);
}

// The replies proved equally long are ordered by the root search's node
// counts: the largest first, ties by move order, the threat group and the
// replies without a count left where they are.
TEST(PositionAnalysis, TheHardestOfEquallyLongRepliesIsShownFirst)
{
    TChessProblem problem;
    const TMove a = PackMove(63, 62), b = PackMove(63, 54), c = PackMove(48, 40), t = PackMove(48, 32);
    const struct {
        std::map<TMove, uint64_t, TMoveLess> values;
        uint8_t separator;
        TMove first;
    } cases[] = {
        {{{a, 5}, {b, 9}, {c, 2}}, 0, b},
        {{{a, 5}, {b, 9}, {c, 9}}, 0, c}, // c (a7-a6) comes before b (Kh8-g7) in move order
        {{{b, 3}, {t, 50}}, 3, b},       // t is in the threat group
        {{}, 0, a},
    };
    for (const auto& k : cases) {
        TBestDefence d;
        d.m_move = a;
        d.m_Equivalent = {b, c, t};
        d.m_nSeparator = k.separator;
        d.m_answer = PackMove(1, 2);
        problem.m_ReplyValues = k.values;
        PutHardestReplyFirst(problem, d);
        EXPECT_EQ(d.m_move, k.first);
        std::vector<TMove> all{d.m_move};
        all.insert(all.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
        EXPECT_EQ(Sorted(all), Sorted({a, b, c, t}));
        EXPECT_EQ(d.m_answer.has_value(), k.first == a);
    }
}

// The register's verdict on the whole Black-to-move node: where it knows
// every reply mated, no reply's last depth is searched (here a stop ends
// every search, and only the entries below each mate are given), and the
// lengths are still the oracle's.
TEST(PositionAnalysis, BestDefenceTakesTheRegistersVerdictOnTheWholeNode)
{
    TCorpusProblems problems;
    bool bChecked = false;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(10, 3, 3)) {
        TChessboard* afterKey = Play(start, OracleMatingKeys(start, n).front(), true);
        ASSERT_NE(afterKey, nullptr);
        ASSERT_TRUE(problem.m_Register);
        // The mate at the last depth is what only the node's verdict says.
        if (IsRegisterKeyAmbiguous(*afterKey) || !EnterOracleReplyResults(problem, *afterKey, n, true))
            continue;
        problem.m_Register->InsertDefence(static_cast<uint16_t>(afterKey->m_shPliesLeft), afterKey->m_squares, false,
                                          nullptr, false);
        problem.m_nCommand.store(CMD_STOP);
        const TBestDefence d = FindBestDefence(problem, *afterKey);
        problem.m_nCommand.store(CMD_RUN);
        ExpectLongestResistance(d, *afterKey, n - 1, fen);
        bChecked = true;
        break;
    }
    EXPECT_TRUE(bChecked) << "a mate in 3 whose replies the squares state";
}

// The defence thread asks the problem's register of solved positions only
// in the window's look-up mode, and then before its search of the whole
// node: a defence it holds is the answer as it stands (after a try of a
// mate in 3), and where it knows every reply mated but keeps no reply
// (after the key) the staged elimination names one of the oracle's longest
// resistances, said to come from the register.  Without the mode the
// search answers.
TEST(PositionAnalysis, TheDefenceThreadAsksTheRegisterFirstInLookUpMode)
{
    TCorpusProblems problems;
    bool bTry = false, bKey = false;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(10, 3, 3)) {
        ASSERT_TRUE(problem.m_Register);
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves && !bTry; ++i) {
            TChessboard* after = Play(start, moves[i], true);
            std::vector<TMove> escapes;
            if (!after || Contains(keys, moves[i]) || IsRegisterKeyAmbiguous(*after) ||
                OracleLongestResistance(*after, n - 1, escapes) != 0)
                continue;
            // The last escape in move order, so that a search naming the
            // first one differs from the register.
            const TMove kept = escapes.back();
            problem.m_Register->InsertDefence(static_cast<uint16_t>(after->m_shPliesLeft), after->m_squares, true, &kept,
                                              true);
            for (const bool bLookUp : {true, false}) {
                TRestoreAtomicOnExit<bool> mode(g_bUseSolvedProblemsDB, bLookUp);
                const uint64_t nodes = problem.m_nProgressNodes.load();
                after = Play(start, moves[i], true);
                const TBestDefence d = FindBestDefenceOfNode(problem, *after, true);
                const std::string what = fen + " " + MoveToCoordinates(moves[i]) + (bLookUp ? " look-up" : "");
                EXPECT_TRUE(d.m_bRefutes) << what;
                EXPECT_TRUE(Contains(escapes, d.m_move)) << what;
                EXPECT_EQ(d.m_bFromRegister, bLookUp) << what;
                EXPECT_EQ(problem.m_nProgressNodes.load() == nodes, bLookUp) << what << ": searched";
                if (bLookUp) {
                    EXPECT_EQ(d.m_move, kept) << what;
                    // The defence list names the register's reply alone.
                    EXPECT_EQ(problem.m_MarkedMoves, std::vector<TMove>{kept}) << what;
                }
            }
            bTry = true;
        }
        if (bKey)
            continue;
        TChessboard* afterKey = Play(start, keys.front(), true);
        if (IsRegisterKeyAmbiguous(*afterKey) || !EnterOracleReplyResults(problem, *afterKey, n, true))
            continue;
        problem.m_Register->InsertDefence(static_cast<uint16_t>(afterKey->m_shPliesLeft), afterKey->m_squares, false,
                                          nullptr, false);
        TRestoreAtomicOnExit<bool> mode(g_bUseSolvedProblemsDB, true);
        const TBestDefence d = FindBestDefenceOfNode(problem, *afterKey, false);
        if (d.m_bUnsearched || d.m_bClassified)
            continue;
        afterKey = Play(start, keys.front(), true);
        std::vector<TMove> longest;
        ASSERT_GT(OracleLongestResistance(*afterKey, n - 1, longest), 0) << fen;
        EXPECT_FALSE(d.m_bRefutes || d.m_bStopped || d.m_bUndecided) << fen;
        EXPECT_TRUE(Contains(longest, d.m_move)) << fen << " " << MoveToCoordinates(d.m_move);
        EXPECT_TRUE(d.m_bFromRegister) << fen;
        EXPECT_EQ(problem.m_MarkedMoves, std::vector<TMove>{d.m_move}) << fen;
        bKey = true;
    }
    EXPECT_TRUE(bTry) << "a try of a mate in 3 with an escape";
    EXPECT_TRUE(bKey) << "a mate in 3 whose replies the squares state";
}

// The register of solved positions is read from files that outlive the
// program that wrote them: a defence it holds whose move Black cannot play
// in the position (here one from an empty square) names no reply.  The
// entry is passed over, the node is searched, and the defence shown is an
// escape Black has (the oracle's), not the stored move.
TEST(PositionAnalysis, AStoredDefenceBlackCannotPlayIsPassedOver)
{
    TCorpusProblems problems;
    TRestoreAtomicOnExit<bool> mode(g_bUseSolvedProblemsDB, true);
    size_t checked = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(10, 3, 3)) {
        ASSERT_TRUE(problem.m_Register);
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves; ++i) {
            TChessboard* after = Play(start, moves[i], true);
            std::vector<TMove> escapes;
            if (!after || Contains(keys, moves[i]) || IsRegisterKeyAmbiguous(*after) ||
                OracleLongestResistance(*after, n - 1, escapes) != 0)
                continue;
            const int empty = static_cast<int>(std::find(after->m_squares, after->m_squares + 64, 0) - after->m_squares);
            ASSERT_LT(empty, 64) << fen;
            const TMove unplayable = PackMove(empty, empty == 0 ? 1 : 0);
            problem.m_Register->InsertDefence(static_cast<uint16_t>(after->m_shPliesLeft), after->m_squares, true,
                                              &unplayable, false);
            after = Play(start, moves[i], true);
            const TBestDefence d = FindBestDefenceOfNode(problem, *after, true);
            // An only reply is named before the register is asked.
            if (d.m_bUnsearched)
                continue;
            const std::string what = fen + " " + MoveToCoordinates(moves[i]);
            EXPECT_TRUE(d.m_bRefutes) << what;
            EXPECT_TRUE(Contains(escapes, d.m_move)) << what << " " << MoveToCoordinates(d.m_move);
            EXPECT_FALSE(d.m_bFromRegister) << what;
            EXPECT_FALSE(Contains(problem.m_MarkedMoves, unplayable)) << what;
            ++checked;
            break;
        }
        if (checked >= 3)
            break;
    }
    EXPECT_GE(checked, 3u);
}

// Where the register knows every reply after the key of a mate in five
// mated, with plies enough for a record and no short test settling the
// replies, and keeps no reply, the staged elimination names the reply
// shown, one of the oracle's longest resistances, named as the register's;
// its entry stays as it was.
namespace {

// The mate in five of rook and bishop, given plies enough for a record,
// after its key a2-a7: the register knows every reply mated there but
// keeps no reply with it.
struct TRegisterMatedNode {
    TProblemCollection collection;
    TChessboard* start = nullptr;
    TChessProblem* problem = nullptr;
    TChessboard* afterKey = nullptr;
    uint16_t plies = 0;

    void Prepare()
    {
        LoadText(collection, "UTF-8\n1 #5\n{\n  FEN: 4k3/8/8/2K5/8/8/R7/7B\n}\n");
        start = &PreparedStart(collection, 1);
        problem = collection.Find(1);
        CheckStartingPosition(*start, 15, true, nullptr);
        afterKey = PlayMove(*start, "a2a7");
        ASSERT_NE(afterKey, nullptr);
        plies = static_cast<uint16_t>(afterKey->m_shPliesLeft);
        ASSERT_EQ(plies, 14);
        ASSERT_FALSE(IsRegisterKeyAmbiguous(*afterKey));
        problem->m_Register->InsertDefence(plies, afterKey->m_squares, false, nullptr, false);
    }
};

} // namespace

TEST(PositionAnalysis, TheRegistersAllMatedVerdictIsNotStoredAgain)
{
    TRegisterMatedNode known;
    ASSERT_NO_FATAL_FAILURE(known.Prepare());
    TChessProblem& problem = *known.problem;
    TChessboard* afterKey = known.afterKey;
    const uint16_t p = known.plies;
    ASSERT_FALSE(OnlyReply(*afterKey));
    ASSERT_FALSE(ClassifiedDefence(problem, *afterKey, false));
    TRestoreAtomicOnExit<bool> mode(g_bUseSolvedProblemsDB, true);
    const TBestDefence d = FindBestDefenceOfNode(problem, *afterKey, false);
    ASSERT_FALSE(d.m_bUnsearched || d.m_bStopped || d.m_bUndecided);
    EXPECT_TRUE(d.m_bFromRegister);
    EXPECT_FALSE(d.m_bRefutes);
    std::vector<TMove> longest;
    ASSERT_EQ(OracleLongestResistance(*PlayMove(*known.start, "a2a7"), 4, longest), 4);
    EXPECT_TRUE(Contains(longest, d.m_move)) << MoveToCoordinates(d.m_move);
    // The reply shown is the one the elimination names on its own.
    afterKey = PlayMove(*known.start, "a2a7");
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = afterKey->GenerateBlackMoves(replies);
    const std::optional<TEliminatedDefence> e = ChooseDefenceByElimination(problem, *afterKey, replies, nReplies);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(d.m_move, e->m_survivor) << MoveToCoordinates(e->m_survivor);
    EXPECT_EQ(problem.m_MarkedMoves, std::vector<TMove>{d.m_move});
    TMove stored = MoveOf("a1a2");
    EXPECT_EQ(problem.m_Register->FindDepth(p, afterKey->m_squares, &stored), REGISTER_NO_MATE);
    EXPECT_EQ(stored, TMove{});
}

// Where the register knows every reply mated but keeps no reply, the staged
// elimination names the reply, with searches of its own; a stop pending
// before it leaves nothing that was found.  With no refutation reported, the
// run ends as stopped: no reply is named (the report then plays none), the
// status says the analysis was stopped, and the register keeps its entry as
// it was.
TEST(PositionAnalysis, AStopBeforeTheEliminationAfterAMateNamesNoReply)
{
    TRegisterMatedNode known;
    ASSERT_NO_FATAL_FAILURE(known.Prepare());
    TChessProblem& problem = *known.problem;
    TChessboard& start = *known.start;
    TChessboard* afterKey = known.afterKey;
    const uint16_t p = known.plies;
    TRestoreAtomicOnExit<bool> mode(g_bUseSolvedProblemsDB, true);
    for (const bool bOne : {true, false}) {
        afterKey = PlayMove(start, "a2a7");
        problem.m_nCommand.store(CMD_STOP);
        const TBestDefence d = FindBestDefenceOfNode(problem, *afterKey, bOne);
        problem.m_nCommand.store(CMD_RUN);
        EXPECT_TRUE(d.m_bStopped) << bOne;
        EXPECT_EQ(d.m_move, TMove{}) << bOne << ": " << MoveToCoordinates(d.m_move);
        EXPECT_TRUE(d.m_Equivalent.empty()) << bOne;
        EXPECT_TRUE(problem.m_MarkedMoves.empty()) << bOne;
        EXPECT_EQ(DefenceText(d, *afterKey), "Analysis stopped by user") << bOne;
        TMove stored = MoveOf("a1a2");
        EXPECT_EQ(problem.m_Register->FindDepth(p, afterKey->m_squares, &stored), REGISTER_NO_MATE) << bOne;
        EXPECT_EQ(stored, TMove{}) << bOne;
    }
}

// A mate against every reply goes into the register with the reply the
// search showed, and the look-up mode later shows that entry's reply
// without a search: both answers are one reply, a longest resistance.
// Where several replies hold out equally long, the one shown is picked
// after the weighing by the root search's counts (here given: the later a
// reply in move order, the larger), and that one, not the weighing's
// first, is the one kept.
TEST(PositionAnalysis, TheReplyKeptWithAMateIsTheOneShown)
{
    TCorpusProblems problems;
    size_t reordered = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(60, 2, 3)) {
        // Plies enough for the verdict to be worth a record.
        CheckStartingPosition(start, 15, true, nullptr);
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        ASSERT_FALSE(keys.empty()) << fen;
        TChessboard* afterKey = Play(start, keys.front(), true);
        ASSERT_NE(afterKey, nullptr) << fen;
        if (IsRegisterKeyAmbiguous(*afterKey) || OnlyReply(*afterKey))
            continue;
        const std::string what = fen + " " + MoveToCoordinates(keys.front());
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = afterKey->GenerateBlackMoves(replies);
        problem.m_ReplyValues.clear();
        for (int i = 0; i < nReplies; ++i)
            problem.m_ReplyValues[replies[i]] = static_cast<uint64_t>(i + 1);
        TBestDefence searched;
        {
            TRestoreAtomicOnExit<bool> mode(g_bUseSolvedProblemsDB, false);
            searched = FindBestDefenceOfNode(problem, *afterKey, true);
        }
        ExpectLongestResistance(searched, *afterKey, n - 1, what);
        const uint16_t p = static_cast<uint16_t>(afterKey->m_shPliesLeft);
        TMove stored{};
        ASSERT_EQ(problem.m_Register->FindDepth(p, afterKey->m_squares, &stored), REGISTER_NO_MATE) << what;
        EXPECT_EQ(stored, searched.m_move) << what << ": kept " << MoveToCoordinates(stored) << ", shown "
                                           << MoveToCoordinates(searched.m_move);
        // A mate the classification proves is its answer, and the register
        // is not asked then.
        afterKey = Play(start, keys.front(), true);
        const bool bClassified = ClassifiedDefence(problem, *afterKey, true).has_value();
        TBestDefence looked;
        {
            TRestoreAtomicOnExit<bool> mode(g_bUseSolvedProblemsDB, true);
            afterKey = Play(start, keys.front(), true);
            looked = FindBestDefenceOfNode(problem, *afterKey, true);
        }
        EXPECT_EQ(looked.m_bFromRegister, !bClassified) << what;
        EXPECT_EQ(looked.m_move, searched.m_move) << what;
        if (!searched.m_Equivalent.empty())
            ++reordered;
    }
    EXPECT_GE(reordered, 3u) << "mates where several replies hold out equally long";
}

// What the best defence settles at 13 plies or more goes into the problem's
// register the way the register reads it (on even depths its flag is Black's
// defence), and a defence kept there is taken without a search: the queen's
// table settles every reply of a mate in 8 of king and queen.
TEST(PositionAnalysis, ABestDefenceKeptInTheRegisterIsReadBackAsIt)
{
    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #8\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    ASSERT_TRUE(problem.m_Register);
    struct TCase {
        const char* move;
        bool bRefutes;
    };
    for (const TCase& c : {TCase{"b1b7", false}, TCase{"b1h7", true}}) {
        TChessboard* after = PlayMove(start, c.move);
        ASSERT_NE(after, nullptr) << c.move;
        ASSERT_FALSE(IsRegisterKeyAmbiguous(*after)) << c.move;
        const uint16_t wPlies = static_cast<uint16_t>(after->m_shPliesLeft);
        // A run the user stopped, or one a jump touched, before its verdict
        // was stored keeps nothing (here the tables settle every reply, so
        // the weighing itself never sees the stop).
        problem.m_bLineSkipped.store(1);
        FindBestDefence(problem, *after);
        problem.m_bLineSkipped.store(0);
        problem.m_nCommand.store(CMD_STOP);
        FindBestDefence(problem, *after);
        problem.m_nCommand.store(CMD_RUN);
        EXPECT_EQ(problem.m_Register->FindDepth(wPlies, after->m_squares, nullptr), REGISTER_UNKNOWN) << c.move;
        const TBestDefence d = FindBestDefence(problem, *after);
        ASSERT_FALSE(d.m_bUndecided || d.m_bStopped) << c.move;
        EXPECT_EQ(d.m_bRefutes, c.bRefutes) << c.move;
        const uint16_t plies = static_cast<uint16_t>(after->m_shPliesLeft);
        TMove stored{};
        EXPECT_EQ(problem.m_Register->FindDepth(plies, after->m_squares, &stored),
                  c.bRefutes ? REGISTER_MATE : REGISTER_NO_MATE)
            << c.move << ": a defence answers the depth kept, a mate every depth above";
        if (!c.bRefutes)
            continue;
        EXPECT_EQ(stored, d.m_move) << c.move;
        problem.m_nCommand.store(CMD_STOP);
        const TBestDefence again = FindBestDefence(problem, *after);
        problem.m_nCommand.store(CMD_RUN);
        EXPECT_TRUE(again.m_bFromRegister && again.m_bRefutes && !again.m_bStopped) << c.move;
        EXPECT_EQ(again.m_move, d.m_move) << c.move;
    }
}

// A pause given while an analysis goes from one depth to the next is not
// lost when the next root solve starts (the user would see the solve paused
// while it runs on): here a pause of another worker, which this one-thread
// solve passes by, is still in force after it.
TEST(PositionAnalysis, APauseStaysInForceAcrossARootStart)
{
    TCorpusProblems problems;
    const std::vector<TShortMate> cases = problems.ShortMates(1);
    ASSERT_EQ(cases.size(), 1u);
    const auto& [problem, start, n, fen] = cases.front();
    problem.m_shSelector.store(5);
    problem.m_nCommand.store(CMD_PAUSE);
    TMoveVector found(true);
    SolveAtDepth(problem, start, static_cast<uint16_t>(2 * n - 1), false, found);
    EXPECT_FALSE(found.Empty()) << fen;
    EXPECT_EQ(problem.m_nCommand.load(), CMD_PAUSE);
    problem.m_nCommand.store(CMD_RUN);
    problem.m_shSelector.store(ALL_WORKERS);
}

// The one-colour bishop trade of the register step: White's men keep to
// one colour and Black's bishop stands on the other.  Here White's pawn
// stands on the bishop's colour, so the trade never applies; either way
// the problem's precalculation flag is given back.
TEST(PositionAnalysis, TheOneColourBishopStepGivesThePrecalculationFlagBack)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #7\n{\n  FEN: 7k/8/6P1/8/8/8/b7/2B1K3\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    for (const uint32_t mask : {0u, static_cast<uint32_t>(SH_ONECOLORPLAYPOSSIBLE)}) {
        start.m_specialHeuristics = mask;
        EXPECT_TRUE(FindOneColourBishopRegisterKeys(problem, start).empty());
        EXPECT_EQ(problem.m_bPrecalcMode.load(), 0);
    }
}

// An analysis whose shorter depths do not count towards the progress shown
// counts its last depth: once a mate is found there, the flag is clear.
TEST(PositionAnalysis, TheLastDepthCountsTowardsTheProgress)
{
    TCorpusProblems problems;
    int nChecked = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(6, 3, 3)) {
        problem.m_bPrecalcMode.store(1);
        problem.m_bSuppressProgress.store(1);
        const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, start);
        problem.m_bPrecalcMode.store(0);
        ASSERT_EQ(a.m_verdict, TMateVerdict::Mate) << fen;
        if (a.MatePlies() != start.m_shPliesLeft || a.m_nRegisterKeys != 0)
            continue;
        EXPECT_EQ(problem.m_bSuppressProgress.load(), 0) << fen;
        ++nChecked;
    }
    EXPECT_GT(nChecked, 0);
}

// A mate length the register knows is searched as a depth of its own when
// it is shorter than the plies; 13 plies is left out when the rules say so.
TEST(PositionAnalysis, DepthsTakeTheKnownMateAndMayLeaveOutThirteen)
{
    struct TCase {
        uint16_t plies;
        TAnalysisDepthRules rules;
        std::vector<uint16_t> depths;
    };
    const TCase cases[] = {
        {17, {7, true}, {1, 3, 5, 7, 9, 11, 13, 17}},
        {21, {15, true}, {1, 3, 5, 7, 9, 11, 13, 15, 21}},
        {9, {-1, true}, {1, 3, 5, 9}},
        {9, {4, true}, {1, 3, 4, 5, 9}},
        {9, {9, true}, {1, 3, 5, 9}},
        {17, {15, false}, {1, 3, 5, 7, 9, 11, 15, 17}},
        {17, {0, false}, {1, 3, 5, 7, 9, 11, 17}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AnalysisDepths(c.plies, c.rules), c.depths) << c.plies << " " << c.rules.m_shKnownMate;
}

// The window's depth rules read the register's shortest known mate of the
// node, and allow 13 plies only where nothing speaks against it.
TEST(PositionAnalysis, TheWindowsDepthRulesReadTheRegisterAndTheNode)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#9", "7k/8/6K1/8/8/8/8/1R6");
    TChessboard node = *problem.GetStartBoard();
    node.m_kingFlags = static_cast<uint16_t>(node.m_kingFlags & ~KF_FRESH);
    problem.m_TempRegister->SetHashTableSize(0x4000, true);
    TAnalysisDepthRules rules = WindowAnalysisDepthRules(problem, node);
    EXPECT_LE(rules.m_shKnownMate, 0);
    EXPECT_TRUE(rules.m_bThirteen);
    // A mate within 15 plies, nothing known of 13.
    ASSERT_TRUE(problem.m_TempRegister->StoreLoaded(15, node.m_squares, true));
    rules = WindowAnalysisDepthRules(problem, node);
    EXPECT_EQ(rules.m_shKnownMate, 15);
    EXPECT_TRUE(rules.m_bThirteen);
    // The depths the rules give hold the known mate; the register, asked at
    // every depth before any is searched, names the key within it, and one
    // solution asked, nothing is searched.
    const std::vector<uint16_t> depths = AnalysisDepths(static_cast<uint16_t>(node.m_shPliesLeft), rules);
    EXPECT_NE(std::find(depths.begin(), depths.end(), 15), depths.end());
    const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, node, rules);
    ASSERT_FALSE(a.m_Keys.empty());
    EXPECT_NE(std::find_if(a.m_Keys.begin(), a.m_Keys.end(), [](const TTimedMove& k) { return k.m_move == PackMove(1, 57); }),
              a.m_Keys.end());
    for (const TTimedMove& k : a.m_Keys)
        EXPECT_EQ(k.m_wPlies, 15) << MoveToCoordinates(k.m_move);
    EXPECT_EQ(a.m_nRegisterKeys, a.m_Keys.size());
    EXPECT_TRUE(a.m_Depths.empty());
    EXPECT_EQ(a.FewestPossiblePlies(15), 1) << "a bound of the register says nothing of the fewest plies";

    struct TCase {
        const char* what;
        bool bWatched;
        bool bFresh;
        uint32_t nMask;
    };
    const TCase against[] = {
        {"watched settings with a known mate", true, false, 0},
        {"a fresh node", false, true, 0},
        {"zugzwang triangles", false, false, SH_ZUGZWANGTRIANGLES},
    };
    for (const TCase& c : against) {
        TChessboard n = node;
        problem.m_bWatchedSettingsUsed = c.bWatched ? 1 : 0;
        if (c.bFresh)
            n.m_kingFlags |= KF_FRESH;
        n.m_specialHeuristics = c.nMask;
        EXPECT_FALSE(WindowAnalysisDepthRules(problem, n).m_bThirteen) << c.what;
    }
    problem.m_bWatchedSettingsUsed = 0;

    // The zugzwang triangle the solve recorded: only a node it matches
    // loses 13 plies.
    TProblemCollection other;
    TChessProblem& queen = OneThreadProblem(other, "#9", "r6k/8/6K1/8/8/8/8/1Q6");
    TChessboard& start = *queen.GetStartBoard();
    start.m_kingFlags = static_cast<uint16_t>(start.m_kingFlags & ~KF_FRESH);
    ASSERT_NE(start.m_pContext, nullptr);
    TSolveState& st = SolveStateOf(start);
    std::copy(std::begin(start.m_squares), std::end(start.m_squares), st.m_zugzwangTriangle.m_referenceSquares);
    ASSERT_TRUE(IsZugzwangTriangleMatch(start, st.m_zugzwangTriangle));
    for (const bool bRecorded : {false, true}) {
        st.m_bTriangleSet = bRecorded ? 1 : 0;
        EXPECT_EQ(WindowAnalysisDepthRules(queen, start).m_bThirteen, !bRecorded) << bRecorded;
    }
    st.m_bTriangleSet = 0;
}

// A reply that leads into an ending the tables do not hold (here Black's
// queen promotion, with the knight-against-queen tables taken away) no
// longer leaves the tables' analysis open when the minor-piece rules prove
// it escapes: every White move is settled, each as the oracle finds it.
TEST(PositionAnalysisLong, TheMinorPieceRulesSettleARepliesEndingTheTablesLack)
{
    TTableFolder tables({"Np"});
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(platform::GetProgramDirectory() / "Precalc", ec))
        if (entry.path().filename().string().rfind("Nq_", 0) == 0)
            std::filesystem::remove(entry.path(), ec);
    TGlobalRegisterManager::Instance().ReleaseAll(false);

    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#3", "8/8/8/3k4/8/8/4p3/K6N");
    TChessboard& start = *problem.GetStartBoard();
    const std::optional<std::vector<TTimedMove>> verdicts = TableVerdicts(start);
    ASSERT_TRUE(verdicts);
    ASSERT_FALSE(verdicts->empty());
    for (const TTimedMove& v : *verdicts) {
        TChessboard* after = Play(start, v.m_move, true);
        ASSERT_NE(after, nullptr);
        bool bMates = false;
        for (int m = 1; m <= 3 && !bMates; ++m)
            bMates = OracleAllRepliesMated(*after, m, TCutPolicy::PlainMakers);
        EXPECT_FALSE(bMates) << MoveToCoordinates(v.m_move);
        EXPECT_TRUE(v.m_wPlies == 0 || v.m_wPlies > 5) << MoveToCoordinates(v.m_move);
    }
}

namespace {

// What the problem's found-move sink hears while an analysis runs: each
// key's text and whether a deeper depth was still to come.
struct TFoundMoveLog {
    static inline const TChessProblem* s_pProblem = nullptr;
    static inline std::vector<std::pair<std::string, uint8_t>> s_Heard;
    static void Sink(uint32_t, const char* pszText, int32_t, const char*, int64_t)
    {
        if (pszText)
            s_Heard.emplace_back(pszText, s_pProblem->m_bDeeperDepths);
    }
};

} // namespace

// All solutions asked: every White move that mates within the plies is a
// key, once, at the fewest plies the oracle gives it; the keys come by
// ascending plies and within them in move order, and the text groups them
// by depth, each group but the last labelled with its White moves.  The
// short depths leave no first moves counted towards the progress.
TEST(PositionAnalysis, EveryKeyIsListedOnceAtItsFewestPliesInMoveOrder)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#3", "7k/8/6K1/8/8/8/8/1R6");
    TChessboard& node = *problem.GetStartBoard();
    ASSERT_EQ(node.m_shPliesLeft, 5);
    std::vector<TTimedMove> expected;
    std::vector<TMove> shorter;
    for (const int n : {1, 2, 3}) {
        for (const TMove& m : Sorted(OracleMatingKeys(node, n)))
            if (!Contains(shorter, m))
                expected.push_back({m, static_cast<uint16_t>(2 * n - 1)});
        shorter = Sorted(OracleMatingKeys(node, n));
    }
    ASSERT_GE(expected.size(), 3u);
    ASSERT_EQ(expected.front().m_wPlies, 1);
    ASSERT_EQ(expected.back().m_wPlies, 5);

    problem.m_byMode = MODE_ALL_SOLUTIONS;
    TFoundMoveLog::s_pProblem = &problem;
    TFoundMoveLog::s_Heard.clear();
    problem.m_pfnFoundMove = &TFoundMoveLog::Sink;
    problem.m_nFirstMovesTried.store(0);
    const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, node);
    problem.m_pfnFoundMove = nullptr;
    ASSERT_EQ(a.m_verdict, TMateVerdict::Mate);
    ASSERT_EQ(a.m_Keys.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Sorted({a.m_Keys[i].m_move}).front(), expected[i].m_move) << i;
        EXPECT_EQ(a.m_Keys[i].m_wPlies, expected[i].m_wPlies) << MoveToCoordinates(expected[i].m_move);
    }
    EXPECT_EQ(a.m_nRegisterKeys, 0u);
    // "Rb1-b8x ideal mate (#1)  | ... (#2)  | ..." and the mates in three
    // unlabelled after the last bar.
    EXPECT_EQ(a.m_sText.rfind("Rb1-b8x ideal mate (#1)  | ", 0), 0u) << a.m_sText;
    const size_t two = a.m_sText.find(" (#2)  | ");
    EXPECT_NE(two, std::string::npos) << a.m_sText;
    EXPECT_EQ(a.m_sText.find(" (#", two + 1), std::string::npos) << "the last group has no label: " << a.m_sText;
    EXPECT_EQ(problem.m_nFirstMovesTried.load(), 0u);
    // The mate in one was heard while the deeper depth was still to come,
    // the mates in two at the last depth.
    ASSERT_FALSE(TFoundMoveLog::s_Heard.empty());
    EXPECT_EQ(TFoundMoveLog::s_Heard.front(), (std::pair<std::string, uint8_t>{"Rb1-b8", 1}));
    EXPECT_EQ(TFoundMoveLog::s_Heard.back().second, 0);

    // One solution asked: the first depth with a key ends the analysis.
    problem.m_byMode = MODE_FIRST_SOLUTION;
    const TWhiteAnalysis one = AnalyzeWhiteToMove(problem, node);
    ASSERT_EQ(one.m_Keys.size(), 1u);
    EXPECT_EQ(one.m_Keys.front().m_wPlies, 1);
    EXPECT_EQ(one.m_sText, "Rb1-b8x ideal mate");
}

// The keys anew from their depths: by depth, then by from and to square and
// the promotion, whatever order they were found in.
TEST(PositionAnalysis, TheSolutionsAreRebuiltByDepthThenMoveOrder)
{
    TMoveDepths depths;
    const TMove h5 = PackMove(3, 39), b8 = PackMove(9, 57), a1 = PackMove(8, 0), q = PackMove(52, 60, 12),
                n = PackMove(52, 60, 16);
    depths[h5] = 5;
    depths[n] = 3;
    depths[b8] = 3;
    depths[q] = 3;
    depths[a1] = 1;
    TMoveVector v(true);
    v.m_Moves = {h5, b8};
    RebuildSolutionMoveVector(v, depths);
    EXPECT_EQ(v.m_Moves, (std::vector<TMove>{a1, b8, q, n, h5}));
}

// All solutions asked, the register pass runs over every depth before any
// search: each key it names is heard at once by the problem's found-move
// sink, without its marks.  A key the search then proves at fewer plies
// moves to them, and its text leaves the register's group: the text names
// it once, first, and without labels (the register's depths are bounds).
TEST(PositionAnalysis, TheRegisterPassNamesKeysTheSearchThenPlacesAtTheirFewestPlies)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#6", "7k/8/6K1/8/8/8/8/1R6");
    TChessboard node = *problem.GetStartBoard();
    node.m_kingFlags = static_cast<uint16_t>(node.m_kingFlags & ~KF_FRESH);
    problem.m_TempRegister->SetHashTableSize(0x4000, true);
    // Rb1-b8 mates at once: a mate within 7 plies is a fact.
    ASSERT_TRUE(problem.m_TempRegister->StoreLoaded(7, node.m_squares, true));
    problem.m_byMode = MODE_ALL_SOLUTIONS;
    TFoundMoveLog::s_pProblem = &problem;
    TFoundMoveLog::s_Heard.clear();
    problem.m_pfnFoundMove = &TFoundMoveLog::Sink;
    // Set by the first search of a depth: what is heard before it keeps
    // this mark.
    constexpr uint8_t kBeforeAnySearch = 0xEE;
    problem.m_bDeeperDepths = kBeforeAnySearch;
    const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, node);
    problem.m_pfnFoundMove = nullptr;
    ASSERT_EQ(a.m_verdict, TMateVerdict::Mate);
    ASSERT_GT(a.m_nRegisterKeys, 0u);
    // The register's keys were heard first, before any search, as plain
    // moves; "Rb1-b8" among them.
    ASSERT_GE(TFoundMoveLog::s_Heard.size(), a.m_nRegisterKeys);
    bool bHeardB8 = false;
    for (size_t i = 0; i < TFoundMoveLog::s_Heard.size(); ++i) {
        const auto& [text, deeper] = TFoundMoveLog::s_Heard[i];
        EXPECT_EQ(deeper == kBeforeAnySearch, i < a.m_nRegisterKeys) << i << " " << text;
        if (i < a.m_nRegisterKeys) {
            EXPECT_EQ(text.find_first_of("+x="), std::string::npos) << text;
            bHeardB8 = bHeardB8 || text == "Rb1-b8";
        }
    }
    EXPECT_TRUE(bHeardB8);
    ASSERT_FALSE(a.m_Keys.empty());
    EXPECT_EQ(a.m_Keys.front().m_move, PackMove(1, 57));
    EXPECT_EQ(a.m_Keys.front().m_wPlies, 1);
    EXPECT_EQ(a.m_sText.rfind("Rb1-b8x ideal mate | ", 0), 0u) << a.m_sText;
    EXPECT_EQ(a.m_sText.find("Rb1-b8", 1), std::string::npos) << "named once: " << a.m_sText;
    EXPECT_EQ(a.m_sText.find(" (#"), std::string::npos) << a.m_sText;
    // Every key once, by ascending plies.
    for (size_t i = 0; i < a.m_Keys.size(); ++i) {
        if (i > 0)
            EXPECT_LE(a.m_Keys[i - 1].m_wPlies, a.m_Keys[i].m_wPlies);
        for (size_t j = i + 1; j < a.m_Keys.size(); ++j)
            EXPECT_FALSE(a.m_Keys[i].m_move == a.m_Keys[j].m_move);
    }
}

// A position reached on the board is searched depth by depth, but the
// material the problem records is that of the line's first position, as a
// solve of the problem records it: here the pawn White took on the way.
TEST(PositionAnalysis, TheDepthsRecordTheMaterialOfTheLinesFirstPosition)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#4", "7k/8/6K1/8/8/8/1p6/1R6");
    const std::vector<uint8_t> atStart(std::begin(problem.m_PieceCounts), std::end(problem.m_PieceCounts));
    ASSERT_EQ(atStart[1], 1) << "the black pawn";
    TChessboard* node = PlayLine(*problem.GetStartBoard(), {"b1b2", "h8g8"});
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->m_shPliesLeft, 5);
    problem.m_byMode = MODE_FIRST_SOLUTION;
    const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, *node);
    ASSERT_EQ(a.m_verdict, TMateVerdict::Mate);
    EXPECT_EQ(a.m_Keys.front().m_move, PackMove(9, 57)) << "Rb2-b8";
    EXPECT_EQ(std::vector<uint8_t>(std::begin(problem.m_PieceCounts), std::end(problem.m_PieceCounts)), atStart);
}

// The keys the register pass names carry the plain check mark, a double
// check included, and a mate its label; the search's texts tell a double
// check apart.
TEST(PositionAnalysis, TheRegisterPassMarksAKeyAsCheckOrMate)
{
    struct TCase {
        const char* placement;
        const char* move;
        const char* registerText;
        const char* solutionText;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/4N3/8/8/K3R3", "e4d6", "Ne4-d6+", "Ne4-d6++"},
        {"4k3/8/8/8/4N3/8/8/K3R3", "e1e2", "Re1-e2", "Re1-e2"},
        {"7k/8/6K1/8/8/8/8/1R6", "b1b7", "Rb1-b7", "Rb1-b7"},
        {"7k/8/6K1/8/8/8/8/1R6", "b1b8", "Rb1-b8x ideal mate", "Rb1-b8x ideal mate"},
        {"4k3/8/8/8/8/8/8/K6R", "h1h8", "Rh1-h8+", "Rh1-h8+"},
    };
    for (const TCase& c : cases) {
        TProblemCollection collection;
        TChessProblem& problem = OneThreadProblem(collection, "#2", c.placement);
        TChessboard& node = *problem.GetStartBoard();
        const TMove m = MoveOf(c.move);
        EXPECT_EQ(RegisterKeyText(node, m), c.registerText) << c.move;
        const std::vector<uint8_t> marks{TryMoveOnNextNode(node, m)};
        EXPECT_EQ(SolutionText({m}, &marks, node, false), c.solutionText) << c.move;
    }
}


// Each depth's root solve takes the node's solving state over for itself;
// after the analysis the state is its owner's again, as it was, whatever the
// depths searched, and the keys are still found.
TEST(PositionAnalysis, TheSolvingStateIsTheOwnersAgainAfterEveryDepth)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#3", "7k/8/6K1/8/8/8/8/1R6");
    TChessboard& node = *problem.GetStartBoard();
    ASSERT_NE(node.m_pContext, nullptr);
    TSolveState& st = SolveStateOf(node);
    st.m_nWorkerId = 5;
    st.m_nLevelThreads = 3;
    for (const uint8_t mode : {MODE_FIRST_SOLUTION, MODE_ALL_SOLUTIONS}) {
        problem.m_byMode = mode;
        const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, node);
        EXPECT_EQ(a.m_verdict, TMateVerdict::Mate) << int{mode};
        EXPECT_EQ(st.m_nWorkerId, 5) << int{mode};
        EXPECT_EQ(st.m_nLevelThreads, 3) << int{mode};
    }
}

// A table that holds no answer for the positions after Black's replies
// settles nothing: White's moves are not taken for moves without a mate
// (a mate in two is there), and the analysis is left to the search.  The
// same table with answers settles every move.
TEST(PositionAnalysis, ATableWithoutAnswersSettlesNoWhiteMove)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#2", "7k/8/5K2/8/8/8/P7/1Q6");
    TChessboard& node = *problem.GetStartBoard();
    ASSERT_TRUE(OracleMatingKeys(node, 1).empty());
    ASSERT_FALSE(OracleMatingKeys(node, 2).empty());
    // Where Black takes the queen, the pawn's table answers: no mate.
    TProblemCollection pawn;
    TChessProblem& bare = OneThreadProblem(pawn, "#2", "7k/8/5K2/8/8/8/P7/8");
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    const uint64_t type = GetPositionTypeNumberSimple(node);
    const uint64_t bareType = GetPositionTypeNumberSimple(*bare.GetStartBoard());
    for (const uint16_t answer : {TABLE_NO_ANSWER, uint16_t{1}}) {
        manager.AddLoaded(type, std::make_unique<TFixedAnswerTable>(answer));
        manager.AddLoaded(bareType, std::make_unique<TFixedAnswerTable>(0));
        const std::optional<TWhiteAnalysis> a = AnalyzeWhiteToMoveByTables(node);
        manager.ReleaseAll(false);
        EXPECT_EQ(a.has_value(), answer != TABLE_NO_ANSWER) << answer;
    }
}

// The relaxation state an earlier search left in the node's solving state is
// cleared before every depth: the depths start from it clear, and the state
// is left so.
TEST(PositionAnalysis, EveryDepthStartsWithTheRelaxationStateClear)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#2", "6k1/8/5K2/8/8/8/8/1R6");
    TChessboard& start = *problem.GetStartBoard();
    SolveStateOf(start).m_bRelaxationFlag = 1;
    const TWhiteAnalysis a = AnalyzeByIncreasingDepth(problem, start, {}, true, false);
    EXPECT_EQ(a.m_verdict, TMateVerdict::Mate);
    EXPECT_EQ(SolveStateOf(start).m_bRelaxationFlag, 0);
}

// An earlier search's relaxation step and the moves it had under trial on
// each ply are no part of a depth's search: every depth starts without
// them, and the state is left so.
TEST(PositionAnalysis, EveryDepthStartsWithoutAnEarlierSearchsStepsAndPlies)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#2", "6k1/8/5K2/8/8/8/8/1R6");
    TChessboard& start = *problem.GetStartBoard();
    TSolveState& st = SolveStateOf(start);
    st.m_nRelaxationStep = 3;
    for (const int ply : {1, 2, 3}) {
        st.m_PlyMoveIndex[ply].Set(4);
        st.m_PlyMoveCount[ply].Set(9);
    }
    const TWhiteAnalysis a = AnalyzeByIncreasingDepth(problem, start, {}, true, false);
    EXPECT_EQ(a.m_verdict, TMateVerdict::Mate);
    EXPECT_EQ(st.m_nRelaxationStep, 0);
    for (const int ply : {1, 2, 3}) {
        EXPECT_EQ(st.m_PlyMoveIndex[ply].Get(), 255) << ply;
        EXPECT_EQ(st.m_PlyMoveCount[ply].Get(), 0) << ply;
    }
}

// Every depth of the search pass is searched: a no-mate the solved-positions
// register holds for the position at the last depth does not stand in for
// the search.
TEST(PositionAnalysis, TheSearchPassSearchesADepthTheRegisterCallsNoMate)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#2", "6k1/8/5K2/8/8/8/8/1R6");
    TChessboard& start = *problem.GetStartBoard();
    ASSERT_TRUE(problem.m_Register);
    problem.m_Register->Insert(3, start.m_squares, false, nullptr, false);
    const TWhiteAnalysis a = AnalyzeByIncreasingDepth(problem, start, {}, true, false);
    EXPECT_EQ(a.m_verdict, TMateVerdict::Mate);
    ASSERT_EQ(a.m_Keys.size(), 1u);
    EXPECT_EQ(a.m_Keys[0].m_wPlies, 3);
}

namespace {

std::atomic<TChessProblem*> g_pStopOnRefutation{nullptr};
std::atomic<int> g_nStopsOnRefutation{0};

void StopOnRefutation(uint32_t, const char*, int32_t, const char*, int64_t)
{
    if (TChessProblem* p = g_pStopOnRefutation.load()) {
        p->m_nCommand.store(CMD_STOP);
        ++g_nStopsOnRefutation;
    }
}

} // namespace

// The root's reply ordering announces replies its tests take for
// refutations before any search of them; a run the user stops at the first
// announcement has proved none of them, so the stop leaves the node without
// a verdict rather than refuted.
TEST(PositionAnalysis, AStopAfterAnAnnouncedRefutationRefutesNothing)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #8\n{\n  FEN: k2r4/2Q5/8/8/4n3/8/P7/1R5K\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    CheckStartingPosition(start, 15, true, nullptr);
    TChessboard* after = PlayMove(start, "a2a3");
    ASSERT_NE(after, nullptr);
    TRestoreOnExit<TFoundMoveCallback> callback(problem.m_pfnFoundRefutation, &StopOnRefutation);
    g_pStopOnRefutation.store(&problem);
    for (const bool bFirst : {true, false}) {
        problem.ClearMarkedMoves();
        problem.m_nCommand.store(CMD_RUN);
        g_nStopsOnRefutation = 0;
        const TNodeDefenceSearch whole = SearchDefenceNode(problem, *after);
        problem.m_nCommand.store(CMD_RUN);
        ASSERT_GT(g_nStopsOnRefutation.load(), 0) << "no refutation was announced";
        EXPECT_NE(whole.m_verdict, TNodeDefenceVerdict::Refuted) << bFirst;
        EXPECT_TRUE(whole.m_Refutations.empty()) << bFirst;
    }
    g_pStopOnRefutation.store(nullptr);
    problem.ClearMarkedMoves();
}

namespace {

std::vector<TMove> g_AnnouncedReplies;

void StopOnRefutationNoting(uint32_t nMove, const char* pszText, int32_t n, const char* pszDesc, int64_t t)
{
    g_AnnouncedReplies.push_back(TMove::FromWord(nMove));
    StopOnRefutation(nMove, pszText, n, pszDesc, t);
}

} // namespace

// The user stops the defence thread's analysis right after the first
// refutation is reported: the report names the reported replies, each one
// the user saw announced, marked as stopped, and the register keeps nothing
// of the run.  Without the reported replies the status line would only say
// that the analysis was stopped.
TEST(PositionAnalysis, AStopAfterAReportedRefutationReportsItAsStopped)
{
    for (const bool bOne : {true, false}) {
        TProblemCollection collection;
        LoadText(collection, "UTF-8\n1 #8\n{\n  FEN: k2r4/2Q5/8/8/4n3/8/P7/1R5K\n}\n");
        TChessboard& start = PreparedStart(collection, 1);
        TChessProblem& problem = *collection.Find(1);
        CheckStartingPosition(start, 15, true, nullptr);
        TChessboard* after = PlayMove(start, "a2a3");
        ASSERT_NE(after, nullptr);
        TRestoreOnExit<TFoundMoveCallback> callback(problem.m_pfnFoundRefutation, &StopOnRefutationNoting);
        g_pStopOnRefutation.store(&problem);
        g_AnnouncedReplies.clear();
        problem.m_nCommand.store(CMD_RUN);
        const TBestDefence d = FindBestDefenceOfNode(problem, *after, bOne);
        g_pStopOnRefutation.store(nullptr);
        ASSERT_FALSE(g_AnnouncedReplies.empty()) << bOne;
        EXPECT_TRUE(d.m_bStopped) << bOne;
        ASSERT_NE(d.m_move, TMove{}) << bOne;
        std::vector<TMove> named{d.m_move};
        named.insert(named.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
        for (const TMove& m : named)
            EXPECT_NE(std::find(g_AnnouncedReplies.begin(), g_AnnouncedReplies.end(), m), g_AnnouncedReplies.end())
                << bOne;
        const std::string text = DefenceText(d, *after);
        const std::string mark = " (stopped by user)";
        EXPECT_EQ(text.rfind("Mate in the requested stipulation was refuted with: ", 0), 0u) << text;
        ASSERT_GE(text.size(), mark.size());
        EXPECT_EQ(text.substr(text.size() - mark.size()), mark) << text;
        TMove stored{};
        EXPECT_EQ(RegisterDefenceVerdict(problem, *after, stored), TNodeVerdict::Unknown) << bOne;
        problem.m_nCommand.store(CMD_RUN);
        problem.ClearMarkedMoves();
    }
}

namespace {

// Posts, in every line under one first move of an 11-ply search, the jump a
// user gives to skip the line: the White nodes just below the jump's level
// then answer at once, as if they were mated.
std::atomic<TChessProblem*> g_pJumpUnderMove{nullptr};
std::atomic<uint32_t> g_nJumpedMove{0};
std::atomic<int> g_nJumpsPosted{0};

void JumpUnderTheMove(TChessboard* node, uint64_t)
{
    TChessProblem* const pProblem = g_pJumpUnderMove.load();
    if (!pProblem || !node || node->m_shPliesAtRoot != 11 || node->m_shPliesLeft != 9 || !node->m_pParent)
        return;
    if (node->m_pParent->m_lastMove.AsWord() != g_nJumpedMove.load() || pProblem->m_nCommand.load() == CMD_JUMP)
        return;
    g_nJumpsPosted.fetch_add(1);
    PostLineJump(*pProblem, 10);
}

} // namespace

// A depth in which a jump skipped lines proves nothing of the moves above
// them: the lines skipped answered "mated" unsearched.  Jumped in every line
// of a move that is no key of the #6 (only Rh1-h4 mates in six), the
// analysis names no key of that depth and ends as stopped.
TEST(PositionAnalysis, ADepthAJumpSkippedALineInNamesNoKey)
{
    for (const char* move : {"h1h2", "c1d2", "h1g1"}) {
        TProblemCollection collection;
        TChessProblem& problem = OneThreadProblem(collection, "#6", "8/8/8/8/8/k7/8/2K4R");
        TChessboard node = *problem.GetStartBoard();
        problem.m_byMode = MODE_ALL_SOLUTIONS;
        g_nJumpsPosted.store(0);
        g_nJumpedMove.store(MoveOf(move).AsWord());
        g_pJumpUnderMove.store(&problem);
        SetProgressCallback(&JumpUnderTheMove);
        const TWhiteAnalysis a = AnalyzeByIncreasingDepth(problem, node, {}, true, false);
        SetProgressCallback(nullptr);
        g_pJumpUnderMove.store(nullptr);
        ASSERT_GT(g_nJumpsPosted.load(), 0) << move;
        EXPECT_TRUE(a.m_bStopped) << move;
        for (const TTimedMove& k : a.m_Keys)
            EXPECT_NE(MoveToCoordinates(k.m_move), std::string(move)) << "claimed as a key after a jump";
        EXPECT_TRUE(a.m_Keys.empty()) << move;
    }
}

// A position that cannot arise (Black in check with White to move) is
// refused before any table answers for it: a table holding the material
// would otherwise name mates in it.
TEST(PositionAnalysis, TheTablesAnswerNoPositionThatCannotArise)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#3", "6k1/8/5K2/8/8/8/8/1Q6");
    TChessboard node = *problem.GetStartBoard();
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    manager.AddLoaded(GetPositionTypeNumberSimple(node), std::make_unique<TFixedAnswerTable>(1));
    ASSERT_TRUE(AnalyzeWhiteToMoveByTables(node).has_value());
    // The queen from b1 to g1 gives check along the g-file.
    node.m_squares[1] = EMPTY;
    node.m_squares[6] = WHITE_QUEEN;
    EXPECT_THROW(AnalyzeWhiteToMoveByTables(node), ChessException);
    manager.ReleaseAll(false);
}

// Before the tables are asked, the analysed node is marked for them as its
// look-ups are to read it: at any depth and with any memory share, a table
// of its material held whole in memory marks it, except below three plies;
// without one the mark goes.
TEST(PositionAnalysis, TheAnalysedNodeIsMarkedForATableHeldInMemory)
{
    struct TCase {
        uint16_t plies;
        uint8_t ratio;
        bool bLoaded;
        bool bMarked;
    };
    const uint8_t savedRatio = MaxMemRatioForPrecalculatedData.load();
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const TCase& c : {TCase{5, 50, true, true}, TCase{13, 0, true, true}, TCase{5, 50, false, false},
                           TCase{1, 50, true, false}}) {
        TProblemCollection collection;
        TChessProblem& problem = OneThreadProblem(collection, "#7", "7k/8/5K2/8/8/8/8/1Q6");
        TChessboard node = *problem.GetStartBoard();
        node.m_shPliesLeft = node.m_shPliesAtRoot = c.plies;
        MaxMemRatioForPrecalculatedData.store(c.ratio);
        if (c.bLoaded)
            manager.AddLoaded(GetPositionTypeNumberSimple(node), std::make_unique<TFixedAnswerTable>(TABLE_NO_ANSWER));
        node.m_nodeFlags = static_cast<uint16_t>(c.bMarked ? node.m_nodeFlags & ~NF_PRECALCULATED
                                                           : node.m_nodeFlags | NF_PRECALCULATED);
        (void)AnalyzeWhiteToMoveByTables(node);
        EXPECT_EQ((node.m_nodeFlags & NF_PRECALCULATED) != 0, c.bMarked)
            << "plies " << c.plies << " ratio " << int{c.ratio} << " loaded " << c.bLoaded;
        manager.ReleaseAll(false);
    }
    MaxMemRatioForPrecalculatedData.store(savedRatio);
}

namespace {

// Counts the depths searched: each asks for the heuristics again.
class TDepthCountingHost final : public TSolvingHost {
public:
    TDepthCountingHost() { InstallSolvingHost(this); }
    ~TDepthCountingHost() override { InstallSolvingHost(nullptr); }
    void RequestHeuristicsPrompt() override { m_nDepths.fetch_add(1); }
    std::atomic<int> m_nDepths{0};
};

} // namespace

// A root solve that answers without running (the problem requires a
// heuristic the node lacks, so every depth of four plies or more answers
// so) ends the analysis where one solution is asked: the deeper depths
// would answer the same.  Nothing is claimed either way, a mate or its
// absence; asked for all solutions, every depth is tried.
TEST(PositionAnalysis, ASolveThatCouldNotRunEndsTheAnalysisAndProvesNothing)
{
    for (const auto& [mode, nDepths] : {std::pair{MODE_FIRST_SOLUTION, 3}, std::pair{MODE_ALL_SOLUTIONS, 5}}) {
        TProblemCollection collection;
        TChessProblem& problem = OneThreadProblem(collection, "#6", "8/8/8/8/8/k7/8/2K4R");
        TChessboard node = *problem.GetStartBoard();
        problem.m_byMode = mode;
        problem.m_nRequiredHeuristics = 0xFFFFFFFFu;
        TDepthCountingHost host;
        const TWhiteAnalysis a = AnalyzeByIncreasingDepth(problem, node, {}, true, true);
        EXPECT_EQ(host.m_nDepths.load(), nDepths) << int{mode};
        EXPECT_TRUE(a.m_Keys.empty()) << int{mode};
        EXPECT_EQ(a.m_verdict, TMateVerdict::Unproved) << int{mode};
    }
}

// The tables' analysis of a mate in two: each reply that promotes leads
// into an ending no table is loaded for, with one ply left.  The
// minor-piece rules settle it there (a lone knight against a queen, rook,
// bishop or knight beside a king in the open cannot mate), so every White
// move is settled, as the oracle finds it: no mate.
TEST(PositionAnalysis, TheMinorPieceRulesSettleARepliesEndingWithOnePlyLeft)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#2", "8/8/8/3k4/8/8/4p3/K6N");
    TChessboard& start = *problem.GetStartBoard();
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    // The king and pawn replies keep the material: its table says "mate in
    // three", longer than the plies left, and so settles nothing but them.
    manager.AddLoaded(GetPositionTypeNumberSimple(start), std::make_unique<TFixedAnswerTable>(3));
    const std::optional<std::vector<TTimedMove>> verdicts = TableVerdicts(start);
    manager.ReleaseAll(false);
    ASSERT_TRUE(verdicts);
    ASSERT_FALSE(verdicts->empty());
    for (const TTimedMove& v : *verdicts) {
        TChessboard* after = Play(start, v.m_move, true);
        ASSERT_NE(after, nullptr);
        EXPECT_FALSE(OracleAllRepliesMated(*after, 1, TCutPolicy::PlainMakers)) << MoveToCoordinates(v.m_move);
        EXPECT_EQ(v.m_wPlies, 0) << MoveToCoordinates(v.m_move);
    }
}

// The tables know the squares only.  After g7-g5 White may take en passant
// (f5xg6, which opens the a5 rook's rank to the king: mate), a move no
// table's length for these squares counts: the tables do not name that
// reply a refutation, whatever length they hold for its squares.
TEST(PositionAnalysis, TheTablesNameNoReplyThatAllowsAnEnPassantCapture)
{
    TProblemCollection collection;
    TChessProblem& problem = OneThreadProblem(collection, "#2", "5B2/4N1p1/8/5P1k/R7/6K1/8/8");
    TChessboard& start = *problem.GetStartBoard();
    TChessboard* after = Play(start, PackMove(24, 32), true); // Ra4-a5
    ASSERT_NE(after, nullptr);
    TChessboard* pushed = Play(*after, PackMove(54, 38), false); // g7-g5
    ASSERT_NE(pushed, nullptr);
    ASSERT_TRUE(OracleMatesWithin(*pushed, 1, TCutPolicy::PlainMakers));
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    // Every reply keeps the material; the table's mate is longer than the
    // stipulation.
    manager.AddLoaded(GetPositionTypeNumberSimple(*after), std::make_unique<TFixedAnswerTable>(9));
    after = Play(start, PackMove(24, 32), true);
    std::vector<TMove> named;
    const int16_t r = FindDefenceByTables(*after, named, true);
    manager.ReleaseAll(false);
    EXPECT_FALSE(Contains(named, PackMove(54, 38))) << r;
    EXPECT_EQ(r, -1);
}

// The defence from the tables reads them as a search node does: a table not
// loaded yet is not loaded for a node this shallow (the search would not
// load it there either), and the tables then decide nothing.  Once loaded,
// the table answers the same node.
TEST(PositionAnalysis, TheTablesDefenceLoadsNoTableForAShallowNode)
{
    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    TGlobalRegisterManager::Instance().ReleaseAll(false);
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessboard* after = Play(start, PackMove(1, 49), true); // Qb1-b7
    ASSERT_NE(after, nullptr);
    std::vector<TMove> named;
    EXPECT_EQ(FindDefenceByTables(*after, named, false), -1);
    EXPECT_TRUE(named.empty());
    ASSERT_TRUE(TGlobalRegister::GetForPositionType(start));
    after = Play(start, PackMove(1, 49), true);
    std::vector<TMove> longest;
    const int resistance = OracleLongestResistance(*after, 2, longest);
    ASSERT_GT(resistance, 0);
    EXPECT_EQ(FindDefenceByTables(*after, named, false), 2 * resistance - 1);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(Contains(longest, named.front()));
    TGlobalRegisterManager::Instance().ReleaseAll(false);
}

// In the window's look-up mode a register that knows every reply after the
// key mated, and keeps a reply with that verdict (one of the oracle's
// longest resistances, the last of them in move order), ends the analysis
// with that reply, said to come from the register.  With few plies left
// (four, all solutions asked) the detailed choice picks the reply shown
// among those as long, starting from the kept one; with ten plies and one
// solution asked it does not run, and the kept reply is shown as it stands,
// with no search.
TEST(PositionAnalysis, AMateTheRegisterKeepsWithItsReplyIsShownFromTheRegister)
{
    struct TCase {
        int rootPlies; // 0: as the problem stands
        bool bOne;
        bool bDetailed;
    };
    for (const TCase& c : {TCase{0, false, true}, TCase{11, true, false}}) {
        TCorpusProblems problems;
        bool bChecked = false;
        for (const auto& [problem, start, n, fen] : problems.ShortMates(20, 3, 3)) {
            if (bChecked)
                break;
            ASSERT_TRUE(problem.m_Register);
            if (c.rootPlies != 0)
                CheckStartingPosition(start, c.rootPlies, true, nullptr);
            TChessboard* afterKey = Play(start, OracleMatingKeys(start, n).front(), true);
            ASSERT_NE(afterKey, nullptr);
            std::vector<TMove> longest;
            if (IsRegisterKeyAmbiguous(*afterKey) || OracleLongestResistance(*afterKey, n - 1, longest) <= 0 ||
                longest.size() < 2)
                continue;
            const TMove kept = longest.back();
            problem.m_Register->InsertDefence(static_cast<uint16_t>(afterKey->m_shPliesLeft), afterKey->m_squares,
                                              false, &kept, false);
            TRestoreAtomicOnExit<bool> mode(g_bUseSolvedProblemsDB, true);
            const uint64_t nodes = problem.m_nProgressNodes.load();
            problem.ClearMarkedMoves();
            const TBestDefence d = FindBestDefenceOfNode(problem, *afterKey, c.bOne);
            if (d.m_bUnsearched || d.m_bFromTables)
                continue;
            const std::string what = fen + (c.bDetailed ? " detailed" : " as kept");
            EXPECT_FALSE(d.m_bRefutes) << what;
            EXPECT_TRUE(d.m_bFromRegister) << what;
            EXPECT_TRUE(Contains(longest, d.m_move)) << what << " " << MoveToCoordinates(d.m_move);
            if (!c.bDetailed) {
                EXPECT_EQ(d.m_move, kept) << what;
                EXPECT_EQ(problem.m_nProgressNodes.load(), nodes) << what << ": searched";
                EXPECT_TRUE(d.m_Equivalent.empty()) << what;
            }
            ASSERT_FALSE(problem.m_MarkedMoves.empty()) << what;
            EXPECT_EQ(problem.m_MarkedMoves.front(), d.m_move) << what;
            afterKey = Play(start, OracleMatingKeys(start, n).front(), true);
            const std::string text = DefenceText(d, *afterKey);
            const std::string head =
                "Not found any defence against mate. The best looks: " + MoveToStringOnBoard(*afterKey, d.m_move);
            EXPECT_EQ(text.substr(0, head.size() + 16), head + " (from register)") << what << ": " << text;
            bChecked = true;
        }
        EXPECT_TRUE(bChecked) << "a mate in 3 with two longest resistances after its key";
    }
}

namespace {

// A table of a custom type, made from a board of that type, that answers
// every position with one length and counts the positions it is asked.
class TCountingCustomTable final : public TGlobalRegister {
public:
    TCountingCustomTable(uint64_t number, const TChessboard& board, const std::set<uint8_t>& fixed, uint16_t answer)
        : TGlobalRegister(number, board, fixed, false), m_answer(answer)
    {
    }
    uint16_t IsMateByIndex(const TChessboard&) const override
    {
        ++m_nAsked;
        return m_answer;
    }
    mutable int m_nAsked = 0;

private:
    uint16_t m_answer;
};

} // namespace

// Past five men besides the kings the tables hold only the single queen's
// endings.  Under the single-queen pattern, Qa1-a2 Kb3:a2 leaves White no
// queen (only a rook shut in behind its king): its custom type is not asked,
// even with a table loaded for it, while the replies that keep the queen are
// read from the queen's table.
TEST(PositionAnalysis, TheTablesAreAskedPastFiveMenOnlyWhileTheQueenEndingLasts)
{
    TProblemCollection collection;
    // The tables' types know the problem's mode as a search's nodes do.
    WireTableMateLength();
    TChessProblem& problem = OneThreadProblem(collection, "#3", "8/5p1p/6p1/8/8/1k6/5PPP/Q5KR");
    problem.m_bPrecalcMode.store(1);
    TChessboard& start = *problem.GetStartBoard();
    start.m_specialHeuristics |= SH_SINGLEQUEENMATE;
    TChessboard* offered = Play(start, PackMove(0, 8), true); // Qa1-a2
    ASSERT_NE(offered, nullptr);
    auto reply = [&](int from, int to) {
        TChessboard& child = CopyToChildSlot(*offered);
        TMove move = PackMove(from, to);
        EXPECT_EQ(child.MakeBlackMove(move, false), BLACK_MOVE_MADE) << from << "-" << to;
        return child;
    };
    const TChessboard kept = reply(17, 18);  // Kb3-c3
    const TChessboard taken = reply(17, 8);  // Kb3:a2
    TCustomTypeLists keptLists, takenLists;
    const uint64_t queenType = GetPositionTypeNumber(kept, keptLists, true);
    const uint64_t bareType = GetPositionTypeNumber(taken, takenLists, true);
    ASSERT_NE(queenType, 0u);
    ASSERT_NE(bareType, 0u);
    ASSERT_NE(queenType, bareType);
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    auto queen = std::make_unique<TCountingCustomTable>(queenType, kept, keptLists.m_fixed, 3);
    auto bare = std::make_unique<TCountingCustomTable>(bareType, taken, takenLists.m_fixed, 0);
    const TCountingCustomTable* pQueen = queen.get();
    const TCountingCustomTable* pBare = bare.get();
    manager.AddLoaded(queenType, std::move(queen));
    manager.AddLoaded(bareType, std::move(bare));
    // Both tables answer for their boards.
    EXPECT_EQ(TGlobalRegister::GetForPositionType(kept).Get(), pQueen);
    EXPECT_EQ(TGlobalRegister::GetForPositionType(taken).Get(), pBare);
    // The reply that took the queen is left open, and the rook is no ending
    // the material rules settle: the tables do not decide the position.
    EXPECT_FALSE(TableVerdicts(start).has_value());
    const int nBare = pBare->m_nAsked;
    manager.ReleaseAll(false);
    EXPECT_EQ(nBare, 0);
}
