/*
 * Joins prepared lines into the list in the order given. indexLine only adds the mark to a name;
 * its result is meant to be one of the lines passed to downloadPathListText, where control
 * characters are caught.
 */
#include "kit/download_path_list_writer.h"

#include <stdexcept>

#include "intake/download_path_list.h"
#include "kit/text_fields.h"
#include "text/text.h"

namespace vkfreq::kit {

std::string indexLine(std::string_view indexFile) {
    if (indexFile.empty())
        throw std::invalid_argument("an index line must name an index file");
    return kIndexLineMark + std::string(indexFile);
}

std::string downloadPathListText(std::span<const std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (line.empty())
            throw std::invalid_argument("a download path list line must not be empty");
        requireLineText(line, "a download path list line");
        text += line;
        text += kLineEnd;
    }
    return text;
}

}  // namespace vkfreq::kit
