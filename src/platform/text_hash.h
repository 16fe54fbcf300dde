// A hash of a text taken eight bytes at a time, and a comparison, for the
// tables a run keeps of names, paths and requests: every existence test and
// duplicate test hashes one and compares it. The folded forms take ASCII
// letters without case, as the letter-case rule of names does.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vkfreq::platform {

namespace text_hash {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

// Eight bytes with a to z made A to Z, all at once; bytes of 128 and above
// stay as they are.
inline std::uint64_t foldedWord(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t low = bytes & ~kHigh;
    const std::uint64_t fromA = low + (0x80 - 'a') * kOnes;
    const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;
    return bytes - ((fromA & ~pastZ & ~bytes & kHigh) >> 2);
}

inline std::uint64_t plainWord(std::uint64_t bytes) {
    return bytes;
}

template <std::uint64_t (*Word)(std::uint64_t)>
std::uint64_t hashWords(std::string_view text) {
    std::uint64_t hash = text.size() * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        hash = (hash ^ Word(word)) * kMultiplier;
        hash ^= hash >> 29;
    }
    // The last bytes: the last eight, read again in part, or the few there are.
    std::uint64_t tail = 0;
    if (at < text.size()) {
        if (text.size() >= 8) {
            std::memcpy(&tail, text.data() + text.size() - 8, 8);
        } else {
            std::memcpy(&tail, text.data() + at, text.size() - at);
        }
        tail = Word(tail);
    }
    // Mixed again: a table takes the high bits, and the tail's last bytes
    // lie in the high bits of a word.
    hash = (hash ^ tail) * kMultiplier;
    hash = (hash ^ (hash >> 29)) * kMultiplier;
    return hash ^ (hash >> 32);
}

template <std::uint64_t (*Word)(std::uint64_t)>
bool equalWords(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    if (size < 8) {
        std::memcpy(&x, a.data(), size);
        std::memcpy(&y, b.data(), size);
        return Word(x) == Word(y);
    }
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (Word(x) != Word(y))
            return false;
    }
    // The last eight, read again in part.
    std::memcpy(&x, a.data() + size - 8, 8);
    std::memcpy(&y, b.data() + size - 8, 8);
    return Word(x) == Word(y);
}

}  // namespace text_hash

inline std::uint64_t hashText(std::string_view text) {
    return text_hash::hashWords<text_hash::plainWord>(text);
}
// Equal for texts that differ only in the case of ASCII letters.
inline std::uint64_t hashFoldedText(std::string_view text) {
    return text_hash::hashWords<text_hash::foldedWord>(text);
}

// a == b, eight bytes at a time: the texts compared are short, and a call
// of the library's comparison would cost more than comparing them.
inline bool sameText(std::string_view a, std::string_view b) {
    return text_hash::equalWords<text_hash::plainWord>(a, b);
}
// a == b with ASCII letters taken without case.
inline bool sameFoldedText(std::string_view a, std::string_view b) {
    return text_hash::equalWords<text_hash::foldedWord>(a, b);
}

}  // namespace vkfreq::platform
