#pragma once

#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "board/texts/MoveText.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "solving/MultithreadedSolve.h"
#include "board/node/NodeStack.h"
#include "board/node/SolvingControl.h"
#include "support/MateOracle.h"
#include "support/engine/QueenTableFolder.h"
#include "support/MateCorpus.h"
#include "board/makers/HeurParams.h"

namespace solving_test {

// A collection read from .cp text.
inline void LoadText(TProblemCollection& collection, const std::string& text)
{
    SetProblemFileDiagnostics([](const std::string&) {});
    LoadProblemText(text, "test.cp", collection);
}

// The keys as the corpus writes them ("e7e8n"), sorted.
inline std::vector<std::string> KeyTexts(const std::vector<TMove>& moves)
{
    std::vector<std::string> out;
    for (const TMove& m : moves) {
        std::string t = MoveToCoordinates(m);
        for (char& c : t)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The castling field that a placement alone grants: every castling whose
// king and rook stand on their squares.
inline std::string ImpliedCastling(const std::string& placement)
{
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : placement) {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else if (c >= '1' && c <= '8') {
            rank.append(static_cast<size_t>(c - '0'), '.');
        } else {
            rank += c;
        }
    }
    ranks.push_back(rank);
    const std::string& r8 = ranks[0];
    const std::string& r1 = ranks[7];
    std::string out;
    if (r1[4] == 'K' && r1[7] == 'R')
        out += 'K';
    if (r1[4] == 'K' && r1[0] == 'R')
        out += 'Q';
    if (r8[4] == 'k' && r8[7] == 'r')
        out += 'k';
    if (r8[4] == 'k' && r8[0] == 'r')
        out += 'q';
    return out.empty() ? "-" : out;
}

// The corpus positions a .cp file can state (a placement alone: no
// en-passant square, and the castling rights the placement implies), as
// problems numbered from 1 with the given option words.
struct TCorpusCollection {
    std::string m_sText;
    std::vector<test_support::TCorpusEntry> m_Entries; // entry k is problem k + 1
};

inline TCorpusCollection CorpusCollection(const std::string& options)
{
    TCorpusCollection out;
    out.m_sText = "UTF-8\n";
    for (const test_support::TCorpusEntry& e : test_support::LoadCorpus()) {
        const size_t s1 = e.m_fen.find(' ');
        const std::string placement = e.m_fen.substr(0, s1);
        const size_t s2 = e.m_fen.find(' ', s1 + 1);
        const size_t s3 = e.m_fen.find(' ', s2 + 1);
        const std::string castling = e.m_fen.substr(s2 + 1, s3 - s2 - 1);
        const std::string ep = e.m_fen.substr(s3 + 1);
        if (ep != "-" || castling != ImpliedCastling(placement))
            continue;
        out.m_Entries.push_back(e);
        out.m_sText += std::to_string(out.m_Entries.size()) + " #" + std::to_string(e.m_nMoves) + " " + options
                       + "\n{\n  FEN: " + placement + "\n}\n";
    }
    return out;
}

// The corpus mates in 2 and 3, each a problem with its start position checked
// for a solve of its length.
struct TShortMate {
    TChessProblem& problem;
    TChessboard& start;
    int n;
    const std::string& fen;
};

struct TCorpusProblems {
    TCorpusCollection corpus = CorpusCollection("");
    TProblemCollection collection;
    TCorpusProblems() { LoadText(collection, corpus.m_sText); }

    std::vector<TShortMate> ShortMates(size_t count, int nMin = 2, int nMax = 3)
    {
        std::vector<TShortMate> out;
        for (size_t k = 0; k < corpus.m_Entries.size() && out.size() < count; ++k) {
            const test_support::TCorpusEntry& e = corpus.m_Entries[k];
            if (e.m_nMoves < nMin || e.m_nMoves > nMax)
                continue;
            TChessProblem& problem = *collection.Find(static_cast<uint32_t>(k + 1));
            problem.m_byRequestedThreads = 1;
            problem.PrepareForSolving(0);
            CheckStartingPosition(*problem.GetStartBoard(), problem.m_wPlies, true, nullptr);
            out.push_back({problem, *problem.GetStartBoard(), e.m_nMoves, e.m_fen});
        }
        return out;
    }
};

// The start node of problem `number`, prepared for a one-thread solve of
// its stipulation.
inline TChessboard& PreparedStart(TProblemCollection& collection, uint32_t number)
{
    TChessProblem& p = *collection.Find(number);
    p.m_byRequestedThreads = 1;
    p.PrepareForSolving(0);
    CheckStartingPosition(*p.GetStartBoard(), p.m_wPlies, true, nullptr);
    return *p.GetStartBoard();
}

// The two-thread solve of problem 1 of the collection, its start node under
// the special-heuristics mask given: the root's answer and the keys, sorted.
// threads is the number of workers the start node got.
struct TTwoThreadSolve {
    TSearchResult result = SR_NO_MATE;
    std::vector<std::string> keys;
    int threads = 0;
};

// prepare, when given, sets the start node's solving state up before the solve.
inline TTwoThreadSolve SolveOnTwoThreads(TProblemCollection& collection, uint32_t mask,
                                         const std::function<void(TChessboard&)>& prepare = {},
                                         std::atomic<bool>* pbTimedOut = nullptr)
{
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 2;
    TChessboard& start = *problem.PrepareForSolving(2);
    CheckStartingPosition(start, problem.m_wPlies, true, nullptr);
    start.m_specialHeuristics = mask;
    start.m_heurParams = ComputeHeurParams(start);
    if (prepare)
        prepare(start);
    TMoveVector solutions(true);
    TTwoThreadSolve out;
    out.threads = static_cast<TMultithreadedChessboard&>(start).m_shThreads;
    out.result = SolveMultithreaded(start, problem.m_wPlies, solutions, false, true, pbTimedOut);
    out.keys = KeyTexts(std::vector<TMove>(solutions.begin(), solutions.end()));
    return out;
}

// bWhite names the side to move; a move handed to the other side's maker
// leaves a board the makers cannot read (White's maker never sets White's
// checker), so the slip is an error here, not a board.
inline TChessboard* Play(TChessboard& node, const TMove& m, bool bWhite)
{
    if (bWhite != node.IsWhiteToMove())
        throw std::logic_error("Play: the move is given to the side not to move");
    TChessboard& child = CopyToChildSlot(node);
    TMove move = m;
    if (bWhite ? !child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) != 1)
        return nullptr;
    return &child;
}

// The #8 (or as many moves as asked) whose 1. Rb1-b7 Black survives (the
// rook on a7 takes or checks), with more men than the precalculated tables
// hold, prepared for a one-thread solve.  After() plays the rook move: Black
// to move, 14 plies in the #8.
struct TRookDefence {
    TProblemCollection collection;
    TChessboard& start;
    TChessProblem& problem;
    static constexpr TMove kMove = PackMove(1, 49);

    explicit TRookDefence(int moves = 8)
        : start((LoadText(collection, "UTF-8\n1 #" + std::to_string(moves) +
                                          "\n{\n  FEN: 7k/r7/6K1/7p/8/8/PPP4P/1R6\n}\n"),
                 PreparedStart(collection, 1))),
          problem(*collection.Find(1))
    {
    }
    TChessboard* After() { return Play(start, kMove, true); }
};

// The jump a user gives to skip the line being searched, for every worker:
// the nodes just below `level` answer at once, and the command goes back to
// running once the jump is consumed.
inline void PostLineJump(TChessProblem& problem, uint16_t level)
{
    problem.LockSpin();
    problem.m_wSavedCommand = CMD_RUN;
    problem.m_shSavedSelector = ALL_WORKERS;
    problem.m_wJumpLevel = level;
    problem.m_byJumpManner = 0;
    problem.m_byJumpCount = 1;
    problem.m_shSelector.store(ALL_WORKERS);
    problem.m_bLineSkipped.store(1);
    problem.m_nCommand.store(CMD_JUMP);
    problem.UnlockSpin();
}

// Every White first move that the makers accept in the corpus' first
// `count` mates in nMin to nMax moves: visit(problem, start, move, n, what),
// where what names the position and the move.
template <typename TVisit>
void ForEveryWhiteFirstMove(size_t count, int nMin, int nMax, TVisit&& visit)
{
    TCorpusProblems problems;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(count, nMin, nMax)) {
        TMove moves[1024];
        const int nMoves = test_support::GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves; ++i)
            if (Play(start, moves[i], true))
                visit(problem, start, moves[i], n, fen + " " + MoveToCoordinates(moves[i]));
    }
}

// The fewest moves in which White mates, up to maxMoves; 0 when none.
inline int OracleShortestMate(TChessboard& node, int maxMoves)
{
    for (int n = 1; n <= maxMoves; ++n)
        if (test_support::OracleMatesWithin(node, n))
            return n;
    return 0;
}

// Black to move: the longest resistance, in White moves still needed, over
// every legal reply, with the replies that reach it: 0 when some reply escapes
// mate within maxMoves (the escaping replies), -1 without a legal reply.
inline int OracleLongestResistance(TChessboard& node, int maxMoves, std::vector<TMove>& longest)
{
    constexpr int kEscapes = 1000;
    TMove replies[1024];
    const int n = test_support::GeneratePseudoLegalMoves(node, replies);
    int best = -1;
    longest.clear();
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        const uint8_t made = child.MakeBlackMove(reply, false);
        if (made == 0)
            continue;
        const int m = made == 1 ? OracleShortestMate(child, maxMoves) : 0;
        const int value = m == 0 ? kEscapes : m;
        if (value > best) {
            best = value;
            longest.clear();
        }
        if (value == best)
            longest.push_back(replies[i]);
    }
    return best == kEscapes ? 0 : best;
}

using test_support::TQueenTableFolder;

} // namespace solving_test
