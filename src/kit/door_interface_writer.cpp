/*
 * Encodes one description of the door's words, strings and second block in two forms. Both share
 * buildWordTable and buildStringTable. The file form passes through doorBlocks, which allows no
 * far texts; doorMemoryImage adds the segment words from the layout, places the non-empty blocks
 * at their addresses and refuses overlaps. Values that do not fit end in refuse, which throws
 * before a result is returned.
 */
#include "kit/door_interface_writer.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "session/door_interface.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

// Block sizes and text offsets are unsigned 16-bit, text lengths signed.
constexpr std::size_t kMaxBlockSize = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kMaxTextLength = std::numeric_limits<std::int16_t>::max();
constexpr int kMaxWordNumber = static_cast<int>(kMaxBlockSize / 2);
// Entries count from 0, so the highest number is one less than the count of entries that fit;
// words count from 1 and need no such step.
constexpr int kMaxEntryNumber = static_cast<int>(kMaxBlockSize / StringEntry::kSize) - 1;

[[noreturn]] void refuse(const std::string& why) {
    throw std::invalid_argument("door interface: " + why);
}

void checkBlockSize(std::string_view block, std::string_view name) {
    if (block.size() > kMaxBlockSize) {
        refuse(std::string(name) + " of " + std::to_string(block.size()) +
               " bytes exceeds the 65535 bytes a block can hold");
    }
}

// Grows the target with NULs as needed and never shrinks it, so pieces can be put in any order and
// the gaps between them read as zero.
void put(std::string& bytes, std::size_t at, std::string_view piece) {
    if (bytes.size() < at + piece.size())
        bytes.resize(at + piece.size(), kNul);
    bytes.replace(at, piece.size(), piece);
}

std::string buildWordTable(const DoorInterfaceDescription& description) {
    std::string table;
    for (const auto& [number, value] : description.words) {
        if (number < 1 || number > kMaxWordNumber) {
            refuse("word " + std::to_string(number) + " is not in the word table (words count from 1 to " +
                   std::to_string(kMaxWordNumber) + ")");
        }
        // Word 5 alone goes to offset 8 and makes a table of 10 bytes, with words 1 to 4 as zero.
        // The cast to a signed type keeps the two bytes as they are.
        put(table, 2 * static_cast<std::size_t>(number - 1), packInt16(static_cast<std::int16_t>(value)));
    }
    return table;
}

void checkEntryNumber(int number) {
    if (number < 0 || number > kMaxEntryNumber) {
        refuse("string " + std::to_string(number) + " is not in the string table (entries count from 0 to " +
               std::to_string(kMaxEntryNumber) + ")");
    }
}

struct StringBlocks {
    std::string table;    // block 3: the entries, then the texts that lie in it
    std::string farArea;  // the texts that lie in a segment of their own
};

// Far texts get `farSegment`; without one the description must have none.
StringBlocks buildStringTable(const DoorInterfaceDescription& description,
                              std::optional<std::uint16_t> farSegment) {
    // Becomes the highest number named plus one, over texts and raw entries alike: entries 0 and 4
    // alone still reserve five.
    int entryCount = 0;
    for (const auto& [number, text] : description.strings) {
        checkEntryNumber(number);
        if (text.size() > kMaxTextLength) {
            refuse("string " + std::to_string(number) + " of " + std::to_string(text.size()) +
                   " bytes exceeds the 32767 bytes an entry can hold");
        }
        entryCount = std::max(entryCount, number + 1);
    }
    for (const auto& [number, entry] : description.rawEntries) {
        checkEntryNumber(number);
        // Raw entries are written last, so without this test one would silently replace the entry
        // of a text with the same number.
        if (description.strings.contains(number))
            refuse("string " + std::to_string(number) + " is given twice");
        entryCount = std::max(entryCount, number + 1);
    }
    for (int number : description.farStrings) {
        if (!farSegment)
            refuse("the file form holds no texts outside its blocks (string " + std::to_string(number) + ")");
        if (!description.strings.contains(number))
            refuse("far string " + std::to_string(number) + " has no text");
    }

    StringBlocks blocks;
    // All entries are reserved before the first text is appended, because a text's offset is the
    // size of the block at that moment. Reserving fewer would let a later entry overwrite text.
    blocks.table.assign(static_cast<std::size_t>(entryCount) * StringEntry::kSize, kNul);
    for (const auto& [number, text] : description.strings) {
        // The entry stays all NUL, that is length 0, and no text is stored, even if the string is
        // listed as far.
        if (text.empty())
            continue;
        StringEntry entry;
        entry.length = static_cast<std::int16_t>(text.size());
        const bool far = description.farStrings.contains(number);
        std::string& area = far ? blocks.farArea : blocks.table;
        // Guards the cast to 16 bits below, which would otherwise wrap the offset. A start at
        // exactly 65535 passes here; whether the whole block fits is tested once the texts are in.
        if (area.size() > kMaxBlockSize)
            refuse("string " + std::to_string(number) + " starts past offset 65535");
        // A text in the table's own block gets segment 0, and its offset counts from the start of
        // the table, entries included.
        entry.segment = far ? *farSegment : std::uint16_t{0};
        entry.offset = static_cast<std::uint16_t>(area.size());
        area += text;
        put(blocks.table, static_cast<std::size_t>(number) * StringEntry::kSize, entry.encode());
    }
    // Written as given, with no test of length, offset or segment against the block.
    for (const auto& [number, entry] : description.rawEntries) {
        put(blocks.table, static_cast<std::size_t>(number) * StringEntry::kSize, entry.encode());
    }
    // The far area is not tested here; doorMemoryImage does that, as the one caller that can have
    // far texts.
    checkBlockSize(blocks.table, "the string table");
    return blocks;
}

struct Region {
    std::string_view name;
    std::uint32_t start;
    std::string_view bytes;
};

}  // namespace

DoorBlocks doorBlocks(const DoorInterfaceDescription& description) {
    // Passing no far segment makes buildStringTable refuse a description that lists far strings.
    DoorBlocks blocks{buildWordTable(description), description.secondBlock,
                      buildStringTable(description, std::nullopt).table};
    checkBlockSize(blocks.wordTable, "the word table");
    checkBlockSize(blocks.secondBlock, "the second block");
    return blocks;
}

std::string doorApiFile(const DoorInterfaceDescription& description) {
    return encodeDoorApiFile(description.leadingWord, doorBlocks(description));
}

std::string doorMemoryImage(const DoorInterfaceDescription& description, const DoorMemoryLayout& layout) {
    // Presence counts, not the value: a word given as 0 is refused too, since the layout's segment
    // would replace it.
    for (int number : {kStringTableSegmentWord, kSecondBlockSegmentWord}) {
        if (description.words.contains(number)) {
            refuse("word " + std::to_string(number) +
                   " names a block's segment in memory form; set it in the layout");
        }
    }
    std::string wordTable = buildWordTable(description);
    // Put after the description's words, so the table reaches at least through word 3 even when no
    // words are given.
    put(wordTable, 2 * (kStringTableSegmentWord - 1),
        packInt16(static_cast<std::int16_t>(layout.stringTableSegment)));
    put(wordTable, 2 * (kSecondBlockSegmentWord - 1),
        packInt16(static_cast<std::int16_t>(layout.secondBlockSegment)));
    checkBlockSize(wordTable, "the word table");
    checkBlockSize(description.secondBlock, "the second block");
    const StringBlocks strings = buildStringTable(description, layout.farTextSegment);
    checkBlockSize(strings.farArea, "the far texts");

    // The address needs more than 16 bits: segment 0x2000 times 16 is 0x20000.
    auto at = [](std::uint16_t segment) { return std::uint32_t{segment} * kParagraphSize; };
    // The regions only view these strings, which must stay alive and unchanged until the image is
    // built.
    std::vector<Region> regions = {
        {"the word table", at(layout.wordTableSegment), wordTable},
        {"the string table", at(layout.stringTableSegment), strings.table},
        {"the second block", at(layout.secondBlockSegment), description.secondBlock},
        {"the far texts", at(layout.farTextSegment), strings.farArea},
    };
    // An empty block whose segment falls inside another region would count as an overlap below,
    // and would stretch the image up to its start.
    std::erase_if(regions, [](const Region& region) { return region.bytes.empty(); });
    for (std::size_t i = 0; i < regions.size(); ++i) {
        for (std::size_t j = i + 1; j < regions.size(); ++j) {
            const Region& a = regions[i];
            const Region& b = regions[j];
            // The ends are exclusive, so regions may touch: 16 bytes at segment 0x1000 end at
            // 0x10010, where segment 0x1001 begins. A 17th byte would overlap.
            if (a.start < b.start + b.bytes.size() && b.start < a.start + a.bytes.size()) {
                refuse(std::string(a.name) + " and " + std::string(b.name) + " overlap in the door's memory");
            }
        }
    }
    std::string image;
    // The image starts at address 0, so a first region at segment 0x1000 is preceded by 65536 NUL
    // bytes.
    for (const Region& region : regions) put(image, region.start, region.bytes);
    return image;
}

}  // namespace vkfreq::kit
