// The main mate search of level kind 1: the best-defence root's Black step,
// which weighs every reply, and the White nodes of its own family, with and
// without the moves log.
#include "search/main/MainMateSearchBody.h"

template TSearchResult FindMateNode<TDefenceRootSearch>(TChessboard&, char);
template TSearchResult FindMateNode<TDefenceRootSearchLog>(TChessboard&, char);
template TSearchResult FindMateForAllReplies<TDefenceRootSearch>(TChessboard&);
template TSearchResult FindMateForAllReplies<TDefenceRootSearchLog>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TDefenceRootSearch>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TDefenceRootSearchLog>(TChessboard&);

TSearchResult SearchDefenceRoot(TChessboard& node)
{
    TSolveState& st = SolveStateOf(node);
    const uint16_t saved = st.m_wDefenceRootPly;
    st.m_wDefenceRootPly = node.m_shPliesLeft;
    TLevelSearchNesting level(node);
    const TSearchResult result = FindMateForAllReplies<TDefenceRootSearch>(node);
    st.m_wDefenceRootPly = saved;
    return result;
}

// The mate-recording members the level pre-checks start.
template TSearchResult FindMateNode<TRecordingSearch<1>>(TChessboard&, char);
template TSearchResult FindMateForAllReplies<TRecordingSearch<1>>(TChessboard&);
template TSearchResult FindMateForAllRepliesWithRetry<TRecordingSearch<1>>(TChessboard&);
