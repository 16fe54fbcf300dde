/*
 * Checks the writer that lays out the door's data as a file and as a memory image. Exact bytes are
 * compared for a small description, larger ones are read back through DoorInterface or at their
 * places in the image, and descriptions beyond the format's limits must be refused.
 */
#include "kit/door_interface_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "session/door_interface.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

using namespace std::string_literals;

TEST(DoorApiWriter, LaysOutHeaderBlocksEntriesAndTexts) {
    DoorInterfaceDescription description;
    description.leadingWord = 0xBBAA;
    description.words = {{1, 0x0201}, {3, 0x0605}};
    description.strings = {{0, "AB"}, {2, ""}, {1, "#:0"}};
    description.rawEntries = {{3, {7, 8, -9}}};
    description.secondBlock = "xyz";
    // Four entries of 6 bytes take 24, so the first text starts at offset 24 and the next at 24 +
    // 2 = 26. Texts follow in order of entry number, although entry 1 was given last.
    const std::string entries =
        "\0\0\x18\0\x02\0"s       // 0: offset 24, length 2
        "\0\0\x1a\0\x03\0"s       // 1: offset 26, length 3
        "\0\0\0\0\0\0"s           // 2: empty
        "\x07\0\x08\0\xf7\xff"s;  // 3: as given
    // After the leading word come three sizes: 6 for the words, 3 for the second block and 29 for
    // entries and texts, 24 + 5. Word 2 was not given and is written as zero.
    const std::string expected =
        "\xAA\xBB\x06\0\x03\0\x1d\0"s + "\x01\x02\0\0\x05\x06"s + "xyz" + entries + "AB#:0";
    EXPECT_EQ(doorApiFile(description), expected);
}

TEST(DoorApiWriter, ReadsBackThroughBothForms) {
    DoorInterfaceDescription description;
    description.words = {{106, 3}, {198, 0xffff}, {1, 9}};
    description.strings = {{4, "C:\\DOOR\\"}, {294, "NAME"}, {295, "#:294"}, {300, "FAR"}};
    description.secondBlock = std::string(70, 'b');
    description.farStrings = {300};
    // The file form refuses far texts, so entry 300 becomes an ordinary string there.
    DoorInterfaceDescription fileOnly = description;
    fileOnly.farStrings.clear();

    const DoorInterface fromFile = DoorInterface::fromBlocks(doorBlocks(fileOnly));
    for (const auto& [number, value] : description.words)
        EXPECT_EQ(fromFile.fetchWord(number), value) << number;
    EXPECT_EQ(fromFile.fetchString(4), "C:\\DOOR\\");
    // The text of entry 295 refers to entry 294, and the reader follows it.
    EXPECT_EQ(fromFile.fetchString(295), "NAME");
    EXPECT_EQ(fromFile.fetchString(300), "FAR");

    const DoorMemoryLayout layout;
    const std::string image = doorMemoryImage(description, layout);
    // Word 1 is at the start of the table, so words 2 and 3 are at bytes 2 and 4. In memory they
    // hold the segments of the string table and the second block, which is why a description may
    // not set them itself.
    const std::size_t words = layout.wordTableSegment * kParagraphSize;
    EXPECT_EQ(unpackUint16(image.substr(words + 2, 2)), layout.stringTableSegment);
    EXPECT_EQ(unpackUint16(image.substr(words + 4, 2)), layout.secondBlockSegment);
    EXPECT_EQ(image.substr(layout.secondBlockSegment * kParagraphSize, 70), description.secondBlock);
    // FAR is the only far text, so its entry must give offset 0 and length 3, with the text at the
    // start of the far segment.
    const std::size_t farEntry = layout.stringTableSegment * kParagraphSize + 300 * StringEntry::kSize;
    EXPECT_EQ(image.substr(farEntry, 6), packInt16(0x4000) + packInt16(0) + packInt16(3));
    EXPECT_EQ(image.substr(layout.farTextSegment * kParagraphSize, 3), "FAR");
}

// Sizes are 16-bit, so a block ends at 65535 bytes. Word 32768 would end at byte 65536, and entry
// 10922 would make a table of 10923 * 6 = 65538. Two texts of 32767 are each allowed, but with
// three entries they take 65552.
TEST(DoorApiWriter, RefusesWhatTheInterfaceCannotHold) {
    struct Case {
        const char* label;
        std::function<void(DoorInterfaceDescription&)> change;
        bool memoryForm;
    };
    const Case cases[] = {
        {"word 0", [](auto& d) { d.words[0] = 1; }, false},
        {"a word past a 64 KiB block", [](auto& d) { d.words[32768] = 1; }, false},
        {"a negative entry", [](auto& d) { d.strings[-1] = "x"; }, false},
        {"an entry past a 64 KiB table", [](auto& d) { d.strings[10922] = "x"; }, false},
        {"a raw entry past a 64 KiB table", [](auto& d) { d.rawEntries[10922] = {}; }, false},
        {"a text longer than 32767 bytes", [](auto& d) { d.strings[1] = std::string(32768, 'x'); }, false},
        {"a string table over 64 KiB", [](auto& d) { d.strings[1] = d.strings[2] = std::string(32767, 'x'); },
         false},
        {"a second block over 64 KiB", [](auto& d) { d.secondBlock = std::string(65536, 'x'); }, false},
        {"an entry given twice",
         [](auto& d) {
             d.strings[5] = "x";
             d.rawEntries[5] = {};
         },
         false},
        {"a far text in file form",
         [](auto& d) {
             d.strings[5] = "x";
             d.farStrings = {5};
         },
         false},
        {"a far string without a text", [](auto& d) { d.farStrings = {5}; }, true},
        {"far texts over 64 KiB",
         [](auto& d) {
             // Each text is within the limit for one string; together they take 90000 bytes, too
             // many for one segment.
             for (int k = 1; k <= 3; ++k) d.strings[k] = std::string(30000, 'x');
             d.farStrings = {1, 2, 3};
         },
         true},
        {"word 2 set in memory form", [](auto& d) { d.words[2] = 1; }, true},
        {"word 3 set in memory form", [](auto& d) { d.words[3] = 1; }, true},
    };
    for (const Case& c : cases) {
        DoorInterfaceDescription description;
        c.change(description);
        if (c.memoryForm) {
            EXPECT_THROW(doorMemoryImage(description, {}), std::invalid_argument) << c.label;
        } else {
            EXPECT_THROW(doorApiFile(description), std::invalid_argument) << c.label;
        }
    }
    // The last numbers that fit: the words take 65534 bytes, and 10922 entries with a text of one
    // byte take 65533.
    DoorInterfaceDescription largest;
    largest.words[32767] = 1;
    largest.strings[10921] = "x";
    EXPECT_NO_THROW(doorApiFile(largest));
}

TEST(DoorApiWriter, RefusesOverlappingRegionsInMemory) {
    DoorInterfaceDescription description;
    description.strings = {{0, "text"}};
    DoorMemoryLayout layout;
    layout.stringTableSegment = layout.wordTableSegment;
    EXPECT_THROW(doorMemoryImage(description, layout), std::invalid_argument);
    // One segment further is 16 bytes further. The word table takes 6 bytes even with no word
    // given, since words 2 and 3 hold segments.
    layout.stringTableSegment = static_cast<std::uint16_t>(layout.wordTableSegment + 1);
    EXPECT_NO_THROW(doorMemoryImage(description, layout)) << "a word table of three words fits one paragraph";
}

}  // namespace
}  // namespace vkfreq::kit
