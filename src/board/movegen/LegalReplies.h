#pragma once
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"

// White's moves at a node, each made on a copy of the move in the node's
// child slot:
//
//     for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
//         TChessboard& child = walk.Child();
//         ...
//     }
//
// Refused moves are skipped; the list itself is left as it was.  A caller
// that knows the node's occupied squares, and changes nothing of the node
// during the walk, may hand them over so that no maker reads them again.
class TLegalWhiteMoves {
public:
    TLegalWhiteMoves(TChessboard& node, const TMove* moves, int count, uint64_t occupied = 0)
        : m_node(node), m_moves(moves), m_nCount(count), m_occupied(occupied)
    {
    }
    TLegalWhiteMoves(const TLegalWhiteMoves&) = delete;
    TLegalWhiteMoves& operator=(const TLegalWhiteMoves&) = delete;

    // Makes the next legal move; false at the end of the list.
    bool Next()
    {
        while (++m_nIndex < m_nCount) {
            m_pChild = &CopyToChildSlot(m_node);
            m_made = m_moves[m_nIndex];
            if (m_pChild->MakeWhiteMove(m_made, m_occupied))
                return true;
        }
        return false;
    }

    TChessboard& Child() const { return *m_pChild; }
    // The move as the move maker completed it, and its index in the list.
    const TMove& Move() const { return m_made; }
    int Index() const { return m_nIndex; }

private:
    TChessboard& m_node;
    const TMove* m_moves;
    int m_nCount;
    uint64_t m_occupied;
    int m_nIndex = -1;
    TChessboard* m_pChild = nullptr;
    TMove m_made{};
};

// Black's replies at a node, each made on a copy of the move in the node's
// child slot:
//
//     TLegalBlackReplies walk(node, replies, n);
//     while (walk.Next()) {
//         TChessboard& child = walk.Child();
//         ...
//     }
//     if (walk.Refuted())
//         ... // a reply showed that White cannot force mate any more
//
// Refused replies are skipped; a refuting one ends the walk before the loop
// sees it.  The list itself is left as it was.
class TLegalBlackReplies {
public:
    TLegalBlackReplies(TChessboard& node, const TMove* replies, int count, bool bSkipLegality = false)
        : m_node(node), m_replies(replies), m_nCount(count), m_bSkipLegality(bSkipLegality)
    {
    }
    TLegalBlackReplies(const TLegalBlackReplies&) = delete;
    TLegalBlackReplies& operator=(const TLegalBlackReplies&) = delete;

    // Makes the next legal reply; false at the end of the list or on a
    // refuting reply.
    bool Next()
    {
        while (++m_nIndex < m_nCount) {
            m_pChild = &CopyToChildSlot(m_node);
            m_made = m_replies[m_nIndex];
            const TBlackMoveResult answer = m_pChild->MakeBlackMove(m_made, m_bSkipLegality);
            if (answer == BLACK_MOVE_REFUSED)
                continue;
            m_bAnyMade = true;
            if (answer == BLACK_MOVE_REFUTES) {
                m_bRefuted = true;
                return false;
            }
            return true;
        }
        return false;
    }

    TChessboard& Child() const { return *m_pChild; }
    // The reply as given in the list, and its index there.
    const TMove& Reply() const { return m_replies[m_nIndex]; }
    int Index() const { return m_nIndex; }
    bool Refuted() const { return m_bRefuted; }
    // Some reply was legal (a refuting one included).
    bool AnyMade() const { return m_bAnyMade; }

private:
    TChessboard& m_node;
    const TMove* m_replies;
    int m_nCount;
    bool m_bSkipLegality;
    int m_nIndex = -1;
    TChessboard* m_pChild = nullptr;
    TMove m_made{};
    bool m_bRefuted = false;
    bool m_bAnyMade = false;
};

namespace legal_replies_detail {
// The list of the walk below, set up before the walker that reads it.
struct TBlackReplyList {
    explicit TBlackReplyList(TChessboard& node) : m_nListed(GenerateBlackMovesBySquare(node, m_listed)) {}
    TMove m_listed[MOVE_LIST_SIZE];
    uint8_t m_nListed;
};
} // namespace legal_replies_detail

// Every legal reply of Black at the node, from Black's own move list: the
// walk above without a list of the caller's.
class TAllLegalBlackReplies : private legal_replies_detail::TBlackReplyList, public TLegalBlackReplies {
public:
    explicit TAllLegalBlackReplies(TChessboard& node)
        : legal_replies_detail::TBlackReplyList(node), TLegalBlackReplies(node, m_listed, m_nListed)
    {
    }
};
