#include "platform/text_store.h"

#include <algorithm>
#include <cstring>

namespace vkfreq::platform {

std::string_view TextStore::store(std::string_view text) {
    constexpr std::size_t kBlock = 16384;
    if (text.empty())
        return {};
    if (text.size() > left_) {
        const std::size_t size = std::max(kBlock, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        left_ = size;
        held_ += size;
    }
    // A block fills from its end: the room left is its front.
    left_ -= text.size();
    char* at = blocks_.back().get() + left_;
    std::memcpy(at, text.data(), text.size());
    return std::string_view(at, text.size());
}

void TextStore::clear() {
    blocks_.clear();
    left_ = 0;
    held_ = 0;
}

}  // namespace vkfreq::platform
