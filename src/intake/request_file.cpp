/*
 * Hands out fixed-size entries from a block buffer, with single reads where a block comes short.
 * Taking an entry moves the position on by a full entry whatever was read; the end test then looks
 * at the byte there and may load the next block.
 */
#include "intake/request_file.h"

namespace vkfreq {

namespace {
// Most request files are short: the first block holds a few hundred
// entries, each one after it 65,520 bytes.
constexpr std::size_t kFirstBlockEntries = 227;
constexpr std::size_t kBlockEntries = 3640;
}  // namespace

bool RequestEntries::holds(std::int64_t at, std::size_t count) {
    const std::int64_t end = blockStart_ + static_cast<std::int64_t>(block_.size());
    if (at >= blockStart_ && at + static_cast<std::int64_t>(count) <= end)
        return true;
    // After a short block no further block is read, so later entries go one by one.
    if (!blockWhole_ || at != end)
        return false;
    // The first block is 227 * 18 = 4,086 bytes; once a buffer exists, the larger size applies.
    const std::size_t size = (buffer_ ? kBlockEntries : kFirstBlockEntries) * request_file::kEntrySize;
    if (size > bufferSize_) {
        buffer_ = std::make_unique_for_overwrite<char[]>(size);
        bufferSize_ = size;
    }
    file_.seekTo(at);
    const std::size_t got = file_.readBlock(buffer_.get(), size);
    blockWhole_ = got == size;
    block_ = std::string_view(buffer_.get(), got);
    blockStart_ = at;
    return count <= got;
}

std::string_view RequestEntries::next() {
    const std::int64_t at = position_;
    position_ += static_cast<std::int64_t>(request_file::kEntrySize);
    if (holds(at, request_file::kEntrySize))
        return std::string_view(block_).substr(static_cast<std::size_t>(at - blockStart_),
                                               request_file::kEntrySize);
    file_.seekTo(at);
    single_ = file_.readBytes(request_file::kEntrySize);
    return single_;
}

bool RequestEntries::atEnd() {
    // One byte is enough, so a tail shorter than an entry still counts as one.
    if (holds(position_, 1))
        return block_[static_cast<std::size_t>(position_ - blockStart_)] == kEndOfText;
    file_.seekTo(position_);
    return file_.atEnd();
}

}  // namespace vkfreq
