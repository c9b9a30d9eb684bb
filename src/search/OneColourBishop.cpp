// One-colour play at a root: Black's bishop gives way to Black's right to
// pass on the colour White does not cover.

#include "search/MainMateSearchBody.h"
#include "search/RootMoveTests.h"

bool ApplyOneColourBishopReduction(TChessboard& node)
{
    const uint8_t bishops = node.m_nBlackBishops;
    main_search::TradeBlackBishopForPass(node, node);
    return node.m_nBlackBishops != bishops;
}
