#include "board/ShortSolverSupport.h"
#include "search/SearchContext.h"

namespace {

// Black's replies to a White move that gave the child: true when every reply
// that is made allows the answer `mates` and one at least is made, or when
// Black, in check, has none (mate).  A reply the maker answers with 255 ends
// White's hopes at once.  With kLearn the last refutation of the ply is tried
// first and a new one is noted.
template <bool kLearn, class F>
bool DoAllRepliesAllow(TChessboard& child, F&& mates, bool& bMade)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = short_solvers::GenerateBlackReplies(child, replies);
    if constexpr (kLearn)
        short_solvers::PutKnownRefutationFirst(child, replies, n);
    bMade = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& grandchild = child.m_pContext->Slot(child.m_shPliesLeft);
        grandchild = child;
        grandchild.m_pParent = &child;
        TMove reply = replies[i];
        const uint8_t answer = grandchild.MakeBlackMove(reply, false);
        if (answer == 0)
            continue;
        if (answer != 1 || !mates(grandchild)) {
            if constexpr (kLearn)
                short_solvers::NoteRefutation(child, replies[i]);
            return false;
        }
        bMade = true;
    }
    return bMade || child.m_blackKingChecker >= 0;
}

// White's moves, each answered by DoAllRepliesAllow; `onMate` sees the
// first mating move and whether Black had a reply to it.
template <bool kLearn, class F, class G>
bool FindMatingMove(TChessboard& node, F&& mates, G&& onMate)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = short_solvers::GenerateWhiteMoves(node, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = node.m_pContext->Slot(node.m_shPliesLeft);
        child = node;
        child.m_pParent = &node;
        moves[i].m_score = 0;
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        bool bReplied;
        if (DoAllRepliesAllow<kLearn>(child, mates, bReplied)) {
            onMate(moves[i], bReplied);
            return true;
        }
    }
    return false;
}

} // namespace

bool TChessboard::FindMateInTwo()
{
    if (!IsWhiteToMove())
        return false;
    if (m_shPliesLeft < 3)
        return FindMateInOne();
    const uint8_t known = short_solvers::LookUpResult(*this, 3);
    if (known != 255)
        return known == 1;
    const bool bMate = FindMatingMove<true>(*this, [](TChessboard& g) { return g.FindMateInOne(); }, [](const TMove&, bool) {});
    short_solvers::StoreResult(*this, 3, bMate);
    return bMate;
}

bool TChessboard::FindMateInTwoRecordingMove()
{
    if (!IsWhiteToMove())
        return false;
    if (m_shPliesLeft < 3)
        return FindMateInOneRecordingMove();
    // Replies in their own order, so that the move recorded is the mate after
    // the last of them.
    return FindMatingMove<false>(
        *this, [](TChessboard& g) { return g.FindMateInOneRecordingMove(); },
        [this](const TMove& move, bool bReplied) {
            // A first move that mates at once is itself the mating move.
            if (!bReplied)
                m_pContext->m_state.m_moveMateFound = move;
        });
}

template <>
uint8_t TChessboard::LookForQuickerMate<1>()
{
    return FindMateInOne() ? 1 : 0;
}
