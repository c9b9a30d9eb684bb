#include "problems/StartingPositions.h"

#include <algorithm>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "problems/ChessProblem.h"
#include "board/movegen/AttackTests.h"
#include "board/predicates/figures/StaticPatterns.h"

void CheckStartingPosition(TChessboard& board, uint16_t plies, bool bClearHeuristics, const TChessboard* pOther)
{
    board.m_shPliesLeft = board.m_shPliesAtRoot = plies;
    board.CheckValidity(bClearHeuristics);
    if (plies & 1) {
        if (IsSquareAttackedByWhite(board, board.m_blackKingFile, board.m_blackKingRank))
            throw ChessException("Black king cannot be checked in the mate task starting postition.");
    } else if (IsSquareAttackedByBlack(board, board.m_whiteKingFile, board.m_whiteKingRank)) {
        throw ChessException("White king cannot be checked in the mate-defence task starting postition.");
    }

    TChessProblem* pProblem = ProblemOf(board);
    if (!pProblem)
        return;
    pProblem->m_fProgress.exchange(0.0f);
    pProblem->m_nFirstMovesTried.exchange(0);
    pProblem->m_nProgressNodes.exchange(0);

    const TMaterialCount m = CountPiecesByColorAndKind(pOther ? *pOther : board);
    uint8_t* counts = pProblem->m_PieceCounts;
    counts[0] = m.m_nPieces;
    counts[1] = m.m_nPawns;
    counts[2] = m.m_nWhitePieces;
    counts[3] = m.m_nWhitePawns;
    counts[4] = static_cast<uint8_t>(m.m_nPieces - m.m_nWhitePieces);
    counts[5] = static_cast<uint8_t>(m.m_nPawns - m.m_nWhitePawns);
    counts[6] = static_cast<uint8_t>(m.m_nPieces + m.m_nPawns);
    counts[7] = static_cast<uint8_t>(m.m_nWhitePieces + m.m_nWhitePawns);
    counts[8] = static_cast<uint8_t>(counts[4] + counts[5]);
    counts[9] = board.m_nBlackQueens;
}

uint64_t CheckSetupPosition(TChessboard& b)
{
    b.m_nWhiteQueens = b.m_nBlackQueens = 0;
    b.m_nWhiteRooks = b.m_nBlackRooks = 0;
    b.m_nWhiteBishops = b.m_nBlackBishops = 0;
    b.m_nWhiteKnights = b.m_nBlackKnights = 0;
    b.m_nWhitePawns = b.m_nBlackPawns = 0;
    int whiteKings = 0, blackKings = 0, whitePromoting = 0, blackPromoting = 0;
    for (int s = 0; s < 64; ++s) {
        const int rank = SquareRank(s);
        switch (b.m_squares[s]) {
        case WHITE_PAWN:
            if (rank == 0)
                throw ChessException("White pawn cannot be located on first line");
            if (rank == 7)
                ++whitePromoting;
            else
                ++b.m_nWhitePawns;
            break;
        case BLACK_PAWN:
            if (rank == 7)
                throw ChessException("Black pawn cannot be located on 8th line");
            if (rank == 0)
                ++blackPromoting;
            else
                ++b.m_nBlackPawns;
            break;
        case WHITE_KING: ++whiteKings; break;
        case BLACK_KING: ++blackKings; break;
        case WHITE_QUEEN: ++b.m_nWhiteQueens; break;
        case BLACK_QUEEN: ++b.m_nBlackQueens; break;
        case WHITE_ROOK: ++b.m_nWhiteRooks; break;
        case BLACK_ROOK: ++b.m_nBlackRooks; break;
        case WHITE_BISHOP: ++b.m_nWhiteBishops; break;
        case BLACK_BISHOP: ++b.m_nBlackBishops; break;
        case WHITE_KNIGHT: ++b.m_nWhiteKnights; break;
        case BLACK_KNIGHT: ++b.m_nBlackKnights; break;
        default: break;
        }
    }
    if (whitePromoting + blackPromoting != 1)
        throw ChessException("Improper number of pawns on promotion square");
    if (whiteKings != 1 || blackKings != 1)
        throw ChessException("Improper number of kings");

    uint64_t number = 0;
    const auto digits = [&](int count, unsigned digit) {
        for (int i = 0; i < count; ++i)
            number = (number << 4) | digit;
    };
    digits(b.m_nWhiteQueens, 1);
    digits(b.m_nWhiteRooks, 2);
    digits(b.m_nWhiteBishops, 3);
    digits(b.m_nWhiteKnights, 4);
    digits(b.m_nWhitePawns, 5);
    digits(whitePromoting, 11);
    digits(b.m_nBlackQueens, 6);
    digits(b.m_nBlackRooks, 7);
    digits(b.m_nBlackBishops, 8);
    digits(b.m_nBlackKnights, 9);
    digits(b.m_nBlackPawns, 10);
    digits(blackPromoting, 12);
    return number << 1;
}

void SetInitialPosition(TChessboard& board)
{
    static constexpr TPieceCode kBackRank[8] = {WHITE_ROOK, WHITE_KNIGHT, WHITE_BISHOP, WHITE_QUEEN,
                                                WHITE_KING, WHITE_BISHOP, WHITE_KNIGHT, WHITE_ROOK};
    for (int file = 0; file < 8; ++file) {
        board.m_squares[file] = kBackRank[file];
        board.m_squares[8 + file] = WHITE_PAWN;
        board.m_squares[48 + file] = BLACK_PAWN;
        board.m_squares[56 + file] = static_cast<TPieceCode>((kBackRank[file] & KIND_MASK) | COLOR_BLACK);
    }
    board.m_whiteKingFile = board.m_blackKingFile = 4;
    board.m_whiteKingRank = 0;
    board.m_blackKingRank = 7;
    board.m_whiteKingChecker = board.m_blackKingChecker = NO_CHECK;
}

int16_t EffectiveSchedulerLevels(const TChessboard& board, int16_t requested)
{
    const int p = board.m_shPliesAtRoot;
    const int threshold = (board.m_nodeFlags & NF_PRESELECTED) ? 17 : 15;
    if (p > threshold)
        return static_cast<int16_t>(std::min<int>(requested, (p - threshold) / 2));
    return requested < 0 ? requested : 0;
}

uint8_t SchedulerLevelsForLength(const TChessboard& board, int16_t requested)
{
    return static_cast<uint8_t>(EffectiveSchedulerLevels(board, requested) & 0xFF);
}
