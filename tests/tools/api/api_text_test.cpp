// The text form of VEKTA4.API: how it shows a file, that it writes back the
// same bytes, and that what it writes reads as the original does.
#include "api/api_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/command.h"
#include "kit/door_interface_writer.h"
#include "kit/kit_file.h"
#include "session/door_interface.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"
#include "tools/tool_run.h"

namespace vkfreq::tool {
namespace {

using kit::DoorInterfaceDescription;
using vkfreq::testing::ScopedWorkingDirectory;
using vkfreq::testing::TempDir;

// Checks describeDoorApi, which turns the bytes of a door interface file into text, and
// doorApiFromText, which turns text back into bytes. The bytes come from kit::doorApiFile, which
// lays out a DoorInterfaceDescription, or from word, entry and apiFile, which build a layout by
// hand. A file from the kit must survive the round trip byte for byte; hand-built ones are judged
// by the lines shown and, where written back, by what DoorInterface reads from them. The api
// command is run last, on files in a temporary working directory.
std::string word(std::uint16_t value) {
    return packInt16(static_cast<std::int16_t>(value));
}
// An entry of the string table takes six bytes. Its offset counts from the start of that table,
// entries included, so behind two entries the first free byte is at offset 12.
std::string entry(std::uint16_t segment, std::uint16_t offset, std::int16_t length) {
    return word(segment) + word(offset) + packInt16(length);
}
// A VEKTA4.API whose header announces `sizes`, followed by `blocks` as given.
std::string apiFile(std::uint16_t wordTable, std::uint16_t secondBlock, std::uint16_t stringTable,
                    const std::string& blocks) {
    // The header is four words, eight bytes. The sizes go in as given, unchecked against `blocks`,
    // which lets a case announce more or fewer bytes than it supplies.
    return word(0) + word(wordTable) + word(secondBlock) + word(stringTable) + blocks;
}

// Entry numbers run up to 301, so the string table holds 302 entries of 6 bytes, 1812, plus texts
// of 8, 15 and 5 bytes: the 1840 that the first test expects. The word table reaches to word 198,
// hence its 396 bytes.
DoorInterfaceDescription catalogueDoor() {
    DoorInterfaceDescription door;
    door.leadingWord = 0x1234;
    door.words = {{door::kNodeNumberWord, 1}, {door::kMinutesLeftWord, 65535}};
    door.strings = {{door::kDoorHomeDirString, "C:\\DOOR\\"},
                    {door::kCallerNameString, "JOHN \"J\" DOE\x01\xE9 "},
                    {300, "#:294"}};
    door.rawEntries = {{301, {0x4000, 0, 5}}};
    // The length is given because a plain literal would end at the NUL and the block would lose
    // its third byte.
    door.secondBlock = std::string("AB\0", 3);
    return door;
}

TEST(ApiText, ShowsOneItemALineWithTheCatalogueInComments) {
    EXPECT_EQ(describeDoorApi(kit::doorApiFile(catalogueDoor())),
              "# door interface: word table 396 bytes, second block 3 bytes, string table 1840 bytes\n"
              "leading-word = 4660\n"
              "word 106 = 1  # node number\n"
              "word 198 = 65535  # caller's minutes left; as signed: -1\n"
              "string 4 = \"C:\\\\DOOR\\\\\"  # door home directory; \"#\" stands for the node number\n"
              "string 294 = \"JOHN \\\"J\\\" DOE\\x01\\xE9 \"  # caller's name\n"
              "string 300 = \"#:294\"  # link: reads as \"JOHN \\\"J\\\" DOE\\x01\\xE9\"\n"
              "raw 301 = segment 0x4000 offset 0 length 5  # text in the door's memory, which the file does "
              "not hold\n"
              "second-block = 41 42 00  # AB.\n");
}

struct RoundTripCase {
    const char* label;
    DoorInterfaceDescription door;
};

TEST(ApiText, FilesTheKitWritesComeBackByteForByte) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    std::string longBlock;
    // From 37 on the product passes 255 and the cast keeps its low byte: 37 * 7 = 259 becomes 3.
    for (int byte = 0; byte < 40; ++byte) longBlock += static_cast<char>(byte * 7);
    // Word 200 is 0 and string 40 is empty, yet both must be written out: they make the word table
    // 400 bytes and the string table 41 entries long. Among the raw entries, seven entries take 42
    // bytes and the text "A" one more, so offset 40 with length 30 starts inside the table of 43
    // bytes and runs past its end.
    const std::vector<RoundTripCase> cases = {
        {"the catalogue, a link and a far text", catalogueDoor()},
        {"nothing at all", {}},
        {"a last word of 0 and a last empty entry keep the block sizes",
         {.words = {{3, 7}, {200, 0}}, .strings = {{10, "X"}, {40, ""}}}},
        {"entries whose texts the file does not hold",
         {.strings = {{3, "A"}},
          .rawEntries = {{0, {0, 0, -5}},
                         {1, {0, 7, 0}},
                         {2, {0, 60000, 10}},
                         {5, {0x1234, 16, 3}},
                         {6, {0, 40, 30}}}}},
        {"every byte value in a text", {.strings = {{1, everyByte}}}},
        {"a second block of several lines", {.secondBlock = longBlock}},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes = kit::doorApiFile(c.door);
        const std::string text = describeDoorApi(bytes);
        EXPECT_EQ(text.find("# note:"), std::string::npos) << text;
        EXPECT_EQ(doorApiFromText(text), bytes) << text;
        EXPECT_EQ(describeDoorApi(doorApiFromText(text)), text);
    }
}

struct ForeignFileCase {
    const char* label;
    std::string file;
    std::string shows;  // a line, or part of one, that the text holds
};

// Files laid out as the kit never lays them out: the text may lay them out
// anew, but what it writes must read as the file did.
TEST(ApiText, FilesOfOtherWritersReadTheSameWrittenBack) {
    // Sizes and offsets are worked out by hand. In the first case the entries take bytes 0 to 11,
    // the gap 12 and 13, BB 14 and 15, AAA 16 to 18, which makes 19. The file that ends early
    // announces 4 + 12 bytes and supplies 4, so 12 are missing. In the word table of 3 bytes the
    // last byte alone is the low half of word 2.
    const std::vector<ForeignFileCase> cases = {
        {"texts in another order, with a gap before them",
         apiFile(0, 0, 19, entry(0, 16, 3) + entry(0, 14, 2) + std::string(2, '\0') + "BBAAA"),
         "string 0 = \"AAA\"\nstring 1 = \"BB\"\n"},
        {"two entries sharing one text", apiFile(0, 0, 15, entry(0, 12, 3) + entry(0, 12, 3) + "ABC"),
         "string 1 = \"ABC\""},
        {"a file that ends before its blocks", apiFile(4, 0, 12, word(7) + word(0)),
         "# note: the file ends 12 bytes before its blocks do"},
        {"bytes after the string table", apiFile(2, 0, 6, word(9) + entry(0, 0, 0) + "junk"),
         "# note: 4 bytes after the string table are not read"},
        {"a word table of an odd size", apiFile(3, 0, 0, word(5) + "\x09"), "word 2 = 9"},
        {"a string table ending inside an entry", apiFile(0, 0, 11, entry(0, 0, 0) + std::string(5, '\0')),
         "# note: 5 bytes after the last entry belong to no whole entry"},
        {"a link followed to its text", apiFile(0, 0, 21, entry(0, 12, 5) + entry(0, 17, 4) + "#:1  NAME"),
         "string 0 = \"#:1  \"  # link: reads as \"NAME\""},
    };
    TempDir temp;
    ScopedWorkingDirectory inTemp(temp.path());
    testing::SystemHost host;
    // Both files of a case go through the same name in the working directory, so the original is
    // loaded before the rewritten one takes its place.
    auto load = [&](const std::string& bytes) {
        kit::writeKitFile(host, kDoorInterfaceFile, bytes);
        return DoorInterface::loadInterfaceFile(host);
    };
    for (const ForeignFileCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = describeDoorApi(c.file);
        EXPECT_NE(text.find(c.shows), std::string::npos) << text;
        const std::optional<DoorInterface> original = load(c.file);
        const std::optional<DoorInterface> rewritten = load(doorApiFromText(text));
        ASSERT_TRUE(original && rewritten);
        // Words count from 1, strings from 0. No case has more than two of either, so the loops
        // also compare what is read past the ends of the tables.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(rewritten->fetchWord(n), original->fetchWord(n)) << "word " << n;
        for (int k = 0; k <= 4; ++k) {
            EXPECT_EQ(rewritten->fetchString(k, false), original->fetchString(k, false)) << "string " << k;
            EXPECT_EQ(rewritten->fetchString(k), original->fetchString(k)) << "string " << k;
        }
    }
}

TEST(ApiText, ShowsWhatAnEntryRunningPastTheTableReadsAs) {
    // The table has 9 bytes and the entry takes 6 of them, so only 3 of the 10 bytes it asks for
    // are there, "XY ", and the trailing space is dropped in the reading.
    const std::string file = apiFile(0, 0, 9, entry(0, 6, 10) + "XY ");
    EXPECT_NE(
        describeDoorApi(file).find("raw 0 = segment 0x0000 offset 6 length 10  # text runs past the end of "
                                   "the string table; reads as \"XY\""),
        std::string::npos);
}

TEST(ApiText, ReadsTextWrittenByHand) {
    const std::string text =
        "# written by hand, with CR LF line ends\r\n"
        "\r\n"
        "  word 0x6A = -1   # node\r\n"
        "leading-word=0x10\r\n"
        "string 5 = \"a\\x41\\\\\\\"#no comment\\xe9\"\r\n"
        "raw\t7 = segment 0 offset 0x10 length -1\r\n"
        "second-block = 0a FF\r\n"
        "second-block = 00\r\n"
        "string 9 = \"\"";
    DoorInterfaceDescription expected;
    expected.leadingWord = 16;
    expected.words = {{106, 0xFFFF}};
    expected.strings = {{5, "aA\\\"#no comment\xE9"}, {9, ""}};
    expected.rawEntries = {{7, StringEntry{0, 16, -1}}};
    // The two second-block lines add up in their order, 0a FF and then 00. The length 3 keeps the
    // final NUL.
    expected.secondBlock = std::string("\n\xFF\0", 3);
    EXPECT_EQ(doorApiFromText(text), kit::doorApiFile(expected));
}

struct BadTextCase {
    const char* label;
    std::string text;
    std::string message;
};

TEST(ApiText, RefusesTextItCannotReadWithItsLine) {
    const std::vector<BadTextCase> cases = {
        {"unknown item", "word 1 = 2\nwords 2 = 3",
         "line 2: unknown item \"words\" (items are leading-word, word, string, raw and second-block)"},
        {"no equals sign", "word 1 2", "line 1: expected \"=\""},
        {"a word named twice", "word 1 = 2\n\nword 1 = 3", "line 3: word 1 is given twice (first on line 1)"},
        {"a string and a raw entry of one number", "string 4 = \"A\"\nraw 4 = segment 1 offset 0 length 1",
         "line 2: entry 4 is given twice (first on line 1)"},
        {"the leading word twice", "leading-word = 1\nleading-word = 1",
         "line 2: the leading word is given twice (first on line 1)"},
        {"a word too large", "word 1 = 65536",
         "line 1: a word is a number from -32768 to 65535, not \"65536\""},
        {"a word that is no number", "word x = 1", "line 1: expected the number of the word, not \"x\""},
        {"a text without quotes", "string 1 = ABC", "line 1: expected a text in double quotes"},
        {"a text without its closing quote", "string 1 = \"ABC", "line 1: the text has no closing quote"},
        {"an unknown escape", "string 1 = \"\\n\"",
         "line 1: a backslash in a text begins \\\\, \\\" or \\xHH"},
        {"a short hexadecimal escape", "string 1 = \"\\x4\"", "line 1: a backslash in a text begins"},
        {"a control byte in a text", "string 1 = \"A\tB\"",
         "line 1: a byte below 32 in a text is written \\xHH"},
        {"a raw entry without its length", "raw 1 = segment 1 offset 0", "line 1: expected \"length\""},
        {"a raw length too large", "raw 1 = segment 1 offset 0 length 32768",
         "line 1: a length is a number from -32768 to 32767, not \"32768\""},
        {"a byte of three digits", "second-block = 00 100",
         "line 1: a byte of the second block is two hexadecimal digits, not \"100\""},
        {"an empty second-block line", "second-block =", "line 1: expected the bytes of the second block"},
        {"more after the item", "word 1 = 2 3", "line 1: unexpected \"3\" after the item"},
        {"a word the table cannot hold", "word 40000 = 1",
         "door interface: word 40000 is not in the word table (words count from 1 to 32767)"},
        {"an entry the table cannot hold", "string -1 = \"A\"",
         "door interface: string -1 is not in the string table"},
    };
    for (const BadTextCase& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            doorApiFromText(c.text);
            ADD_FAILURE() << "no refusal";
        } catch (const CommandError& refusal) {
            // Only the start of the message is compared, so a case may give just the part that
            // matters, as the short hexadecimal escape does.
            EXPECT_EQ(std::string(refusal.what()).substr(0, c.message.size()), c.message);
        }
    }
}

// temp must stand before inTemp: members are built in that order, and inTemp needs the path.
// Destruction runs in reverse, so inTemp goes before the directory it was given.
class ApiCommand : public ::testing::Test {
protected:
    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
};

TEST_F(ApiCommand, WritesFromStandardInputAndDumpsTheDoorsFileByDefault) {
    const std::string text = describeDoorApi(kit::doorApiFile(catalogueDoor()));
    const testing::ToolOutput write = testing::runToolCommand("api", {"write", "VEKTA4.API", "-"}, text);
    EXPECT_EQ(write.status, kExitOk);
    EXPECT_EQ(temp.read("VEKTA4.API"), kit::doorApiFile(catalogueDoor()));
    // Without a file name, dump reads VEKTA4.API in the working directory, which the write above
    // has put there.
    const testing::ToolOutput dump = testing::runToolCommand("api", {"dump"});
    EXPECT_EQ(dump.status, kExitOk);
    EXPECT_EQ(dump.out, text);
}

TEST_F(ApiCommand, WritesFromADescriptionFileAndDumpsANamedFile) {
    temp.write("door.txt", "word 106 = 3\n");
    EXPECT_EQ(testing::runToolCommand("api", {"write", "OTHER.API", "door.txt"}).status, kExitOk);
    EXPECT_NE(testing::runToolCommand("api", {"dump", "OTHER.API"}).out.find("word 106 = 3  # node number\n"),
              std::string::npos);
}

}  // namespace
}  // namespace vkfreq::tool
