#include "support/RandomPlay.h"

#include <memory>
#include <random>

#include "support/TestMoves.h"

namespace test_support {

const std::vector<std::string>& RandomPlayStartPositions()
{
    static const std::vector<std::string> positions = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "4k3/1p4pp/8/2P5/5p2/8/PP4PP/4K3 b - - 0 1",
        "8/8/3k4/8/3B4/3KB3/8/8 w - - 0 1",
        "8/6p1/5k2/8/2N5/3K4/1N6/8 w - - 0 1",
        "3k4/8/8/3q4/8/8/3Q4/3K4 w - - 0 1",
    };
    return positions;
}

std::vector<TMove> MovesOfferedToMaker(TChessboard& node)
{
    bool white = node.IsWhiteToMove();
    // Pawns in check would only answer the check: generate from a copy
    // that is not in check and let the maker judge.  Castling comes from the
    // node itself, since its generator tests the check.
    TChessboard scratch = node;
    scratch.m_whiteKingChecker = NO_CHECK;
    TMove moves[4 * MOVE_LIST_SIZE];
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        TPieceCode code = node.m_squares[s];
        if (!(code & (white ? COLOR_WHITE : COLOR_BLACK)))
            continue;
        int k = white ? scratch.GenerateWhiteMovesFromSquare(s, moves + n) : node.GenerateBlackMovesFromSquare(s, moves + n);
        if ((code & KIND_MASK) == KIND_KING) {
            // Keep the scratch copy's king steps but the node's castlings.
            int kept = 0;
            for (int i = 0; i < k; ++i) {
                int df = (moves[n + i].m_to & 7) - (s & 7);
                if (df >= -1 && df <= 1)
                    moves[n + kept++] = moves[n + i];
            }
            TMove king[16];
            int all = white ? node.GenerateWhiteKingMoves(s & 7, s >> 3, king) : node.GenerateBlackKingMoves(s & 7, s >> 3, king);
            for (int i = 0; i < all; ++i) {
                int df = (king[i].m_to & 7) - (s & 7);
                if (df < -1 || df > 1)
                    moves[n + kept++] = king[i];
            }
            k = kept;
        }
        n += k;
    }
    if (!white && (node.m_moveFlags & MF_ONE_COLOR_MASK))
        moves[n++] = PackMove(static_cast<uint8_t>(node.BlackKingSquare()), static_cast<uint8_t>(node.BlackKingSquare()));
    return std::vector<TMove>(moves, moves + n);
}

std::vector<TMove> MovesAcceptedByMaker(TChessboard& node)
{
    const bool white = node.IsWhiteToMove();
    std::vector<TMove> accepted;
    for (const TMove& move : MovesOfferedToMaker(node)) {
        TChessboard& child = CopyToChildSlot(node);
        TMove m = move;
        bool made = white ? child.MakeWhiteMove(m) : child.MakeBlackMove(m, false) != BLACK_MOVE_REFUSED;
        if (made)
            accepted.push_back(move);
    }
    return accepted;
}

void PlayRandomGames(const std::string& fen, int games, int plies, uint32_t seed,
                     const std::function<void(TChessboard& node)>& visit, TStackMaker newStack)
{
    std::mt19937 random(seed);
    for (int game = 0; game < games; ++game) {
        auto position = std::make_unique<TRootPosition>(fen, 2 * plies + 3 + (fen.find(" b ") != std::string::npos ? 1 : 0),
                                                         newStack ? newStack() : nullptr);
        TChessboard* node = &position->Root();
        for (int ply = 0;; ++ply) {
            visit(*node);
            if (ply == plies)
                break;
            std::vector<TMove> moves = MovesAcceptedByMaker(*node);
            if (moves.empty())
                break;
            TMove move = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(random)];
            TChessboard& child = CopyToChildSlot(*node);
            TBlackMoveResult made = child.IsWhiteToMove() ? (child.MakeWhiteMove(move) ? BLACK_MOVE_MADE : BLACK_MOVE_REFUSED) : child.MakeBlackMove(move, false);
            if (made != BLACK_MOVE_MADE)
                break; // a reply that ends the line (255) has an incomplete node
            node = &child;
        }
    }
}

} // namespace test_support
