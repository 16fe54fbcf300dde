/*
 * Reads text files and the numbers in them, and ties byte offsets to line numbers. bareLineFeeds
 * and LineMap both stop at the end-of-text mark and count a carriage return with its line feed, or
 * either one alone, as one line end. Their line numbers therefore agree, and a change to the rule
 * in one must be made in the other.
 */
#include "common/file_text.h"

#include <algorithm>
#include <cctype>

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {

// A file without content to give comes back as an empty string, so callers cannot tell it from an
// empty file.
std::string readWholeFile(platform::ToolHost& host, std::string_view name) {
    return std::move(host.readWholeFile(name)).value().value_or(std::string());
}

// Checks the form only: a lone sign fails, while a number too large for any integer type passes.
bool isIntegerText(std::string_view text) {
    std::string digits = trimBoth(text);
    if (digits.starts_with('-') || digits.starts_with('+'))
        digits.erase(0, 1);
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A colon counts, so "C:" needs no separator before a name; an empty directory has none.
bool endsWithSeparator(std::string_view directory) {
    return !directory.empty() &&
           (directory.back() == '\\' || directory.back() == '/' || directory.back() == ':');
}

std::optional<std::int64_t> numberAsWritten(std::string_view text, std::int64_t low, std::int64_t high) {
    std::string digits = trimBoth(text);
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    // A bare "&H" is too short for this and fails in the decimal branch. "&H1F" gives 1 * 16 + 15
    // = 31.
    const bool hexadecimal = digits.size() > 2 && digits[0] == '&' && (digits[1] == 'H' || digits[1] == 'h');
    if (hexadecimal) {
        for (char c : std::string_view(digits).substr(2)) {
            const int digit = std::isxdigit(static_cast<unsigned char>(c)) == 0 ? -1
                              : c <= '9'                                        ? c - '0'
                                                                                : (c | 0x20) - 'a' + 10;
            if (digit < 0 || value > high)
                return std::nullopt;
            value = value * 16 + digit;
        }
    } else {
        std::size_t at = digits.front() == '-' || digits.front() == '+' ? 1 : 0;
        if (at == digits.size())
            return std::nullopt;
        for (; at < digits.size(); ++at) {
            if (digits[at] < '0' || digits[at] > '9' || value > high - low)
                return std::nullopt;
            value = value * 10 + (digits[at] - '0');
        }
        if (digits.front() == '-')
            value = -value;
    }
    // The loops test the value before adding a digit, so the last digit can still pass the limit:
    // with a high of 100, "&HFF" reaches 255 and is refused here.
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// For "a", LF, "b", CR LF, "c", LF the count is 2 and the first line is 1.
BareLineFeeds bareLineFeeds(std::string_view text) {
    text = text.substr(0, text.find(kEndOfText));
    BareLineFeeds found;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kLineFeed && (i == 0 || text[i - 1] != kCarriageReturn)) {
            if (found.count++ == 0)
                found.firstLine = line;
        }
        if (text[i] == kCarriageReturn && i + 1 < text.size() && text[i + 1] == kLineFeed)
            ++i;
        if (text[i] == kCarriageReturn || text[i] == kLineFeed)
            ++line;
    }
    return found;
}

// Records the offset at which each line starts. The first is 0 even for empty text, and a final
// line end adds a start just past the text.
LineMap::LineMap(std::string_view text) : text_(text.substr(0, text.find(kEndOfText))) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == kCarriageReturn && i + 1 < text_.size() && text_[i + 1] == kLineFeed)
            ++i;
        if (text_[i] == kCarriageReturn || text_[i] == kLineFeed) {
            lineStarts_.push_back(static_cast<std::int64_t>(i) + 1);
        }
    }
}

int LineMap::lineOf(std::int64_t offset) const {
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) -
                            lineStarts_.begin());
}

// The range must begin at a line start and end with a line end or the end of the text. In "ab", CR
// LF, "cd", CR LF, the range 4 to 8 passes, 4 to 6 stops short, and 0 to 8 holds two lines.
bool LineMap::holdsOneLine(std::int64_t start, std::int64_t end) const {
    auto isLineEnd = [](char c) { return c == kCarriageReturn || c == kLineFeed; };
    auto size = static_cast<std::int64_t>(text_.size());
    // The start is limited first because std::clamp needs its lower bound not to exceed the upper.
    start = std::min(start, size);
    end = std::clamp(end, start, size);
    if (start > 0 && !isLineEnd(text_[static_cast<std::size_t>(start - 1)]))
        return false;
    std::string_view piece =
        text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (piece.ends_with(kLineEnd)) {
        piece.remove_suffix(kLineEnd.size());
    } else if (!piece.empty() && isLineEnd(piece.back())) {
        piece.remove_suffix(1);
    } else if (end < size) {
        return false;  // it stopped in the middle of a line
    }
    return std::none_of(piece.begin(), piece.end(), isLineEnd);
}

}  // namespace vkfreq::tool
