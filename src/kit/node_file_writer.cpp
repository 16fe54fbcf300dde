/*
 * Builds the node file in memory: both texts are checked first, then the fields are laid over a
 * blank record of full length, which is brought to the wanted length last.
 */
#include "kit/node_file_writer.h"

#include <stdexcept>
#include <string_view>

#include "session/session_context.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

// A field reaching past the record would make replace lengthen the string.
static_assert(node_file::kUserNameOffset + node_file::kUserNameWidth <= kNodeFileLength);

void checkWidth(std::string_view field, std::size_t width, std::string_view name) {
    if (field.size() > width) {
        throw std::invalid_argument("node file: " + std::string(name) + " of " +
                                    std::to_string(field.size()) + " bytes exceeds its " +
                                    std::to_string(width) + " bytes");
    }
}

}  // namespace

std::string nodeFileBytes(const NodeFileDescription& description) {
    checkWidth(description.languageExtension, node_file::kLanguageWidth, "the language extension");
    checkWidth(description.userName, node_file::kUserNameWidth, "the user name");
    std::string bytes(kNodeFileLength, kBlank);
    bytes[node_file::kGraphicsOffset] = description.graphicsLetter;
    bytes.replace(node_file::kLanguageOffset, node_file::kLanguageWidth,
                  fixedWidth(description.languageExtension, node_file::kLanguageWidth));
    bytes.replace(node_file::kUserNameOffset, node_file::kUserNameWidth,
                  fixedWidth(description.userName, node_file::kUserNameWidth));
    // Must follow the fields, since replace throws when its offset lies beyond a shortened string.
    // A length over 128 adds blanks instead.
    bytes.resize(description.length, kBlank);
    return bytes;
}

}  // namespace vkfreq::kit
