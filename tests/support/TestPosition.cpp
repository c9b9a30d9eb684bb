#include "support/TestPosition.h"

#include <sstream>
#include <stdexcept>

#include "support/BoardFixtures.h"

namespace test_support {

int SquareOf(const std::string& name)
{
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
        throw std::invalid_argument("bad square: " + name);
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

TMove MoveOf(const std::string& text)
{
    if (text.size() != 4 && text.size() != 5)
        throw std::invalid_argument("bad move: " + text);
    uint8_t kind = 0;
    if (text.size() == 5) {
        switch (text[4]) {
        case 'q': kind = KIND_QUEEN; break;
        case 'r': kind = KIND_ROOK; break;
        case 'b': kind = KIND_BISHOP; break;
        case 'n': kind = KIND_KNIGHT; break;
        default: throw std::invalid_argument("bad promotion: " + text);
        }
    }
    return MakeMove(static_cast<uint8_t>(SquareOf(text.substr(0, 2))), static_cast<uint8_t>(SquareOf(text.substr(2, 2))), kind);
}

TChessboard* PlayMove(TChessboard& node, const std::string& text, uint8_t* pAnswer, bool bSkipLegality, uint8_t flags)
{
    TMove move = MoveOf(text);
    move.m_flags = static_cast<uint8_t>(move.m_flags | flags);
    TChessboard& child = CopyToChild(node);
    uint8_t answer = node.IsWhiteToMove() ? (child.MakeWhiteMove(move) ? 1 : 0) : child.MakeBlackMove(move, bSkipLegality);
    if (pAnswer)
        *pAnswer = answer;
    return answer == 1 ? &child : nullptr;
}

TTestPosition::TTestPosition(const std::string& fen, int plies)
{
    std::istringstream in(fen);
    std::string placement, side, castling = "-", enPassant = "-";
    in >> placement >> side >> castling >> enPassant;
    bool white = side != "b";
    if (plies < 0)
        plies = white ? 41 : 40;
    m_root = BoardFromFen(placement + " " + side, plies);

    m_rightsBoard = m_root;
    auto drop = [&](char right, int corner) {
        if (castling.find(right) == std::string::npos)
            m_rightsBoard.m_squares[corner] = EMPTY;
    };
    drop('K', 7);
    drop('Q', 0);
    drop('k', 63);
    drop('q', 56);
    if (castling.find_first_of("KQ") == std::string::npos)
        m_rightsBoard.m_squares[4] = EMPTY;
    if (castling.find_first_of("kq") == std::string::npos)
        m_rightsBoard.m_squares[60] = EMPTY;

    if (enPassant != "-") {
        // The pawn that has just made its double step stands beyond the square.
        int passed = SquareOf(enPassant);
        int to = white ? passed - 8 : passed + 8;
        int from = white ? passed + 8 : passed - 8;
        m_parent = m_root;
        m_parent.m_squares[from] = m_root.m_squares[to];
        m_parent.m_squares[to] = EMPTY;
        m_parent.m_shPliesLeft = static_cast<uint16_t>(m_root.m_shPliesLeft + 1);
        m_parent.m_shPliesAtRoot = m_parent.m_shPliesLeft;
        m_root.m_pParent = &m_parent;
        m_root.m_lastMove = MakeMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    }

    m_pContext = TSearchContext::Allocate(&m_rightsBoard);
    m_pContext->m_state.m_pOwnerBoard = &m_root;
    m_root.m_pContext = m_pContext.get();
    m_parent.m_pContext = m_pContext.get();
    m_rightsBoard.m_pContext = m_pContext.get();
    m_root.m_passState = 2;
}

TChessboard& CopyToChild(TChessboard& node)
{
    TChessboard& child = node.m_pContext->Slot(node.m_shPliesLeft);
    child = node;
    child.m_pParent = &node;
    return child;
}

uint64_t Perft(TChessboard& node, int depth, TBlackMoves black)
{
    TMove moves[MOVE_LIST_SIZE];
    uint64_t total = 0;
    if (node.IsWhiteToMove()) {
        auto search = [&](int n) {
            for (int i = 0; i < n; ++i) {
                TChessboard& child = CopyToChild(node);
                if (child.MakeWhiteMove(moves[i]))
                    total += depth == 1 ? 1 : Perft(child, depth - 1, black);
            }
        };
        uint8_t count = 0, next = 0;
        if (node.m_whiteKingChecker >= 0) {
            node.GenerateWhiteMovesFrom(moves, count, next);
            search(count);
        } else {
            while (node.GenerateWhiteMovesFrom(moves, count, next))
                search(count);
        }
        return total;
    }

    int n;
    bool bSkipLegality = black == TBlackMoves::Legal;
    if (bSkipLegality) {
        n = node.GenerateBlackMoves(moves);
    } else if (node.m_blackKingChecker >= 0) {
        n = node.GenerateBlackMovesOutOfCheck(moves);
    } else {
        n = 0;
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] & COLOR_BLACK)
                n += node.GenerateBlackMovesFromSquare(s, moves + n);
        if (node.m_moveFlags & MF_ONE_COLOR_MASK)
            moves[n++] = MakeMove(static_cast<uint8_t>(node.BlackKingSquare()), static_cast<uint8_t>(node.BlackKingSquare()));
    }
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChild(node);
        uint8_t made = child.MakeBlackMove(moves[i], bSkipLegality);
        if (made == 1)
            total += depth == 1 ? 1 : Perft(child, depth - 1, black);
        else if (made == 255)
            ++total;
    }
    return total;
}

} // namespace test_support
