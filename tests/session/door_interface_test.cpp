/*
 * Tests DoorInterface, which serves numbered words and strings from a door program's tables. The
 * tables reach it in three ways: as ready blocks through fromBlocks, from a file through
 * loadInterfaceFile, or from a memory image through locateInterfaceInMemory. The last two return
 * an empty optional when their source cannot be opened. After that fetchWord and fetchString work
 * alike for all three, and bad numbers or cut data give 0 or an empty text instead of an error.
 */
#include "session/door_interface.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/door_interface_writer.h"
#include "support/process_state.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using namespace std::string_literals;
using testing::ScopedEnvironment;
using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Builds one six-byte string table entry: segment, offset and length, 16 bits each, low byte
// first. entry(0, 100, 5) is 00 00 64 00 05 00. The casts keep the bit pattern, so offsets above
// 32767 survive the signed packing.
std::string entry(std::uint16_t segment, std::uint16_t offset, std::int16_t length) {
    return packInt16(static_cast<std::int16_t>(segment)) + packInt16(static_cast<std::int16_t>(offset)) +
           packInt16(length);
}

// Goes straight from a description to blocks, so the string tests need neither a file nor a host.
DoorInterface interfaceOf(const kit::DoorInterfaceDescription& description) {
    return DoorInterface::fromBlocks(kit::doorBlocks(description));
}

// A text of the form "#:n" stands for string n, and links are followed until a text is no link. A
// target that is 0 or negative ends the walk with the link text itself, while a cycle gives an
// empty text.
TEST(DoorInterfaceStrings, FollowLinksAndTrim) {
    kit::DoorInterfaceDescription description;
    // Targets are taken as signed 16-bit numbers. "#:65548" becomes 65548 - 65536 = 12, which
    // leads through entry 12 to "Thirty"; "#:40000" becomes -25536 and stops the walk. &HC is
    // hexadecimal 12. The s suffix on entry 3 keeps the bytes after its NUL.
    description.strings = {
        {1, "#:12"},    {12, "#:30"},    {30, "Thirty  "}, {2, "#:0  "},  {3, "AB  \0X"s},
        {4, "#:5"},     {5, ""},         {6, "#:6"},       {7, "#:8"},    {8, "#:7"},
        {9, "#:-3"},    {10, "#:40000"}, {11, "#:65548"},  {13, "#:abc"}, {14, "  lead  "},
        {15, "#:9000"}, {16, "#:17"},    {17, "#:16"},     {18, "#:16"},  {19, "#:&HC"},
    };
    // These entries are given as segment, offset and length, to reach values that ordinary texts
    // cannot produce. Blocks in file form serve only segment 0, and a length with the top bit set
    // counts as negative.
    description.rawEntries = {
        {20, {0, 0, 0}}, {21, {0, 0, -1}},        {22, {0, 0, static_cast<std::int16_t>(-32768)}},
        {23, {1, 0, 5}}, {24, {0, 65535, 32767}},
    };
    const DoorInterface door = interfaceOf(description);
    struct Case {
        const char* label;
        int index;
        std::string expected;
    };
    const Case cases[] = {
        {"a link to a link", 1, "Thirty"},
        {"a link", 12, "Thirty"},
        {"link 0 is the link text itself, untrimmed", 2, "#:0  "},
        {"cut at the first NUL, then right-trimmed", 3, "AB"},
        {"a link to an empty entry is empty", 4, ""},
        {"a link to itself", 6, ""},
        {"a cycle of two", 7, ""},
        {"a negative link ends the walk", 9, "#:-3"},
        {"a link of 32768 or more ends the walk", 10, "#:40000"},
        {"a link keeps the low 16 bits of its number", 11, "Thirty"},
        {"a link that is no number", 13, "#:abc"},
        {"only trailing blanks are trimmed", 14, "  lead"},
        {"a link past the table", 15, ""},
        {"a cycle entered from outside it", 18, ""},
        {"a hexadecimal link", 19, "Thirty"},
        {"length 0", 20, ""},
        {"negative length", 21, ""},
        {"length 32768", 22, ""},
        {"another segment in file form", 23, ""},
        {"a text beyond the block", 24, ""},
        {"an entry past the table", 5000, ""},
        {"a negative entry number", -1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(door.fetchString(c.index), c.expected) << c.label;
    // With false as second argument the stored bytes come back as they are: no link is followed,
    // nothing is cut at a NUL and no blanks are trimmed.
    EXPECT_EQ(door.fetchString(3, false), "AB  \0X"s);
    EXPECT_EQ(door.fetchString(2, false), "#:0  ");
}

TEST(DoorInterfaceStrings, ReadTheBytesTheEntryNames) {
    // The two entries fill bytes 0 to 11, padding runs to byte 99, and the text occupies bytes 100
    // to 105. Entry 1 asks for 10 bytes from 104, but only two are left.
    std::string table = entry(0, 100, 5) + entry(0, 104, 10);
    table.resize(100, 'x');
    table += "HELLOW";
    const DoorInterface door = DoorInterface::fromBlocks({.stringTable = table});
    EXPECT_EQ(door.fetchString(0), "HELLO");
    EXPECT_EQ(door.fetchString(1), "OW") << "a text is cut at the block's end";
}

TEST(DoorInterfaceStrings, AnEntryCutByTheBlocksEndHasItsMissingBytesZero) {
    // Entry 1 holds segment 0, offset 8 and the low byte of its length, 3.
    const std::string table = entry(0, 0, 0) + "\x00\x00\x08\x00\x03"s;
    const DoorInterface door = DoorInterface::fromBlocks({.stringTable = table});
    // The missing high byte counts as 0, so the length is 3. Offset 8 points into the entry
    // itself, at bytes 8 to 10, which are 08 00 03. Raw mode is needed because the NUL would
    // otherwise cut the text.
    EXPECT_EQ(door.fetchString(1, false), "\x08\x00\x03"s);
}

TEST(DoorInterfaceStrings, LongChainsEndAndLongCyclesStop) {
    constexpr int kLength = 2500;
    kit::DoorInterfaceDescription description;
    // Entries 1 to 2499 each link to the next and end at "END", so a cycle guard must not give up
    // on a chain merely for being long. Entries 2501 to 5000 form a closed ring of 2500 links,
    // entered below at its first entry and near its end.
    for (int k = 1; k < kLength; ++k) description.strings[k] = "#:" + decimalText(k + 1);
    description.strings[kLength] = "END";
    for (int k = kLength + 1; k < 2 * kLength; ++k) description.strings[k] = "#:" + decimalText(k + 1);
    description.strings[2 * kLength] = "#:" + decimalText(kLength + 1);
    const DoorInterface door = interfaceOf(description);
    EXPECT_EQ(door.fetchString(1), "END");
    EXPECT_EQ(door.fetchString(kLength + 1), "");
    EXPECT_EQ(door.fetchString(2 * kLength - 7), "");
}

TEST(DoorInterfaceWords, ComeFromTheWordTableLowByteFirst) {
    // Words are numbered from 1, so word n starts at byte 2 * (n - 1): word 198 at 394 and word
    // 200 at 398. The 400 bytes therefore hold words 1 to 200, and word 0 has no place in the
    // table.
    std::string words(400, '\0');
    words.replace(0, 2, "\x34\x12");
    words.replace(394, 2, "\xff\xff");
    words.replace(398, 2, "\x07\x09");
    // Word 200 is cut by the block's end: its low byte only.
    const DoorInterface door = DoorInterface::fromBlocks({.wordTable = words.substr(0, 399)});
    EXPECT_EQ(door.fetchWord(1), 0x1234);
    EXPECT_EQ(door.fetchWord(198), 0xffff);
    EXPECT_EQ(door.fetchWord(200), 0x0007);
    EXPECT_EQ(door.fetchWord(0), 0);
    EXPECT_EQ(door.fetchWord(-1), 0);
    EXPECT_EQ(door.fetchWord(1000), 0);
    EXPECT_EQ(DoorInterface::fromBlocks({.wordTable = words}).fetchWord(200), 0x0907);
}

class DoorInterfaceFileTest : public ::testing::Test {
protected:
    // Writes the bytes under the name the loader looks for in the working directory, then loads
    // them through the recording host.
    std::optional<DoorInterface> load(std::string_view bytes) {
        dir.write(std::string(kDoorInterfaceFile), bytes);
        return DoorInterface::loadInterfaceFile(host);
    }

    TempDir dir;
    ScopedWorkingDirectory inDir{dir.path()};
    testing::SystemHost disk;
    testing::RecordingHost host{disk};
};

// The header is 8 bytes: two that do not affect the results, then the three block sizes. String
// offsets count from the start of block 3, so offset 6 is the first byte after the single entry.
TEST_F(DoorInterfaceFileTest, BlocksFollowTheHeaderInOrder) {
    // Sizes 4, 0 and 12: block 1 is bytes 8 to 11, block 3 bytes 12 to 23.
    const std::string file = "\xAA\xBB"s + "\x04\x00\x00\x00\x0c\x00"s + "\x01\x02\x03\x04" + entry(0, 6, 6) +
                             "ABCDEF" + "after the blocks";
    std::optional<DoorInterface> door = load(file);
    ASSERT_TRUE(door);
    EXPECT_EQ(door->source(), DoorInterface::Source::file);
    EXPECT_EQ(door->fetchWord(1), 0x0201);
    EXPECT_EQ(door->fetchWord(2), 0x0403);
    // Word 3 lies past the 4 bytes of block 1 and must not run on into the string table that
    // follows.
    EXPECT_EQ(door->fetchWord(3), 0);
    EXPECT_EQ(door->fetchString(0), "ABCDEF");
    // Entry 1 would be the bytes "ABCDEF" themselves, which give segment 0x4241. That is not
    // segment 0, so the result is empty.
    EXPECT_EQ(door->fetchString(1), "");
}

TEST_F(DoorInterfaceFileTest, ASecondBlockShiftsTheStringTable) {
    kit::DoorInterfaceDescription description;
    description.words = {{106, 3}, {198, 45}};
    description.strings = {{4, "C:\\DOOR\\"}, {294, "JOHN DOE"}};
    // The loader must skip these 300 bytes by the size in the header; otherwise it would take 0x55
    // bytes for string entries.
    description.secondBlock = std::string(300, '\x55');
    std::optional<DoorInterface> door = load(kit::doorApiFile(description));
    ASSERT_TRUE(door);
    EXPECT_EQ(door->fetchWord(106), 3);
    EXPECT_EQ(door->fetchWord(198), 45);
    EXPECT_EQ(door->fetchString(4), "C:\\DOOR\\");
    EXPECT_EQ(door->fetchString(294), "JOHN DOE");
}

TEST_F(DoorInterfaceFileTest, AShortFileReadsItsMissingBytesAsZero) {
    struct Case {
        const char* label;
        std::string bytes;
        std::uint16_t word1;
        std::string string0;
    };
    const std::string sizes = "\x04\x00\x00\x00\x0c\x00"s;
    // Missing bytes count as 0 in the header as well as in the blocks. Half a header thus still
    // loads, and a block cut after the byte 01 gives word 1 the value 0x0001.
    const Case cases[] = {
        {"empty file", "", 0, ""},
        {"half a header", "\x00\x00\x04"s, 0, ""},
        {"header only", "\x00\x00"s + sizes, 0, ""},
        {"block 1 cut after one byte", "\x00\x00"s + sizes + "\x01", 0x0001, ""},
        {"block 3 cut inside its text", "\x00\x00"s + sizes + "\x01\x02\x03\x04" + entry(0, 6, 6) + "ABC",
         0x0201, "ABC"},
        {"sizes far past the end", "\x00\x00\xff\xff\xff\xff\xff\xff"s + "\x01\x02", 0x0201, ""},
    };
    for (const Case& c : cases) {
        std::optional<DoorInterface> door = load(c.bytes);
        ASSERT_TRUE(door) << c.label;
        EXPECT_EQ(door->fetchWord(1), c.word1) << c.label;
        // Word 32767 starts at byte 65532 and string 10000 at byte 60000. Both lie inside blocks
        // of 65535 bytes, so the last case shows that the part the file lacks reads as zero.
        EXPECT_EQ(door->fetchWord(32767), 0) << c.label;
        EXPECT_EQ(door->fetchString(0), c.string0) << c.label;
        EXPECT_EQ(door->fetchString(10000), "") << c.label;
    }
}

TEST_F(DoorInterfaceFileTest, IsReadSharedAndAbsentWhenItCannotBeOpened) {
    dir.write(std::string(kDoorInterfaceFile), kit::doorApiFile({}));
    host.injectFault(1, testing::FaultKind::lockHeld, true);
    EXPECT_TRUE(DoorInterface::loadInterfaceFile(host)) << "a lock held by another process does not matter";
    // The number counts from the host's start, so one more than the operations so far hits the
    // next open.
    host.injectFault(host.fileOperations() + 1, testing::FaultKind::openRefused);
    EXPECT_FALSE(DoorInterface::loadInterfaceFile(host));
    std::filesystem::remove(dir.path() / std::string(kDoorInterfaceFile));
    // Clears the refusal so that the next failure can come only from the removed file.
    host.clearFault();
    EXPECT_FALSE(DoorInterface::loadInterfaceFile(host));
}

class DoorMemoryTest : public ::testing::Test {
protected:
    std::optional<DoorInterface> locate(const kit::DoorInterfaceDescription& description,
                                        const kit::DoorMemoryLayout& layout) {
        // The image file does not exist until this write, so the host must open it during the
        // locate call, not when it is constructed.
        dir.write("memory.img", kit::doorMemoryImage(description, layout));
        return DoorInterface::locateInterfaceInMemory(host, layout.wordTableSegment);
    }

    TempDir dir;
    // Must come after dir, whose path it uses. The variable names the file that stands in for the
    // door's memory.
    ScopedEnvironment image{"VKFREQ_DOOR_MEMORY", dir.file("memory.img")};
    testing::SystemHost host;
};

TEST_F(DoorMemoryTest, FindsTheBlocksThroughTheSegmentsInWordsTwoAndThree) {
    kit::DoorInterfaceDescription description;
    description.words = {{106, 7}, {110, 20}, {198, 0xffff}};
    description.strings = {
        {4, "C:\\DOOR#\\"}, {5, "#:300"}, {300, "C:\\PKT\\ \0junk"s}, {294, "FAR NAME  "}, {372, "#:294"}};
    // Puts the text of string 294 outside the string table's segment. In memory form such a text
    // is served, unlike in file form.
    description.secondBlock = "second";
    description.farStrings = {294};
    std::optional<DoorInterface> door = locate(description, {});
    ASSERT_TRUE(door);
    EXPECT_EQ(door->source(), DoorInterface::Source::memory);
    EXPECT_EQ(door->fetchWord(106), 7);
    EXPECT_EQ(door->fetchWord(110), 20);
    EXPECT_EQ(door->fetchWord(198), 0xffff);
    EXPECT_EQ(door->fetchWord(0), 0);
    // A # inside the text does not make it a link.
    EXPECT_EQ(door->fetchString(4), "C:\\DOOR#\\");
    // String 5 links to string 300, which is cut at its NUL and then loses the trailing blank.
    EXPECT_EQ(door->fetchString(5), "C:\\PKT\\");
    EXPECT_EQ(door->fetchString(294), "FAR NAME") << "a text in another segment";
    EXPECT_EQ(door->fetchString(372), "FAR NAME") << "a link to a text in another segment";
    EXPECT_EQ(door->fetchString(-244), "") << "a negative entry number";
    EXPECT_EQ(door->fetchString(9999), "") << "past the image";
}

TEST_F(DoorMemoryTest, AddressesDoNotWrapAtOneMebibyte) {
    kit::DoorInterfaceDescription description;
    // The second far text starts 32 bytes into segment 0xFFFF, past 1 MiB;
    // wrapped, that address would land in the word table at segment 1.
    description.strings = {{1, std::string(32, 'a')}, {2, "beyond"}};
    description.farStrings = {1, 2};
    description.words = {{106, 0x4141}};
    kit::DoorMemoryLayout layout;
    layout.wordTableSegment = 1;
    // An address is segment * 16 + offset. The second text is at 0xFFFF0 + 32 = 0x100010; wrapped
    // at 1 MiB it would be 0x10, the start of segment 1.
    layout.farTextSegment = 0xffff;
    std::optional<DoorInterface> door = locate(description, layout);
    ASSERT_TRUE(door);
    EXPECT_EQ(door->fetchString(2), "beyond");
}

// The door keeps its blocks while the program runs: what start-up read
// serves every later fetch, whatever became of the host or the image since.
TEST_F(DoorMemoryTest, FetchesFromTheCopyTakenAtStartUp) {
    kit::DoorInterfaceDescription description;
    description.words = {{106, 7}};
    description.strings = {{294, "FAR NAME"}, {5, "C:\\PKT\\"}};
    description.farStrings = {294};
    dir.write("memory.img", kit::doorMemoryImage(description, {}));
    std::optional<DoorInterface> door;
    {
        testing::SystemHost startUp;
        // Must name the same default segment that the image above was built with.
        door = DoorInterface::locateInterfaceInMemory(startUp, kit::DoorMemoryLayout{}.wordTableSegment);
    }
    ASSERT_TRUE(door);
    // Empties the image, so a fetch that went back to it would fail. String 294 lies in another
    // segment, so the copy must cover far texts as well as the tables.
    dir.write("memory.img", "");
    EXPECT_EQ(door->fetchWord(106), 7);
    EXPECT_EQ(door->fetchString(294), "FAR NAME");
    EXPECT_EQ(door->fetchString(5), "C:\\PKT\\");
}

TEST_F(DoorMemoryTest, IsAbsentWhenTheDoorsMemoryCannotBeRead) {
    // First the variable is unset, then it names a file that does not exist. Both must give an
    // empty optional, and the segment number plays no part.
    ScopedEnvironment none{"VKFREQ_DOOR_MEMORY", std::nullopt};
    EXPECT_FALSE(DoorInterface::locateInterfaceInMemory(host, 0x1000));
    ScopedEnvironment missing{"VKFREQ_DOOR_MEMORY", dir.file("missing.img")};
    EXPECT_FALSE(DoorInterface::locateInterfaceInMemory(host, 0x1000));
}

}  // namespace
}  // namespace vkfreq
