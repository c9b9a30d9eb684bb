#include "search/heuristics/replyordering/ReplyOrderingReports.h"

#include "board/Chessboard.h"
#include "board/MoveText.h"
#include "search/runtime/SearchProblem.h"

void ReportRefutation(const TChessboard& node, const TMove& reply)
{
    if (node.m_passState < PASS_FINAL && node.m_specialHeuristics != 0)
        return;
    AnnounceRefutation(node, reply);
}

void AnnounceRefutation(const TChessboard& node, const TMove& reply)
{
    TSearchProblem* pProblem = node.m_pProblem;
    if (!pProblem)
        return;
    pProblem->SetMoveMark(reply, false);
    if (!pProblem->TakesRefutations())
        return;
    char text[7];
    MoveToString(reply, text, node.m_squares[reply.m_from], reply.m_from != reply.m_to && node.m_squares[reply.m_to] != 0);
    pProblem->OnRefutationFound(reply, text);
}

void PutRefutationFirst(const TChessboard& node, const TMove& reply)
{
    if (node.m_pProblem)
        node.m_pProblem->AddDefenceToFront(reply);
}
