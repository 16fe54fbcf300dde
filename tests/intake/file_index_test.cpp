#include "intake/file_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "intake_board.h"
#include "kit/file_index_builder.h"
#include "platform/instrumented_host.h"
#include "session/text.h"

namespace vkfreq {
namespace {

using kit::IndexedDirectory;
using platform::InstrumentedHost;
using testing::IntakeBoard;

TEST(IndexKey, PlacesBaseAndExtension) {
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"README", "README     "},  // no dot: the name and blanks
        {"FILE.ZIP", "FILE    ZIP"},      {"A.B", "A       B  "},
        {"ABCDEFGHIJ.K", "ABCDEFGHKJ "},  // the extension overwrites position 9 only
        {"ABCDEFGHIJKLM", "ABCDEFGHIJK"}, {"A.B.C", "A       B.C"},  // everything after the first dot
        {".ZIP", "        ZIP"},          {"", "           "},
    };
    for (const Case& c : cases) EXPECT_EQ(indexKey(c.name), c.key) << c.name;
}

TEST(LetterBucket, SortsFirstCharactersIntoTheTwentySevenBuckets) {
    struct Case {
        const char* name;
        int bucket;
    } cases[] = {
        {"", 0},   {"1.TXT", 0}, {"@X", 0},  {"A", 1},     {"MAP", 13},
        {"Z", 26}, {"[", 26},    {"_X", 26}, {"\xe9", 26},
    };
    for (const Case& c : cases) EXPECT_EQ(letterBucket(c.name), c.bucket) << c.name;
}

class FileIndexLookup : public ::testing::Test {
protected:
    IntakeBoard board;
    InstrumentedHost host{board.disk};

    void writeIndex(const std::vector<IndexedDirectory>& directories) {
        board.write("FILES.IDX", kit::buildFileIndex(directories));
    }
    std::optional<std::string> lookup(std::string_view name) {
        host.resetCounts();
        return lookupInIndex(host, "FILES.IDX", name);
    }
    void patch(std::size_t offset, std::string_view bytes) {
        std::string index = board.read("FILES.IDX");
        index.replace(offset, bytes.size(), bytes);
        board.write("FILES.IDX", index);
    }
};

TEST_F(FileIndexLookup, FindsEveryIndexedNameInItsDirectory) {
    std::vector<IndexedDirectory> directories = {
        {"C:\\DL\\ONE\\", {"ZEBRA.ZIP", "apple.txt", "1STFILE", "_UNDER.DOC", "MID.ARJ"}},
        {"/srv/dl/two/", {"BANANA.LZH", "AARDVARK.A", "9.9", "~TILDE", "ZULU"}},
        {"D:\\", {"\x80HIGH.BIN", "CHERRY", "B"}},
    };
    for (char letter = 'A'; letter <= 'Y'; letter += 3) {
        for (int n = 0; n < 40; ++n)
            directories[2].fileNames.push_back(std::string(1, letter) + std::to_string(n));
    }
    writeIndex(directories);
    for (const IndexedDirectory& directory : directories) {
        for (const std::string& name : directory.fileNames) {
            EXPECT_EQ(lookup(upperCase(name)), directory.directory) << name;
        }
    }
    for (const char* absent : {"APPLE.TX", "A", "0", "ZZZ", "Y40", "_", "\xff"}) {
        EXPECT_EQ(lookup(absent), std::nullopt) << absent;
    }
}

// Entries 1 to 5 and the key of entry 2: entries 3, 1 and 2 are read.
TEST_F(FileIndexLookup, ProbesByBinarySearch) {
    writeIndex({{"DL/", {"A1", "A2", "A3", "A4", "A5"}}});
    EXPECT_EQ(lookup("A2"), "DL/");
    EXPECT_EQ(host.counts().reads, 1 + 3 + 1);
    EXPECT_EQ(host.counts().opens, 1);
    EXPECT_EQ(host.counts().closes, 1);
}

TEST_F(FileIndexLookup, ReadsNoEntryForALetterWithoutNames) {
    writeIndex({{"DL/", {"A1", "C1"}}});
    EXPECT_EQ(lookup("B1"), std::nullopt);
    EXPECT_EQ(host.counts().reads, 1);

    writeIndex({});
    EXPECT_EQ(lookup("1.TXT"), std::nullopt);  // no names: lo 1, hi 0, midpoint 0
    EXPECT_EQ(host.counts().reads, 1);
}

TEST_F(FileIndexLookup, SearchesNamesAfterZFromTheFirstZEntry) {
    writeIndex({{"DL/", {"A1", "_X"}}});
    EXPECT_EQ(lookup("_X"), "DL/");  // the builder lets Z's start cover them
    patch(file_index::kLetterStartOffset + 2 * 25, std::string(2, '\0'));
    EXPECT_EQ(lookup("_X"), std::nullopt);
}

TEST_F(FileIndexLookup, KeepsTheUnsignedMeaningOfLargeHeaderWords) {
    IndexedDirectory many{"BIG/", {}};
    for (int n = 0; n < 40000; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "N%05d", n);
        many.fileNames.emplace_back(name);
    }
    IndexedDirectory last{"LAST/", {"Z0", "Z1", "Z2", "ZZ"}};
    writeIndex({many, last});
    EXPECT_EQ(lookup("Z1"), "LAST/");
    EXPECT_EQ(lookup("ZZ"), "LAST/");
    EXPECT_EQ(lookup("N39999"), "BIG/");
}

TEST_F(FileIndexLookup, GivesNoHitForEntriesThatCannotBeUsed) {
    writeIndex({{"DL/", {"A1", "A2", "A3"}}, {"XX/", {"B1"}}});
    const auto entry2 = static_cast<std::size_t>(file_index::nameEntryOffset(2));
    const auto paths = static_cast<std::size_t>(file_index::pathEntryOffset(4, 0));
    std::string index = board.read("FILES.IDX");

    patch(entry2 + file_index::kPathNumberOffset, "\xff\xff");  // a negative path number
    EXPECT_EQ(lookup("A2"), std::nullopt);
    EXPECT_EQ(lookup("A1"), "DL/");

    board.write("FILES.IDX", index.substr(0, entry2 + 5));  // name entry 2 read short
    EXPECT_EQ(lookup("A2"), std::nullopt);
    EXPECT_EQ(lookup("A1"), std::nullopt);  // its probe passes entry 2 first

    board.write("FILES.IDX", index.substr(0, paths + 2 * 64 + 2));  // path entry 2 read short
    EXPECT_EQ(lookup("B1"), "XX");
    EXPECT_EQ(lookup("A3"), "DL/");

    board.write("FILES.IDX", index);
    patch(paths + 64, std::string(64, '\0'));  // an empty directory: not the current one
    EXPECT_EQ(lookup("A1"), std::nullopt);
    EXPECT_EQ(lookup("B1"), "XX/");

    EXPECT_EQ(lookupInIndex(host, "MISSING.IDX", "A1"), std::nullopt);
}

// Any bytes at all: every lookup ends after a few reads with at most a path
// entry's worth of directory.
TEST_F(FileIndexLookup, EndsOnHostileIndexes) {
    std::mt19937 random(20240611);
    const char* names[] = {"A", "M5", "ZZZZZZZZ.ZZZ", "_", "1", "\xff"};
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 2000, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        board.write("FILES.IDX", bytes);
        for (const char* name : names) {
            std::optional<std::string> directory = lookup(name);
            EXPECT_LE(host.counts().reads, 40);
            if (directory) {
                EXPECT_LE(directory->size(), file_index::kPathEntrySize);
            }
        }
    }
}

}  // namespace
}  // namespace vkfreq
