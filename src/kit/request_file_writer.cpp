/*
 * Turns requests into fixed-size binary records, each built in a NUL-filled buffer, and joins them
 * into one request file.
 */
#include "kit/request_file_writer.h"

#include <stdexcept>

#include "intake/request_entry.h"
#include "session/text.h"

namespace vkfreq::kit {

using namespace request_entry;

std::string requestEntryBytes(const RequestFileEntry& entry) {
    // The limit counts bytes, and an empty name passes: it becomes a blank entry.
    if (entry.name.size() > kNameWidth) {
        throw std::invalid_argument("a requested name holds at most " + std::to_string(kNameWidth) +
                                    " characters: \"" + entry.name + "\"");
    }
    std::string bytes(kEntrySize, kNul);
    bytes.replace(kNameOffset, kNameWidth, fixedWidth(entry.name, kNameWidth));
    bytes.replace(kConferenceOffset, kConferenceWidth, packInt16(entry.conference));
    return bytes;
}

std::string requestFileBytes(std::span<const RequestFileEntry> entries) {
    std::string bytes;
    // Records follow one another with no header or separator, so an empty span gives an empty
    // file.
    for (const RequestFileEntry& entry : entries) bytes += requestEntryBytes(entry);
    return bytes;
}

}  // namespace vkfreq::kit
