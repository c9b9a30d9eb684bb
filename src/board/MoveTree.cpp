#include "board/MoveTree.h"
#include "platform/LogFile.h"

TMoveTreeNode& TMoveTreeNode::Init()
{
    m_from = m_to = m_kind = 0;
    m_children.clear();
    return *this;
}

TMoveTreeNode& TMoveTreeNode::AddChild(const TMove& move)
{
    m_children.push_back(std::make_unique<TMoveTreeNode>(move));
    return *m_children.back();
}

void TMoveTreeNode::AddRegisterLeaf() { AddChild(TMove{REGISTER_LEAF_SQUARE, REGISTER_LEAF_SQUARE, 0, 0}); }

void TMoveTreeNode::Clear() { m_children.clear(); }

void TMoveTreeNode::WriteLog(const std::string& path) const
{
    if (m_children.empty())
        return;
    std::FILE* file = platform::OpenLogFile(path, true);
    if (!file)
        return;
    std::fputs(std::string(58, '-').c_str(), file);
    std::fputc('\n', file);
    Print(file, 0);
    std::fclose(file);
}

void TMoveTreeNode::Print(std::FILE* file, int depth) const
{
    if (IsRoot()) {
        for (const auto& child : m_children)
            child->Print(file, depth);
        return;
    }
    for (int i = 0; i < depth; ++i)
        std::fputc('\t', file);
    if (IsRegisterLeaf()) {
        std::fputs("From temporary register\n", file);
        return;
    }
    std::fprintf(file, "%c%d-%c%d\n", 'a' + (m_from & 7), (m_from >> 3) + 1, 'a' + (m_to & 7), (m_to >> 3) + 1);
    for (const auto& child : m_children)
        child->Print(file, depth + 1);
}

std::string MoveTreeLogFileName(uint32_t number) { return "P" + std::to_string(number) + ".log"; }
