// Texts kept for the rest of a run in blocks that never move: a text stored
// stays where it is until the store is cleared, so views of it can be kept
// in tables, and a store of millions of short texts takes their bytes and
// little more.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vkfreq::platform {

class TextStore {
public:
    // The text as kept; an empty text needs no room.
    std::string_view store(std::string_view text) {
        if (text.size() > left_ || text.empty())
            return storeInNewBlock(text);
        // A block fills from its end: the room left is its front.
        left_ -= text.size();
        char* at = blocks_.back().get() + left_;
        std::memcpy(at, text.data(), text.size());
        return std::string_view(at, text.size());
    }
    void clear();
    // The bytes the store takes.
    std::size_t heldBytes() const { return held_; }

private:
    std::string_view storeInNewBlock(std::string_view text);

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t left_ = 0;
    std::size_t held_ = 0;
};

}  // namespace vkfreq::platform
