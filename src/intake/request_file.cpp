#include "intake/request_file.h"

namespace vkfreq {

namespace {
constexpr std::size_t kBlockEntries = 3640;  // 65,520 bytes a read
}  // namespace

bool RequestEntries::holds(std::int64_t at, std::size_t count) {
    const std::int64_t end = blockStart_ + static_cast<std::int64_t>(block_.size());
    if (at >= blockStart_ && at + static_cast<std::int64_t>(count) <= end)
        return true;
    if (!blockWhole_ || at != end)
        return false;
    block_.resize(kBlockEntries * request_file::kEntrySize);
    file_.seekTo(at);
    const std::size_t got = file_.readBlock(block_.data(), block_.size());
    blockWhole_ = got == block_.size();
    block_.resize(got);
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
    if (holds(position_, 1))
        return block_[static_cast<std::size_t>(position_ - blockStart_)] == kEndOfText;
    file_.seekTo(position_);
    return file_.atEnd();
}

}  // namespace vkfreq
