// The board's conference file: a record size, then one record per conference.
// Intake uses one field of a record, the name of the conference's download
// path list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "text/textio.h"

namespace vkfreq {

namespace conference_file {
inline constexpr std::size_t kRecordSizeWidth = 2;  // signed 16-bit at offset 0
inline constexpr std::int64_t kFirstRecordOffset = 2;
inline constexpr std::size_t kPathListNameOffset = 515;
inline constexpr std::size_t kPathListNameWidth = 33;
// Every record holds at least the path-list name.
inline constexpr std::size_t kMinimumRecordSize = kPathListNameOffset + kPathListNameWidth;

constexpr std::int64_t recordOffset(std::int64_t conference, std::int64_t recordSize) {
    return kFirstRecordOffset + conference * recordSize;
}
}  // namespace conference_file

class ConferenceFile {
public:
    // Opens the file (read-only, shared) and takes its record size and count;
    // it stays open until closed.
    ConferenceFile(platform::Host& host, std::string_view name);

    bool isOpen() const { return file_.isOpen(); }
    std::int16_t recordSize() const { return recordSize_; }
    // Whole records only; 0 when the record size is not positive.
    std::int32_t conferenceCount() const { return conferenceCount_; }

    // The conference's download path list: the field cut in front of its first
    // NUL, trailing blanks removed. Read afresh on every call; a record that
    // ends early (short records, end of the file) reads NUL for the missing
    // bytes.
    std::string pathListName(std::int32_t conference);

    void close() { file_.close(); }

private:
    OpenFile file_;
    std::int16_t recordSize_ = 0;
    std::int32_t conferenceCount_ = 0;
};

}  // namespace vkfreq
