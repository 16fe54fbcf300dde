// Reading a board's text files as the tools show them: whole, with the line
// of each offset, and with the numbers as they are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tool_host.h"

namespace vkfreq::tool {

// The whole file, read shared; "" when it cannot be opened.
std::string readWholeFile(platform::ToolHost& host, std::string_view name);
// An optional sign and decimal digits, blanks around them allowed.
bool isIntegerText(std::string_view text);
// Ends with "\", "/" or a drive's ":", so a name can be appended directly.
bool endsWithSeparator(std::string_view directory);
// The number the text holds when all of it is one as vkfreq reads numbers
// (digits after an optional sign, or "&H" and hexadecimal digits) and it lies
// from `low` to `high`; nullopt otherwise.
std::optional<std::int64_t> numberAsWritten(std::string_view text, std::int64_t low, std::int64_t high);

// The LF bytes of a text that no CR comes before: vkfreq reads lines up to a
// CR only.
struct BareLineFeeds {
    int count = 0;
    int firstLine = 0;  // the line, counted as LineMap counts, that the first one ends
};
BareLineFeeds bareLineFeeds(std::string_view text);
// Line numbers of byte offsets of a text, lines ending with CR LF, CR or LF.
class LineMap {
public:
    explicit LineMap(std::string_view text);
    int lineOf(std::int64_t offset) const;
    // True when the bytes from `start` to `end` are exactly one line and its
    // end (or the last line without one): how a record of fields should sit.
    bool holdsOneLine(std::int64_t start, std::int64_t end) const;

private:
    std::string_view text_;
    std::vector<std::int64_t> lineStarts_;
};

}  // namespace vkfreq::tool
