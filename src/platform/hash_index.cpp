/*
 * Resizes and empties the table; every size is zero or a power of two, because probing masks with
 * the size less one, and a rebuild places numbers by their stored tags.
 */
#include "platform/hash_index.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vkfreq::platform {

namespace {
constexpr std::size_t kSmallest = 16;
}  // namespace

void HashIndex::grow() {
    rebuild(std::max(kSmallest, 2 * slots_.size()));
}

void HashIndex::reserve(std::size_t count) {
    // For 20 numbers, 40 is rounded up to 64 slots.
    if (2 * count > slots_.size())
        rebuild(std::bit_ceil(std::max(kSmallest, 2 * count)));
}

void HashIndex::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
}

void HashIndex::rebuild(std::size_t slots) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
    for (const Slot& slot : old) {
        if (slot.number != kNone)
            place(slot);
    }
}

}  // namespace vkfreq::platform
