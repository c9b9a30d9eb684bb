#pragma once
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/movegen/BoardScratch.h"
#include "board/texts/MoveText.h"
#include "board/node/NodeStack.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/BoardFixtures.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"

// Shared by the tests of the short solvers: the #1-#4 corpus and random
// positions with a crowd around the black king.
namespace short_test {

using test_support::LoadCorpus;
using test_support::TCorpusEntry;

// A search context for the games of test_support::PlayRandomGames.
inline std::unique_ptr<TNodeStack> NewSearchStack()
{
    return TSearchContext::Allocate(nullptr);
}

// A position of a problem with a fresh temporary register that keeps
// everything it is given, at a root of `pliesAtRoot` plies (the register
// serves roots of ten and more).
struct TRegisterRoot {
    TSearchProblem problem;
    std::unique_ptr<TSearchRoot> position;

    TChessboard& Start(const std::string& fen, int plies, int pliesAtRoot = 12)
    {
        position = std::make_unique<TSearchRoot>(fen, plies);
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 10, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        TChessboard& root = position->Root();
        root.m_pProblem = &problem;
        root.m_shPliesAtRoot = static_cast<uint16_t>(pliesAtRoot);
        return root;
    }
};

// After a Black pass at the node White mates within `moves` moves, by the
// exhaustive oracle.
inline bool OracleMatesAfterPass(TChessboard& node, int moves)
{
    return test_support::OracleMatesWithin(board_scratch::MakePassChild(node, node.BlackKingSquare()), moves);
}

inline std::vector<std::string> KeyTexts(const std::vector<TMove>& moves)
{
    std::vector<std::string> texts;
    for (const TMove& m : moves)
        texts.push_back(MoveToCoordinates(m));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A random position, White to move with Black not in check, as a FEN with
// side, castling and en-passant fields.  The black king stands away from the
// edge unless bAnywhere; black men crowd its neighbourhood, White gets
// `officers` pieces besides king and pawns (a queen only when bQueen).
inline std::string RandomCrowdedPosition(std::mt19937& random, int officers, bool bQueen, bool bAnywhere,
                                         int nWalled = 0)
{
    for (;;) {
        char board[64];
        std::fill(board, board + 64, '.');
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        int bk = bAnywhere ? pick(0, 63) : pick(1, 6) + 8 * pick(1, 6);
        board[bk] = 'k';
        int wk;
        do
            wk = pick(0, 63);
        while (SquareDistance(wk, bk) < 2);
        board[wk] = 'K';
        auto place = [&](char piece, int square) {
            if (square < 0 || square > 63 || board[square] != '.')
                return;
            if ((piece == 'P' || piece == 'p') && (square < 8 || square >= 56))
                return;
            board[square] = piece;
        };
        // Black men on the king's neighbours (each with probability
        // nWalled / 10), then some around.
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                int f = (bk & 7) + df, r = (bk >> 3) + dr;
                if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && pick(0, 9) < nWalled)
                    place(pick(0, 2) ? 'p' : "nbr"[pick(0, 2)], f + 8 * r);
            }
        const char blackMen[] = "pppnbrq";
        int crowd = pick(3, 9);
        for (int i = 0; i < crowd; ++i) {
            int df = pick(-2, 2), dr = pick(-2, 2);
            int f = (bk & 7) + df, r = (bk >> 3) + dr;
            if (f >= 0 && f < 8 && r >= 0 && r < 8)
                place(blackMen[pick(0, 6)], f + 8 * r);
        }
        const char officersOf[] = "RBN";
        for (int i = 0; i < officers; ++i)
            place(officersOf[pick(0, 2)], pick(0, 63));
        if (bQueen)
            place('Q', pick(0, 63));
        int pawns = pick(0, 4);
        for (int i = 0; i < pawns; ++i)
            place('P', pick(8, 55));
        const std::string fen = test_support::PlacementOf(board) + " w - -";
        try {
            TChessboard b = test_support::BoardFromFen(fen);
            if (b.m_blackKingChecker < 0)
                return fen;
        } catch (const std::exception&) {
        }
    }
}

} // namespace short_test
