#include "problems/VariantOperations.h"

#include <algorithm>

#include "problems/ChessProblem.h"
#include "problems/VariantLines.h"

bool SameVariantMove(const TMove& a, const TMove& b)
{
    return a == b;
}

bool VariantsEqual(const TVariant& a, const TVariant& b)
{
    return a.m_sName == b.m_sName && a.m_Moves == b.m_Moves;
}

bool VariantTextsEqual(const TVariant& a, const TVariant& b, bool bCompareNames)
{
    return (!bCompareNames || a.m_sName == b.m_sName) && a.m_Moves.size() == b.m_Moves.size() &&
           std::equal(a.m_Moves.begin(), a.m_Moves.end(), b.m_Moves.begin(), [](const TVariantMove& x, const TVariantMove& y) {
               return x.m_sText == y.m_sText && x.m_sComment == y.m_sComment;
           });
}

std::string VariantComment(const TVariant& variant, int32_t ply, int32_t startPly)
{
    const int32_t index = static_cast<int16_t>(ply - startPly);
    if (index < 0 || static_cast<size_t>(index) >= variant.m_Moves.size())
        return {};
    return variant.m_Moves[static_cast<size_t>(index)].m_sComment;
}

namespace {

uint8_t MirrorFile(uint8_t square)
{
    return static_cast<uint8_t>((square & 0x38) + 7 - (square & 7));
}

} // namespace

bool MirrorVariant(TVariant& variant)
{
    for (size_t i = 0; i < variant.m_Moves.size(); ++i) {
        TVariantMove& move = variant.m_Moves[i];
        if (!move.m_sText.empty() && move.m_sText[0] == '0') {
            variant.m_Moves.resize(i);
            return false;
        }
        // Only the file letters of squares change; a capture mark, piece
        // letters and bytes of other scripts stay as they are.
        for (size_t c = 0; c + 1 < move.m_sText.size(); ++c)
            if (move.m_sText[c] >= 'a' && move.m_sText[c] <= 'h' && move.m_sText[c + 1] >= '1' && move.m_sText[c + 1] <= '8')
                move.m_sText[c] = static_cast<char>('a' + 'h' - move.m_sText[c]);
        move.m_move.m_from = MirrorFile(move.m_move.m_from);
        move.m_move.m_to = MirrorFile(move.m_move.m_to);
    }
    return true;
}

bool MirrorVariants(std::map<std::string, TVariant>& variants)
{
    bool bWhole = true;
    for (auto& [name, variant] : variants)
        bWhole = MirrorVariant(variant) && bWhole;
    return bWhole;
}

const TVariant* FindMainVariant(const TChessProblem& problem)
{
    const auto it = problem.m_Variants.find(CurrentMainVariantName());
    return it == problem.m_Variants.end() ? nullptr : &it->second;
}

uint16_t CountMatchingVariantMoves(const TChessboard& node, const std::vector<TMove>& redo, const TVariant& variant)
{
    std::vector<TMove> line;
    for (const TChessboard* b = &node; b && b->m_pParent; b = b->m_pParent)
        line.push_back(b->m_lastMove);
    std::reverse(line.begin(), line.end());
    uint16_t count = 0;
    for (const TMove& played : line) {
        if (count >= variant.m_Moves.size() || !SameVariantMove(variant.m_Moves[count].m_move, played))
            return count;
        ++count;
    }
    for (auto it = redo.rbegin(); it != redo.rend() && count < variant.m_Moves.size(); ++it) {
        if (!SameVariantMove(variant.m_Moves[count].m_move, *it))
            break;
        ++count;
    }
    return count;
}

uint16_t MatchMainVariant(const TChessProblem& problem, const TChessboard& node, const std::vector<TMove>& redo)
{
    const TVariant* pMain = FindMainVariant(problem);
    return pMain ? CountMatchingVariantMoves(node, redo, *pMain) : 0;
}

uint16_t FindBestMatchingVariant(const TChessProblem& problem, const TChessboard& node, const std::vector<TMove>& redo,
                                 std::string* pName)
{
    uint16_t best = 0;
    for (const auto& [name, variant] : problem.m_Variants) {
        const uint16_t n = CountMatchingVariantMoves(node, redo, variant);
        if (n > best) {
            best = n;
            if (pName)
                *pName = name;
        }
    }
    return best;
}

bool IsAtMainVariantEnd(const TChessProblem& problem)
{
    const TVariant* pMain = FindMainVariant(problem);
    const TChessboard* pCurrent = problem.GetCurrentBoard();
    const TChessboard* pStart = problem.GetStartBoard();
    if (!pMain || !pCurrent || !pStart || pCurrent == pStart ||
        static_cast<int>(pMain->m_Moves.size()) + pCurrent->m_shPliesLeft != pStart->m_shPliesLeft)
        return false;
    const TChessboard* b = pCurrent;
    for (auto it = pMain->m_Moves.rbegin(); it != pMain->m_Moves.rend(); ++it, b = b->m_pParent)
        if (!b || !b->m_pParent || !SameVariantMove(b->m_lastMove, it->m_move))
            return false;
    return true;
}
