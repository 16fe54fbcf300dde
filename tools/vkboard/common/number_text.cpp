/*
 * Parses a number in one pass: the sign and the "0x" are taken off by hand, the digits are read as
 * an unsigned magnitude, and the sign is put back before the range is checked. "-0x1F" gives base
 * 16, magnitude 31 and the value -31.
 */
#include "common/number_text.h"

#include <charconv>

namespace vkfreq::tool {

std::optional<std::int64_t> parseNumber(std::string_view text, std::int64_t low, std::int64_t high) {
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    // A bare "0x" or "-" leaves an empty text, which is refused below.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars would take a sign of its own.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The second test refuses trailing characters, as in "12a", where from_chars stops early
    // without an error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Every range asked for lies well inside 64 bits.
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    const auto value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace vkfreq::tool
