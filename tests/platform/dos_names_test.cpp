/*
 * Checks how DOS-style names are split, matched and turned into paths on a POSIX disk. Splitting
 * and wildcard matching are tested on tables of plain strings, without any files. The disk tests
 * build a tree under a temporary directory, map drive C to its "c" subdirectory, and run twice,
 * with directories kept and with directories read each time, expecting the same answers. The last
 * of them compares lookups through held prefixes with lookups of the joined name, which serves as
 * the reference. Files written behind the back of DosNames after a lookup have to be announced
 * through changed() before a kept directory is sure to show them.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/host.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::ScopedEnvironment;
using vkfreq::testing::TempDir;

// Drive C is ready, every other drive is not.
std::string onlyDriveC(char letter) {
    // An empty string is how a drive lookup says that the drive is not ready; split then refuses
    // the name.
    return letter == 'C' ? "/drive/c" : "";
}

// base and components are compared only when namesSomething is true, so refused names leave them
// empty.
struct SplitCase {
    const char* label;
    std::string name;
    bool namesSomething;
    std::string base;
    std::vector<std::string> components;
};

TEST(DosNamesSplit, TakesNamesApartOrRefusesThem) {
    // 77 letters, a backslash and "B" make 79 characters, the longest name accepted. One of the
    // cases appends "C" to reach 80, which must be refused as a whole and not shortened to a
    // different, valid name.
    const std::string at79 = std::string(77, 'a') + "\\B";
    const std::vector<SplitCase> cases = {
        {"drive and backslashes", "C:\\PCB\\X", true, "/drive/c", {"PCB", "X"}},
        {"drive without a leading separator", "C:PCB\\X", true, "/drive/c", {"PCB", "X"}},
        {"drive letter in lower case", "c:\\PCB\\X", true, "/drive/c", {"PCB", "X"}},
        {"slashes and backslashes mixed", "C:/PCB\\sub/X", true, "/drive/c", {"PCB", "sub", "X"}},
        {"empty components skipped", "C:\\DL\\\\A.ZIP", true, "/drive/c", {"DL", "A.ZIP"}},
        {"relative host name", "dl//A.ZIP", true, "", {"dl", "A.ZIP"}},
        {"absolute host name", "/srv/bbs/CNAMES", true, "/", {"srv", "bbs", "CNAMES"}},
        {"leading backslash is the root", "\\srv\\X", true, "/", {"srv", "X"}},
        {"colon after a digit is no drive", "1:X", true, "", {"1:X"}},
        {"bytes of 128 and above are plain", "\xC4X", true, "", {"\xC4X"}},
        {"wildcards kept as written", "C:\\D*\\?.ZIP", true, "/drive/c", {"D*", "?.ZIP"}},
        {"79 characters", at79, true, "", {std::string(77, 'a'), "B"}},
        {"80 characters is not cut", at79 + "C", false, "", {}},
        {"drive without its variable", "E:\\X", false, "", {}},
        {"empty name", "", false, "", {}},
        {"bare drive", "C:", false, "", {}},
        {"drive and a separator", "C:\\", false, "", {}},
        {"bare separator", "\\", false, "", {}},
        {"trailing separator", "C:\\PCB\\", false, "", {}},
        {"tab inside", "A\tB", false, "", {}},
        {"NUL inside", std::string("A\0B", 3), false, "", {}},
        {"byte 31 at the end", "AB\x1f", false, "", {}},
        {"a device name last", "C:\\DL\\AUX", false, "", {}},
        {"a device name before the first dot, in any case", "dl\\com1.tar.gz", false, "", {}},
        {"a device name as a directory", "C:\\CON\\A.ZIP", true, "/drive/c", {"CON", "A.ZIP"}},
        {"no device of number 0", "COM0", true, "", {"COM0"}},
    };
    const DosNames names(onlyDriveC);
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<SplitName> split = names.split(c.name);
        ASSERT_EQ(split.has_value(), c.namesSomething);
        // The assertion above has already settled that a refusal was expected, and a refused name
        // has no parts to read.
        if (!split)
            continue;
        EXPECT_EQ(split->base, c.base);
        EXPECT_EQ(split->components, c.components);
    }
}

TEST(DosNamesSplit, DriveDirectoriesComeFromTheEnvironment) {
    const ScopedEnvironment set("VKFREQ_DRIVE_Q", "/srv/q");
    const ScopedEnvironment empty("VKFREQ_DRIVE_R", "");
    const ScopedEnvironment unset("VKFREQ_DRIVE_S", std::nullopt);
    // Without a lookup function, DosNames takes drive directories from the VKFREQ_DRIVE_
    // variables. The drive letter is folded to upper case first: "q:" finds VKFREQ_DRIVE_Q.
    const DosNames names;
    const std::optional<SplitName> onQ = names.split("q:\\A");
    ASSERT_TRUE(onQ);
    EXPECT_EQ(onQ->base, "/srv/q");
    EXPECT_FALSE(names.split("R:\\A")) << "a drive whose variable is empty is not ready";
    EXPECT_FALSE(names.split("S:\\A"));
}

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// The pattern has to cover the whole name: "A*B*C" fails on "AXBYCZ" because the Z is left over. A
// star must be able to try again: in "*AB" against "AAB" it first takes nothing, fails at the
// second A, then takes one letter and matches. "*.*" also takes names without a dot, while "*.zip"
// still needs its dot.
TEST(DosNamesWildcard, MatchesLikeTheDirectorySearch) {
    const std::vector<WildcardCase> cases = {
        {"*.*", "README", true},
        {"*.*", "A.ZIP", true},
        {"*.*", ".profile", true},
        {"*.ZIP", "a.zip", true},
        {"*.ZIP", "A.ZIPX", false},
        {"*.zip", "ZIP", false},
        {"A?C", "abc", true},
        {"A?C", "AC", false},
        {"A?C", "ABBC", false},
        {"*AB", "AAB", true},
        {"A*B*C", "AXBYC", true},
        {"A*B*C", "AXBYCZ", false},
        {"*", "X", true},
        {"?", "\xC4", true},
        {"\xC4*", "\xE4X", false},
        {"FILE.ZIP", "file.zip", true},
        {"FILE.ZIP", "FILE.ZI", false},
        {"*.Z?P", "f.zip", true},
    };
    for (const WildcardCase& c : cases) {
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
    }
}

// Every lookup on disk gives the same whether the directories looked into
// are kept or read each time.
class DosNamesOnDisk : public ::testing::TestWithParam<bool> {
protected:
    DosNamesOnDisk() {
        // Keeping is switched on before a test's first lookup, so in the kept run no answer comes
        // from the other mode.
        if (GetParam())
            names.keepDirectories();
    }
    std::string drive() const { return temp.file("c"); }
    std::string onDrive(const std::string& relative) const { return drive() + "/" + relative; }

    TempDir temp;
    // The function calls drive(), which reads temp, so temp has to be declared before names. Every
    // letter but C gets an empty string and counts as not ready.
    DosNames names{[this](char letter) { return letter == 'C' ? drive() : std::string(); }};
};

INSTANTIATE_TEST_SUITE_P(Directories, DosNamesOnDisk, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // The returned text becomes part of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return param.param ? "Kept" : "ReadEachTime";
                         });

// The tree holds names that differ in case alone, such as Data and DATA, so this test needs a file
// system that tells them apart. hostPath answers for missing files too, since a name about to be
// created needs a path.
TEST_P(DosNamesOnDisk, LetterCaseFallsBackToTheFirstEntryInByteOrder) {
    temp.write("c/PCB/CNAMES", "x");
    temp.write("c/PCB/Data", "x");
    temp.write("c/PCB/DATA", "x");
    temp.write("c/PCB/readme", "x");
    temp.write("c/PCB/ReadMe", "x");
    temp.write("c/PCB/README", "x");
    temp.write("c/PCB/\xC4X", "x");
    temp.write("c/PCB/A*B", "x");
    temp.write("c/PCB/AXB", "x");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\pcb\\cnames", "PCB/CNAMES"},
        {"C:\\PCB\\Data", "PCB/Data"},                // an exact entry wins over an earlier variant
        {"C:\\PCB\\rEADME", "PCB/README"},            // "README" < "ReadMe" < "readme"
        {"C:\\pcb\\NewFile.Txt", "PCB/NewFile.Txt"},  // nothing there: as written
        {"C:\\nodir\\sub\\X", "nodir/sub/X"},
        {"C:\\PCB\\\xE4x", "PCB/\xE4x"},  // only a-z and A-Z fold
        {"C:\\PCB\\a*b", "PCB/A*B"},      // '*' is a plain character here
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(names.hostPath(name), onDrive(expected)) << name;
    }
    // A host path from the root is a name too, and meets the limit of names.
    const std::string hostForm = drive() + "/pcb/cnames";
    // The expected value follows the length of the temporary path: within kMaxNameLength the name
    // folds to PCB/CNAMES, beyond it the name is refused.
    EXPECT_EQ(names.hostPath(hostForm), hostForm.size() <= platform::kMaxNameLength
                                            ? std::optional(onDrive("PCB/CNAMES"))
                                            : std::nullopt)
        << "host form folds too";
}

TEST_P(DosNamesOnDisk, RelativeNamesStartInTheWorkingDirectory) {
    temp.write("PCB/CNAMES", "x");
    const vkfreq::testing::ScopedWorkingDirectory inTemp(temp.path());
    // The result stays relative, with no "./" or working directory put in front, and still takes
    // the letter case found on disk.
    EXPECT_EQ(names.hostPath("pcb\\cnames"), "PCB/CNAMES");
    EXPECT_EQ(names.matchingFiles("pcb/*"), std::vector<std::string>{"PCB/CNAMES"});
}

// Entries of several kinds share the extension .ZIP, so the type of each entry decides and not its
// name. A symbolic link is judged by what it leads to: E.ZIP counts, F.ZIP does not. In byte order
// "a.zip" follows all the capitals.
TEST_P(DosNamesOnDisk, OnlyRegularFilesMatchInByteOrder) {
    temp.write("c/DL/B.ZIP", "b");
    temp.write("c/DL/a.zip", "a");
    temp.write("c/DL/C.TXT", "c");
    std::filesystem::create_directories(temp.path() / "c/DL/D.ZIP");
    std::filesystem::create_symlink("a.zip", temp.path() / "c/DL/E.ZIP");
    std::filesystem::create_symlink("missing", temp.path() / "c/DL/F.ZIP");
    ASSERT_EQ(::mkfifo(onDrive("DL/G.ZIP").c_str(), 0644), 0);
    // This file would be found by "C:\D?\A.ZIP" if a wildcard were expanded in a directory
    // component, so the empty result expected for that pattern means something.
    temp.write("c/D1/A.ZIP", "a");
    using Paths = std::vector<std::string>;
    const std::vector<std::pair<std::string, Paths>> cases = {
        {"C:\\DL\\*.ZIP", {onDrive("DL/B.ZIP"), onDrive("DL/E.ZIP"), onDrive("DL/a.zip")}},
        {"C:\\dl\\*.*", {onDrive("DL/B.ZIP"), onDrive("DL/C.TXT"), onDrive("DL/E.ZIP"), onDrive("DL/a.zip")}},
        {"C:\\DL\\?.TXT", {onDrive("DL/C.TXT")}},
        {"C:\\DL\\A.ZIP", {onDrive("DL/a.zip")}},
        {"C:\\DL\\E.ZIP", {onDrive("DL/E.ZIP")}},  // through a symbolic link
        {"C:\\DL\\D.ZIP", {}},                     // a directory
        {"C:\\DL\\F.ZIP", {}},                     // a link to nothing
        {"C:\\DL\\G.ZIP", {}},                     // a pipe
        {"C:\\DL\\*.EXE", {}},
        {"C:\\D?\\A.ZIP", {}},  // wildcards count in the last component only
        {"D:\\DL\\*.*", {}},    // drive not ready
    };
    for (const auto& [pattern, expected] : cases) {
        EXPECT_EQ(names.matchingFiles(pattern), expected) << pattern;
        // namesRegularFile must agree with matchingFiles on every pattern: true exactly when the
        // list of matches has at least one entry.
        EXPECT_EQ(names.namesRegularFile(pattern), !expected.empty()) << pattern;
    }
}

// The search tests one name in directory after directory: each test is
// judged on its own, whatever name came before, and a directory too large to
// be read in one piece is read whole.
TEST_P(DosNamesOnDisk, NamesTestedOneAfterAnotherAreEachJudgedAlone) {
    temp.write("c/D1/OTHER.ZIP", "x");
    temp.write("c/D2/game.zip", "x");
    // A file named CON really lies on the disk here, so a false answer for it comes from the rule
    // on device names and not from a missing file.
    temp.write("c/D3/CON", "x");
    temp.write("c/BIG/First.Zip", "x");
    // With First.Zip this makes 3,001 entries. The first and last ones made are both looked up
    // below, so a read that stops after one piece is noticed.
    for (int k = 0; k < 3000; ++k) temp.write("c/BIG/FILE" + std::to_string(k) + ".ZIP", "x");
    // The order of the cases matters: GAME.ZIP is asked in D1, D2 and BIG in turn, so an answer
    // carried over from the directory before would be wrong.
    struct Case {
        const char* name;
        bool exists;
        const char* why;
    } cases[] = {
        {"C:\\D1\\GAME.ZIP", false, "not there"},
        {"C:\\D2\\GAME.ZIP", true, "by the letter-case rule"},
        {"C:\\BIG\\GAME.ZIP", false, "not among 3,001 entries"},
        {"C:D2\\GAME.ZIP", true, "after the drive, without a separator"},
        {"C:\\D2\\GAME.ZI?", true, "a wildcard"},
        {"C:\\D2\\GAME.ZIP", true, "again"},
        {"C:\\BIG\\FIRST.ZIP", true, "the first entry made"},
        {"C:\\BIG\\FILE0.ZIP", true, "exactly"},
        {"C:\\BIG\\FILE2999.ZIP", true, "the last entry made"},
        {"C:\\D3\\CON", false, "a device name names no file"},
        {"C:\\D1\\CON", false, "nor elsewhere"},
        {"C:\\D3\\con.txt", false, "with an extension either"},
        {"C:\\D1\\OTHER.ZIP", true, "exactly"},
        {"C:\\D2\\OTHER.ZIP", false, "not there"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names.namesRegularFile(c.name), c.exists) << c.name << ": " << c.why;
}

// A name tested in a held prefix is found as the prefix and the name joined
// would be, whatever the two hold, and a prefix held before a change of the
// directories finds what the change made.
TEST_P(DosNamesOnDisk, ANameInAHeldPrefixIsTheJoinedName) {
    temp.write("c/DL/game.zip", "x");
    temp.write("c/DL/OTHER.ZIP", "x");
    // Prefix and name are joined with no separator put between them: "C:\DL" and "GAME.ZIP" give
    // "C:\DLGAME.ZIP", which is this file and not the one inside DL.
    temp.write("c/DLGAME.ZIP", "x");
    temp.write("c/DL/SUB/A.ZIP", "x");
    // The prefix is 3 + 70 + 1 = 74 characters. "ABCDE" brings it to 79, which is allowed, and
    // "ABCDEF" to 80, which is refused. Both files are on disk, so the length alone decides.
    const std::string deep = "C:\\" + std::string(70, 'd') + "\\";
    temp.write("c/" + deep.substr(3, 70) + "/ABCDE", "x");
    temp.write("c/" + deep.substr(3, 70) + "/ABCDEF", "x");
    // Later checks pick cases by position: held[0] is the first, held[18] the prefix "C:\NONE\"
    // and held[20] the deep one with "ABCDE". Insert new cases at the end, or change those numbers
    // as well.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\DL\\", "GAME.ZIP"},   {"c:/dl/", "game.zip"},       {"C:\\DL\\", "MISSING.ZIP"},
        {"C:\\DL", "GAME.ZIP"},     {"C:\\D", "L\\GAME.ZIP"},     {"C:\\DL\\", "SUB\\A.ZIP"},
        {"C:\\DL\\", "*.ZIP"},      {"C:\\DL\\", "GAME.ZI?"},     {"C:\\DL\\", "SUB"},
        {"C:\\DL\\", "."},          {"C:\\DL\\", ".."},           {"C:\\DL\\", ""},
        {"C:\\DL\\", "NUL"},        {"C:\\DL\\", "GAME\x01"},     {"C:", "DLGAME.ZIP"},
        {"C:", "DL\\GAME.ZIP"},     {"", "C:\\DL\\GAME.ZIP"},     {"Q:\\DL\\", "GAME.ZIP"},
        {"C:\\NONE\\", "GAME.ZIP"}, {"C:\\D\x01L\\", "GAME.ZIP"}, {deep, "ABCDE"},
        {deep, "ABCDEF"},
    };
    std::vector<int> held;
    std::map<int, std::string> textOf;
    for (const auto& [prefix, name] : cases) {
        held.push_back(names.holdPrefix(prefix));
        // Several cases share a prefix. Mapping each number back to its text works whether a
        // repeated prefix gets a new number or the old one.
        textOf[held.back()] = prefix;
    }
    auto holdsIn = [&](int prefix, std::string_view name) {
        // With a span of one prefix, 0 means that it holds the name; a miss gives the size of the
        // span, here 1.
        return names.firstPrefixHolding(std::span<const int>(&prefix, 1), name) == 0;
    };
    // The second round asks everything again once the first has looked into each prefix, so
    // remembered answers are compared with the joined name too.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const auto& [prefix, name] = cases[k];
            EXPECT_EQ(holdsIn(held[k], name), names.namesRegularFile(prefix + name))
                << prefix << " and " << name;
        }
    }
    EXPECT_TRUE(holdsIn(held[0], "GAME.ZIP"));
    EXPECT_TRUE(holdsIn(held[20], "ABCDE")) << "79 characters in all";
    EXPECT_FALSE(holdsIn(-1, "GAME.ZIP"));
    EXPECT_FALSE(holdsIn(static_cast<int>(held.size()), "GAME.ZIP"));

    // Tested in many prefixes at once, a name is found in the first of them
    // that holds it, in the order given; numbers never given hold nothing.
    std::vector<int> reversed(held.rbegin(), held.rend());
    // The two numbers never given, -1 and 22, go in at positions 3 and 4. They must be passed over
    // yet still count as positions: GAME.ZIP, held by the first prefix of held, is found at
    // position 10 in reversed.
    reversed.insert(reversed.begin() + 3, {-1, static_cast<int>(held.size())});
    for (const std::vector<int>& prefixes : {held, reversed}) {
        for (const std::string name :
             {"GAME.ZIP", "game.zip", "DLGAME.ZIP", "ABCDE", "L\\GAME.ZIP", "*.ZIP", "NONE", "."}) {
            std::size_t first = 0;
            // This plain search in order gives the expected position, and prefixes.size() when no
            // prefix holds the name. The contains check comes first because textOf[] would
            // otherwise add an empty prefix for an unknown number and then test the bare name.
            while (first < prefixes.size() && !(textOf.contains(prefixes[first]) &&
                                                names.namesRegularFile(textOf[prefixes[first]] + name)))
                ++first;
            EXPECT_EQ(names.firstPrefixHolding(prefixes, name), first) << name;
        }
    }

    // A directory made, and told of, is looked into afresh.
    const int none = held[18];
    ASSERT_FALSE(holdsIn(none, "GAME.ZIP"));
    // The write creates the directory NONE as well, without DosNames knowing. The lookup just
    // before may have left its absence remembered, so changed() has to follow before the held
    // number is asked again; the number itself stays valid.
    temp.write("c/NONE/game.zip", "x");
    names.changed(DirectoryChange::anything);
    EXPECT_TRUE(holdsIn(none, "GAME.ZIP"));
}

}  // namespace
}  // namespace vkfreq::platform
