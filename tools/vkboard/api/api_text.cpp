#include "api/api_text.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/command.h"
#include "common/text_output.h"
#include "kit/door_interface_writer.h"
#include "session/door_interface.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

using namespace api_text;
using kit::DoorInterfaceDescription;

constexpr std::size_t kHexBytesPerLine = 16;

// The protocol groups of the string table belong to the letters A to Z.
constexpr int kFirstProtocol = 1;
constexpr int kLastProtocol = 26;

std::string hexByte(unsigned char byte) {
    return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

// A text as the api text writes it, to be read back: in quotes, its
// backslashes and quotes escaped, every other byte as the tools show bytes.
std::string textItem(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            result += '\\';
            result += c;
        } else {
            appendShown(result, c);
        }
    }
    return result + '"';
}

// --- What the program reads -----------------------------------------------

std::string wordMeaning(int number) {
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
    return at < bytes.size() ? bytes.substr(at, count) : std::string_view{};
}

StringEntry entryAt(std::string_view table, std::size_t number) {
    return StringEntry::decode(piece(table, number * StringEntry::kSize, StringEntry::kSize));
}

// An entry whose whole text lies in the string table's own block.
bool pointsIntoBlock(const StringEntry& entry, std::size_t tableSize) {
    return entry.segment == 0 && entry.length > 0 &&
           std::size_t{entry.offset} + static_cast<std::size_t>(entry.length) <= tableSize;
}

bool isEmpty(const StringEntry& entry) {
    return entry.segment == 0 && entry.offset == 0 && entry.length == 0;
}

struct ApiFile {
    DoorApiFile decoded;
    DoorInterfaceDescription description;
    std::vector<std::string> notes;
};

void readWords(ApiFile& file) {
    // A last byte of its own reads as a word whose high byte is 0.
    const std::string_view words = file.decoded.blocks.wordTable;
    const std::size_t count = (words.size() + 1) / 2;
    for (std::size_t n = 1; n <= count; ++n) {
        const std::uint16_t value = unpackUint16(piece(words, 2 * (n - 1), 2));
        if (value != 0 || n == count)
            file.description.words[static_cast<int>(n)] = value;
    }
    if (words.size() % 2 != 0) {
        file.notes.push_back("the word table ends inside word " + std::to_string(count) +
                             ", whose high byte reads as 0");
    }
}

void readStrings(ApiFile& file) {
    const std::string_view table = file.decoded.blocks.stringTable;
    // The table holds no count: its entries end where the first text after
    // them begins.
    std::size_t entriesEnd = table.size();
    std::vector<StringEntry> entries;
    while (StringEntry::kSize * (entries.size() + 1) <= entriesEnd) {
        const StringEntry entry = entryAt(table, entries.size());
        entries.push_back(entry);
        if (pointsIntoBlock(entry, table.size()) && entry.offset >= StringEntry::kSize * entries.size()) {
            entriesEnd = std::min<std::size_t>(entriesEnd, entry.offset);
        }
    }
    if (entriesEnd > StringEntry::kSize * entries.size()) {
        file.notes.push_back(std::to_string(entriesEnd - StringEntry::kSize * entries.size()) +
                             " bytes after the last entry belong to no whole entry");
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const StringEntry& entry = entries[k];
        const int number = static_cast<int>(k);
        if (pointsIntoBlock(entry, table.size())) {
            file.description.strings[number] =
                std::string(table.substr(entry.offset, static_cast<std::size_t>(entry.length)));
        } else if (!isEmpty(entry)) {
            file.description.rawEntries[number] = entry;
        } else if (k + 1 == entries.size()) {
            file.description.strings[number] = "";
        }
    }
}

ApiFile readApiFile(std::string_view bytes) {
    ApiFile file;
    file.decoded = decodeDoorApiFile(bytes);
    const std::size_t length = door_api::kHeaderSize + file.decoded.sizes.total();
    if (bytes.size() < length) {
        file.notes.push_back("the file ends " + std::to_string(length - bytes.size()) +
                             " bytes before its blocks do; the missing bytes read as 0");
    } else if (bytes.size() > length) {
        file.notes.push_back(std::to_string(bytes.size() - length) +
                             " bytes after the string table are not read");
    }
    file.description.leadingWord = file.decoded.leadingWord;
    file.description.secondBlock = file.decoded.blocks.secondBlock;
    readWords(file);
    readStrings(file);
    try {
        if (kit::doorApiFile(file.description) != bytes) {
            file.notes.push_back("api write lays this out anew: the file it writes from this text differs");
        }
    } catch (const std::invalid_argument& refusal) {
        file.notes.push_back("api write cannot write this text back: " + std::string(refusal.what()));
    }
    return file;
}

// --- Showing it -----------------------------------------------------------

void addLine(std::string& text, const std::string& item, const std::vector<std::string>& comments) {
    text += item;
    std::string comment;
    for (const std::string& part : comments) {
        if (part.empty())
            continue;
        comment += (comment.empty() ? "" : "; ") + part;
    }
    if (!comment.empty())
        text += "  # " + comment;
    text += '\n';
}

void describeRaw(std::string& text, int number, const StringEntry& entry, const DoorInterface& reader,
                 std::size_t tableSize) {
    std::string why;
    if (entry.length <= 0) {
        why = "empty";
    } else if (entry.segment != 0) {
        why = "text in the door's memory, which the file does not hold";
    } else if (pointsIntoBlock(entry, tableSize)) {
        why = "reads as " + textItem(reader.fetchString(number));
    } else if (entry.offset < tableSize) {
        why = "text runs past the end of the string table; reads as " + textItem(reader.fetchString(number));
    } else {
        why = "text lies past the end of the string table";
    }
    std::string item = std::string(kRawItem) + " " + std::to_string(number) + " = segment 0x" +
                       hexByte(static_cast<unsigned char>(entry.segment >> 8)) +
                       hexByte(static_cast<unsigned char>(entry.segment & 0xFF)) + " offset " +
                       std::to_string(entry.offset) + " length " + std::to_string(entry.length);
    addLine(text, item, {stringMeaning(number), why});
}

void describeEntries(std::string& text, const ApiFile& file) {
    const DoorInterfaceDescription& description = file.description;
    const DoorInterface reader = DoorInterface::fromBlocks(file.decoded.blocks);
    auto strings = description.strings.begin();
    auto raws = description.rawEntries.begin();
    while (strings != description.strings.end() || raws != description.rawEntries.end()) {
        if (raws == description.rawEntries.end() ||
            (strings != description.strings.end() && strings->first < raws->first)) {
            const auto& [number, entryText] = *strings++;
            std::string link;
            if (entryText.starts_with(kLinkPrefix))
                link = "link: reads as " + textItem(reader.fetchString(number));
            addLine(text,
                    std::string(kStringItem) + " " + std::to_string(number) + " = " + textItem(entryText),
                    {stringMeaning(number), link});
        } else {
            const auto& [number, entry] = *raws++;
            describeRaw(text, number, entry, reader, file.decoded.blocks.stringTable.size());
        }
    }
}

void describeSecondBlock(std::string& text, std::string_view block) {
    for (std::size_t start = 0; start < block.size(); start += kHexBytesPerLine) {
        const std::string_view line = block.substr(start, kHexBytesPerLine);
        std::string item(kSecondBlockItem);
        item += " =";
        std::string shown;
        for (char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            item += " " + hexByte(byte);
            shown += byte >= 32 && byte <= 126 ? c : '.';
        }
        addLine(text, item, {shown});
    }
}

}  // namespace

std::string describeDoorApi(std::string_view fileBytes) {
    const ApiFile file = readApiFile(fileBytes);
    const DoorBlockSizes& sizes = file.decoded.sizes;
    std::string text = "# door interface: word table " + std::to_string(sizes.wordTable) +
                       " bytes, second block " + std::to_string(sizes.secondBlock) + " bytes, string table " +
                       std::to_string(sizes.stringTable) + " bytes\n";
    for (const std::string& note : file.notes) text += "# note: " + note + "\n";
    addLine(text, std::string(kLeadingWordItem) + " = " + std::to_string(file.description.leadingWord), {});
    for (const auto& [number, value] : file.description.words) {
        std::string signedValue;
        if (value > INT16_MAX)
            signedValue = "as signed: " + std::to_string(static_cast<std::int16_t>(value));
        addLine(text, std::string(kWordItem) + " " + std::to_string(number) + " = " + std::to_string(value),
                {wordMeaning(number), signedValue});
    }
    describeEntries(text, file);
    describeSecondBlock(text, file.description.secondBlock);
    return text;
}

}  // namespace vkfreq::tool
