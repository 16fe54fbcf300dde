/*
 * Takes the record size and count once at opening, then seeks to the conference's record on each
 * lookup.
 */
#include "intake/conference_file.h"

#include <array>

#include "text/text.h"

namespace vkfreq {

using namespace conference_file;

ConferenceFile::ConferenceFile(platform::Host& host, std::string_view name)
    : file_(host, name, platform::OpenMode::readOnly, true) {
    if (!file_.isOpen())
        return;
    recordSize_ = unpackInt16(file_.readBytes(kRecordSizeWidth));
    std::int32_t length = file_.fileLength();
    if (recordSize_ > 0 && length > kFirstRecordOffset) {
        // With 548-byte records, a 1,200-byte file gives 1198 / 548 = 2, dropping the partial
        // third.
        conferenceCount_ = static_cast<std::int32_t>((length - kFirstRecordOffset) / recordSize_);
    }
}

std::string ConferenceFile::pathListName(std::int32_t conference) {
    std::array<char, kMinimumRecordSize> record{};
    // Conferences count from 0: with 600-byte records, number 3 starts at 2 + 1800 = 1802.
    file_.seekTo(recordOffset(conference, recordSize_));
    file_.readBlock(record.data(), record.size());
    std::string_view field(record.data() + kPathListNameOffset, kPathListNameWidth);
    return trimRight(cutAtNul(field));
}

}  // namespace vkfreq
