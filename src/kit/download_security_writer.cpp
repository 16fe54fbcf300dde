/*
 * Joins each entry's four fields with commas, after checking that the three texts can stand as
 * single fields.
 */
#include "kit/download_security_writer.h"

#include "kit/text_fields.h"
#include "text/text.h"

namespace vkfreq::kit {

std::string downloadSecurityText(std::span<const DownloadSecurityLine> lines) {
    std::string text;
    for (const DownloadSecurityLine& line : lines) {
        requireFieldText(line.directory, "a download security directory");
        requireFieldText(line.pattern, "a download security pattern");
        requireFieldText(line.marks, "download security marks");
        // For example "DL\MAIN\,*.ZIP,20,FREE"; empty marks leave the line ending in a comma.
        text += line.directory + "," + line.pattern + "," + decimalText(line.minLevel) + "," + line.marks;
        text += kLineEnd;
    }
    return text;
}

}  // namespace vkfreq::kit
