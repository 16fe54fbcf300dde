#include "intake/file_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "intake_board.h"
#include "kit/file_index_builder.h"
#include "support/recording_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using kit::IndexedDirectory;
using testing::IntakeBoard;
using testing::RecordingHost;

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

// Every lookup test runs on both kinds: the same algorithm over each layout.
class FileIndexLookup : public ::testing::TestWithParam<file_index::IndexKind> {
protected:
    IntakeBoard board;
    RecordingHost host{board.disk};
    const file_index::Layout& layout =
        GetParam() == file_index::IndexKind::extended ? file_index::kExtended : file_index::kStandard;

    void writeIndex(const std::vector<IndexedDirectory>& directories) {
        board.write("FILES.IDX", kit::buildFileIndex(directories, GetParam()));
    }
    std::optional<std::string> lookup(std::string_view name) {
        host.clear();
        return lookupInIndex(host, "FILES.IDX", name);
    }
    void patch(std::size_t offset, std::string_view bytes) {
        std::string index = board.read("FILES.IDX");
        index.replace(offset, bytes.size(), bytes);
        board.write("FILES.IDX", index);
    }
    std::size_t entryOffset(std::int64_t number) const {
        return static_cast<std::size_t>(layout.nameEntryOffset(number));
    }
    std::size_t pathOffset(std::int64_t nameCount, std::int64_t number) const {
        return static_cast<std::size_t>(layout.pathEntryOffset(nameCount, number));
    }
};

INSTANTIATE_TEST_SUITE_P(BothKinds, FileIndexLookup,
                         ::testing::Values(file_index::IndexKind::standard, file_index::IndexKind::extended),
                         [](const auto& kind) {
                             return kind.param == file_index::IndexKind::extended ? "Extended" : "Standard";
                         });

TEST_P(FileIndexLookup, FindsEveryIndexedNameInItsDirectory) {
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

// The first and the last name of every bucket, from before "A" to after
// "Z", with letters that hold no name between them: the search bounds of
// each bucket reach exactly its own names and the next bucket's first.
TEST_P(FileIndexLookup, FindsTheNamesAtTheEdgesOfEveryBucket) {
    IndexedDirectory edges{"EDGES/", {"!FIRST", "9LAST", "_AFTER", "~LAST"}};
    for (char letter = 'A'; letter <= 'Z'; letter += 2) {
        edges.fileNames.push_back(std::string(1, letter));
        edges.fileNames.push_back(std::string(1, letter) + "MIDDLE");
        edges.fileNames.push_back(std::string(1, letter) + "ZZZZZZZ.ZZZ");
    }
    writeIndex({edges});
    for (const std::string& name : edges.fileNames) EXPECT_EQ(lookup(name), "EDGES/") << name;
    // Just outside the edges: before the first, after the last, and in the
    // letters without names (where no entry is read).
    for (const char* absent : {" ", "9LASU", "AZZZZZZZ.ZZ[", "B", "BZZ", "Z", "\xff"}) {
        EXPECT_EQ(lookup(absent), std::nullopt) << absent;
    }
}

// Entries 1 to 5 and the key of entry 2: entries 3, 1 and 2 are read, after
// the one header read that also gives the kind.
TEST_P(FileIndexLookup, ProbesByBinarySearch) {
    writeIndex({{"DL/", {"A1", "A2", "A3", "A4", "A5"}}});
    EXPECT_EQ(lookup("A2"), "DL/");
    EXPECT_EQ(host.count(testing::Operation::Kind::read), 1 + 3 + 1);
    EXPECT_EQ(host.count(testing::Operation::Kind::open), 1);
    EXPECT_EQ(host.count(testing::Operation::Kind::close), 1);
}

TEST_P(FileIndexLookup, ReadsNoEntryForALetterWithoutNames) {
    writeIndex({{"DL/", {"A1", "C1"}}});
    EXPECT_EQ(lookup("B1"), std::nullopt);
    EXPECT_EQ(host.count(testing::Operation::Kind::read), 1);

    writeIndex({});
    EXPECT_EQ(lookup("1.TXT"), std::nullopt);  // no names: lo 1, hi 0, midpoint 0
    EXPECT_EQ(host.count(testing::Operation::Kind::read), 1);
}

TEST_P(FileIndexLookup, SearchesNamesAfterZFromTheFirstZEntry) {
    writeIndex({{"DL/", {"A1", "_X"}}});
    EXPECT_EQ(lookup("_X"), "DL/");  // the builder lets Z's start cover them
    patch(layout.letterStartOffset(26), std::string(layout.countWidth, '\0'));
    EXPECT_EQ(lookup("_X"), std::nullopt);
}

// Above 32767 in the standard kind's words, above 65535 in the extended
// kind's: counts and entry numbers keep their unsigned meaning.
TEST_P(FileIndexLookup, KeepsTheUnsignedMeaningOfLargeHeaderCounts) {
    IndexedDirectory many{"BIG/", {}};
    const int names = GetParam() == file_index::IndexKind::extended ? 70000 : 40000;
    for (int n = 0; n < names; ++n) {
        char name[12];
        std::snprintf(name, sizeof name, "N%05d", n);
        many.fileNames.emplace_back(name);
    }
    IndexedDirectory last{"LAST/", {"Z0", "Z1", "Z2", "ZZ"}};
    writeIndex({many, last});
    EXPECT_EQ(lookup("Z1"), "LAST/");
    EXPECT_EQ(lookup("ZZ"), "LAST/");
    EXPECT_EQ(lookup("N" + std::to_string(names - 1)), "BIG/");
}

TEST_P(FileIndexLookup, GivesNoHitForEntriesThatCannotBeUsed) {
    writeIndex({{"DL/", {"A1", "A2", "A3"}}, {"XX/", {"B1"}}});
    const std::size_t entry2 = entryOffset(2);
    const std::size_t paths = pathOffset(4, 0);
    std::string index = board.read("FILES.IDX");

    patch(entry2 + file_index::kPathNumberOffset, std::string(layout.pathNumberWidth, '\xff'));  // -1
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

// An index cut anywhere: a name whose entry is cut is not found, one whose
// path entry is cut gives the bytes that are left, and no lookup reads more
// than the header, its probes and a path.
TEST_P(FileIndexLookup, FindsOnlyWhatATruncatedIndexStillHolds) {
    const std::vector<std::string> names = {"A1", "A2", "B1", "M1", "M2", "M3", "Z1"};
    writeIndex({{"DL/", names}});
    const std::string index = board.read("FILES.IDX");
    const auto count = static_cast<std::int64_t>(names.size());
    const std::size_t directoryEnd = pathOffset(count, 1) + 3;
    for (std::size_t length = 0; length < index.size(); ++length) {
        board.write("FILES.IDX", index.substr(0, length));
        for (std::int64_t m = 1; m <= count; ++m) {
            const std::string& name = names[static_cast<std::size_t>(m - 1)];
            SCOPED_TRACE(name + " in " + std::to_string(length) + " bytes");
            const std::optional<std::string> directory = lookup(name);
            EXPECT_LE(host.count(testing::Operation::Kind::read), 1 + 3 + 1);
            if (length < entryOffset(m + 1)) {
                EXPECT_EQ(directory, std::nullopt);
            } else if (length >= directoryEnd) {
                EXPECT_EQ(directory, "DL/");
            } else if (directory) {
                EXPECT_TRUE(directory->size() < 3 && std::string_view("DL/").starts_with(*directory));
            }
        }
    }
}

// Byte 127 alone picks the layout: 1 on an index written in the standard
// kind makes every lookup miss, and so does 0 on one of the extended kind;
// any other value is the standard kind.
TEST_P(FileIndexLookup, TakesTheKindFromByte127) {
    const std::vector<std::string> names = {"ARCHIVE.ZIP", "BACKUP.ZIP", "OLDNEWS.TXT", "_OLD.ZIP"};
    writeIndex({{"DL/", names}});
    const bool extended = GetParam() == file_index::IndexKind::extended;
    for (char kind : {'\0', '\1', '\2', '\xff'}) {
        SCOPED_TRACE(static_cast<int>(kind));
        patch(file_index::kKindOffset, std::string(1, kind));
        const bool readAsWritten = extended == (kind == file_index::kExtendedKindMark);
        for (const std::string& name : names) {
            EXPECT_EQ(lookup(name), readAsWritten ? std::optional<std::string>("DL/") : std::nullopt) << name;
        }
    }
}

// Any bytes at all: every lookup ends after a few reads with at most a path
// entry's worth of directory.
TEST_P(FileIndexLookup, EndsOnHostileIndexes) {
    std::mt19937 random(20240611);
    const char* names[] = {"A", "M5", "ZZZZZZZZ.ZZZ", "_", "1", "\xff"};
    // The header, a path, and twice the probes that halving the widest range
    // of counts takes.
    const auto mostReads = static_cast<int>(2 + 2 * 8 * layout.countWidth);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 2000, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        if (bytes.size() > file_index::kKindOffset)
            bytes[file_index::kKindOffset] = GetParam() == file_index::IndexKind::extended ? 1 : 0;
        board.write("FILES.IDX", bytes);
        for (const char* name : names) {
            std::optional<std::string> directory = lookup(name);
            EXPECT_LE(host.count(testing::Operation::Kind::read), mostReads);
            if (directory) {
                EXPECT_LE(directory->size(), file_index::kPathEntrySize);
            }
        }
    }
}

}  // namespace
}  // namespace vkfreq
