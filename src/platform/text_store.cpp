/*
 * Adds a block when the room left is too small, and frees all blocks together.
 */
#include "platform/text_store.h"

#include <algorithm>
#include <cstring>

namespace vkfreq::platform {

std::string_view TextStore::storeInNewBlock(std::string_view text) {
    constexpr std::size_t kBlock = 16384;
    // store() sends empty texts here too; going on would recurse without end.
    if (text.empty())
        return {};
    const std::size_t size = std::max(kBlock, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    left_ = size;
    held_ += size;
    return store(text);
}

void TextStore::clear() {
    blocks_.clear();
    // Zero room keeps store() from using blocks_.back() while there is no block.
    left_ = 0;
    held_ = 0;
}

}  // namespace vkfreq::platform
