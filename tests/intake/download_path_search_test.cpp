#include "intake/download_path_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "intake/file_index.h"
#include "intake_board.h"
#include "kit/download_path_list_writer.h"
#include "kit/file_index_builder.h"
#include "support/recording_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::indexHitLine;
using testing::IntakeBoard;
using testing::kCallerName;
using testing::kIndexHitLog;
using testing::RecordingHost;

class PathSearch : public ::testing::Test {
protected:
    IntakeBoard board;

    void pathList(const std::vector<std::string>& lines) { board.setConferences({lines}); }
    void index(std::string_view name, const std::vector<kit::IndexedDirectory>& directories) {
        board.write(name, kit::buildFileIndex(directories));
    }
    SearchResult find(std::string_view upperCaseName) { return find(board.disk, upperCaseName); }
    SearchResult find(platform::Host& host, std::string_view upperCaseName) {
        ConferenceFile conferences(host, "CNAMES.@@@");
        PathListLines pathLists;
        return findRequestedFile(host, conferences, pathLists, 0, upperCaseName, kCallerName, "3");
    }
};

TEST_F(PathSearch, TakesTheFirstDirectoryThatHoldsTheFile) {
    pathList({"DL1/", "DL2/", kit::indexLine("FILES.IDX")});
    board.addFile("DL2/GAME.ZIP");
    board.addFile("DL2/OTHER.ZIP");
    index("FILES.IDX", {{"DL2/", {"GAME.ZIP"}}});
    RecordingHost host(board.disk);
    SearchResult result = find(host, "GAME.ZIP");
    EXPECT_EQ(result.outcome, SearchOutcome::found);
    EXPECT_EQ(result.directory, "DL2/");
    EXPECT_EQ(result.fullPath, "DL2/GAME.ZIP");
    EXPECT_FALSE(board.exists(kIndexHitLog));                  // the index line after it is never read
    EXPECT_EQ(host.count(testing::Operation::Kind::open), 2);  // the conference file and the path list
}

TEST_F(PathSearch, FindsThroughAnIndexAndLogsTheHit) {
    pathList({"EMPTY/", kit::indexLine("FILES.IDX")});
    board.addFile("AREA/SUB/GAME.ZIP");
    index("FILES.IDX", {{"AREA/SUB/", {"GAME.ZIP", "README"}}});
    SearchResult result = find("GAME.ZIP");
    EXPECT_EQ(result.outcome, SearchOutcome::found);
    EXPECT_EQ(result.directory, "AREA/SUB/");
    EXPECT_EQ(board.read(kIndexHitLog), indexHitLine("AREA/SUB/GAME.ZIP", true));

    // The log is appended to, and an empty path gives a full zone of blanks.
    board.write(kIndexHitLog, "EARLIER\r\n\x1a");
    EXPECT_EQ(find("GAME.ZIP").outcome, SearchOutcome::found);
    EXPECT_EQ(board.read(kIndexHitLog), "EARLIER\r\n" + indexHitLine("AREA/SUB/GAME.ZIP", true));
}

// A 30-character path that exists: the name, 3 blanks, the path, 12 blanks,
// "-1" and a blank.
TEST_F(PathSearch, LaysOutTheHitLineInZones) {
    const std::string directory = "ABCDEFGHIJKLMNOPQRSTUVW/";  // 24 + "FILE.Z" = 30
    pathList({kit::indexLine("FILES.IDX")});
    board.addFile(directory + "FILE.Z");
    index("FILES.IDX", {{directory, {"FILE.Z"}}});
    ASSERT_EQ(find("FILE.Z").outcome, SearchOutcome::found);
    EXPECT_EQ(board.read(kIndexHitLog),
              std::string(kCallerName) + "   " + directory + "FILE.Z" + std::string(12, ' ') + "-1 \r\n");
}

TEST_F(PathSearch, GoesOnPastAnIndexedFileThatIsGone) {
    pathList({kit::indexLine("MISSING.IDX"), kit::indexLine("FILES.IDX"), "DL/"});
    board.addFile("DL/GAME.ZIP");
    index("FILES.IDX", {{"GONE/", {"GAME.ZIP"}}});
    SearchResult result = find("GAME.ZIP");
    EXPECT_EQ(result.outcome, SearchOutcome::found);
    EXPECT_EQ(result.fullPath, "DL/GAME.ZIP");
    EXPECT_EQ(board.read(kIndexHitLog), indexHitLine("GONE/GAME.ZIP", false));
}

TEST_F(PathSearch, TakesDirectoryLinesExactlyAsWritten) {
    pathList({"DL/ ", "DL", "dl/"});
    board.addFile("DL/GAME.ZIP");
    board.addFile("DLGAME.ZIP");
    SearchResult result = find("GAME.ZIP");
    EXPECT_EQ(result.outcome, SearchOutcome::found);
    EXPECT_EQ(result.fullPath, "DLGAME.ZIP");  // no separator is added; the blank line misses

    pathList({"DL/ "});
    EXPECT_EQ(find("GAME.ZIP").outcome, SearchOutcome::fileNotFound);
}

// The directory lines between the index lines and the empty ones are tested
// run by run in the run's host, which holds each line's directory: the
// first line that holds the file wins wherever in its run it stands, and an
// observer of the tries sees every line tried, in order.
TEST_F(PathSearch, TestsTheDirectoryLinesOfARunInTheirOrder) {
    pathList({"DL1/"});
    // The kit writes no empty line.
    board.write("DLPATH.0", "DL1/\r\ndl2/\r\nDL2/\r\n\r\nDL3/\r\n%FILES.IDX\r\nDL4/\r\nDL1/\r\nDL5/\r\n");
    board.addFile("dl2/TWO.ZIP");
    board.addFile("DL3/three.zip");
    board.addFile("DL4/FOUR.ZIP");
    board.addFile("DL1/ONE.ZIP");
    board.addFile("DL5/ONE.ZIP");
    board.addFile("DL5/FIVE.ZIP");
    board.addFile("DL5/INDEXED.ZIP");
    board.addFile("DL6/INDEXED.ZIP");
    board.addFile("ROOT.ZIP");  // where an empty line would lead
    index("FILES.IDX", {{"DL6/", {"INDEXED.ZIP"}}});
    struct Case {
        std::string name;
        std::string directory;  // "" for none
        std::vector<int> tried;
    };
    const Case cases[] = {
        {"ONE.ZIP", "DL1/", {1}},
        {"TWO.ZIP", "dl2/", {1, 2}},
        {"THREE.ZIP", "DL3/", {1, 2, 3, 5}},
        {"FOUR.ZIP", "DL4/", {1, 2, 3, 5, 7}},
        {"FIVE.ZIP", "DL5/", {1, 2, 3, 5, 7, 8, 9}},
        {"INDEXED.ZIP", "DL6/", {1, 2, 3, 5, 6}},
        {"NONE.ZIP", "", {1, 2, 3, 5, 7, 8, 9}},
        {"ROOT.ZIP", "", {1, 2, 3, 5, 7, 8, 9}},
    };
    struct Tries : IntakeObserver {
        std::vector<int> lines;
        void directoryTried(int line, std::string_view, std::string_view, bool) override {
            lines.push_back(line);
        }
    };
    const std::unique_ptr<platform::Host> host = testing::makeRunHost("");
    PathListLines pathLists;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ConferenceFile conferences(*host, "CNAMES.@@@");
            Tries tries;
            const SearchResult watched =
                findRequestedFile(*host, conferences, pathLists, 0, c.name, kCallerName, "3", tries);
            EXPECT_EQ(tries.lines, c.tried);
            const SearchResult result =
                findRequestedFile(*host, conferences, pathLists, 0, c.name, kCallerName, "3");
            for (const SearchResult& r : {watched, result}) {
                EXPECT_EQ(r.outcome,
                          c.directory.empty() ? SearchOutcome::fileNotFound : SearchOutcome::found);
                EXPECT_EQ(r.directory, c.directory);
                EXPECT_EQ(r.fullPath, c.directory.empty() ? "" : c.directory + c.name);
            }
        }
    }
}

// The list of a conference is read and cut once for all the requests of a
// run; a list that has changed since is read again, and a read that failed
// is never kept.
TEST_F(PathSearch, ReadsAPathListOnceUntilItChanges) {
    pathList({"DL1/"});
    board.addFile("DL2/GAME.ZIP");
    RecordingHost host(board.disk);
    PathListLines pathLists;
    auto search = [&] {
        ConferenceFile conferences(host, "CNAMES.@@@");
        return findRequestedFile(host, conferences, pathLists, 0, "GAME.ZIP", kCallerName, "3").outcome;
    };
    auto readsOfTheList = [&] {
        return std::count_if(host.operations().begin(), host.operations().end(), [](const auto& op) {
            return op.kind == testing::Operation::Kind::read && op.file == "DLPATH.0";
        });
    };
    EXPECT_EQ(search(), SearchOutcome::fileNotFound);
    const auto reads = readsOfTheList();
    EXPECT_EQ(search(), SearchOutcome::fileNotFound);
    EXPECT_EQ(readsOfTheList(), reads) << "the lines were kept";

    pathList({"DL1/", "DL2/"});
    EXPECT_EQ(search(), SearchOutcome::found) << "a changed list is read again";

    // The same search with the read of the list failing, then without.
    pathLists = PathListLines();
    host.clear();
    ASSERT_EQ(search(), SearchOutcome::found);
    const auto& operations = host.operations();
    const auto read = std::find_if(operations.begin(), operations.end(), [](const auto& op) {
        return op.kind == testing::Operation::Kind::read && op.file == "DLPATH.0";
    });
    ASSERT_NE(read, operations.end());
    const auto number = std::count_if(operations.begin(), read + 1,
                                      [](const auto& op) { return testing::isFileOperation(op.kind); });
    pathLists = PathListLines();
    host.clear();
    host.injectFault(static_cast<int>(number), testing::FaultKind::readError);
    EXPECT_EQ(search(), SearchOutcome::fileNotFound) << "a list that cannot be read yields no line";
    EXPECT_EQ(search(), SearchOutcome::found);
}

TEST_F(PathSearch, NeedsTheConferencesPathList) {
    board.setConferences({{"DL/"}});
    std::remove("DLPATH.0");
    EXPECT_EQ(find("GAME.ZIP").outcome, SearchOutcome::downloadPathNotAvailable);

    board.write("CNAMES.@@@", packInt16(548) + std::string(548, '\0'));  // an empty name
    EXPECT_EQ(find("GAME.ZIP").outcome, SearchOutcome::downloadPathNotAvailable);
}

// Names that would climb out of a download directory, name another drive,
// match by wildcard or hold control bytes never yield a file, even where
// such a file exists; the list is still walked and index hits logged with 0.
TEST_F(PathSearch, NeverFindsUnsafeNames) {
    board.addFile("S.TXT");
    board.addFile("DL/SUB/IN.TXT");
    board.addFile("DL/GAME.ZIP");
    board.addFile("DL/AXB");
    // A file whose name holds a wildcard, where the system allows one.
    std::ofstream(board.dir.path() / "DL" / "A?B") << "x";
    pathList({"DL/", kit::indexLine("FILES.IDX")});
    const char* names[] = {"..\\S.TXT", "../S.TXT", "SUB/IN.TXT", "SUB\\IN.TXT", "C:GAME.ZIP",
                           "GAME.*",    "GAME.Z?P", "A?B",        "*.*"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find(name).outcome, SearchOutcome::fileNotFound);
    }
    for (std::string name :
         {std::string("GAME.ZIP\0X", 10), std::string("GAME\r.ZIP"), std::string("\x1bGAME")}) {
        EXPECT_EQ(find(name).outcome, SearchOutcome::fileNotFound);
    }

    EXPECT_FALSE(board.exists(kIndexHitLog));
}

TEST_F(PathSearch, LogsIndexHitsOfUnsafeNamesAsAbsent) {
    board.addFile("DL/GAME.ZIP");
    // A foreign index may hold any key, here one of a name with a NUL inside.
    const std::string name("GAME\0ZIP", 8);
    std::string bytes = kit::buildFileIndex(std::vector<kit::IndexedDirectory>{{"DL/", {"GAME.ZIP"}}});
    bytes.replace(static_cast<std::size_t>(file_index::kStandard.nameEntryOffset(1)), file_index::kKeyWidth,
                  indexKey(name));
    board.write("FILES.IDX", bytes);
    pathList({kit::indexLine("FILES.IDX"), "DL/"});
    EXPECT_EQ(find(name).outcome, SearchOutcome::fileNotFound);
    // The log is a text file: the byte below 32 stands in it as "_".
    EXPECT_EQ(board.read(kIndexHitLog), indexHitLine("DL/GAME_ZIP", false));
}

}  // namespace
}  // namespace vkfreq
