/*
 * Lays out a 16-bit record size followed by records of exactly that size, so a conference's number
 * times the size gives its record's place after the first two bytes.
 */
#include "kit/conference_file_writer.h"

#include <cstdint>
#include <stdexcept>

#include "text/text.h"

namespace vkfreq::kit {

using namespace conference_file;

std::string conferenceFileBytes(std::span<const std::string> pathListNames, std::int32_t recordSize) {
    // The size is stored as a signed 16-bit number; taking it as 32 bits lets 40000 be refused
    // here instead of wrapping to a negative size.
    if (recordSize < static_cast<std::int32_t>(kMinimumRecordSize) || recordSize > INT16_MAX) {
        throw std::invalid_argument("a conference record must be " + std::to_string(kMinimumRecordSize) +
                                    " to 32767 bytes, not " + std::to_string(recordSize));
    }
    auto size = static_cast<std::size_t>(recordSize);
    std::string bytes = packInt16(static_cast<std::int16_t>(recordSize));
    for (const std::string& name : pathListNames) {
        if (name.size() > kPathListNameWidth || name.find(kNul) != std::string::npos ||
            trimRight(name) != name) {
            throw std::invalid_argument("a download path list name must be at most " +
                                        std::to_string(kPathListNameWidth) +
                                        " characters without NUL bytes or trailing blanks: \"" + name + "\"");
        }
        // An empty name still yields a full record of NULs, which keeps the later conferences at
        // their numbers.
        std::string record(size, kNul);
        record.replace(kPathListNameOffset, name.size(), name);
        bytes += record;
    }
    return bytes;
}

}  // namespace vkfreq::kit
