#pragma once
#include <string>
#include <vector>

namespace ui {

// The tags of the "//#TAGS" blocks of a problem or tags file: after a line
// that is exactly "//#TAGS", every following line beginning with "//#" holds
// one tag; the first other line ends the block.  A file whose first line
// begins (after blanks) with "UTF-8" is UTF-8, any other Windows-1250.
std::vector<std::string> ReadTagBlocks(const std::string& text);

} // namespace ui
