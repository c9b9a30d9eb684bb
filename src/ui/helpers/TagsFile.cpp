#include "ui/helpers/TagsFile.h"

#include "problems/TextUtilities.h"

#include <sstream>

namespace ui {

std::vector<std::string> ReadTagBlocks(const std::string& text)
{
    std::vector<std::string> tags;
    std::istringstream in(text);
    std::string line;
    bool bUtf8 = false;
    bool bFirst = true;
    bool bInBlock = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (bFirst) {
            const size_t start = line.find_first_not_of(" \t");
            bUtf8 = start != std::string::npos && line.compare(start, 5, "UTF-8") == 0;
            bFirst = false;
        }
        if (bInBlock) {
            if (line.rfind("//#", 0) == 0) {
                const std::string tag = line.substr(3);
                tags.push_back(bUtf8 ? tag : DecodeWindows1250(tag));
                continue;
            }
            bInBlock = false;
            continue; // the line that ends a block is skipped
        }
        if (line == "//#TAGS")
            bInBlock = true;
    }
    return tags;
}

} // namespace ui
