#include "search/short/ShortSolverSupport.h"

#include "board/MoveWriting.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

namespace short_solvers {

namespace {

// Generates square by square; once the list could pass MAX_MOVES it keeps
// only legal moves, which always fit.
template <bool kWhite>
uint8_t GenerateSquareBySquare(TChessboard& node, TMove* out)
{
    const TPieceCode own = kWhite ? COLOR_WHITE : COLOR_BLACK;
    int n = 0;
    bool filtered = false;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!(code & own))
            continue;
        if (!filtered && n + move_writing::kMaxMovesOfKind[code & KIND_MASK] > MAX_MOVES) [[unlikely]] {
            n = kWhite ? node.FilterLegalWhiteMoves(out, static_cast<uint8_t>(n)) : node.FilterLegalBlackMoves(out, static_cast<uint8_t>(n));
            filtered = true;
        }
        if (filtered) [[unlikely]] {
            TMove batch[32];
            uint8_t k = kWhite ? node.GenerateWhiteMovesFromSquare(s, batch) : node.GenerateBlackMovesFromSquare(s, batch);
            k = kWhite ? node.FilterLegalWhiteMoves(batch, k) : node.FilterLegalBlackMoves(batch, k);
            for (int i = 0; i < k && n < MAX_MOVES; ++i)
                out[n++] = batch[i];
            continue;
        }
        n += kWhite ? node.GenerateWhiteMovesFromSquare(s, out + n) : node.GenerateBlackMovesFromSquare(s, out + n);
    }
    return static_cast<uint8_t>(n);
}

TAggregatedTemporaryChessboardRegister* RegisterOf(const TChessboard& node)
{
    return node.m_pProblem ? node.m_pProblem->m_TempRegister.get() : nullptr;
}

} // namespace

uint8_t GenerateWhiteMoves(TChessboard& node, TMove* out)
{
    if (node.m_whiteKingChecker >= 0)
        return node.GenerateWhiteMovesOutOfCheck(out);
    return GenerateSquareBySquare<true>(node, out);
}

uint8_t GenerateBlackReplies(TChessboard& node, TMove* out)
{
    if (node.m_blackKingChecker >= 0)
        return node.GenerateBlackMovesOutOfCheck(out);
    uint8_t n = GenerateSquareBySquare<false>(node, out);
    if (node.m_moveFlags & MF_ONE_COLOR_MASK) {
        const uint8_t king = static_cast<uint8_t>(node.BlackKingSquare());
        out[n++] = MakeMove(king, king); // the list has room beyond MAX_MOVES
    }
    return n;
}

void PutKnownRefutationFirst(TChessboard& node, TMove* replies, int n)
{
    const TMove known = SolveStateOf(node).m_RefutationFirstTry[node.m_shPliesLeft];
    for (int i = 1; i < n; ++i) {
        if (replies[i] == known) {
            const TMove found = replies[i];
            for (int j = i; j > 0; --j)
                replies[j] = replies[j - 1];
            replies[0] = found;
            return;
        }
    }
}

void NoteRefutation(TChessboard& node, const TMove& reply)
{
    SolveStateOf(node).m_RefutationFirstTry[node.m_shPliesLeft] = reply;
}

uint8_t LookUpResult(TChessboard& node, uint16_t plies)
{
    return LookUpResult(node, plies, plies);
}

uint8_t LookUpResult(TChessboard& node, uint16_t mateLimit, uint16_t noMateDepth)
{
    TAggregatedTemporaryChessboardRegister* pRegister = RegisterOf(node);
    if (!pRegister || node.m_shPliesAtRoot <= 9 || !node.IsRegisterKeyComplete())
        return 255;
    TPassMarkerGuard marker(node);
    if (!marker.IsKeyComplete())
        return 255;
    const TRegisterDepthWord word = pRegister->GetDepthWord(node.m_squares);
    if (!word)
        return 255;
    const uint16_t m = MateDepth(word), n = NoMateDepth(word);
    if (m != 0 && m <= mateLimit)
        return 1;
    if (n != 0 && n >= noMateDepth)
        return 0;
    return 255;
}

namespace {

// The store rule: the register of the node's problem when a result of the
// node may be stored, else null.
TAggregatedTemporaryChessboardRegister* RegisterForStore(TChessboard& node)
{
    TAggregatedTemporaryChessboardRegister* pRegister = RegisterOf(node);
    if (!pRegister || node.m_shPliesAtRoot <= 9 || node.m_shPliesLeft < 3)
        return nullptr;
    const TSolveState& state = SolveStateOf(node);
    const TSearchProblem& problem = *node.m_pProblem;
    if (problem.m_nCommand.load() >= CMD_JUMP) {
        const int16_t selector = problem.m_shSelector.load();
        if (selector == ALL_WORKERS || selector == state.m_nWorkerId)
            return nullptr;
    }
    if (state.m_nAbortLevel.Get() > 1 || state.m_nSuppressRegisterStore.Get() || !node.IsRegisterKeyComplete())
        return nullptr;
    return pRegister;
}

} // namespace

bool StoreResult(TChessboard& node, uint16_t plies, bool bMate)
{
    if (TAggregatedTemporaryChessboardRegister* pRegister = RegisterForStore(node)) {
        TPassMarkerGuard marker(node);
        if (marker.IsKeyComplete()) {
            pRegister->Store(plies, node, bMate);
            return true;
        }
    }
    return false;
}

bool StoreNoMateUnderHeuristics(TChessboard& node)
{
    if (TAggregatedTemporaryChessboardRegister* pRegister = RegisterForStore(node)) {
        TPassMarkerGuard marker(node);
        if (marker.IsKeyComplete()) {
            pRegister->StoreUnderHeuristics(node.m_shPliesLeft, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
            return true;
        }
    }
    return false;
}

} // namespace short_solvers
