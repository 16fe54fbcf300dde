#include "platform/hash_index.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vkfreq::platform {

namespace {
constexpr std::size_t kSmallest = 16;
}  // namespace

void HashIndex::insert(std::uint64_t hash, std::uint32_t number) {
    if (2 * (count_ + 1) > slots_.size())
        rebuild(std::max(kSmallest, 2 * slots_.size()));
    place(Slot{tagOf(hash), number});
    ++count_;
}

void HashIndex::reserve(std::size_t count) {
    if (2 * count > slots_.size())
        rebuild(std::bit_ceil(std::max(kSmallest, 2 * count)));
}

void HashIndex::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
}

void HashIndex::place(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = slot.tag & mask;
    while (slots_[at].number != kNone) at = (at + 1) & mask;
    slots_[at] = slot;
}

void HashIndex::rebuild(std::size_t slots) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
    for (const Slot& slot : old) {
        if (slot.number != kNone)
            place(slot);
    }
}

}  // namespace vkfreq::platform
