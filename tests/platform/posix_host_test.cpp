/*
 * Checks the POSIX host against a real file system, real child processes and a real
 * pseudo-terminal. Most tests share a fixture that enters a fresh temporary directory and builds
 * one host there. They lay out files directly on disk, act through the host by DOS-style names,
 * then look at the disk again without the host, so a wrong answer cannot hide behind itself.
 * Variables and descriptors are replaced by scoped objects around the calls that depend on them,
 * because the host is expected to consult them at the time of the call.
 */
#include "platform/posix_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_host.h"
#include "support/posix_descriptor.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::RedirectedDescriptor;
using vkfreq::testing::ScopedEnvironment;
using vkfreq::testing::ScopedWorkingDirectory;
using vkfreq::testing::TempDir;

// Builds a host as main would. The pointers in argv lead into the strings of the parameter, which
// die on return, so the host has to take what it needs from them during the call.
std::unique_ptr<NativeHost> hostWithArguments(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // The terminating null that main's argv also has; the count passed on leaves it out.
    argv.push_back(nullptr);
    return makeSystemHost(static_cast<int>(arguments.size()), argv.data());
}

// Every test runs in a directory of its own, so names stay short and relative.
class PosixHostTest : public ::testing::Test {
protected:
    // Returns the bytes actually read, so a short read gives a shorter string. A failed read and a
    // read at the end both give an empty one; tests that must tell -1 from 0 call readAt
    // themselves.
    std::string readSlot(int slot, std::int64_t offset, std::size_t count) {
        std::string bytes(count, '\0');
        const std::int64_t n = host.readAt(slot, offset, bytes.data(), count);
        bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return bytes;
    }
    std::int64_t writeSlot(int slot, std::int64_t offset, std::string_view bytes) {
        return host.writeAt(slot, offset, bytes.data(), bytes.size());
    }

    // The order of these members matters. The directory exists before it is entered, and the host
    // is built inside it; destruction runs the other way, so the host goes before the directory
    // does.
    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
    PosixHost host{""};
};

// --- Open files -------------------------------------------------------------

TEST_F(PosixHostTest, ModesCreateEmptyOrKeepTheFile) {
    // The field exists tells whether a five-byte "hello" is put in place before the open. The
    // length is not looked at in a row that does not open.
    struct Case {
        const char* label;
        OpenMode mode;
        bool exists;
        bool opens;
        std::int64_t lengthAfterOpen;
    };
    const std::vector<Case> cases = {
        {"readOnly on a missing file fails", OpenMode::readOnly, false, false, 0},
        {"readOnly keeps the file", OpenMode::readOnly, true, true, 5},
        {"create makes a missing file", OpenMode::create, false, true, 0},
        {"create empties an existing file", OpenMode::create, true, true, 0},
        {"append makes a missing file", OpenMode::append, false, true, 0},
        {"append keeps the file", OpenMode::append, true, true, 5},
        {"update makes a missing file", OpenMode::update, false, true, 0},
        {"update keeps the file", OpenMode::update, true, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows before leave their file behind, so each row starts by removing it.
        std::filesystem::remove(temp.path() / "Mode.Dat");
        if (c.exists)
            temp.write("Mode.Dat", "hello");
        const int slot = host.openFile("Mode.Dat", c.mode, false);
        ASSERT_EQ(slot > 0, c.opens);
        if (!c.opens) {
            // A failed open for reading must not leave an empty file behind.
            EXPECT_FALSE(std::filesystem::exists(temp.path() / "Mode.Dat"));
            continue;
        }
        EXPECT_EQ(host.lengthOf(slot), c.lengthAfterOpen);
        host.closeFile(slot);
    }
}

TEST_F(PosixHostTest, ReadsAndWritesAtTheOffsetsGiven) {
    const int slot = host.openFile("DATA.BIN", OpenMode::update, false);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(writeSlot(slot, 0, "abcdef"), 6);
    EXPECT_EQ(writeSlot(slot, 2, "XY"), 2);
    // The file holds "abXYef", six bytes, at this point. Writing at offset 8 leaves a gap at 6 and
    // 7 that reads as zero bytes and makes the length 9.
    EXPECT_EQ(writeSlot(slot, 8, "Z"), 1) << "a write past the end extends the file";
    EXPECT_EQ(temp.read("DATA.BIN"), std::string("abXYef\0\0Z", 9)) << "written before the file is closed";
    EXPECT_EQ(readSlot(slot, 1, 4), "bXYe");
    // A hundred bytes are asked for at offset 7 of 9, and the two that remain come back: a short
    // read is no failure.
    EXPECT_EQ(readSlot(slot, 7, 100), std::string("\0Z", 2));
    EXPECT_EQ(readSlot(slot, 9, 10), "");
    EXPECT_EQ(host.lengthOf(slot), 9);
    EXPECT_TRUE(host.truncateTo(slot, 3));
    EXPECT_EQ(temp.read("DATA.BIN"), "abX");
    // Setting a length beyond the end makes the file longer, here from 3 to 5 bytes.
    EXPECT_TRUE(host.truncateTo(slot, 5));
    EXPECT_EQ(host.lengthOf(slot), 5);

    char byte = 0;
    EXPECT_EQ(host.readAt(slot, -1, &byte, 1), -1);
    host.closeFile(slot);
    // Once closed, the slot number is refused by every call with its failure value: -1, or false
    // for truncateTo.
    EXPECT_EQ(host.readAt(slot, 0, &byte, 1), -1);
    EXPECT_EQ(host.writeAt(slot, 0, "x", 1), -1);
    EXPECT_EQ(host.lengthOf(slot), -1);
    EXPECT_FALSE(host.truncateTo(slot, 0));
    // Slots are numbered from 1 to kFileSlots, so the numbers just outside that range are refused
    // like a closed slot.
    EXPECT_EQ(host.readAt(0, 0, &byte, 1), -1);
    EXPECT_EQ(host.readAt(kFileSlots + 1, 0, &byte, 1), -1);
}

TEST_F(PosixHostTest, ReadOnlyFilesRefuseWrites) {
    temp.write("R.TXT", "keep");
    const int slot = host.openFile("R.TXT", OpenMode::readOnly, true);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(writeSlot(slot, 0, "gone"), -1);
    // Cutting counts as writing: a slot opened for reading refuses it too.
    EXPECT_FALSE(host.truncateTo(slot, 0));
    EXPECT_EQ(temp.read("R.TXT"), "keep");
}

TEST_F(PosixHostTest, FifteenSlotsAtMost) {
    std::vector<int> slots;
    for (int i = 1; i <= kFileSlots; ++i) {
        // Asking for the free channel reserves nothing; it names the lowest free slot, which the
        // next open then takes.
        EXPECT_EQ(host.freeChannel(), i);
        slots.push_back(host.openFile("F" + std::to_string(i), OpenMode::create, false));
        EXPECT_EQ(slots.back(), i);
    }
    EXPECT_EQ(host.freeChannel(), -1);
    // With no slot free the open has to fail before it touches the disk, or the create would leave
    // an empty file.
    EXPECT_EQ(host.openFile("ONE.MORE", OpenMode::create, false), -1);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "ONE.MORE"));
    host.closeFile(7);
    // Closing a slot a second time does nothing, and in particular does not free another slot.
    host.closeFile(7);
    EXPECT_EQ(host.freeChannel(), 7);
    EXPECT_EQ(host.openFile("ONE.MORE", OpenMode::create, false), 7);
}

TEST_F(PosixHostTest, OnlyRegularFilesOpen) {
    std::filesystem::create_directory(temp.path() / "ADIR");
    // A plain blocking open of a FIFO for reading waits for a writer, so a host that did not guard
    // against that would hang here instead of failing.
    ASSERT_EQ(::mkfifo("PIPE", 0644), 0);
    for (const char* name : {"ADIR", "PIPE"}) {
        for (const OpenMode mode : {OpenMode::readOnly, OpenMode::update, OpenMode::create}) {
            EXPECT_EQ(host.openFile(name, mode, true), -1) << name;
        }
    }
    // Six opens were refused; had one of them kept its slot, the lowest free one would no longer
    // be 1.
    EXPECT_EQ(host.freeChannel(), 1);
}

// Where links are refused, none is opened, whatever it leads to and in
// whatever letter case the name gives it; a dangling one creates nothing.
TEST_F(PosixHostTest, RefusedLinksOpenNothingAndAreToldApart) {
    temp.write("TARGET", "kept");
    std::filesystem::create_symlink("TARGET", temp.path() / "LINK");
    std::filesystem::create_symlink("MADE", temp.path() / "dangling");
    // The disk holds "LINK" and "dangling", so the second and third names are found only by
    // ignoring letter case. The link test has to see the entry that an open would find.
    for (const char* name : {"LINK", "link", "DANGLING"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(host.isLink(name));
        for (const OpenMode mode :
             {OpenMode::readOnly, OpenMode::create, OpenMode::append, OpenMode::update}) {
            EXPECT_EQ(host.openFile(name, mode, false, Links::refuse), -1);
        }
    }
    EXPECT_EQ(temp.read("TARGET"), "kept");
    // A create that followed the dangling link would make its target, MADE.
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "MADE"));
    EXPECT_EQ(host.freeChannel(), 1);

    // Without the last argument links are followed, so this reads the four bytes of TARGET.
    const int followed = host.openFile("LINK", OpenMode::readOnly, true);
    ASSERT_GT(followed, 0);
    EXPECT_EQ(readSlot(followed, 0, 10), "kept");
    // The same file is still open through the link as a shared reader. A shared and an unshared
    // open do not exclude each other on POSIX, so this unshared writer gets in.
    const int file = host.openFile("target", OpenMode::update, false, Links::refuse);
    EXPECT_GT(file, 0) << "a file that is no link opens";
    EXPECT_FALSE(host.isLink("TARGET"));
    EXPECT_FALSE(host.isLink("MISSING"));
    // A name whose directory is missing is simply no link, the same answer as for a missing file.
    EXPECT_FALSE(host.isLink("NODIR/MISSING"));
}

// Names of one file: through the letter-case rule, or a second name of the
// same file; names that lead to no file name none.
TEST_F(PosixHostTest, TellsNamesOfOneFileApart) {
    temp.write("PKT/Attached.Lst", "list");
    temp.write("PKT/OTHER.LST", "list");
    // The two names have no spelling in common, so only the identity of the file on disk can show
    // that they are one.
    std::filesystem::create_hard_link(temp.path() / "PKT/Attached.Lst", temp.path() / "PKT/SECOND");
    struct Case {
        const char* first;
        const char* second;
        bool one;
    } cases[] = {
        {"PKT/ATTACHED.LST", "pkt\\attached.lst", true},
        {"PKT/SECOND", "PKT/ATTACHED.LST", true},
        {"PKT/OTHER.LST", "PKT/ATTACHED.LST", false},
        {"PKT/MISSING", "PKT/ATTACHED.LST", false},
        {"PKT/MISSING", "pkt/missing", false},
        {"Q:\\PKT\\A", "PKT/ATTACHED.LST", false},
        // A dot component leads to its directory; what is tested next
        // takes nothing of it.
        {"PKT\\.", "pkt", true},
        {"PKT/..", "PKT/OTHER.LST", false},
        {"PKT/MISSING", "PKT/OTHER.LST", false},
    };
    // One host answers all the rows, so anything it kept from one row could show in a later one;
    // that is why the order of the rows is part of the test.
    for (const Case& c : cases) EXPECT_EQ(host.mayNameOneFile(c.first, c.second), c.one) << c.first;
}

TEST_F(PosixHostTest, CloseAndRemoveDeletesTheFileItOpened) {
    temp.write("PKT/Copy.Zip", "partial");
    temp.write("PKT/OTHER", "stays");
    // Opened under another spelling than the one on disk. The removal must delete the entry that
    // was found, "Copy.Zip", since on a case-sensitive file system the name as given leads
    // nowhere.
    const int slot = host.openFile("pkt\\COPY.ZIP", OpenMode::update, false);
    ASSERT_GT(slot, 0);
    host.closeAndRemove(slot);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "PKT/Copy.Zip"));
    EXPECT_EQ(temp.read("PKT/OTHER"), "stays");
    EXPECT_EQ(host.freeChannel(), 1);
    host.closeAndRemove(slot);  // not open: nothing to do
}

TEST_F(PosixHostTest, CopiesTheModificationTime) {
    temp.write("SRC", "s");
    temp.write("DST", "d");
    // Ten days back, so the copied time cannot be mistaken for the moment at which DST was
    // written.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(240);
    std::filesystem::last_write_time(temp.path() / "SRC", past);
    const int source = host.openFile("SRC", OpenMode::readOnly, true);
    const int destination = host.openFile("DST", OpenMode::update, true);
    EXPECT_TRUE(host.copyModificationTime(source, destination));
    // The times are compared exactly, so a copy that drops the fraction of a second would as a
    // rule fail here.
    EXPECT_EQ(std::filesystem::last_write_time(temp.path() / "DST"), past);
    // Only slots 1 and 2 are open; a closed slot on either side makes the copy fail.
    EXPECT_FALSE(host.copyModificationTime(source, 9));
}

// --- Names ------------------------------------------------------------------

TEST_F(PosixHostTest, DrivesAreTheDirectoriesOfTheirVariables) {
    temp.write("board/PCB/CNAMES", "conferences");
    // The directory "board" stands for the root of drive C, while drive D has no variable and so
    // is no drive at all: both creating and measuring on it fail.
    const ScopedEnvironment driveC("VKFREQ_DRIVE_C", temp.file("board"));
    const ScopedEnvironment driveD("VKFREQ_DRIVE_D", std::nullopt);
    const int slot = host.openFile("C:\\pcb\\cnames", OpenMode::readOnly, true);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(readSlot(slot, 0, 20), "conferences");
    // Without a separator after the colon the name still starts at the directory of the drive.
    EXPECT_TRUE(host.fileExists("c:PCB\\CNAMES"));
    // The pattern finds CNAMES, whose content "conferences" is 11 bytes long.
    EXPECT_EQ(host.fileSize("C:\\PCB\\*.*"), 11);
    EXPECT_EQ(host.openFile("D:\\X", OpenMode::create, false), -1);
    EXPECT_EQ(host.fileSize("D:\\X"), -1);
}

TEST_F(PosixHostTest, NamesOverTheLimitNameNothing) {
    // Two directories of 38 letters with their separators make 78 characters, so one more letter
    // reaches the limit of 79 and two pass it.
    const std::string dirs = std::string(38, 'd') + "/" + std::string(38, 'd') + "/";
    const std::string at79 = dirs + "F";
    const std::string at80 = dirs + "FF";
    ASSERT_EQ(at79.size(), kMaxNameLength);
    temp.write(at79, "1");
    // Written without the host, so the file does exist and the failures below come from the length
    // of its name alone.
    temp.write(at80, "22");
    EXPECT_TRUE(host.fileExists(at79));
    EXPECT_FALSE(host.fileExists(at80));
    EXPECT_EQ(host.openFile(at80, OpenMode::readOnly, true), -1);
    EXPECT_EQ(host.openFile(dirs + "FX", OpenMode::create, true), -1);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / (dirs + "FX")));
    // A name over the limit deletes nothing, and it is not cut to 79 characters either.
    host.deleteFiles(at80);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / at80));
}

TEST_F(PosixHostTest, HostPathsAreTheTranslationsOpensUse) {
    temp.write("board/DL/Main/A.ZIP", "a");
    const ScopedEnvironment driveC("VKFREQ_DRIVE_C", temp.file("board"));
    const ScopedEnvironment driveD("VKFREQ_DRIVE_D", std::nullopt);
    // The parts that exist take the spelling they have on disk, whatever case was asked for.
    EXPECT_EQ(host.hostPathOf("board\\dl\\MAIN\\a.zip").value(), "board/DL/Main/A.ZIP");
    // NEW.ZIP does not exist, so its last part stays as given while the directories before it
    // still take their spelling from the disk.
    EXPECT_EQ(host.hostPathOf("C:\\DL\\MAIN\\NEW.ZIP").value(), temp.file("board") + "/DL/Main/NEW.ZIP");
    const platform::Outcome<std::string> onDriveD = host.hostPathOf("D:\\DL\\A.ZIP");
    // A drive without a variable gives no path, and the reason then carries the text for the user.
    EXPECT_EQ(onDriveD.value(), std::nullopt);
    EXPECT_EQ(onDriveD.reason(), "drive D: is not ready");
}

TEST_F(PosixHostTest, ToolCallsSayWhyTheyFailed) {
    temp.write("LOCKED", "x");
    std::filesystem::create_directory(temp.path() / "ADIR");
    // Stays open through all the rows, so that the row about the lock has something to run into.
    // It belongs to this same host, yet the expected reason speaks of another process.
    const int holder = host.openFile("LOCKED", OpenMode::update, false);
    ASSERT_GT(holder, 0);
    struct Case {
        const char* label;
        // A function rather than a string, so that the call is made inside the loop, under the
        // label of its row.
        std::function<std::string()> reason;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a missing file", [&] { return host.openToRead("MISSING").reason(); }, "No such file or directory"},
        {"a directory", [&] { return host.readWholeFile("ADIR").reason(); }, "not a regular file"},
        {"a lock held", [&] { return host.writeWholeFile("LOCKED", "y").reason(); },
         "locked by another process"},
        {"a name too long", [&] { return host.writeWholeFile(std::string(80, 'N'), "").reason(); },
         "the name is longer than 79 characters"},
        {"a control byte", [&] { return host.writeWholeFile("A\tB", "").reason(); },
         "the name holds a byte below 32"},
        {"a name ending with a separator", [&] { return host.writeWholeFile("ADIR/", "").reason(); },
         "the name ends with a separator"},
        {"a directory under a missing one", [&] { return host.makeDirectory("NONE/SUB").reason(); },
         "No such file or directory"},
        {"listing a missing directory", [&] { return host.regularFilesIn("NONE").reason(); },
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.reason(), c.expected);
    }
    // The refused write must not have emptied the file first: the lock has to be obtained before
    // the old content is given up.
    EXPECT_EQ(temp.read("LOCKED"), "x");
}

// The device names of DOS name no file, as on DOS and Windows they would
// name the device: a file of such a name on this disk is not seen either.
TEST_F(PosixHostTest, DeviceNamesNameNoFile) {
    // Letter case does not matter, and neither does what follows the first dot: "Aux.zip" counts
    // as AUX and "PRN.A.B" as PRN.
    for (const char* device : {"CON", "nul", "Aux.zip", "COM1", "lpt9.txt", "CLOCK$", "PRN.A.B"}) {
        SCOPED_TRACE(device);
        // Put on disk without the host, so each refusal below is due to the name and not to a
        // missing file.
        temp.write(std::string("dl/") + device, "device");
        const std::string name = std::string("DL\\") + device;
        EXPECT_FALSE(host.fileExists(name));
        EXPECT_EQ(host.fileSize(name), -1);
        EXPECT_EQ(host.openFile(name, OpenMode::readOnly, true), -1);
        EXPECT_EQ(host.openFile(name, OpenMode::update, false), -1);
        host.deleteFiles(name);
        EXPECT_TRUE(std::filesystem::exists(temp.path() / "dl" / device));
    }
    // The directory holds nothing but files with device names, so a pattern that matches
    // everything still finds none.
    EXPECT_EQ(host.fileSize("DL\\*.*"), -1) << "wildcards match no device name";
    // Near misses that are ordinary names: COM with 0 or with two digits, a longer word, LPT
    // without a digit, and a device name used as the extension.
    for (const char* file : {"COM0", "COM10", "CONSOLE", "LPT", "X.CON"}) {
        temp.write(std::string("ok/") + file, "file");
        EXPECT_TRUE(host.fileExists(std::string("OK\\") + file)) << file;
    }
}

TEST_F(PosixHostTest, FileSizeOfTheFirstMatch) {
    // With the four characters of ".TXT" these names are 64 and 65 long, one on each side of the
    // longest name that can be measured.
    const std::string at64 = std::string(60, 'n') + ".TXT";
    const std::string at65 = std::string(61, 'n') + ".TXT";
    temp.write(at64, "sixty-four");
    temp.write(at65, "sixty-five");
    temp.write("B.DAT", "bb");
    temp.write("a.dat", "a");
    std::filesystem::create_directory(temp.path() / "DIR.DAT");
    temp.write("LARGEST.BIN", "");
    temp.write("TOOBIG.BIN", "");
    // Sizes are returned in 32 signed bits, so 2147483647 is the largest that fits. One byte more
    // gives -1 rather than a wrapped number.
    constexpr std::uintmax_t kTwoGiB = std::uintmax_t{1} << 31;
    std::filesystem::resize_file(temp.path() / "LARGEST.BIN", kTwoGiB - 1);  // sparse
    std::filesystem::resize_file(temp.path() / "TOOBIG.BIN", kTwoGiB);
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"A.DAT", 1},       {"*.DAT", 2},  // "B.DAT" comes before "a.dat"; the directory does not count
        {"DIR.DAT", -1},    {at64, 10},     {at65, -1},  // longer than can be measured, though it exists
        {"", -1},           {"NONE.*", -1}, {"LARGEST.BIN", 2147483647},
        {"TOOBIG.BIN", -1},
    };
    for (const auto& [name, size] : cases) {
        EXPECT_EQ(host.fileSize(name), size) << name;
    }
}

// A file measured right after its link test, as a copy's destination is:
// whatever the run does to it in between shows in the size.
TEST_F(PosixHostTest, AFileMeasuredAfterItsLinkTestShowsTheRunsChanges) {
    struct Case {
        const char* label;
        std::function<void()> change;
        std::int32_t size;
    };
    // Closes the slot before it returns, so the size asked for afterwards is that of a file no
    // longer open. With create and no bytes the open alone does the emptying.
    const auto writeThrough = [this](OpenMode mode, std::string_view bytes) {
        const int slot = host.openFile("PKT/A.ZIP", mode, false);
        writeSlot(slot, 0, bytes);
        host.closeFile(slot);
    };
    const Case cases[] = {
        {"nothing", [] {}, 5},
        {"a write", [&] { writeThrough(OpenMode::update, "longer text"); }, 11},
        {"created anew", [&] { writeThrough(OpenMode::create, ""); }, 0},
        {"cut",
         [&] {
             const int slot = host.openFile("PKT/A.ZIP", OpenMode::update, false);
             host.truncateTo(slot, 2);
             host.closeFile(slot);
         },
         2},
        {"another renamed over it", [&] { host.renameFile("PKT/B.ZIP", "PKT/A.ZIP"); }, 3},
        {"removed", [&] { host.deleteFiles("PKT/A.ZIP"); }, -1},
    };
    for (const Case& c : cases) {
        // Both files are laid out anew for each row, because the changes overwrite, rename or
        // delete them.
        temp.write("PKT/A.ZIP", "fives");
        temp.write("PKT/B.ZIP", "bbb");
        // This call is part of the scenario and not just a check: should the host remember
        // anything from the link test, the change that follows has to make it forget. A stale
        // answer would be 5.
        EXPECT_FALSE(host.isLink("PKT/A.ZIP")) << c.label;
        c.change();
        EXPECT_EQ(host.fileSize("PKT/A.ZIP"), c.size) << c.label;
    }
    // A link's size is its target's, and a file of two names is a link.
    std::filesystem::create_symlink("B.ZIP", temp.path() / "PKT/LINK.ZIP");
    // The last row left PKT/B.ZIP with its three bytes, and both names made here lead to it.
    std::filesystem::create_hard_link(temp.path() / "PKT/B.ZIP", temp.path() / "PKT/TWO.ZIP");
    for (const char* name : {"PKT/LINK.ZIP", "PKT/TWO.ZIP"}) {
        EXPECT_TRUE(host.isLink(name)) << name;
        EXPECT_EQ(host.fileSize(name), 3) << name;
    }
}

TEST_F(PosixHostTest, DeleteFilesRemovesEveryRegularMatch) {
    temp.write("WORK/A.TMP", "a");
    temp.write("WORK/b.tmp", "b");
    temp.write("WORK/KEEP.ZIP", "k");
    // This directory matches the pattern used below, yet it is neither deleted nor counted as
    // existing.
    std::filesystem::create_directory(temp.path() / "WORK/DIR.TMP");
    EXPECT_TRUE(host.fileExists("work\\*.TMP"));
    host.deleteFiles("work\\*.TMP");
    EXPECT_FALSE(host.fileExists("work\\*.TMP"));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "WORK/KEEP.ZIP"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "WORK/DIR.TMP"));
    // A pattern without a match is no error and leaves the directory as it was.
    host.deleteFiles("work\\NONE.*");
    host.deleteFiles("work\\keep.zip");
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "WORK/KEEP.ZIP"));
}

TEST_F(PosixHostTest, RenameReplacesTheFileOfTheNewName) {
    namespace fs = std::filesystem;
    temp.write("PKT/COPY.TMP", "whole copy");
    temp.write("PKT/Readme.Txt", "earlier");
    // The new name is looked up like any other, so the copy takes the place of "Readme.Txt" and
    // keeps that spelling instead of adding a second entry "README.TXT".
    EXPECT_TRUE(host.renameFile("pkt\\copy.tmp", "pkt\\README.TXT"));
    EXPECT_EQ(temp.read("PKT/Readme.Txt"), "whole copy") << "the entry of that name in any letter case";
    EXPECT_FALSE(fs::exists(temp.path() / "PKT/COPY.TMP"));
    EXPECT_FALSE(fs::exists(temp.path() / "PKT/README.TXT"));

    // A link at the new name is replaced itself; the file it named stays.
    temp.write("USERS.SYS", "counters");
    temp.write("PKT/NEXT.TMP", "next copy");
    fs::create_symlink(temp.path() / "USERS.SYS", temp.path() / "PKT/LINKED.ZIP");
    EXPECT_TRUE(host.renameFile("PKT/NEXT.TMP", "PKT/LINKED.ZIP"));
    EXPECT_FALSE(fs::is_symlink(temp.path() / "PKT/LINKED.ZIP"));
    EXPECT_EQ(temp.read("PKT/LINKED.ZIP"), "next copy");
    EXPECT_EQ(temp.read("USERS.SYS"), "counters");

    // Only a file is renamed: not a directory, a link or a name that names nothing.
    fs::create_directory(temp.path() / "PKT/DIR.TMP");
    fs::create_symlink(temp.path() / "USERS.SYS", temp.path() / "PKT/LINK.TMP");
    // Each source is refused before the new name is touched, which is why one check after the loop
    // is enough to show that MOVED was not made.
    for (const char* from : {"PKT/DIR.TMP", "PKT/LINK.TMP", "PKT/NONE.TMP", "X:\\PKT\\A"}) {
        EXPECT_FALSE(host.renameFile(from, "PKT/MOVED")) << from;
    }
    EXPECT_FALSE(fs::exists(temp.path() / "PKT/MOVED"));
    EXPECT_TRUE(fs::is_directory(temp.path() / "PKT/DIR.TMP"));
    EXPECT_TRUE(fs::is_symlink(temp.path() / "PKT/LINK.TMP"));
}

// --- Process ----------------------------------------------------------------

TEST(PosixHostProcess, CommandTailJoinsTheArguments) {
    // The program name is left out, the others are joined with one blank each, and then leading
    // blanks and tabs are dropped. From " \tU" and "x  y" comes " \tU x  y", then "U x  y": blanks
    // inside or at the end stay.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"vkfreq"}, ""},
        {{"vkfreq", "U"}, "U"},
        {{"vkfreq", " \tU", "x  y"}, "U x  y"},
        {{"vkfreq", "", "D"}, "D"},  // the blank joining the empty argument is leading
        {{"vkfreq", "R", ""}, "R "},
        {{"vkfreq", " ", "\t"}, ""},
    };
    for (const auto& [arguments, tail] : cases) {
        EXPECT_EQ(hostWithArguments(arguments)->commandTail(), tail) << arguments.size() << " arguments";
    }
}

TEST(PosixHostProcess, EnvironmentValuesByExactName) {
    const ScopedEnvironment set("VKFREQ_TEST_VALUE", "Node 3");
    const ScopedEnvironment unset("VKFREQ_TEST_UNSET", std::nullopt);
    PosixHost host{""};
    EXPECT_EQ(host.environmentValue("VKFREQ_TEST_VALUE"), "Node 3");
    // Letter case counts in names of variables, unlike in file names. An unknown name gives the
    // same empty string as an unset variable.
    EXPECT_EQ(host.environmentValue("vkfreq_test_value"), "");
    EXPECT_EQ(host.environmentValue("VKFREQ_TEST_UNSET"), "");
}

// Adds to the directory of each test the programs that COMSPEC may name: one that can run, a link
// to it, a script without permission to execute, and a directory.
class InterpreterTest : public PosixHostTest {
protected:
    // An interpreter that records its arguments in ARGS and says "child".
    void SetUp() override {
        // The short sleep comes before ARGS is written, so a host that did not wait for its child
        // would find no file yet.
        temp.write("run.sh",
                   "#!/bin/sh\n"
                   "sleep 0.1\n"
                   "printf '%s|' \"$#\" \"$1\" \"$2\" > ARGS\n"
                   "printf 'child\\n'\n");
        std::filesystem::permissions(temp.path() / "run.sh", std::filesystem::perms::owner_all);
        temp.write("plain.sh", "#!/bin/sh\nprintf ran > ARGS\n");
        std::filesystem::create_directory(temp.path() / "bin");
        std::filesystem::create_symlink(temp.path() / "run.sh", temp.path() / "link");
    }
};

TEST_F(InterpreterTest, FreeMemoryTellsWhetherTheInterpreterCanRun) {
    // The answer is all or nothing: the full amount if COMSPEC leads to an executable file,
    // directly or through a link, and otherwise 0, also when it is empty or unset.
    const std::vector<std::pair<std::optional<std::string>, std::int32_t>> cases = {
        {temp.file("run.sh"), kConventionalMemory},
        {temp.file("link"), kConventionalMemory},
        {temp.file("plain.sh"), 0},  // not executable
        {temp.file("bin"), 0},
        {temp.file("missing"), 0},
        {"", 0},
        {std::nullopt, 0},
    };
    for (const auto& [comspec, memory] : cases) {
        const ScopedEnvironment variable("COMSPEC", comspec);
        EXPECT_EQ(host.largestFreeMemory(), memory) << comspec.value_or("(unset)");
    }
}

TEST_F(InterpreterTest, RunsTheLineAsOneArgumentAfterFlushingOutput) {
    const ScopedEnvironment comspec("COMSPEC", temp.file("run.sh"));
    // Empties the buffer while descriptor 1 is still the real output; text left in it would end up
    // in the file.
    std::fflush(stdout);
    {
        const RedirectedDescriptor output(1, temp.file("stdout"));
        // There is no line end, so this text stays in the buffer of this process while the child
        // writes straight to the descriptor. Unless the host flushes before starting it, "child"
        // would come first.
        std::printf("before ");
        host.runInterpreter("COPY C:\\DL\\A.ZIP  D:\\WORK & x");
        // Present at once: the host waited. One argument: no shell split it.
        EXPECT_EQ(temp.read("ARGS"), "2|/C|COPY C:\\DL\\A.ZIP  D:\\WORK & x|");
        // What is still buffered has to go out before the descriptor is put back.
        std::fflush(stdout);
    }
    EXPECT_EQ(temp.read("stdout"), "before child\n");
}

TEST_F(InterpreterTest, NothingRunsWithoutAnExecutableInterpreter) {
    const ScopedEnvironment comspec("COMSPEC", temp.file("plain.sh"));
    // Were the script run in spite of its missing permission, it would leave ARGS behind.
    host.runInterpreter("COPY A B");
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "ARGS"));
}

TEST_F(PosixHostTest, DoorMemoryReadsTheImageFile) {
    temp.write("memory.img", "ABCDEFGH");
    {
        const ScopedEnvironment image("VKFREQ_DOOR_MEMORY", temp.file("memory.img"));
        EXPECT_EQ(host.readDoorMemory(2, 3), "CDE");
        // The image is 8 bytes long, so from offset 6 two bytes are real and the other two are
        // filled with zeros. Past the end everything is zero: a short image is no failure.
        EXPECT_EQ(host.readDoorMemory(6, 4), std::string("GH\0\0", 4));
        EXPECT_EQ(host.readDoorMemory(100, 2), std::string(2, '\0'));
        EXPECT_EQ(host.readDoorMemory(0, 0), "");
    }
    {
        const ScopedEnvironment image("VKFREQ_DOOR_MEMORY", temp.file("missing.img"));
        // No value means that there is no image to read, which differs from an image that is too
        // short. A missing file and an unset variable give the same answer.
        EXPECT_EQ(host.readDoorMemory(0, 1), std::nullopt);
    }
    {
        const ScopedEnvironment image("VKFREQ_DOOR_MEMORY", std::nullopt);
        EXPECT_EQ(host.readDoorMemory(0, 1), std::nullopt);
    }
}

TEST_F(PosixHostTest, DoorMemoryAddressesDoNotWrapAtOneMebibyte) {
    constexpr std::uint32_t kOneMiB = 0x100000;
    // One mebibyte of "L" with "high" just behind it: an address cut to 20 bits would become 0 and
    // read "LLLL".
    temp.write("memory.img", std::string(kOneMiB, 'L') + "high");
    const ScopedEnvironment image("VKFREQ_DOOR_MEMORY", temp.file("memory.img"));
    EXPECT_EQ(host.readDoorMemory(kOneMiB, 4), "high");
}

// --- Screen -----------------------------------------------------------------

// A terminal for standard error to be, read from the other side.
class PseudoTerminal {
public:
    // Any step that fails leaves terminal_ at -1, which the tests check before using it. O_NOCTTY
    // keeps the pair from becoming the controlling terminal of the test process.
    PseudoTerminal() : controller_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (controller_ >= 0 && ::grantpt(controller_) == 0 && ::unlockpt(controller_) == 0) {
            terminal_ = ::open(::ptsname(controller_), O_RDWR | O_NOCTTY);
        }
    }
    ~PseudoTerminal() {
        ::close(terminal_);
        ::close(controller_);
    }
    // The object owns both descriptors, and a copy would close them a second time.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int terminal() const { return terminal_; }
    // What has been written to the terminal so far.
    std::string written() const {
        std::string bytes;
        pollfd ready{controller_, POLLIN, 0};
        char buffer[256];
        // Collects until nothing has arrived for 100 milliseconds. Reading consumes the bytes, so
        // a second call would return only what was written since.
        while (::poll(&ready, 1, 100) == 1 && (ready.revents & POLLIN) != 0) {
            const ssize_t n = ::read(controller_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

private:
    int controller_;
    int terminal_ = -1;
};

TEST_F(PosixHostTest, StandardOutputAndErrorAreWrittenAtOnce) {
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    const std::string bytes("a\0b\xC4\r\n", 6);
    {
        const RedirectedDescriptor output(1, temp.file("out"));
        const RedirectedDescriptor error(2, temp.file("err"));
        host.writeStandardOutput(bytes);
        host.writeStandardError("header\r\n");
        // Read while the descriptors are still redirected and with no flush in between, so output
        // held in a buffer would be missing.
        EXPECT_EQ(temp.read("out"), bytes);
        EXPECT_EQ(temp.read("err"), "header\r\n");
    }
}

TEST_F(PosixHostTest, BoxLineFollowsTheTerminalAndLocale) {
    // An absent value means that the variable is unset, which is a case apart from an empty one.
    struct Case {
        const char* label;
        bool terminal;
        std::optional<std::string> lcAll, lcCtype, lang;
        std::string line;
    };
    const std::string utf8 = "\xE2\x94\x80";
    // The first of LC_ALL, LC_CTYPE and LANG that is not empty decides. In the second row LC_CTYPE
    // "C.utf8" wins over LANG "C", which also shows that the lower-case spelling without a hyphen
    // counts.
    const std::vector<Case> cases = {
        {"UTF-8 terminal", true, std::nullopt, std::nullopt, "en_US.UTF-8", utf8},
        {"LC_CTYPE before LANG", true, std::nullopt, "C.utf8", "C", utf8},
        {"LC_ALL before LANG", true, "C", std::nullopt, "en_US.UTF-8", "\xC4"},
        {"an empty LC_ALL does not count", true, "", std::nullopt, "C.UTF-8", utf8},
        {"no locale", true, std::nullopt, std::nullopt, std::nullopt, "\xC4"},
        {"not a terminal", false, std::nullopt, std::nullopt, "C.UTF-8", "\xC4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All three are set or cleared in each row, so the locale of whoever runs the tests has no
        // influence.
        const ScopedEnvironment lcAll("LC_ALL", c.lcAll);
        const ScopedEnvironment lcCtype("LC_CTYPE", c.lcCtype);
        const ScopedEnvironment lang("LANG", c.lang);
        PseudoTerminal pty;
        ASSERT_GE(pty.terminal(), 0);
        std::string line;
        if (c.terminal) {
            const RedirectedDescriptor error(2, pty.terminal());
            line = host.boxLineCharacter();
        } else {
            // The locale asks for UTF-8 in this row, but standard error is a file, and the single
            // byte is returned regardless.
            const RedirectedDescriptor error(2, temp.file("err"));
            line = host.boxLineCharacter();
        }
        EXPECT_EQ(line, c.line);
    }
}

TEST_F(PosixHostTest, ScreenIsSavedOnTheAlternateScreenOfATerminal) {
    PseudoTerminal pty;
    ASSERT_GE(pty.terminal(), 0);
    {
        const RedirectedDescriptor error(2, pty.terminal());
        host.saveAndClearScreen();
        host.restoreScreen();
        // The first restore uses up what was saved, so this one must add nothing to the bytes
        // compared below.
        host.restoreScreen();  // nothing saved any more
    }
    // Saving switches to the alternate screen, saves the cursor and clears; restoring switches
    // back and then restores the cursor. The literal is split after the escapes because a
    // hexadecimal escape would otherwise take the digits 7 and 8 into itself.
    EXPECT_EQ(pty.written(),
              "\x1b[?1049h\x1b"
              "7\x1b[2J\x1b[H\x1b[?1049l\x1b"
              "8");
}

TEST_F(PosixHostTest, ScreenIsLeftAloneWhenStandardErrorIsNoTerminal) {
    {
        const RedirectedDescriptor error(2, temp.file("err"));
        host.saveAndClearScreen();
        host.restoreScreen();
    }
    // A log that standard error is redirected to must not collect control sequences, so neither
    // call writes a byte.
    EXPECT_EQ(temp.read("err"), "");
}

}  // namespace
}  // namespace vkfreq::platform
