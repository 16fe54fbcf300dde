/*
 * Converts numbers to and from text and packed bytes, and trims, searches, pads and cleans
 * strings. The functions share no state. Those that return a string_view point into the caller's
 * text, which must outlive the result; the ones that return a string give a copy, and makeLineSafe
 * edits in place. Search positions count from 1, with 0 for not found. Case changes touch only the
 * ASCII letters, and trimming treats blank and NUL alike.
 */
#include "text/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace vkfreq {
namespace {

constexpr unsigned char kFirstPrintable = 32;
constexpr char kControlByteStandIn = '_';

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char upperCaseByte(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isTrimmed(char c) {
    return c == kBlank || c == kNul;
}

// Matches pattern at text[at...]; "?" matches any byte.
bool matchesAt(std::string_view text, std::size_t at, std::string_view pattern, bool ignoreCase) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char p = pattern[i];
        // There is no bounds check here: callers make sure that at + pattern.size() does not
        // exceed the text's size.
        char t = text[at + i];
        if (p == '?')
            continue;
        if (ignoreCase ? upperCaseByte(p) != upperCaseByte(t) : p != t)
            return false;
    }
    return true;
}

std::uint64_t magnitudeOf(std::int64_t value) {
    // Negating in unsigned arithmetic also works for the smallest int64 value, whose magnitude has
    // no signed form.
    return value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::string_view trimmedLeft(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isTrimmed(text[start])) ++start;
    return text.substr(start);
}

}  // namespace

std::string decimalText(std::int64_t value) {
    // The sign and 19 digits at most.
    char digits[20];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Skips leading blanks, then reads either "&H" and hexadecimal digits or an optional sign and
// decimal digits, up to the first other character. "-12X" gives -12, and text without digits gives
// 0. Too large a value is no error: it wraps modulo 2^32, so 4294967297 gives 1.
std::int32_t parseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == kBlank) ++i;
    std::uint32_t value = 0;
    if (i < text.size() && text[i] == '&') {
        ++i;
        if (i >= text.size() || upperCaseByte(text[i]) != 'H')
            return 0;
        for (++i; i < text.size() && hexDigitValue(text[i]) >= 0; ++i) {
            value = value * 16u + static_cast<std::uint32_t>(hexDigitValue(text[i]));
        }
        return static_cast<std::int32_t>(value);
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    // The negation is done unsigned, so that -2147483648 comes out right without signed overflow.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::string formatGroupedNumber(std::int32_t value) {
    constexpr std::size_t kFieldWidth = 10;
    // Put together from the right: ten digits, three commas and a sign at most.
    std::array<char, 14> grouped;
    std::size_t start = grouped.size();
    std::uint64_t magnitude = magnitudeOf(value);
    // The first pass runs even for 0, so zero prints one digit. A comma goes in before the fourth
    // and seventh digits, and before the tenth, counted from the right.
    for (int digits = 0; digits == 0 || magnitude != 0; ++digits) {
        if (digits > 0 && digits % 3 == 0)
            grouped[--start] = ',';
        grouped[--start] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (value < 0)
        grouped[--start] = '-';
    const std::string_view text(grouped.data() + start, grouped.size() - start);
    std::string field;
    if (text.size() <= kFieldWidth) {
        field.assign(kFieldWidth - text.size(), kBlank);
        field += text;
    } else {
        // A number too wide keeps its last nine characters behind a percent sign: 123456789
        // becomes %3,456,789. The width stays at ten, so columns stay aligned.
        field = '%';
        field += text.substr(text.size() - (kFieldWidth - 1));
    }
    return field;
}

// The low byte comes first whatever the machine's own order: 258 gives the bytes 2 and 1.
// unpackInt16 reverses this.
std::string packInt16(std::int16_t value) {
    auto bits = static_cast<std::uint16_t>(value);
    return {static_cast<char>(bits & 0xFFu), static_cast<char>(bits >> 8)};
}

std::string packInt32(std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    std::string bytes(4, kNul);
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    return bytes;
}

namespace {
std::uint32_t unpackBits(std::string_view bytes, std::size_t width) {
    std::uint32_t bits = 0;
    // Bytes missing from a short input count as zero, and bytes beyond the width are ignored.
    for (std::size_t i = 0; i < width && i < bytes.size(); ++i) {
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return bits;
}
}  // namespace

std::int16_t unpackInt16(std::string_view bytes) {
    return static_cast<std::int16_t>(unpackBits(bytes, 2));
}
std::uint16_t unpackUint16(std::string_view bytes) {
    return static_cast<std::uint16_t>(unpackBits(bytes, 2));
}
std::int32_t unpackInt32(std::string_view bytes) {
    return static_cast<std::int32_t>(unpackBits(bytes, 4));
}

std::string trimLeft(std::string_view text) {
    return std::string(trimmedLeft(text));
}

std::string_view trimmedRight(std::string_view text) {
    // Fields of fixed width are mostly padding: it is passed eight bytes at a
    // time, and where the text ends in the last word is read from the word.
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
    constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
    std::size_t end = text.size();
    if constexpr (std::endian::native == std::endian::little) {
        // Reading the last byte in memory as the highest in the word holds only on little-endian
        // machines; others leave all the work to the byte loop below.
        for (std::uint64_t word = 0; end >= 8; end -= 8) {
            std::memcpy(&word, text.data() + end - 8, 8);
            // A byte other than a blank or NUL keeps a bit the blank lacks.
            const std::uint64_t kept = (word ^ kEightBlanks) & word;
            if (kept != 0) {
                // The high bit of each byte kept; the highest is the last.
                const std::uint64_t last = (((kept & kLowBits) + kLowBits) | kept) & ~kLowBits;
                // With "HELLO" and three blanks in the word, the O is byte 4, its mark is bit 39,
                // and a bit width of 40 divided by 8 keeps 5 bytes.
                return text.substr(0, end - 8 + static_cast<std::size_t>(std::bit_width(last)) / 8);
            }
        }
    }
    while (end > 0 && isTrimmed(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string trimRight(std::string_view text) {
    return std::string(trimmedRight(text));
}

std::string trimBoth(std::string_view text) {
    return std::string(trimmedBoth(text));
}

std::string_view trimmedBoth(std::string_view text) {
    return trimmedLeft(trimmedRight(text));
}

std::string cutAtNul(std::string_view text) {
    // Without a NUL, find returns npos and the whole text is kept.
    return std::string(text.substr(0, text.find(kNul)));
}

std::string upperCase(std::string_view text) {
    std::string result(text);
    // The length never changes, so a position found in the result is also valid in the original
    // text.
    std::transform(result.begin(), result.end(), result.begin(), upperCaseByte);
    return result;
}

int firstCharCode(std::string_view text) {
    // The unsigned cast gives bytes of 128 and more their codes 128 to 255, which leaves -1 to
    // mean empty text.
    return text.empty() ? -1 : static_cast<unsigned char>(text[0]);
}

std::size_t findText(std::size_t start, std::string_view text, std::string_view pattern) {
    // A start past the end finds nothing, so empty text gives 0 even for an empty pattern.
    if (start == 0 || start > text.size())
        return 0;
    std::size_t found = text.find(pattern, start - 1);
    return found == std::string_view::npos ? 0 : found + 1;
}

std::size_t findWildcard(std::size_t start, std::string_view text, std::string_view pattern) {
    if (start == 0 || text.empty())
        return 0;
    if (pattern.empty())
        return start;
    // Case is ignored here, and "?" must still match a byte: "?B" in "xab" is found at 2.
    for (std::size_t at = start - 1; at + pattern.size() <= text.size(); ++at) {
        if (matchesAt(text, at, pattern, true))
            return at + 1;
    }
    return 0;
}

int countWildcard(std::string_view text, std::string_view pattern) {
    if (text.empty() || pattern.empty())
        return 0;
    int count = 0;
    for (std::size_t at = 0; at + pattern.size() <= text.size();) {
        if (matchesAt(text, at, pattern, false)) {
            ++count;
            // Matches do not overlap: "AA" occurs twice in "AAAA", not three times. Unlike
            // findWildcard, this comparison respects case.
            at += pattern.size();
        } else {
            ++at;
        }
    }
    return count;
}

std::string lineSafe(std::string_view text) {
    std::string safe(text);
    makeLineSafe(safe.data(), safe.size());
    return safe;
}

// Replaces each byte below 32 and leaves the length as it is. CR, LF and Ctrl-Z are among them, so
// the text can no longer end a line or a file early for the readers in OpenFile.
void makeLineSafe(char* bytes, std::size_t count) {
    // Names hold no control byte but for a caller's mischief: eight bytes
    // are looked at together, and only a word that holds one is mended.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const auto mendWord = [bytes](std::size_t at) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        // A byte below 32 becomes one with its high bit set, and a byte of
        // 128 or more has its own high bit set and is taken out.
        if (((word - kFirstPrintable * kOnes) & ~word & kHigh) == 0)
            return;
        // The word test only says that some byte is too low; a borrow may mark its neighbour as
        // well, so each byte is checked by itself before it is changed.
        for (std::size_t k = at; k < at + 8; ++k) {
            if (static_cast<unsigned char>(bytes[k]) < kFirstPrintable)
                bytes[k] = kControlByteStandIn;
        }
    };
    if (count < 8) {
        for (std::size_t at = 0; at < count; ++at) {
            if (static_cast<unsigned char>(bytes[at]) < kFirstPrintable)
                bytes[at] = kControlByteStandIn;
        }
        return;
    }
    std::size_t at = 0;
    for (; at + 8 <= count; at += 8) mendWord(at);
    // The last bytes in a word of their own, which takes some of the word
    // before it again: those are mended already.
    if (at < count)
        mendWord(count - 8);
}

std::string fixedWidth(std::string_view text, std::size_t width) {
    // Longer text is cut and shorter text is filled with blanks, so the result has exactly the
    // given width.
    std::string field(text.substr(0, width));
    field.resize(width, kBlank);
    return field;
}

std::string replaceFirstHash(std::string_view text, std::string_view nodeText) {
    // Only the first "#" is replaced: "N#\#" with node text "12" becomes "N12\#".
    std::size_t hash = text.find('#');
    if (hash == std::string_view::npos)
        return std::string(text);
    return std::string(text.substr(0, hash)) + std::string(nodeText) + std::string(text.substr(hash + 1));
}

}  // namespace vkfreq
