/*
 * Packs requests into the fixed-size entries of a caller's request file.
 */
#include "kit/request_file_writer.h"

#include <stdexcept>

#include "intake/request_file.h"
#include "text/text.h"

namespace vkfreq::kit {

using namespace request_file;

std::string requestEntryBytes(const RequestFileEntry& entry) {
    if (entry.name.size() > kNameWidth) {
        throw std::invalid_argument("a requested name holds at most " + std::to_string(kNameWidth) +
                                    " characters: \"" + entry.name + "\"");
    }
    std::string bytes(kEntrySize, kNul);
    bytes.replace(kNameOffset, kNameWidth, fixedWidth(entry.name, kNameWidth));
    // packInt16 has to give exactly kConferenceWidth bytes, or the entry would change its size.
    bytes.replace(kConferenceOffset, kConferenceWidth, packInt16(entry.conference));
    return bytes;
}

std::string requestFileBytes(std::span<const RequestFileEntry> entries) {
    std::string bytes;
    // Entries follow each other with no header or end mark: two make 36 bytes, none an empty file.
    for (const RequestFileEntry& entry : entries) bytes += requestEntryBytes(entry);
    return bytes;
}

}  // namespace vkfreq::kit
