// What a run keeps of the files it reads: read from the disk once, and never
// kept past a change the run makes itself or a read that failed.
#include "platform/caching_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_state.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/textio.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::FaultKind;
using vkfreq::testing::Operation;
using vkfreq::testing::RecordingHost;
using vkfreq::testing::ScopedEnvironment;
using vkfreq::testing::ScopedWorkingDirectory;
using vkfreq::testing::TempDir;

class CachingHostTest : public ::testing::Test {
protected:
    // The file's lines as a reader of the board reads them.
    std::vector<std::string> linesOf(std::string_view name) {
        OpenFile file(host, name, OpenMode::readOnly, true);
        std::vector<std::string> lines;
        while (!file.atEnd()) lines.push_back(file.readLine());
        return lines;
    }
    int diskReads() const { return disk.count(Operation::Kind::read); }

    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
    vkfreq::testing::SystemHost system;
    RecordingHost disk{system};
    CachingHost host{disk};
};

using Lines = std::vector<std::string>;

TEST_F(CachingHostTest, AFileReadAgainIsReadFromTheDiskOnce) {
    temp.write("DLPATH", "DL\\A\\\r\nDL\\B\\\r\n%INDEX\r\n");
    for (int run = 0; run < 5; ++run) EXPECT_EQ(linesOf("DLPATH"), (Lines{"DL\\A\\", "DL\\B\\", "%INDEX"}));
    EXPECT_EQ(diskReads(), 1);
    EXPECT_EQ(disk.count(Operation::Kind::open), 1) << "and opened once, by the name it was opened by";
    EXPECT_EQ(host.keptBytes(), 22u);
}

// A name whose file is kept leads to it until the run may have made another
// file it leads to: the first open of a name for writing, a removal, a
// rename, a move or a child process. Another process's change of the file
// goes unseen until then, as it may for the rest of the run.
TEST_F(CachingHostTest, ANameKeptLeadsToItsFileUntilTheRunMayHaveMadeAnother) {
    temp.write("LIST", "one\r\n");
    const auto opens = [&] { return disk.count(Operation::Kind::open); };
    ASSERT_EQ(linesOf("LIST"), Lines{"one"});
    temp.write("LIST", "other\r\n");
    EXPECT_EQ(linesOf("LIST"), Lines{"one"}) << "the run sees the file as it first read it";
    EXPECT_EQ(opens(), 1);
    EXPECT_EQ(linesOf("list"), Lines{"other"}) << "another name is looked up";

    OpenFile(host, "LOG", OpenMode::append, false).writeLine("first");
    EXPECT_EQ(linesOf("LIST"), Lines{"other"}) << "a new file may stand where the name leads";
    const int afterFirstLog = opens();
    OpenFile(host, "LOG", OpenMode::append, false).writeLine("second");
    EXPECT_EQ(linesOf("LIST"), Lines{"other"});
    EXPECT_EQ(opens(), afterFirstLog + 1) << "a name opened for writing before creates nothing";

    ScopedEnvironment noInterpreter("COMSPEC", std::nullopt);
    temp.write("LIST", "third\r\n");
    host.runInterpreter("COPY X LIST");
    EXPECT_EQ(linesOf("LIST"), Lines{"third"});

    // An open served from what was kept gives the file itself to what needs it.
    OpenFile kept(host, "LIST", OpenMode::readOnly, true);
    OpenFile copy(host, "COPY", OpenMode::create, false);
    EXPECT_TRUE(copy.copyModificationTimeFrom(kept));
    EXPECT_EQ(kept.fileLength(), 7);
}

// Only opens for reading that share the file are served from what was kept:
// an open without sharing takes a lock each time, a writing one sees the disk.
TEST_F(CachingHostTest, KeepsOnlyFilesOpenedSharedForReading) {
    temp.write("F", "abc");
    for (bool shared : {false, true}) {
        for (int run = 0; run < 3; ++run) {
            OpenFile file(host, "F", OpenMode::readOnly, shared);
            EXPECT_EQ(file.readBytes(2), "ab");
        }
    }
    OpenFile writing(host, "F", OpenMode::update, true);
    EXPECT_EQ(writing.readBytes(2), "ab");
    EXPECT_EQ(diskReads(), 3 + 1 + 1);
}

// A file read once is copied once: when the first reader takes it whole at
// once, or it is large, that reader reads from the disk, and only a second
// open that reads it keeps it.
TEST_F(CachingHostTest, AFileTheFirstReaderTakesWholeOrALargeOneIsKeptAtTheSecond) {
    struct Case {
        const char* label;
        std::size_t size;
        std::size_t piece;  // each read asks for this much
    };
    const std::size_t large = CachingHost::kKeptAtOnce + 1000;
    const Case cases[] = {
        {"a small file read whole", 100, 100},
        {"a small file read whole by a larger read", 100, 4096},
        {"a large file read in pieces", large, 4096},
        {"a large file read whole", large, large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CachingHost fresh(disk);
        temp.write("F", std::string(c.size, 'x'));
        const auto readWhole = [&] {
            OpenFile file(fresh, "F", OpenMode::readOnly, true);
            std::string bytes;
            for (std::string piece; !(piece = file.readBytes(c.piece)).empty();) bytes += piece;
            return bytes;
        };
        const int before = diskReads();
        EXPECT_EQ(readWhole(), std::string(c.size, 'x'));
        const int firstReader = diskReads() - before;
        EXPECT_GE(firstReader, 1);
        EXPECT_EQ(fresh.keptBytes(), 0u);
        EXPECT_EQ(readWhole(), std::string(c.size, 'x'));
        EXPECT_EQ(fresh.keptBytes(), c.size);
        const int kept = diskReads();
        EXPECT_EQ(readWhole(), std::string(c.size, 'x'));
        EXPECT_EQ(diskReads(), kept) << "the third reader is served from what was kept";
    }
}

// A small table read field by field: the first look ahead takes it whole,
// and the next field is read from what was kept then, not from the disk
// again for every field.
TEST_F(CachingHostTest, AFileTheFirstReaderTakesWholeAndReadsAgainIsKeptThen) {
    temp.write("PWRD", ",10,30,1000,2400,10\r\n,20,60,2000,2400,20\r\n");
    const int before = diskReads();
    OpenFile table(host, "PWRD", OpenMode::readOnly, true);
    std::vector<std::int32_t> numbers;
    for (int field = 0; field < 12; ++field) numbers.push_back(table.readInt32Field());
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 10, 30, 1000, 2400, 10, 0, 20, 60, 2000, 2400, 20}));
    EXPECT_EQ(diskReads() - before, 2) << "the first look ahead, then the file whole once";
    EXPECT_EQ(host.keptBytes(), 42u);
}

// Whatever the run itself does to a file it has read shows at once, through
// an open made before the change and through those made after it. (A file
// open elsewhere cannot be removed on every system: those cases close it;
// the writers share the file, as a writer beside a reader must on Windows.)
TEST_F(CachingHostTest, TheRunsOwnChangesShowAtOnce) {
    struct Case {
        const char* label;
        void (*change)(Host& run);
        Lines after;
        bool openDuringChange = true;
    };
    const Case cases[] = {
        {"a write through another open",
         [](Host& run) {
             OpenFile file(run, "LIST", OpenMode::update, true);
             file.writeBlock("ONE");
         },
         {"ONE", "two"}},
        {"a line appended",
         [](Host& run) {
             OpenFile file(run, "LIST", OpenMode::append, true);
             file.writeLine("three");
         },
         {"one", "two", "three"}},
        {"the file created anew", [](Host& run) { OpenFile(run, "LIST", OpenMode::create, true); }, {}},
        {"the file cut short",
         [](Host& run) {
             OpenFile file(run, "LIST", OpenMode::update, true);
             file.truncateTo(3);
         },
         {"one"}},
        {"the file deleted and made again",
         [](Host& run) {
             run.deleteFiles("LIST");
             OpenFile file(run, "LIST", OpenMode::append, false);
             file.writeLine("new");
         },
         {"new"},
         false},
        {"a whole copy renamed over it",
         [](Host& run) {
             OpenFile(run, "COPY.TMP", OpenMode::create, false).writeLine("copied");
             run.renameFile("COPY.TMP", "LIST");
         },
         {"copied"},
         false},
        {"another list moved into its name",
         [](Host& run) {
             run.deleteFiles("LIST");
             OpenFile(run, "PARKED", OpenMode::create, false).writeLine("parked");
             const int parked = run.openFile("PARKED", OpenMode::movable, false);
             run.moveFile(parked, "LIST");
             run.closeFile(parked);
         },
         {"parked"},
         false},
        {"a partial copy removed",
         [](Host& run) {
             OpenFile file(run, "LIST", OpenMode::update, false);
             file.closeAndRemove();
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A run of its own for each case: another run would not see the
        // file rewritten between them.
        CachingHost run(disk);
        auto linesIn = [&](std::string_view name) {
            OpenFile file(run, name, OpenMode::readOnly, true);
            Lines lines;
            while (!file.atEnd()) lines.push_back(file.readLine());
            return lines;
        };
        temp.write("LIST", "one\r\ntwo\r\n");
        ASSERT_EQ(linesIn("LIST"), (Lines{"one", "two"}));
        OpenFile before(run, "LIST", OpenMode::readOnly, true);
        ASSERT_EQ(before.readLine(), "one");
        if (!c.openDuringChange)
            before.close();
        c.change(run);
        if (c.openDuringChange) {
            before.seekTo(0);
            Lines seenBefore;
            while (!before.atEnd()) seenBefore.push_back(before.readLine());
            EXPECT_EQ(seenBefore, c.after) << "through the open made before";
        }
        EXPECT_EQ(linesIn("LIST"), c.after) << "through a new open";
    }
}

TEST_F(CachingHostTest, AReaderThatCameBetweenTwoWritesSeesTheLater) {
    temp.write("LOG", "one\r\n");
    OpenFile log(host, "LOG", OpenMode::append, true);
    log.writeLine("two");
    OpenFile reader(host, "LOG", OpenMode::readOnly, true);
    log.writeLine("three");
    Lines lines;
    while (!reader.atEnd()) lines.push_back(reader.readLine());
    EXPECT_EQ(lines, (Lines{"one", "two", "three"}));
    EXPECT_EQ(linesOf("LOG"), (Lines{"one", "two", "three"}));
}

// A write drops what is kept of its file only when a reader came since the
// last: a reader of the same file between two writes, by a new open or by
// reading again through one made before, must not be missed, whatever the
// writer's open dropped itself.
TEST_F(CachingHostTest, AFileKeptBetweenTwoWritesIsDroppedByTheLater) {
    struct Case {
        const char* label;
        OpenMode writerMode;
        bool readerOpenedBefore;  // the reader opens before the first write
        int linesReadBetween;
    };
    const Case cases[] = {
        {"created, a reader that reads a line", OpenMode::create, false, 1},
        {"created, a reader that reads it whole", OpenMode::create, false, 2},
        {"appended, a reader that reads it whole", OpenMode::append, false, 2},
        {"created, a reader from before reads after the first write", OpenMode::create, true, 2},
        {"appended, a reader from before reads after the first write", OpenMode::append, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CachingHost run(disk);
        temp.write("LOG", "");
        OpenFile log(run, "LOG", c.writerMode, true);
        OpenFile reader;
        if (c.readerOpenedBefore)
            reader = OpenFile(run, "LOG", OpenMode::readOnly, true);
        log.writeLine("one");
        if (!c.readerOpenedBefore)
            reader = OpenFile(run, "LOG", OpenMode::readOnly, true);
        for (int line = 0; line < c.linesReadBetween; ++line) reader.readLine();
        // Another file read between them tells the writer nothing.
        temp.write("OTHER", "other\r\n");
        OpenFile(run, "OTHER", OpenMode::readOnly, true).readLine();
        log.writeLine("two");
        reader.seekTo(0);
        EXPECT_EQ(reader.readLine(), "one");
        EXPECT_EQ(reader.readLine(), "two") << "through the reader's open";
        OpenFile after(run, "LOG", OpenMode::readOnly, true);
        after.readLine();
        EXPECT_EQ(after.readLine(), "two") << "through a new open";
    }
}

TEST_F(CachingHostTest, ForgetsEverythingWhenAChildMayHaveChangedTheDisk) {
    ScopedEnvironment noInterpreter("COMSPEC", std::nullopt);
    temp.write("F", "old");
    ASSERT_EQ(linesOf("F"), Lines{"old"});
    host.runInterpreter("COPY X F");
    EXPECT_EQ(host.keptBytes(), 0u);
    ASSERT_EQ(linesOf("F"), Lines{"old"});
    EXPECT_EQ(diskReads(), 2);
}

// A failed read in reading a file whole keeps nothing; the read asked for is
// made as it was asked, and a later one tries to keep the file again.
TEST_F(CachingHostTest, NeverKeepsAReadThatFailed) {
    temp.write("F", std::string(1000, 'x'));
    for (FaultKind kind : {FaultKind::readError, FaultKind::shortRead}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CachingHost fresh(disk);
        {
            // Not the whole file at once, so the first read keeps it.
            OpenFile file(fresh, "F", OpenMode::readOnly, true);
            disk.injectFault(disk.fileOperations() + 1, kind);
            EXPECT_EQ(file.readBytes(10), std::string(10, 'x'));
            EXPECT_EQ(fresh.keptBytes(), kind == FaultKind::readError ? 0u : 1000u);
        }
        OpenFile again(fresh, "F", OpenMode::readOnly, true);
        EXPECT_EQ(again.readBytes(10), std::string(10, 'x'));
        EXPECT_EQ(fresh.keptBytes(), 1000u);
    }
}

// A file another process changed is read again by the next run.
TEST_F(CachingHostTest, AFileAnotherProcessChangedIsReadAgain) {
    temp.write("F", "first");
    ASSERT_EQ(linesOf("F"), Lines{"first"});
    temp.write("F", "second");
    EXPECT_EQ(linesOf("F"), Lines{"first"});
    CachingHost next(disk);
    OpenFile file(next, "F", OpenMode::readOnly, true);
    EXPECT_EQ(file.readLine(), "second");
}

TEST_F(CachingHostTest, HasTheSlotsOfTheHostItWraps) {
    temp.write("F", "x");
    std::vector<OpenFile> open;
    for (int slot = 1; slot <= kFileSlots; ++slot) {
        EXPECT_EQ(host.freeChannel(), slot);
        open.emplace_back(host, "F", OpenMode::readOnly, true);
        EXPECT_EQ(open.back().readBytes(1), "x");
    }
    EXPECT_EQ(host.freeChannel(), -1);
    EXPECT_EQ(host.openFile("F", OpenMode::readOnly, true), -1);
    open[3].close();
    EXPECT_EQ(host.freeChannel(), 4);
}

}  // namespace
}  // namespace vkfreq::platform
