#include "kit/file_index_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "intake/file_index.h"
#include "support/labelled_cases.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

using namespace file_index;

// The width comes from the layout under test. Two-byte fields are read as signed, which suits the
// small numbers checked through this helper; the count of 65535 further down is read as unsigned.
std::int64_t numberAt(const std::string& bytes, std::int64_t offset, std::size_t width) {
    std::string_view field = std::string_view(bytes).substr(static_cast<std::size_t>(offset), width);
    return width == 2 ? unpackInt16(field) : unpackInt32(field);
}

struct SortedCase {
    const char* label;
    IndexKind kind;
};
using testing::PrintTo;

class SortedIndex : public ::testing::TestWithParam<SortedCase> {};

TEST_P(SortedIndex, SortsTheNamesAndNumbersTheDirectoriesFromOne) {
    const SortedCase& c = GetParam();
    const Layout& layout = c.kind == IndexKind::extended ? kExtended : kStandard;
    // The names arrive unsorted, in mixed case and spread over both directories, so a correct
    // result needs folding, sorting and the right directory number together. Sizes pair with names
    // by position.
    const std::vector<IndexedDirectory> directories = {
        {"C:\\DL\\", {"zulu.zip", "BETA", "1ST.TXT"}, {70000, 2}},  // the third has no size
        {"D:\\X\\", {"ALPHA.A", "BETA.B", "_LAST"}, {3, 4294967295, 5}},
    };
    std::string bytes = buildFileIndex(directories, c.kind);
    // Path entry 0 is not used, so the two directories are entries 1 and 2, and the offset of a
    // third entry is the length of the whole index.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(layout.pathEntryOffset(6, 3)));
    EXPECT_EQ(numberAt(bytes, kNameCountOffset, layout.countWidth), 6);
    EXPECT_EQ(bytes[kKindOffset], c.kind == IndexKind::extended ? 1 : 0);
    // A key is the upper-case base padded to eight characters and the extension padded to three,
    // without the dot. Digits sort before letters and the underscore after them, and BETA precedes
    // BETA.B because a blank sorts before B.
    const char* keys[] = {"1ST     TXT", "ALPHA   A  ", "BETA       ",
                          "BETA    B  ", "ZULU    ZIP", "_LAST      "};
    const std::int64_t paths[] = {1, 2, 1, 2, 1, 2};
    // These follow the sorted order: 1ST.TXT was given no size and gets 0, while ZULU.ZIP keeps
    // its 70000. The largest unsigned 32-bit value survives because the signed field is cast back
    // below.
    const std::uint32_t sizes[] = {0, 3, 2, 4294967295, 70000, 5};
    for (std::size_t m = 1; m <= 6; ++m) {
        SCOPED_TRACE(m);
        auto offset = static_cast<std::size_t>(layout.nameEntryOffset(static_cast<std::int64_t>(m)));
        EXPECT_EQ(bytes.substr(offset, kKeyWidth), keys[m - 1]);
        EXPECT_EQ(
            numberAt(bytes, static_cast<std::int64_t>(offset + kPathNumberOffset), layout.pathNumberWidth),
            paths[m - 1]);
        if (c.kind == IndexKind::extended) {
            EXPECT_EQ(static_cast<std::uint32_t>(
                          unpackInt32(bytes.substr(offset + kFileSizeOffset, kFileSizeWidth))),
                      sizes[m - 1]);
        }
    }
    auto letterStart = [&](char letter) {
        return numberAt(
            bytes,
            static_cast<std::int64_t>(layout.letterStartOffset(static_cast<std::size_t>(letter - 'A' + 1))),
            layout.countWidth);
    };
    // Each slot gives the position, counted from one, of the first name with that letter: 1ST.TXT
    // comes first, so A starts at 2. A letter without names has 0.
    EXPECT_EQ(letterStart('A'), 2);
    EXPECT_EQ(letterStart('B'), 3);
    EXPECT_EQ(letterStart('C'), 0);
    EXPECT_EQ(letterStart('Z'), 5);
    // Between the letter table and the kind byte, nothing.
    const std::size_t tableEnd = layout.letterStartOffset(kLetterCount) + layout.countWidth;
    EXPECT_EQ(bytes.substr(tableEnd, kKindOffset - tableEnd), std::string(kKindOffset - tableEnd, '\0'));
    // Path entry 0 would overlap the last name entry: it is left empty.
    const std::size_t afterNames = static_cast<std::size_t>(layout.nameEntryOffset(7));
    EXPECT_EQ(bytes.substr(afterNames, kPathEntrySize - layout.nameEntrySize),
              std::string(kPathEntrySize - layout.nameEntrySize, '\0'));
    // A path entry is 64 bytes with the directory at its start and NUL bytes after it: 5 + 59
    // here.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(layout.pathEntryOffset(6, 2)), 64),
              fixedWidth("D:\\X\\", 5) + std::string(59, '\0'));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SortedIndex,
                         ::testing::Values(SortedCase{"standard", IndexKind::standard},
                                           SortedCase{"extended", IndexKind::extended}),
                         [](const auto& test) { return testing::caseName(test.param.label); });

// Names after "Z" are found whether or not a name begins with Z itself.
TEST(FileIndexBuilder, EveryNameItAcceptsIsFound) {
    std::mt19937 random(99);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz0123456789_-!#$~^{}\x80\xfe";
    std::vector<IndexedDirectory> directories;
    for (int d = 0; d < 12; ++d) {
        IndexedDirectory directory{"DIR" + std::to_string(d) + "/", {}};
        for (int n = 0; n < 150; ++n) {
            std::string name;
            std::size_t base = random() % 8 + 1, extension = random() % 4;
            for (std::size_t i = 0; i < base; ++i) name += alphabet[random() % alphabet.size()];
            if (extension > 0 || random() % 2)
                name += '.';
            for (std::size_t i = 0; i < extension; ++i) name += alphabet[random() % alphabet.size()];
            directory.fileNames.push_back(name);
        }
        directories.push_back(directory);
    }
    directories.push_back({"NOZ/", {"_ONLY", "~TILDE"}});

    testing::TempDir dir;
    const testing::ScopedWorkingDirectory inDir(dir.path());
    testing::SystemHost host;
    for (const auto& [set, kind] :
         {std::pair(directories, IndexKind::standard), std::pair(directories, IndexKind::extended),
          std::pair(std::vector<IndexedDirectory>{directories.back()}, IndexKind::standard)}) {
        dir.write("FILES.IDX", buildFileIndex(set, kind));
        for (const IndexedDirectory& directory : set) {
            for (const std::string& name : directory.fileNames) {
                std::optional<std::string> found = lookupInIndex(host, "FILES.IDX", upperCase(name));
                ASSERT_TRUE(found.has_value()) << name;
                // The same key may stand in several directories: any of them
                // holds a name of that key.
                bool holds = std::any_of(set.begin(), set.end(), [&](const IndexedDirectory& d) {
                    return d.directory == *found &&
                           std::any_of(d.fileNames.begin(), d.fileNames.end(), [&](const std::string& other) {
                               return indexKey(upperCase(other)) == indexKey(upperCase(name));
                           });
                });
                EXPECT_TRUE(holds) << name << " in " << *found;
            }
        }
    }
}

TEST(FileIndexBuilder, RefusesWhatAnIndexCannotHold) {
    struct Case {
        const char* label;
        std::string directory;
        std::string name;
    } cases[] = {
        {"empty directory", "", "A"},
        {"directory longer than a path entry", std::string(65, 'D'), "A"},
        {"control character in a directory", "D\r/", "A"},
        {"empty name", "D/", ""},
        {"base of nine", "D/", "ABCDEFGHI"},
        {"extension of four", "D/", "A.ABCD"},
        {"no base", "D/", ".ZIP"},
        {"second dot", "D/", "A.B.C"},
        {"blank", "D/", "A B"},
        {"control byte", "D/", std::string("A\0B", 3)},
        {"wildcard", "D/", "A*.ZIP"},
        {"question mark", "D/", "A?.ZIP"},
        {"separator", "D/", "A\\B"},
        {"slash", "D/", "A/B"},
        {"drive", "D/", "C:A"},
    };
    // Each case spoils either the directory or the name and leaves the other valid. The check
    // after the loop takes the longest accepted forms: 64 bytes of directory, a base of eight and
    // an extension of three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(buildFileIndex(std::vector<IndexedDirectory>{{c.directory, {c.name}}}),
                     std::invalid_argument);
    }
    EXPECT_NO_THROW(
        buildFileIndex(std::vector<IndexedDirectory>{{std::string(64, 'D'), {"A.", "ABCDEFGH.XYZ"}}}));
}

// The standard kind's words count at most 65535 names; the extended kind's
// count more.
TEST(FileIndexBuilder, HoldsAtMostTheNamesItsHeaderCounts) {
    IndexedDirectory full{"D/", {}};
    for (std::int64_t n = 0; n < kStandard.maxNames; ++n) {
        char name[9];
        // Zero padding gives each number its own six-character name, from F00000 to F65534, which
        // leaves room in the buffer for the terminator.
        std::snprintf(name, sizeof name, "F%05u", static_cast<unsigned>(n));
        full.fileNames.emplace_back(name);
    }
    std::string bytes = buildFileIndex(std::vector<IndexedDirectory>{full});
    // The count fills its word completely, and a signed read would give -1.
    EXPECT_EQ(unpackUint16(bytes), 65535);
    full.fileNames.emplace_back("ONEMORE");
    EXPECT_THROW(buildFileIndex(std::vector<IndexedDirectory>{full}), std::invalid_argument);

    // The 65536 names just refused by the standard kind are accepted here, because the extended
    // kind's count field is wider.
    EXPECT_EQ(countAt(buildFileIndex(std::vector<IndexedDirectory>{full}, IndexKind::extended),
                      kNameCountOffset, kExtended),
              65536);
}

}  // namespace
}  // namespace vkfreq::kit
