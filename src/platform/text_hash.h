// A hash of a text taken eight bytes at a time, and a comparison, for the
// tables a run keeps of names, paths and requests: every existence test and
// duplicate test hashes one and compares it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vkfreq::platform {

inline std::uint64_t hashText(std::string_view text) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = text.size() * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    // The last bytes: the last eight, read again in part, or the few there are.
    std::uint64_t tail = 0;
    if (at < text.size()) {
        if (text.size() >= 8) {
            std::memcpy(&tail, text.data() + text.size() - 8, 8);
        } else {
            for (; at < text.size(); ++at) tail = tail << 8 | static_cast<unsigned char>(text[at]);
        }
    }
    // Mixed again: a table takes the low bits, and the tail's last bytes lie
    // in its high ones.
    hash = (hash ^ tail) * kMultiplier;
    hash = (hash ^ (hash >> 29)) * kMultiplier;
    return hash ^ (hash >> 32);
}

// a == b, eight bytes at a time: the texts compared are short, and a call
// of the library's comparison would cost more than comparing them.
inline bool sameText(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    if (size < 8)
        return a == b;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y)
            return false;
    }
    // The last eight, read again in part.
    std::memcpy(&x, a.data() + size - 8, 8);
    std::memcpy(&y, b.data() + size - 8, 8);
    return x == y;
}

}  // namespace vkfreq::platform
