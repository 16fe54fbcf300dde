// The text form of VEKTA4.API read back: one item a line, each slot at most
// once, into the description the kit's writer lays out as the file.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "api/api_text.h"
#include "common/command.h"
#include "common/number_text.h"
#include "kit/door_interface_writer.h"

namespace vkfreq::tool {
namespace {

using namespace api_text;
using kit::DoorInterfaceDescription;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only a to f are folded to upper case, so both cases of a digit lead to the same position in
// kHexDigits, and that position is the value.
std::optional<int> hexValue(char c) {
    const std::size_t at = kHexDigits.find(static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c));
    if (at == std::string_view::npos)
        return std::nullopt;
    return static_cast<int>(at);
}

// One line of the text form, taken apart from left to right.
class ItemLine {
public:
    // The line is held as a view and not copied, so the text given to read has to outlive the
    // ItemLine and each token taken from it.
    ItemLine(std::string_view text, int number) : text_(text), number_(number) {}

    int number() const { return number_; }

    // True at the end of the line or of its item (a comment follows).
    bool atEnd() {
        skipBlanks();
        return at_ == text_.size() || text_[at_] == '#';
    }

    // A run of bytes up to a blank, "=", a quote or a comment.
    std::string_view token() {
        // The byte that ends the run is left in place for the next call, so "word 5=7" gives
        // "word", then "5", and expectEquals finds the "=". The result is empty when such a byte
        // comes first; refusing that is up to the caller.
        skipBlanks();
        const std::size_t start = at_;
        while (at_ < text_.size() && !isBlank(text_[at_]) && text_[at_] != '=' && text_[at_] != '"' &&
               text_[at_] != '#') {
            ++at_;
        }
        return text_.substr(start, at_ - start);
    }

    void expectKeyword(std::string_view keyword) {
        const std::string_view found = token();
        if (found == keyword)
            return;
        const std::string expected = "expected \"" + std::string(keyword) + "\"";
        fail(found.empty() ? expected : expected + ", not \"" + std::string(found) + "\"");
    }

    void expectEquals() {
        skipBlanks();
        if (at_ == text_.size() || text_[at_] != '=')
            fail("expected \"=\"");
        ++at_;
    }

    std::int64_t value(std::string_view what, std::int64_t low, std::int64_t high) {
        const std::string_view found = token();
        const std::optional<std::int64_t> parsed = parseNumber(found, low, high);
        if (!parsed) {
            fail(std::string(what) + " is a number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not \"" + std::string(found) + "\"");
        }
        return *parsed;
    }

    // The number after the item's name; which numbers the file can hold is
    // the writer's to say.
    int itemNumber(std::string_view item) {
        // The bounds are those of a 32-bit int, which keeps the cast below from changing the
        // number.
        const std::string_view found = token();
        const std::optional<std::int64_t> parsed = parseNumber(found, INT32_MIN, INT32_MAX);
        if (!parsed)
            fail("expected the number of the " + std::string(item) + ", not \"" + std::string(found) + "\"");
        return static_cast<int>(*parsed);
    }

    std::string quotedText() {
        skipBlanks();
        if (at_ == text_.size() || text_[at_] != '"')
            fail("expected a text in double quotes");
        ++at_;
        std::string result;
        for (;;) {
            // Each turn starts with this test, so the read below stays inside the line; a text
            // cannot run on into the next line.
            if (at_ == text_.size())
                fail("the text has no closing quote");
            const char c = text_[at_++];
            if (c == '"')
                return result;
            // Where char is signed, a byte such as 0xE9 is negative and would be refused here
            // without the cast.
            if (static_cast<unsigned char>(c) < 32)
                fail("a byte below 32 in a text is written \\xHH");
            if (c != '\\') {
                result += c;
                continue;
            }
            // A backslash that is the last byte of the line yields a zero byte, which matches no
            // escape and ends in the failure below.
            const char escaped = at_ < text_.size() ? text_[at_++] : '\0';
            if (escaped == '\\' || escaped == '"') {
                result += escaped;
            } else if (escaped == 'x' && at_ + 2 <= text_.size() && hexValue(text_[at_]) &&
                       hexValue(text_[at_ + 1])) {
                // Both digits are known to exist and to be valid here, which is what lets the
                // results be dereferenced. For \x4a this gives 4 * 16 + 10 = 74, the letter J.
                result += static_cast<char>(*hexValue(text_[at_]) * 16 + *hexValue(text_[at_ + 1]));
                at_ += 2;
            } else {
                fail("a backslash in a text begins \\\\, \\\" or \\xHH");
            }
        }
    }

    char hexByteValue() {
        // Bytes have to be set apart by blanks: "0AFF" is one token of four digits and is refused.
        const std::string_view found = token();
        if (found.size() != 2 || !hexValue(found[0]) || !hexValue(found[1])) {
            fail("a byte of the second block is two hexadecimal digits, not \"" + std::string(found) + "\"");
        }
        return static_cast<char>(*hexValue(found[0]) * 16 + *hexValue(found[1]));
    }

    void expectEnd() {
        if (!atEnd())
            fail("unexpected \"" + std::string(text_.substr(at_)) + "\" after the item");
    }

    // Since this never returns, callers use a parsed value right after their check without another
    // branch.
    [[noreturn]] void fail(const std::string& why) const {
        throw CommandError("line " + std::to_string(number_) + ": " + why);
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    }

    std::string_view text_;
    int number_;
    std::size_t at_ = 0;
};

constexpr std::int64_t kWordLow = INT16_MIN;  // a negative word is its two's complement
constexpr std::int64_t kWordHigh = UINT16_MAX;

// A reader serves one text: read moves the description out at its end, while the lines noted in
// firstLines_ stay behind.
class TextReader {
public:
    DoorInterfaceDescription read(std::string_view text) {
        int number = 0;
        while (!text.empty()) {
            // Without a line feed find gives npos, and the minimum turns that into the end of the
            // text, so the last line needs no line end.
            const std::size_t end = std::min(text.find('\n'), text.size());
            std::string_view line = text.substr(0, end);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            text.remove_prefix(std::min(end + 1, text.size()));
            // Blank and comment lines are counted too, which keeps the numbers in messages in step
            // with the text.
            ItemLine item(line, ++number);
            if (!item.atEnd())
                readItem(item);
        }
        return std::move(description_);
    }

private:
    void readItem(ItemLine& line) {
        const std::string_view kind = line.token();
        if (kind == kLeadingWordItem) {
            // The claim comes before the value is read, here and for the numbered items, so a
            // repeated item is reported as such even when its value is also malformed.
            claim(line, Slot::leadingWord, 0, "the leading word");
            line.expectEquals();
            description_.leadingWord = word(line.value("the leading word", kWordLow, kWordHigh));
        } else if (kind == kWordItem) {
            const int number = line.itemNumber("word");
            claim(line, Slot::word, number, "word " + std::to_string(number));
            line.expectEquals();
            description_.words[number] = word(line.value("a word", kWordLow, kWordHigh));
        } else if (kind == kStringItem) {
            const int number = line.itemNumber("string");
            claim(line, Slot::entry, number, "entry " + std::to_string(number));
            line.expectEquals();
            description_.strings[number] = line.quotedText();
        } else if (kind == kRawItem) {
            const int number = line.itemNumber("entry");
            claim(line, Slot::entry, number, "entry " + std::to_string(number));
            line.expectEquals();
            StringEntry entry;
            line.expectKeyword("segment");
            entry.segment = static_cast<std::uint16_t>(line.value("a segment", 0, UINT16_MAX));
            line.expectKeyword("offset");
            entry.offset = static_cast<std::uint16_t>(line.value("an offset", 0, UINT16_MAX));
            line.expectKeyword("length");
            entry.length = static_cast<std::int16_t>(line.value("a length", INT16_MIN, INT16_MAX));
            description_.rawEntries[number] = entry;
        } else if (kind == kSecondBlockItem) {
            // No claim is made here: further second-block lines are allowed and append their bytes
            // in the order of the text.
            line.expectEquals();
            if (line.atEnd())
                line.fail("expected the bytes of the second block");
            while (!line.atEnd()) description_.secondBlock += line.hexByteValue();
        } else {
            line.fail("unknown item \"" + std::string(kind) +
                      "\" (items are leading-word, word, string, raw and " + "second-block)");
        }
        line.expectEnd();
    }

    // What an item sets, each at most once: a string and a raw entry of the
    // same number are the same entry.
    enum class Slot { leadingWord, word, entry };

    // Keeps the low 16 bits: -2 becomes 65534, and 65534 stays as it is.
    static std::uint16_t word(std::int64_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

    void claim(const ItemLine& line, Slot slot, int number, const std::string& what) {
        // emplace leaves an existing entry alone, so `earlier` then leads to the line that claimed
        // the slot first.
        const auto [earlier, isNew] = firstLines_.emplace(std::pair{slot, number}, line.number());
        if (!isNew)
            line.fail(what + " is given twice (first on line " + std::to_string(earlier->second) + ")");
    }

    DoorInterfaceDescription description_;
    std::map<std::pair<Slot, int>, int> firstLines_;
};

}  // namespace

std::string doorApiFromText(std::string_view text) {
    const DoorInterfaceDescription description = TextReader().read(text);
    // The description carries no line numbers, so the writer's refusal is passed on in its own
    // words only, as the same exception type that ItemLine throws.
    try {
        return kit::doorApiFile(description);
    } catch (const std::invalid_argument& refusal) {
        throw CommandError(refusal.what());
    }
}

}  // namespace vkfreq::tool
