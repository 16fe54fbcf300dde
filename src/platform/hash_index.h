// A table of numbers, each found by the hash of the key it stands for: the
// entries of a directory, the places a run's names lead to, the requests of
// a request list. The keys stay with the table's owner, which tells whether
// a number's key is the one sought, so the table holds eight bytes a slot
// whatever the keys are.
//
// Open addressing with linear probing, never more than half full. A slot
// holds the number and the high half of its key's hash, from which its place
// follows too: the owner is asked only about numbers whose hashes agree, and
// the table grows without asking it anything. An owner that stores one
// number per key finds it with `find`; one whose keys may stand for several
// numbers (a directory's names that differ only in letter case) visits them
// all with `forEach`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vkfreq::platform {

class HashIndex {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The number stored under `hash` for which `isKey(number)` holds; kNone
    // when there is none.
    template <class IsKey>
    std::uint32_t find(std::uint64_t hash, IsKey&& isKey) const {
        if (slots_.empty())
            return kNone;
        const std::uint32_t tag = tagOf(hash);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = tag & mask; slots_[at].number != kNone; at = (at + 1) & mask) {
            if (slots_[at].tag == tag && isKey(slots_[at].number))
                return slots_[at].number;
        }
        return kNone;
    }

    // Calls visit(number) for every number stored under `hash`, the owner
    // telling which of them are of its key.
    template <class Visit>
    void forEach(std::uint64_t hash, Visit&& visit) const {
        if (slots_.empty())
            return;
        const std::uint32_t tag = tagOf(hash);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = tag & mask; slots_[at].number != kNone; at = (at + 1) & mask) {
            if (slots_[at].tag == tag)
                visit(slots_[at].number);
        }
    }

    // False when no number is stored under `hash`, as for most names looked
    // up in a directory that does not hold them: the owner is not asked.
    bool mayHold(std::uint64_t hash) const {
        if (slots_.empty())
            return false;
        const std::uint32_t tag = tagOf(hash);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = tag & mask; slots_[at].number != kNone; at = (at + 1) & mask) {
            if (slots_[at].tag == tag)
                return true;
        }
        return false;
    }

    // Stores `number` (anything but kNone) under `hash`.
    void insert(std::uint64_t hash, std::uint32_t number) {
        if (2 * (count_ + 1) > slots_.size())
            grow();
        place(Slot{tagOf(hash), number});
        ++count_;
    }
    // Room for `count` numbers without growing.
    void reserve(std::size_t count);

    std::size_t size() const { return count_; }
    void clear();
    // The bytes the table takes.
    std::size_t heldBytes() const { return slots_.capacity() * sizeof(Slot); }

private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t number = kNone;
    };
    static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    void place(Slot slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = slot.tag & mask;
        while (slots_[at].number != kNone) at = (at + 1) & mask;
        slots_[at] = slot;
    }
    void grow();
    void rebuild(std::size_t slots);

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace vkfreq::platform
