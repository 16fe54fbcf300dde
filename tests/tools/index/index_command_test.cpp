// vkboard index: what it builds is what vkfreq's own lookup finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/command.h"
#include "intake/file_index.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

// Builds name indexes by running the index command inside a temporary directory, then reads them
// back with the lookup that requests use. A test lays out its files first, calls runToolCommand,
// checks the status and messages, and hands the finished index to expectFound. Where the command
// must refuse, the tests expect an exception and no output file. The fixture makes the temporary
// directory the current one, so relative names such as ALL.IDX and dl/main resolve inside it.
class IndexCommand : public ::testing::Test {
protected:
    // Each file's content is its own name, so its size is the length of that name: file.zip holds
    // 8 bytes. The check of recorded sizes in the extended kind relies on this.
    void files(const std::string& directory, std::initializer_list<const char*> names) {
        for (const char* name : names) temp.write(directory + "/" + name, name);
    }

    // Every name is found through the index, in the directory it lies in, by
    // the upper-case name a request is searched with.
    void expectFound(const std::string& index, const std::string& directory,
                     std::initializer_list<const char*> names) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            const std::optional<std::string> hit = lookupInIndex(host, index, upperCase(name));
            // ASSERT leaves this helper when the lookup finds nothing, so the next line never
            // dereferences an empty optional. It ends the helper only, not the test that called
            // it.
            ASSERT_EQ(hit, directory);
            // The names are joined without a separator, so the directory kept in the index has to
            // end in one. The upper-case name must also reach a file stored in lower case.
            EXPECT_TRUE(host.fileExists(*hit + upperCase(name)));
        }
    }

    TempDir temp;
    // Initialized from temp, so temp has to stay declared above it. Members are destroyed in
    // reverse order, which ends inTemp before temp.
    ScopedWorkingDirectory inTemp{temp.path()};
    testing::SystemHost host;
};

TEST_F(IndexCommand, EveryFileOfEveryDirectoryIsFoundByTheLookupInEitherKind) {
    // First characters before "A", of one letter, "Z" and after it, and
    // names in lower case on the host. Each file holds its own name.
    const std::initializer_list<const char*> main = {"file.zip", "1ST.TXT", "A",
                                                     "ZULU.ARC", "B.C",     "longname.txt"};
    const std::initializer_list<const char*> games = {"_LAST.ZIP", "DOOM.EXE", "a.b", "MID"};
    files("dl/main", main);
    files("dl/games", games);
    temp.write("dl/main/SUB/NESTED.TXT", "x");

    // Both rounds write the same ALL.IDX, so the second also shows that an existing index is
    // replaced by one of the other kind. The index lies outside the two indexed directories and
    // does not change their counts.
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "standard");
        std::vector<std::string> arguments = {"ALL.IDX", "dl/main", "DL\\GAMES\\"};
        if (extended)
            arguments.emplace_back("--extended");
        const ToolOutput run = runToolCommand("index", arguments);

        EXPECT_EQ(run.status, tool::kExitOk);
        EXPECT_EQ(run.out, "");
        // Directories are reported as written, with a separator added where it is missing: dl/main
        // becomes dl/main/, while the second one keeps its own backslash. The total is 6 + 4 = 10
        // names.
        EXPECT_EQ(
            run.err,
            std::string("dl/main/: 6 files\nDL\\GAMES\\: 4 files\nALL.IDX: 10 names from 2 directories") +
                (extended ? ", of the extended kind\n" : "\n"));
        expectFound("ALL.IDX", "dl/main/", main);
        expectFound("ALL.IDX", "DL\\GAMES\\", games);
        // SUB is a directory and NESTED.TXT lies inside it. Subdirectories are neither indexed as
        // names nor descended into, so dl/main counts 6.
        for (const char* absent : {"SUB", "NESTED.TXT"}) {
            EXPECT_EQ(lookupInIndex(host, "ALL.IDX", absent), std::nullopt) << absent;
        }

        const std::string index = temp.read("ALL.IDX");
        const file_index::Layout& layout = file_index::layoutOf(index);
        // Fatal on a mismatch, because the offsets used below are computed from this layout.
        ASSERT_EQ(layout.kind, extended ? file_index::IndexKind::extended : file_index::IndexKind::standard);
        if (!extended)
            continue;
        // The extended kind records each file's size: here the length of its name.
        std::map<std::string, std::size_t> sizes;
        // Keyed by the form in which the index stores a name, so the bytes read from an entry can
        // be looked up directly.
        for (const auto* set : {&main, &games}) {
            for (const char* name : *set) sizes[indexKey(upperCase(name))] = std::string_view(name).size();
        }
        // Name entries are numbered from 1, so the ten names are entries 1 to 10.
        for (std::int64_t m = 1; m <= 10; ++m) {
            const auto entry = static_cast<std::size_t>(layout.nameEntryOffset(m));
            const std::string key = index.substr(entry, file_index::kKeyWidth);
            // The stored size unpacks as a signed number and is cast to unsigned to compare with a
            // length. sizes.at throws on a key that belongs to none of the ten files, which fails
            // the test too.
            EXPECT_EQ(static_cast<std::uint32_t>(unpackInt32(
                          index.substr(entry + file_index::kFileSizeOffset, file_index::kFileSizeWidth))),
                      sizes.at(key))
                << key;
        }
    }
}

TEST_F(IndexCommand, ReadsDosNamesThroughTheDrivesAndKeepsThemAsWritten) {
    // Drive C stands for the temporary directory, so C:\DL\ALL.IDX lands in its dl directory
    // although the case differs.
    ScopedEnvironment driveC("VKFREQ_DRIVE_C", temp.path().string());
    files("dl/main", {"a.zip"});

    const ToolOutput run = runToolCommand("index", {"C:\\DL\\ALL.IDX", "C:\\Dl\\Main"});

    EXPECT_EQ(run.err, "C:\\Dl\\Main\\: 1 file\nC:\\DL\\ALL.IDX: 1 name from 1 directory\n");
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "dl/ALL.IDX")) << "the index lands in the existing dl";
    expectFound("C:\\DL\\ALL.IDX", "C:\\Dl\\Main\\", {"a.zip"});
}

// message is a fragment: the test searches for it inside the exception's text instead of comparing
// the whole.
struct RefusalCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string message;
};

TEST_F(IndexCommand, RefusesWhatAnIndexCannotHoldAndWritesNothing) {
    files("dl/main", {"A.ZIP"});
    // "dl/" and 61 letters make 64 bytes; the separator added at the end makes 65, one more than
    // an index entry can hold.
    const std::string deep = "dl/" + std::string(61, 'd');
    files(deep, {"A.ZIP"});

    const std::vector<RefusalCase> cases = {
        {"a directory of 65 bytes with its separator",
         {"X.IDX", deep},
         "an indexed directory must be 1 to 64 characters"},
        {"a directory of 65 bytes in the extended kind too",
         {"X.IDX", deep, "--extended"},
         "an indexed directory must be 1 to 64 characters"},
        {"a directory that is not there",
         {"X.IDX", "dl/main", "dl/none"},
         "cannot read the directory dl/none"},
        {"no directory", {"X.IDX"}, "expects OUT and at least one DIR"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            runToolCommand("index", c.arguments);
            // Reached only when the command returns normally. It records the failure without
            // throwing, so the file check below still runs.
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
        }
        // The cases share one directory, so an index left by one case would fail the later ones as
        // well.
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "X.IDX"));
    }
}

TEST_F(IndexCommand, SkipsNamesTheIndexCannotHoldAndWritesTheRest) {
    files("dl/main", {"A.ZIP"});
    // Only B.ZIP fits 8 + 3 characters: the others have two dots, a base name of 9 characters and
    // an extension of 4.
    files("dl/long", {"ARCHIVE.TAR.GZ", "B.ZIP", "LONGNAME1.TXT", "C.HTML"});

    const ToolOutput run = runToolCommand("index", {"X.IDX", "dl/main", "dl/long"});

    // Skipped names make the run end with warnings instead of an exception, and the index is still
    // written with the rest.
    EXPECT_EQ(run.status, tool::kExitWarnings);
    for (const char* skipped : {"ARCHIVE.TAR.GZ", "C.HTML", "LONGNAME1.TXT"}) {
        EXPECT_NE(run.err.find("vkboard index: dl/long/: skipped \"" + std::string(skipped) +
                               "\": not a file name"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(lookupInIndex(host, "X.IDX", skipped), std::nullopt) << skipped;
    }
    EXPECT_NE(run.err.find("X.IDX: 2 names from 2 directories, 3 names skipped\n"), std::string::npos)
        << run.err;
    expectFound("X.IDX", "dl/main/", {"A.ZIP"});
    expectFound("X.IDX", "dl/long/", {"B.ZIP"});
}

#ifndef _WIN32
// Windows holds no name with bytes below 32.
TEST_F(IndexCommand, ItsWarningsShowTheBytesOfANameEscaped) {
    // The escape \x07 ends at the hyphen, which is no hex digit. The name is too long for the
    // index, so it shows up in a warning.
    files("dl/main", {"A.ZIP", "\x1b]0;owned\x07-long-name.zip"});
    const ToolOutput run = runToolCommand("index", {"X.IDX", "dl/main"});
    EXPECT_EQ(run.status, tool::kExitWarnings);
    EXPECT_TRUE(onlyPrintable(run.err)) << run.err;
    EXPECT_NE(run.err.find("skipped \"\\x1B]0;owned\\x07-long-name.zip\""), std::string::npos) << run.err;
}
#endif

TEST_F(IndexCommand, RefusesMoreNamesThanTheHeaderCanCount) {
    // The directory is not too large alone; named eight times, in either
    // case, its names are one too many. (Few files keep the test quick under
    // Wine, where creating a file scans its whole directory.)
    constexpr std::uint32_t kTimesNamed = 8;
    std::filesystem::create_directories(temp.path() / "dl");
    // 65536 / 8 = 8192 files, F0 to F8191, short enough to be valid names. Counted once for each
    // of the 8 times the directory is named, they make 65536, one over the limit.
    for (std::uint32_t i = 0; i < (file_index::kStandard.maxNames + 1) / kTimesNamed; ++i) {
        // The unnamed stream creates an empty file and closes it at once, so no handles pile up
        // over the loop.
        std::ofstream(temp.path() / "dl" / ("F" + std::to_string(i)));
    }
    std::vector<std::string> arguments = {"X.IDX"};
    for (std::uint32_t i = 0; i < kTimesNamed; ++i) arguments.push_back(i % 2 == 0 ? "dl" : "DL");
    try {
        runToolCommand("index", arguments);
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& refusal) {
        // Compares the whole message, including the advice to use the other kind.
        EXPECT_STREQ(
            refusal.what(),
            "an index holds at most 65535 names, not 65536: build it with --extended, whose counts have "
            "4 bytes");
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "X.IDX"));
}

}  // namespace
}  // namespace vkfreq::testing
