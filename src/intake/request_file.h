// The caller's request file (packet work directory + requestFileName):
// 18-byte entries back to back, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/textio.h"

namespace vkfreq {

namespace request_file {
inline constexpr std::size_t kEntrySize = 18;
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameWidth = 12;         // trailing blanks and NULs are padding
inline constexpr std::size_t kConferenceOffset = 12;  // signed 16-bit
inline constexpr std::size_t kConferenceWidth = 2;
// Bytes 14 to 17 are not read.
}  // namespace request_file

// The entries of a request file, read on their grid a block at a time: a
// request file of any length takes a block of memory and a read for every
// few thousand entries. Where a block comes short (the end of the file, or a
// read cut short inside it), the entries past what it holds are read one by
// one, so a read that fails costs its own entry and no other, as it would
// entry by entry.
class RequestEntries {
public:
    explicit RequestEntries(OpenFile& file) : file_(file) {}

    // The next entry: its 18 bytes, fewer where the file ends sooner, none
    // when the read fails. Valid until the next call.
    std::string_view next();
    // True when no byte is left at the next entry or that byte is a Ctrl-Z.
    bool atEnd();

private:
    // True when the block holds `count` bytes at offset `at`, reading the
    // block that starts there when the one held was whole and ends there.
    bool holds(std::int64_t at, std::size_t count);

    OpenFile& file_;
    // Every byte is read before it is looked at: the block is not zeroed.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::string_view block_;
    std::int64_t blockStart_ = 0;
    bool blockWhole_ = true;  // the last block read was as long as asked
    std::int64_t position_ = 0;
    std::string single_;
};

}  // namespace vkfreq
