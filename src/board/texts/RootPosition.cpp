#include "board/texts/RootPosition.h"

#include <string>

#include "board/node/ChessException.h"
#include "board/texts/Fen.h"

namespace {

// The fields of a FEN text after the placement.
struct TFenFields {
    std::string_view m_placement, m_side, m_castling = "-", m_enPassant = "-";
};

TFenFields SplitFen(std::string_view fen)
{
    TFenFields fields;
    std::string_view* targets[] = {&fields.m_placement, &fields.m_side, &fields.m_castling, &fields.m_enPassant};
    size_t i = 0;
    for (std::string_view* target : targets) {
        while (i < fen.size() && fen[i] == ' ')
            ++i;
        if (i >= fen.size())
            break;
        const size_t end = std::min(fen.find(' ', i), fen.size());
        *target = fen.substr(i, end - i);
        i = end;
    }
    return fields;
}

[[noreturn]] void Refuse()
{
    throw ChessException(IMPROPER_FEN_CODE);
}

} // namespace

TRootPosition::TRootPosition(std::string_view fen, int plies, std::unique_ptr<TNodeStack> pStack)
    : m_pStack(pStack ? std::move(pStack) : std::make_unique<TNodeStack>())
{
    const TFenFields fields = SplitFen(fen);
    if (fields.m_side != "w" && fields.m_side != "b")
        Refuse();
    const bool white = fields.m_side == "w";
    if (fields.m_castling != "-" && fields.m_castling.find_first_not_of("KQkq") != std::string_view::npos)
        Refuse();

    m_root.m_nodeFlags = 0;
    bool bCastlingRestricted = false, bEnPassantGiven = false;
    SetFromFenOrThrow(m_root, fields.m_placement, bCastlingRestricted, bEnPassantGiven);
    if (plies < 0)
        plies = white ? 41 : 40;
    if (plies > MAX_ROOT_PLIES)
        CheckRootPlies(static_cast<uint32_t>(plies));
    m_root.m_shPliesLeft = m_root.m_shPliesAtRoot = static_cast<uint16_t>(plies);
    m_root.m_passState = PASS_FINAL;

    m_rightsBoard = m_root;
    auto drop = [&](char right, int corner) {
        if (fields.m_castling.find(right) == std::string_view::npos)
            m_rightsBoard.m_squares[corner] = EMPTY;
    };
    drop('K', 7);
    drop('Q', 0);
    drop('k', 63);
    drop('q', 56);
    if (fields.m_castling.find_first_of("KQ") == std::string_view::npos)
        m_rightsBoard.m_squares[4] = EMPTY;
    if (fields.m_castling.find_first_of("kq") == std::string_view::npos)
        m_rightsBoard.m_squares[60] = EMPTY;

    if (fields.m_enPassant != "-") {
        const std::string_view ep = fields.m_enPassant;
        // The square passed over lies on the sixth rank of the side to move.
        if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] != (white ? '6' : '3'))
            Refuse();
        const int passed = (ep[0] - 'a') + 8 * (ep[1] - '1');
        const int to = white ? passed - 8 : passed + 8;
        const int from = white ? passed + 8 : passed - 8;
        if (m_root.m_squares[to] != (white ? BLACK_PAWN : WHITE_PAWN) || m_root.m_squares[passed] != EMPTY ||
            m_root.m_squares[from] != EMPTY)
            Refuse();
        // The pawn that has just made its double step stands beyond the square.
        m_parent = m_root;
        m_parent.m_squares[from] = m_root.m_squares[to];
        m_parent.m_squares[to] = EMPTY;
        m_parent.m_shPliesLeft = static_cast<uint16_t>(m_root.m_shPliesLeft + 1);
        m_parent.m_shPliesAtRoot = m_parent.m_shPliesLeft;
        m_root.m_pParent = &m_parent;
        m_root.m_lastMove = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    }

    m_pStack->Fields().m_pRootBoard = &m_rightsBoard;
    m_root.m_pContext = m_pStack.get();
    m_parent.m_pContext = m_pStack.get();
    m_rightsBoard.m_pContext = m_pStack.get();
}
