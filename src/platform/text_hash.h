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

// The bytes of a text shorter than eight, as a number: read one by one, as
// nothing past the text may be read.
inline std::uint64_t shortWord(std::string_view text) {
    std::uint64_t word = 0;
    for (std::size_t at = text.size(); at-- > 0;) word = word << 8 | static_cast<unsigned char>(text[at]);
    return word;
}

inline std::uint64_t load(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    return word;
}

inline std::uint64_t mixed(std::uint64_t hash) {
    hash = (hash ^ (hash >> 29)) * kMultiplier;
    return hash ^ (hash >> 32);
}

// Inlined where they are used: the texts are short, most of them sixteen
// bytes at most, and a call would cost as much as the hashing. Up to sixteen
// bytes are two words that overlap; a longer text is taken word by word.
template <std::uint64_t (*Word)(std::uint64_t)>
[[gnu::always_inline]] inline std::uint64_t hashWords(std::string_view text) {
    const std::size_t size = text.size();
    const char* data = text.data();
    std::uint64_t hash = size * kMultiplier;
    if (size < 8)
        return mixed((hash ^ Word(shortWord(text))) * kMultiplier);
    if (size <= 16) {
        hash = (hash ^ Word(load(data))) * kMultiplier;
        hash ^= hash >> 29;
        return mixed((hash ^ Word(load(data + size - 8))) * kMultiplier);
    }
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        hash = (hash ^ Word(load(data + at))) * kMultiplier;
        hash ^= hash >> 29;
    }
    // The last eight, read again in part.
    return mixed((hash ^ Word(load(data + size - 8))) * kMultiplier);
}

template <std::uint64_t (*Word)(std::uint64_t)>
[[gnu::always_inline]] inline bool equalWords(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    if (size < 8)
        return Word(shortWord(a)) == Word(shortWord(b));
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        if (Word(load(a.data() + at)) != Word(load(b.data() + at)))
            return false;
    }
    // The last eight, read again in part.
    return Word(load(a.data() + size - 8)) == Word(load(b.data() + size - 8));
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
