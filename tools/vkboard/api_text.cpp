/*
 * Turns the bytes of a door interface file into an editable text and such a text back into bytes.
 * describeDoorApi cuts the file into its leading word and three blocks, fills a
 * DoorInterfaceDescription from them and prints one item a line, with notes and meanings after
 * "#". doorApiFromText goes the other way: TextReader takes each line apart through ItemLine, and
 * kit::doorApiFile lays out the description it collects. Both directions share the item names and
 * the escapes, so a change to quoted needs its match in quotedText.
 */
#include "api_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "command.h"
#include "kit/door_api_writer.h"
#include "number_text.h"
#include "session/door_interface.h"
#include "session/text.h"

namespace vkfreq::tool {
namespace {

using kit::DoorInterfaceDescription;
using kit::StringEntry;

// These names are printed by the describing half and compared by TextReader. The message for an
// unknown item spells them out a second time, so a renamed item has to be changed there as well.
constexpr std::string_view kLeadingWordItem = "leading-word";
constexpr std::string_view kWordItem = "word";
constexpr std::string_view kStringItem = "string";
constexpr std::string_view kRawItem = "raw";
constexpr std::string_view kSecondBlockItem = "second-block";
// Sets only how the block is printed; the reader takes any number of bytes on a line, as long as
// there is one.
constexpr std::size_t kHexBytesPerLine = 16;
// The order matters: hexByte uses a value as the index, and hexValue returns the index as the
// value.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The protocol groups of the string table belong to the letters A to Z.
constexpr int kFirstProtocol = 1;
constexpr int kLastProtocol = 26;

// The high half comes first: 0x4A gives index 4 and index 10, so "4A".
std::string hexByte(unsigned char byte) {
    return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

// Escapes a text so that it stays on one line of plain ASCII and quotedText returns the same
// bytes. A line feed becomes \x0A; left as it is, it would end the item in the middle of its text.
std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        // The range test below needs the unsigned value: as a signed char, 0xE9 would be negative
        // instead of 233.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            result += '\\';
            result += c;
        } else if (byte < 32 || byte > 126) {
            result += "\\x" + hexByte(byte);
        } else {
            result += c;
        }
    }
    return result + '"';
}

// --- What the program reads -----------------------------------------------

std::string wordMeaning(int number) {
    // An empty result stands for a word without a known meaning; addLine leaves out empty parts,
    // so callers pass it on unchecked.
    switch (number) {
        case kStringTableSegmentWord:
            return "memory form: segment of the string table";
        case kSecondBlockSegmentWord:
            return "memory form: segment of the second block";
        case door::kNodeNumberWord:
            return "node number";
        case door::kUserSecurityWord:
            return "caller's security level";
        case door::kTransferRateWord:
            return "transfer rate in bytes per second";
        case door::kMinutesLeftWord:
            return "caller's minutes left";
        default:
            return "";
    }
}

std::string stringMeaning(int number) {
    switch (number) {
        case door::kDoorHomeDirString:
            return "door home directory; \"#\" stands for the node number";
        case door::kPacketWorkDirString:
            return "packet work directory; \"#\" stands for the node number";
        case door::kEstimateLowerString:
            return "transfer-time estimate: compared with string 279";
        case door::kEstimateUpperString:
            return "transfer-time estimate: compared with string 278";
        case door::kCallerNameString:
            return "caller's name";
        case door::kProtocolLetterString:
            return "transfer protocol letter";
        case door::kBbsIdString:
            return "board id, base name of the request file; \"#\" stands for the node number";
        default:
            break;
    }
    // The door functions lead from a protocol to its string numbers and not back, so each protocol
    // is tried in turn. For k = 3 the letter is 'A' + 3 - 1, which is C.
    for (int k = kFirstProtocol; k <= kLastProtocol; ++k) {
        const std::string protocol = std::string("protocol ") + static_cast<char>('A' + k - kFirstProtocol);
        if (number == door::protocolDescriptionString(k))
            return protocol + ": description; BATCH marks a batch protocol";
        if (number == door::protocolLogVariableString(k))
            return protocol + ": variable that names its log file";
    }
    return "";
}

// --- Reading the file -----------------------------------------------------

std::string_view piece(std::string_view bytes, std::size_t at, std::size_t count) {
    // substr throws when its start lies past the end, so such a request gets an empty piece here.
    // A request that only runs over the end gets the bytes there are, which is how short files and
    // odd tables can be read without checks at each call.
    return at < bytes.size() ? bytes.substr(at, count) : std::string_view{};
}

StringEntry entryAt(std::string_view table, std::size_t number) {
    const std::string_view bytes = piece(table, number * kStringEntrySize, kStringEntrySize);
    // An entry is three 16-bit fields in this order: segment, offset and length. Only the length
    // is signed.
    return {unpackUint16(piece(bytes, 0, 2)), unpackUint16(piece(bytes, 2, 2)),
            unpackInt16(piece(bytes, 4, 2))};
}

// An entry whose whole text lies in the string table's own block.
bool pointsIntoBlock(const StringEntry& entry, std::size_t tableSize) {
    // The length is tested before it is cast: -5 would become a huge unsigned number, and added to
    // offset 10 it would wrap round to 5 and pass as inside the table. A text that ends exactly at
    // the table's end still counts as inside.
    return entry.segment == 0 && entry.length > 0 &&
           std::size_t{entry.offset} + static_cast<std::size_t>(entry.length) <= tableSize;
}

// All three fields have to be 0. An entry of length 0 with an offset or segment is not empty in
// this sense, and readStrings keeps it as a raw entry so that those fields are not lost.
bool isEmpty(const StringEntry& entry) {
    return entry.segment == 0 && entry.offset == 0 && entry.length == 0;
}

struct ApiFile {
    // The sizes as the header states them. The two tables below are filled up to these sizes even
    // when the file is shorter.
    std::array<std::size_t, 3> blockSizes{};
    std::string wordTable;
    std::string stringTable;
    DoorInterfaceDescription description;
    std::vector<std::string> notes;
};

void readWords(ApiFile& file) {
    // A last byte of its own reads as a word whose high byte is 0.
    const std::size_t count = (file.wordTable.size() + 1) / 2;
    for (std::size_t n = 1; n <= count; ++n) {
        // Words are numbered from 1, so word n starts at byte 2 * (n - 1); strings, in contrast,
        // are numbered from 0.
        const std::uint16_t value = unpackUint16(piece(file.wordTable, 2 * (n - 1), 2));
        // Words of 0 are left out to keep the text short. The last one is kept even when it is 0,
        // since its number is what shows how long the table is.
        if (value != 0 || n == count)
            file.description.words[static_cast<int>(n)] = value;
    }
    if (file.wordTable.size() % 2 != 0) {
        file.notes.push_back("the word table ends inside word " + std::to_string(count) +
                             ", whose high byte reads as 0");
    }
}

void readStrings(ApiFile& file) {
    const std::string_view table = file.stringTable;
    // The table holds no count: its entries end where the first text after
    // them begins.
    std::size_t entriesEnd = table.size();
    std::vector<StringEntry> entries;
    // The limit can shrink while entries are read. If an entry takes 6 bytes and the first one
    // points to offset 12, the limit drops to 12, a second entry still fits, and a third would
    // need 18, so the loop ends with two.
    while (kStringEntrySize * (entries.size() + 1) <= entriesEnd) {
        const StringEntry entry = entryAt(table, entries.size());
        entries.push_back(entry);
        // An offset inside the entries already read cannot mark their end and is passed over. This
        // also keeps entriesEnd from falling below the bytes read so far, which the unsigned
        // subtraction further down relies on.
        if (pointsIntoBlock(entry, table.size()) && entry.offset >= kStringEntrySize * entries.size()) {
            entriesEnd = std::min<std::size_t>(entriesEnd, entry.offset);
        }
    }
    // What is left here is shorter than one entry, or the loop would have taken it.
    if (entriesEnd > kStringEntrySize * entries.size()) {
        file.notes.push_back(std::to_string(entriesEnd - kStringEntrySize * entries.size()) +
                             " bytes after the last entry belong to no whole entry");
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const StringEntry& entry = entries[k];
        const int number = static_cast<int>(k);
        // The table's size, not entriesEnd, is the bound: a text may lie anywhere in the block,
        // even over the entries themselves, and is still copied as a string.
        if (pointsIntoBlock(entry, table.size())) {
            file.description.strings[number] =
                std::string(table.substr(entry.offset, static_cast<std::size_t>(entry.length)));
        } else if (!isEmpty(entry)) {
            file.description.rawEntries[number] = entry;
        } else if (k + 1 == entries.size()) {
            // Empty entries in the middle are left out, as the gap in the numbers shows them. The
            // last one is written as an empty string, because nothing after it would tell that the
            // table reaches so far.
            file.description.strings[number] = "";
        }
    }
}

ApiFile readApiFile(std::string_view bytes) {
    ApiFile file;
    file.description.leadingWord = unpackUint16(piece(bytes, 0, 2));
    std::size_t total = 0;
    for (std::size_t block = 0; block < file.blockSizes.size(); ++block) {
        // Each size is a 16-bit number, so the total is at most 3 * 65535 = 196605. A file that
        // ends inside the header gives shorter pieces here and no exception.
        file.blockSizes[block] = unpackUint16(piece(bytes, kApiBlockSizesOffset + 2 * block, 2));
        total += file.blockSizes[block];
    }
    // As the program reads it: bytes missing from the blocks are 0.
    std::string blocks(piece(bytes, kApiHeaderSize, total));
    // piece returns at most `total` bytes, so this only ever adds zeros. It makes the three cuts
    // below valid whatever the file's real length is.
    blocks.resize(total, kNul);
    // The header counts as well: a file that ends inside it is reported short by the rest of the
    // header plus all blocks.
    if (bytes.size() < kApiHeaderSize + total) {
        file.notes.push_back("the file ends " + std::to_string(kApiHeaderSize + total - bytes.size()) +
                             " bytes before its blocks do; the missing bytes read as 0");
    } else if (bytes.size() > kApiHeaderSize + total) {
        file.notes.push_back(std::to_string(bytes.size() - kApiHeaderSize - total) +
                             " bytes after the string table are not read");
    }
    file.wordTable = blocks.substr(0, file.blockSizes[0]);
    file.description.secondBlock = blocks.substr(file.blockSizes[0], file.blockSizes[1]);
    // Takes all that remains, which is exactly the third size because `blocks` was brought to the
    // total.
    file.stringTable = blocks.substr(file.blockSizes[0] + file.blockSizes[1]);
    readWords(file);
    readStrings(file);
    try {
        // Tries the way back at once, so it has to follow readWords and readStrings, which
        // complete the description. The comparison covers the whole file, so bytes after the
        // string table alone are enough to make it differ.
        if (kit::doorApiFile(file.description) != bytes) {
            file.notes.push_back("api write lays this out anew: the file it writes from this text differs");
        }
    } catch (const std::invalid_argument& refusal) {
        // A refusal becomes a note instead of an error, since the file can still be shown even if
        // its text cannot be written back.
        file.notes.push_back("api write cannot write this text back: " + std::string(refusal.what()));
    }
    return file;
}

// --- Showing it -----------------------------------------------------------

void addLine(std::string& text, const std::string& item, const std::vector<std::string>& comments) {
    // Neither the item nor a comment part may hold a line feed: what follows it would be read back
    // as an item of its own. Callers pass bytes from the file through quoted or hexByte, or
    // replace the unprintable ones.
    text += item;
    std::string comment;
    for (const std::string& part : comments) {
        if (part.empty())
            continue;
        // Parts are joined by "; ", and an item whose parts are all empty gets no "#" at all.
        comment += (comment.empty() ? "" : "; ") + part;
    }
    if (!comment.empty())
        text += "  # " + comment;
    text += '\n';
}

void describeRaw(std::string& text, int number, const StringEntry& entry, const DoorInterface& reader,
                 std::size_t tableSize) {
    std::string why;
    // The length is looked at first, so an entry without text is called empty even when its
    // segment is not 0.
    if (entry.length <= 0) {
        why = "empty";
    } else if (entry.segment != 0) {
        why = "text in the door's memory, which the file does not hold";
    } else if (pointsIntoBlock(entry, tableSize)) {
        why = "reads as " + quoted(reader.fetchString(number));
    } else if (entry.offset < tableSize) {
        why = "text runs past the end of the string table; reads as " + quoted(reader.fetchString(number));
    } else {
        why = "text lies past the end of the string table";
    }
    // The segment is printed as four hexadecimal digits, high byte first, so 0xB40 appears as
    // 0x0B40. The keywords have to come in the order in which readItem expects them.
    std::string item = std::string(kRawItem) + " " + std::to_string(number) + " = segment 0x" +
                       hexByte(static_cast<unsigned char>(entry.segment >> 8)) +
                       hexByte(static_cast<unsigned char>(entry.segment & 0xFF)) + " offset " +
                       std::to_string(entry.offset) + " length " + std::to_string(entry.length);
    addLine(text, item, {stringMeaning(number), why});
}

void describeEntries(std::string& text, const ApiFile& file) {
    const DoorInterfaceDescription& description = file.description;
    // Built from the filled-up blocks, so the "reads as" comments show what DoorInterface itself
    // makes of an entry, next to the fields as stored.
    const DoorInterface reader =
        DoorInterface::fromBlocks(file.wordTable, description.secondBlock, file.stringTable);
    auto strings = description.strings.begin();
    auto raws = description.rawEntries.begin();
    while (strings != description.strings.end() || raws != description.rawEntries.end()) {
        // Merges two sequences that are each in ascending order, taking the smaller number first:
        // strings 0 and 2 with raw entry 1 come out as 0, 1, 2. The end tests come first, so that
        // an iterator at its end is not dereferenced.
        if (raws == description.rawEntries.end() ||
            (strings != description.strings.end() && strings->first < raws->first)) {
            const auto& [number, entryText] = *strings++;
            std::string link;
            // The item keeps the link as stored, which is what gets read back; the text it leads
            // to goes only into the comment.
            if (entryText.starts_with(kLinkPrefix))
                link = "link: reads as " + quoted(reader.fetchString(number));
            addLine(text, std::string(kStringItem) + " " + std::to_string(number) + " = " + quoted(entryText),
                    {stringMeaning(number), link});
        } else {
            const auto& [number, entry] = *raws++;
            describeRaw(text, number, entry, reader, file.stringTable.size());
        }
    }
}

void describeSecondBlock(std::string& text, std::string_view block) {
    // A block of 20 bytes gives a line of 16 and a line of 4; an empty block gives no line, since
    // the reader refuses one without bytes.
    for (std::size_t start = 0; start < block.size(); start += kHexBytesPerLine) {
        const std::string_view line = block.substr(start, kHexBytesPerLine);
        std::string item(kSecondBlockItem);
        item += " =";
        std::string shown;
        for (char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            item += " " + hexByte(byte);
            // The dot replaces control bytes, line feeds among them, that would break the line. A
            // "#" or quote may stay, because the reader stops at the first "#" after the bytes.
            shown += byte >= 32 && byte <= 126 ? c : '.';
        }
        addLine(text, item, {shown});
    }
}

// --- Reading the text form ------------------------------------------------

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::optional<int> hexValue(char c) {
    // Lower case is accepted though hexByte writes upper case: 'c' becomes 'C', found at position
    // 12.
    const std::size_t at = kHexDigits.find(static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c));
    if (at == std::string_view::npos)
        return std::nullopt;
    return static_cast<int>(at);
}

// One line of the text form, taken apart from left to right.
class ItemLine {
public:
    ItemLine(std::string_view text, int number) : text_(text), number_(number) {}

    int number() const { return number_; }

    // True at the end of the line or of its item (a comment follows).
    bool atEnd() {
        // Moves past the blanks and not only looks, so the message in expectEnd starts with the
        // first unexpected byte.
        skipBlanks();
        return at_ == text_.size() || text_[at_] == '#';
    }

    // A run of bytes up to a blank, "=", a quote or a comment.
    std::string_view token() {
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
        // An empty token means that the line or item ended, or that "=" or a quote came next, so
        // the message then names only what was expected.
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
            if (at_ == text_.size())
                fail("the text has no closing quote");
            const char c = text_[at_++];
            if (c == '"')
                return result;
            if (static_cast<unsigned char>(c) < 32)
                fail("a byte below 32 in a text is written \\xHH");
            if (c != '\\') {
                result += c;
                continue;
            }
            const char escaped = at_ < text_.size() ? text_[at_++] : '\0';
            if (escaped == '\\' || escaped == '"') {
                // Only these two bytes and \xHH are escapes. Something like \n is refused, so a
                // path with single backslashes is not taken for a different text unnoticed.
                result += escaped;
            } else if (escaped == 'x' && at_ + 2 <= text_.size() && hexValue(text_[at_]) &&
                       hexValue(text_[at_ + 1])) {
                // Takes exactly two digits, so \x411 is the letter A followed by the digit 1.
                result += static_cast<char>(*hexValue(text_[at_]) * 16 + *hexValue(text_[at_ + 1]));
                at_ += 2;
            } else {
                fail("a backslash in a text begins \\\\, \\\" or \\xHH");
            }
        }
    }

    char hexByteValue() {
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

    [[noreturn]] void fail(const std::string& why) const {
        throw CommandError("line " + std::to_string(number_) + ": " + why);
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    }

    std::string_view text_;
    int number_;
    // Stays at or below text_.size(), since each step forward follows a test for the end;
    // substr(at_) relies on that.
    std::size_t at_ = 0;
};

constexpr std::int64_t kWordLow = INT16_MIN;  // a negative word is its two's complement
constexpr std::int64_t kWordHigh = UINT16_MAX;

class TextReader {
public:
    DoorInterfaceDescription read(std::string_view text) {
        int number = 0;
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            std::string_view line = text.substr(0, end);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            // The line feed is dropped with its line. At the last line without one, end + 1 would
            // lie past the end, which remove_prefix does not allow.
            text.remove_prefix(std::min(end + 1, text.size()));
            ItemLine item(line, ++number);
            if (!item.atEnd())
                readItem(item);
        }
        // A member is not moved by a plain return, so without std::move the whole description
        // would be copied.
        return std::move(description_);
    }

private:
    void readItem(ItemLine& line) {
        const std::string_view kind = line.token();
        if (kind == kLeadingWordItem) {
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
            line.expectEquals();
            if (line.atEnd())
                line.fail("expected the bytes of the second block");
            while (!line.atEnd()) description_.secondBlock += line.hexByteValue();
        } else {
            line.fail("unknown item \"" + std::string(kind) +
                      "\" (items are leading-word, word, string, raw and " + "second-block)");
        }
        // Reached by each kind of item, so anything but a comment after a complete value is an
        // error and not ignored.
        line.expectEnd();
    }

    // What an item sets, each at most once: a string and a raw entry of the
    // same number are the same entry.
    enum class Slot { leadingWord, word, entry };

    static std::uint16_t word(std::int64_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

    void claim(const ItemLine& line, Slot slot, int number, const std::string& what) {
        const auto [earlier, isNew] = firstLines_.emplace(std::pair{slot, number}, line.number());
        if (!isNew)
            line.fail(what + " is given twice (first on line " + std::to_string(earlier->second) + ")");
    }

    DoorInterfaceDescription description_;
    // The slot is part of the key, so word 0, entry 0 and the leading word, which is claimed with
    // number 0, do not get in each other's way.
    std::map<std::pair<Slot, int>, int> firstLines_;
};

}  // namespace

std::string describeDoorApi(std::string_view fileBytes) {
    const ApiFile file = readApiFile(fileBytes);
    std::string text = "# door interface: word table " + std::to_string(file.blockSizes[0]) +
                       " bytes, second block " + std::to_string(file.blockSizes[1]) +
                       " bytes, string table " + std::to_string(file.blockSizes[2]) + " bytes\n";
    // Notes are written as comment lines, so the reader passes over them when the text is read
    // back.
    for (const std::string& note : file.notes) text += "# note: " + note + "\n";
    addLine(text, std::string(kLeadingWordItem) + " = " + std::to_string(file.description.leadingWord), {});
    for (const auto& [number, value] : file.description.words) {
        std::string signedValue;
        // Words from 32768 up are also shown as negative numbers: 65535 gets "as signed: -1". The
        // reader accepts either form for the same word.
        if (value > INT16_MAX)
            signedValue = "as signed: " + std::to_string(static_cast<std::int16_t>(value));
        addLine(text, std::string(kWordItem) + " " + std::to_string(number) + " = " + std::to_string(value),
                {wordMeaning(number), signedValue});
    }
    describeEntries(text, file);
    describeSecondBlock(text, file.description.secondBlock);
    return text;
}

std::string doorApiFromText(std::string_view text) {
    const DoorInterfaceDescription description = TextReader().read(text);
    try {
        // Whether the numbers and sizes fit the file is decided here by the writer; TextReader
        // checks only the form of the lines and the range of each value.
        return kit::doorApiFile(description);
    } catch (const std::invalid_argument& refusal) {
        throw CommandError(refusal.what());
    }
}

}  // namespace vkfreq::tool
