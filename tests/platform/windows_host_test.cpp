/*
 * Checks WindowsHost against the real Windows API: files addressed by slot number, the rules for
 * names, the calls that concern the process, and the screen. Tests on the fixture run inside a
 * fresh temporary directory, so a relative name given to the host and a path under temp reach the
 * same file, and many results are checked through the file system as well as through the host.
 * Environment variables and standard handles belong to the whole process, so they are changed
 * through guards that put them back at scope end. The two console tests skip themselves when
 * standard error is no console.
 */
#include "platform/windows_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/literal_path.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::ScopedWorkingDirectory;
using vkfreq::testing::TempDir;

// Holds an environment variable at a chosen value for one scope. The old value is read before the
// new one is set, so two guards on one name must be destroyed in reverse order, as nested scopes
// do.
class ScopedVariable {
public:
    // Sets the variable to `value`, or removes it for nullopt.
    ScopedVariable(std::wstring name, const std::optional<std::wstring>& value) : name_(std::move(name)) {
        // Without a buffer the call returns the size needed, terminator included, and 0 if the
        // variable does not exist. A variable set to an empty text gives 1, so it is saved as
        // empty and not as absent.
        const DWORD size = ::GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
        if (size > 0) {
            std::wstring old(size, L'\0');
            // With a large enough buffer the call returns the length without the terminator, so
            // the resize drops the NUL: for the value "AB", size is 3 and the string ends up 2
            // long.
            old.resize(::GetEnvironmentVariableW(name_.c_str(), old.data(), size));
            saved_ = old;
        }
        apply(value);
    }
    ~ScopedVariable() { apply(saved_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // A null pointer deletes the variable, a pointer to an empty text leaves it set and empty.
    // ADriveSetEmptyIsNotReady needs the second.
    void apply(const std::optional<std::wstring>& value) const {
        ::SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
    }

    std::wstring name_;
    // Empty if the variable did not exist, which makes the destructor remove it again.
    std::optional<std::wstring> saved_;
};

// Points one of the process's standard handles at a new file until destroyed.
class RedirectedStandardHandle {
public:
    // CREATE_ALWAYS empties an earlier file of that name. The sharing flags let the file be opened
    // by others while the redirection lasts.
    RedirectedStandardHandle(DWORD which, const std::filesystem::path& file)
        : which_(which), saved_(::GetStdHandle(which)) {
        // Not inheritable, as a handle the program did not get from its parent.
        file_ = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ::SetStdHandle(which_, file_);
    }
    // The old handle goes back first, so the process is not left with a closed one as its standard
    // handle. Output can be read in full once this has run.
    ~RedirectedStandardHandle() {
        ::SetStdHandle(which_, saved_);
        ::CloseHandle(file_);
    }
    RedirectedStandardHandle(const RedirectedStandardHandle&) = delete;
    RedirectedStandardHandle& operator=(const RedirectedStandardHandle&) = delete;

private:
    DWORD which_;
    // Only borrowed and put back; file_ is the handle this object owns and closes.
    HANDLE saved_;
    HANDLE file_;
};

// Built from the system directory, so it does not depend on COMSPEC, which the tests below change.
std::wstring systemInterpreter() {
    wchar_t directory[MAX_PATH] = {};
    ::GetSystemDirectoryW(directory, MAX_PATH);
    return std::wstring(directory) + L"\\cmd.exe";
}

// Every test runs in a directory of its own, so names stay short and relative.
class WindowsHostTest : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so temp still has its directory to walk.
    // Setting the normal attribute also clears hidden and system.
    ~WindowsHostTest() override {
        // Read-only files would outlive the temporary directory.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path())) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }

    // Gives back just the bytes that were read: the buffer starts at count and shrinks to the
    // result. A failed read comes out as an empty string too, so tests that must tell failure from
    // the end of the file call readAt themselves.
    std::string readSlot(int slot, std::int64_t offset, std::size_t count) {
        std::string bytes(count, '\0');
        const std::int64_t n = host.readAt(slot, offset, bytes.data(), count);
        bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return bytes;
    }
    std::int64_t writeSlot(int slot, std::int64_t offset, std::string_view bytes) {
        return host.writeAt(slot, offset, bytes.data(), bytes.size());
    }
    // ASSERT_TRUE returns from this helper only: a failure marks the test as failed but does not
    // stop the caller.
    void setAttributes(const char* relative, DWORD attributes) const {
        ASSERT_TRUE(::SetFileAttributesW((temp.path() / relative).c_str(), attributes)) << relative;
    }
    // False under Wine run by root: Wine keeps the read-only attribute as a
    // file's Unix write permission, which root does not need.
    bool readOnlyFilesRefuseWriters() const {
        temp.write("PROBE", "");
        const std::filesystem::path probe = temp.path() / "PROBE";
        ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY);
        // Asking for write access is the whole probe. OPEN_EXISTING keeps the call from making a
        // new file, so with the probe in place an invalid handle stands for a refusal.
        const HANDLE file =
            ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
        // Removed again so that tests which count or list the entries do not see it.
        std::filesystem::remove(probe);
        // CloseHandle leaves the variable as it was, so it still tells whether the open succeeded.
        return file == INVALID_HANDLE_VALUE;
    }
    // The names in the directory as the file system holds them.
    std::vector<std::wstring> entries() const {
        // The iterator's order is unspecified, so tests compare the list only where at most one
        // name is expected, or look at its size.
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
            names.push_back(entry.path().filename().wstring());
        }
        return names;
    }

    // The order of these members matters. inTemp is built from temp.path(), and destruction runs
    // backwards, so the working directory guard goes before the directory itself; Windows does not
    // remove a directory that is still a process's current one.
    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
    WindowsHost host{L"vkfreq.exe"};
};

// --- Open files -------------------------------------------------------------

TEST_F(WindowsHostTest, ModesCreateEmptyOrKeepTheFile) {
    // The fields exists and attributes describe the file before the open; opens and after are what
    // must hold once the slot is closed.
    struct Case {
        const char* label;
        OpenMode mode;
        bool exists;
        DWORD attributes;
        bool opens;
        const char* after;  // nullptr: no file
    };
    const Case cases[] = {
        {"readOnly needs the file", OpenMode::readOnly, false, FILE_ATTRIBUTE_NORMAL, false, nullptr},
        {"readOnly keeps it", OpenMode::readOnly, true, FILE_ATTRIBUTE_NORMAL, true, "OLD"},
        {"create empties it", OpenMode::create, true, FILE_ATTRIBUTE_NORMAL, true, ""},
        {"create makes it", OpenMode::create, false, FILE_ATTRIBUTE_NORMAL, true, ""},
        {"create empties a hidden file", OpenMode::create, true, FILE_ATTRIBUTE_HIDDEN, true, ""},
        {"create empties a system file", OpenMode::create, true, FILE_ATTRIBUTE_SYSTEM, true, ""},
        {"append keeps it", OpenMode::append, true, FILE_ATTRIBUTE_NORMAL, true, "OLD"},
        {"update makes it", OpenMode::update, false, FILE_ATTRIBUTE_NORMAL, true, ""},
        {"a read-only file reads", OpenMode::readOnly, true, FILE_ATTRIBUTE_READONLY, true, "OLD"},
        {"a read-only file refuses create", OpenMode::create, true, FILE_ATTRIBUTE_READONLY, false, "OLD"},
        {"a read-only file refuses update", OpenMode::update, true, FILE_ATTRIBUTE_READONLY, false, "OLD"},
    };
    const bool refusing = readOnlyFilesRefuseWriters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rows that expect a refusal are left out where the attribute does not stop writers. The
        // row that only reads a read-only file still runs.
        if (c.attributes == FILE_ATTRIBUTE_READONLY && c.mode != OpenMode::readOnly && !refusing)
            continue;
        if (c.exists) {
            temp.write("FILE", "OLD");
            setAttributes("FILE", c.attributes);
        }
        const int slot = host.openFile("FILE", c.mode, false);
        EXPECT_EQ(slot > 0, c.opens);
        // Also reached with the -1 of a refused open, so closeFile has to accept a number that is
        // no open slot.
        host.closeFile(slot);
        // A mismatch ends the whole test, not just the row, since a leftover or lost file would
        // change what the next rows start from.
        ASSERT_EQ(std::filesystem::exists(temp.path() / "FILE"), c.after != nullptr);
        if (c.after == nullptr)
            continue;
        EXPECT_EQ(temp.read("FILE"), c.after);
        // Rows with exists set to false rely on FILE being gone, and the attribute is cleared
        // first so that it cannot stand in the way of the removal.
        setAttributes("FILE", FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove(temp.path() / "FILE");
    }
}

TEST_F(WindowsHostTest, ReadsAndWritesAtTheOffsetsGiven) {
    const int slot = host.openFile("DATA", OpenMode::update, true);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(writeSlot(slot, 0, "HELLO"), 5);
    // Offsets 5 to 7 are not written by either call; the file grows to 8 + 1 = 9 bytes.
    EXPECT_EQ(writeSlot(slot, 8, "X"), 1) << "past the end, the gap reads as NUL";
    EXPECT_EQ(host.lengthOf(slot), 9);
    // 100 bytes are asked for and 6 are left: offsets 3 to 8 hold L, O, three NULs and X. The
    // length is given to the string because a plain literal would end at its first NUL.
    EXPECT_EQ(readSlot(slot, 3, 100), std::string("LO\0\0\0X", 6));
    EXPECT_EQ(readSlot(slot, 1, 2), "EL") << "no position of its own: the offset alone counts";
    // A read of no bytes needs no buffer and counts as a success.
    EXPECT_EQ(host.readAt(slot, 9, nullptr, 0), 0);
    char byte = 0;
    EXPECT_EQ(host.readAt(slot, 50, &byte, 1), 0) << "past the end";
    // The end of the file is 0 and a bad offset is -1, so a caller can tell the two apart.
    EXPECT_EQ(host.readAt(slot, -1, &byte, 1), -1);
    EXPECT_TRUE(host.truncateTo(slot, 2));
    EXPECT_EQ(host.lengthOf(slot), 2);
    // Truncating to more than the length makes the file grow. The two new bytes are NUL, not the L
    // L that stood there before the cut to 2.
    EXPECT_TRUE(host.truncateTo(slot, 4));
    EXPECT_EQ(readSlot(slot, 0, 10), std::string("HE\0\0", 4));
    // Read by path while the slot is still open, so no write may be waiting for closeFile.
    EXPECT_EQ(temp.read("DATA"), std::string("HE\0\0", 4)) << "the writes are in the file at once";
    host.closeFile(slot);

    // One slot just closed, 0, which lies below the first slot, and 16. The failure value is -1
    // and not 0, because 0 is a valid length and a valid count.
    for (const int closed : {slot, 0, 16}) {
        EXPECT_EQ(host.readAt(closed, 0, &byte, 1), -1);
        EXPECT_EQ(host.writeAt(closed, 0, "x", 1), -1);
        EXPECT_EQ(host.lengthOf(closed), -1);
        EXPECT_FALSE(host.truncateTo(closed, 0));
    }
}

TEST_F(WindowsHostTest, FifteenSlotsAtMost) {
    temp.write("F", "");
    std::vector<int> slots;
    // One file may be open in many slots at once. The numbers are handed out upwards from 1, as
    // the next loop checks.
    for (int i = 0; i < kFileSlots; ++i) slots.push_back(host.openFile("F", OpenMode::readOnly, true));
    for (int i = 0; i < kFileSlots; ++i) EXPECT_EQ(slots[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(host.freeChannel(), -1);
    EXPECT_EQ(host.openFile("F", OpenMode::readOnly, true), -1);
    // Freed from the middle: the gap has to be found again, and freeChannel has to name the same
    // slot that the next openFile takes.
    host.closeFile(7);
    EXPECT_EQ(host.freeChannel(), 7);
    EXPECT_EQ(host.openFile("F", OpenMode::readOnly, true), 7);
}

// Names of one file as the system reads names: a trailing dot or blank is
// dropped, letters count in either case, and a short 8.3 name opens its long
// one; names that lead to no file name none.
TEST_F(WindowsHostTest, TellsNamesOfOneFileApart) {
    temp.write("PKT/DEMOBOARD.REQ", "requests");
    // Same length and bytes as DEMOBOARD.REQ, so a comparison of contents would wrongly take the
    // two for one file.
    temp.write("PKT/OTHER.REQ", "requests");
    std::wstring shortPath(1024, L'\0');
    // DEMOBOARD has nine letters, one too many for an 8.3 name, so the file system gives it a
    // short one where it makes such names. The returned length leaves out the terminator.
    shortPath.resize(
        ::GetShortPathNameW((temp.path() / "PKT/DEMOBOARD.REQ").c_str(), shortPath.data(), 1024));
    const std::string alias = "PKT\\" + std::filesystem::path(shortPath).filename().string();
    // On a volume without short names the alias would be the long name itself and its row would
    // prove nothing, so the test stops here.
    ASSERT_NE(alias, "PKT\\DEMOBOARD.REQ");
    struct Case {
        std::string first;
        std::string second;
        bool one;
    } cases[] = {
        {"PKT\\DEMOBOARD.REQ.", "PKT\\DEMOBOARD.REQ", true},
        {"pkt\\demoboard.req . .", "PKT\\DEMOBOARD.REQ", true},
        {alias, "PKT\\DEMOBOARD.REQ", true},
        {"PKT\\OTHER.REQ", "PKT\\DEMOBOARD.REQ", false},
        {"PKT\\MISSING", "PKT\\DEMOBOARD.REQ", false},
        {"PKT\\NUL", "PKT\\DEMOBOARD.REQ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(host.mayNameOneFile(c.first, c.second), c.one) << c.first;
}

TEST_F(WindowsHostTest, CloseAndRemoveDeletesTheFileItOpened) {
    const int slot = host.openFile("PART", OpenMode::create, false);
    writeSlot(slot, 0, "half");
    // Takes the slot and no name, so the host must find the file from what it opened. Slot 1 being
    // free afterwards shows that the slot was given up as well.
    host.closeAndRemove(slot);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "PART"));
    EXPECT_EQ(host.freeChannel(), 1);
}

TEST_F(WindowsHostTest, CopiesTheModificationTime) {
    temp.write("SRC", "x");
    // A day back cannot be mistaken for the time DST gets by being created now.
    const auto yesterday = std::filesystem::last_write_time(temp.path() / "SRC") - std::chrono::hours(24);
    std::filesystem::last_write_time(temp.path() / "SRC", yesterday);
    const int from = host.openFile("SRC", OpenMode::readOnly, true);
    const int to = host.openFile("DST", OpenMode::create, false);
    // Written before the time is copied, since a later write would set the time to the present
    // again.
    writeSlot(to, 0, "x");
    EXPECT_TRUE(host.copyModificationTime(from, to));
    host.closeFile(to);
    host.closeFile(from);
    // Read after both slots are closed, so closing must not change the time either.
    EXPECT_EQ(std::filesystem::last_write_time(temp.path() / "DST"), yesterday);
    EXPECT_FALSE(host.copyModificationTime(from, to)) << "closed slots";
}

TEST_F(WindowsHostTest, RenameReplacesTheFileOfTheNewName) {
    namespace fs = std::filesystem;
    temp.write("PKT/COPY.TMP", "whole copy");
    temp.write("PKT/Readme.Txt", "earlier");
    // Both names differ in case from the files on disk, and the target exists: it has to be
    // replaced and must not make the rename fail.
    EXPECT_TRUE(host.renameFile("pkt\\copy.tmp", "pkt\\README.TXT"));
    EXPECT_EQ(temp.read("PKT/Readme.Txt"), "whole copy");
    EXPECT_FALSE(fs::exists(temp.path() / "PKT/COPY.TMP"));

    // Only a file is renamed: not a directory or a name that names nothing.
    fs::create_directory(temp.path() / "PKT/DIR.TMP");
    for (const char* from : {"PKT\\DIR.TMP", "PKT\\NONE.TMP", "PKT\\NUL"}) {
        EXPECT_FALSE(host.renameFile(from, "PKT\\MOVED")) << from;
    }
    EXPECT_FALSE(fs::exists(temp.path() / "PKT/MOVED"));
    EXPECT_TRUE(fs::is_directory(temp.path() / "PKT/DIR.TMP"));
}

// --- Names ------------------------------------------------------------------

TEST_F(WindowsHostTest, NamesFollowDrivesAndSeparators) {
    temp.write("SUB/FILE.TXT", "x");
    std::filesystem::create_directory(temp.path() / "SUB/DIR");
    const std::string native = temp.path().string();  // C:\users\...\vkfreq-test-N
    // Setting bit 0x20 turns an ASCII capital into its small letter, C (0x43) into c (0x63), and
    // leaves a small letter alone.
    const std::string lower = std::string(1, static_cast<char>(native[0] | 0x20)) + native.substr(1);
    const std::string rooted = native.substr(2);  // \users\...: the current drive's root
    // Q: stands for the temporary directory, so Q:\SUB\FILE.TXT has to lead to SUB\FILE.TXT in it.
    // The variable for P: is removed, so that a value from outside cannot decide the P: row.
    const ScopedVariable mapped(L"VKFREQ_DRIVE_Q", temp.path().wstring());
    const ScopedVariable unset(L"VKFREQ_DRIVE_P", std::nullopt);

    // The row with Q:\.. climbs from the mapped directory to its real parent and comes back down
    // by name, so the root of a mapped drive does not stop the climb. A closing separator, a
    // directory, a stream and a bare drive or root all fail to name a file.
    const std::vector<std::pair<std::string, bool>> cases = {
        {native + "\\SUB\\FILE.TXT", true},
        {lower + "/sub/file.txt", true},
        {native + "\\\\SUB\\\\FILE.TXT", true},
        {rooted + "\\SUB\\FILE.TXT", true},
        {"SUB\\FILE.TXT", true},
        {"sub/File.Txt", true},
        {".\\SUB\\DIR\\..\\FILE.TXT", true},
        {"Q:\\SUB\\FILE.TXT", true},
        {"Q:SUB\\FILE.TXT", true},
        {"q:/sub/FILE.TXT", true},
        {"Q:\\..\\" + temp.path().filename().string() + "\\SUB\\FILE.TXT", true},
        {"P:\\SUB\\FILE.TXT", false},  // Windows has no drive P here
        {"SUB\\FILE.TXT\\", false},
        {"SUB\\DIR", false},
        {"SUB\\DIR\\.", false},
        {"SUB\\FILE.TXT:STREAM", false},
        {"Q:", false},
        {"\\", false},
    };
    for (const auto& [name, exists] : cases) EXPECT_EQ(host.fileExists(name), exists) << name;
    // A name in a held prefix is the two joined, wherever the prefix ends.
    for (const auto& [name, exists] : cases) {
        // The cut ignores separators: SUB\FILE.TXT has 12 characters and falls into SUB\FI and
        // LE.TXT. Neither half names the file, so the host must join them before it looks.
        const std::size_t cut = name.size() / 2;
        const int prefix = host.holdPrefix(name.substr(0, cut));
        // The result is an index into the span: 0 is the one prefix given, and 1, the size of the
        // span, means that none leads to a file.
        EXPECT_EQ(host.firstPrefixHolding(std::span<const int>(&prefix, 1), name.substr(cut)),
                  exists ? 0u : 1u)
            << name;
    }
}

TEST_F(WindowsHostTest, ADriveSetEmptyIsNotReady) {
    temp.write("FILE.TXT", "x");
    const std::string native = temp.path().string();
    // Built from the letter of the drive that holds the temporary directory, so the file is there
    // and only the empty variable can hide it.
    const ScopedVariable empty(std::wstring(L"VKFREQ_DRIVE_") + static_cast<wchar_t>(native[0]), L"");
    EXPECT_FALSE(host.fileExists(native + "\\FILE.TXT"));
    EXPECT_EQ(host.openFile(native + "\\FILE.TXT", OpenMode::readOnly, true), -1);
    // A name without a drive letter is not affected by the variable, even though the current
    // directory is on that drive.
    EXPECT_TRUE(host.fileExists("FILE.TXT"));
}

TEST_F(WindowsHostTest, HostPathsAndWhyAToolCallFailed) {
    temp.write("SUB/FILE.TXT", "x");
    const ScopedVariable mapped(L"VKFREQ_DRIVE_Q", temp.path().wstring());
    const ScopedVariable empty(L"VKFREQ_DRIVE_P", L"");
    const std::string native = temp.path().string();
    EXPECT_EQ(host.hostPathOf("Q:\\SUB\\FILE.TXT").value(), native + "\\SUB\\FILE.TXT");
    // Slashes become backslashes, while the letters keep the case they were given in and not the
    // case on disk.
    EXPECT_EQ(host.hostPathOf("sub/file.txt").value(), native + "\\sub\\file.txt");
    const Outcome<std::string> onDriveP = host.hostPathOf("P:\\FILE.TXT");
    // A failed Outcome has no value and carries its reason instead.
    EXPECT_EQ(onDriveP.value(), std::nullopt);
    EXPECT_EQ(onDriveP.reason(), "drive P: is not ready");
    EXPECT_EQ(host.writeWholeFile(std::string(80, 'N'), "").reason(),
              "the name is longer than 79 characters");
    // The system's own words, whatever its language.
    const std::string missing = host.openToRead("MISSING").reason();
    EXPECT_FALSE(missing.empty());
    // Windows message texts usually end in a full stop and a line break; both have to be gone from
    // the reason.
    EXPECT_NE(missing.back(), '\n');
    EXPECT_NE(missing.back(), '.');
    EXPECT_FALSE(host.makeDirectory("NONE\\SUB").reason().empty());
}

// A device name names no file: the interpreter, handed the same DOS name,
// would open the device and wait on it. A file of such a name, made by other
// means, is not seen.
TEST_F(WindowsHostTest, DeviceNamesNameNoFile) {
    // A device name counts in either case and with an extension behind it, as in lpt1.zip.
    for (const char* device : {"CON", "NUL", "COM1", "AUX.TXT", "lpt1.zip"}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(host.openFile(device, OpenMode::create, false), -1);
        EXPECT_TRUE(entries().empty()) << "no file was made";
        // From here on the file exists, so the answers below come from the host turning the name
        // down and not from an empty directory.
        temp.write(device, "kept");
        EXPECT_FALSE(host.fileExists(device));
        EXPECT_FALSE(host.fileExists("*.*"));
        EXPECT_EQ(host.fileSize(device), -1);
        EXPECT_EQ(host.openFile(device, OpenMode::readOnly, true), -1);
        // Neither the name itself nor a pattern that covers it may delete the file.
        host.deleteFiles(device);
        host.deleteFiles("*.*");
        EXPECT_EQ(entries(), std::vector<std::wstring>{std::filesystem::path(device).wstring()});
        // Windows may take a path that ends in a device name for the device, hence the path from
        // literalPath. The directory must be empty again for the next name.
        std::filesystem::remove(vkfreq::testing::literalPath(temp.path() / device));
    }
}

TEST_F(WindowsHostTest, AStreamNameCreatesNothing) {
    temp.write("A.ZIP", "zip");
    EXPECT_EQ(host.openFile("A.ZIP:HIDDEN", OpenMode::create, false), -1);
    // On NTFS, creating a stream also creates the file it belongs to, so a file called NEW in the
    // listing would give it away.
    EXPECT_EQ(host.openFile("NEW:HIDDEN", OpenMode::create, false), -1);
    EXPECT_EQ(entries(), std::vector<std::wstring>{L"A.ZIP"});
    EXPECT_EQ(temp.read("A.ZIP"), "zip");
}

TEST_F(WindowsHostTest, NamesOverTheLimitNameNothing) {
    // Two limits are tried at their exact length and one character over. Opening and fileExists go
    // by kMaxNameLength, fileSize by kMaxMeasuredNameLength, which is the smaller: the longest
    // name opens but has no size.
    const std::string longest(kMaxNameLength, 'N');
    const std::string measured(kMaxMeasuredNameLength, 'M');
    // The files are all there, so a refusal can only come from the length of the name.
    for (const std::string& name : {longest, longest + "N", measured, measured + "M"})
        temp.write(name, "abc");
    temp.write("CTRL", "abc");

    EXPECT_GT(host.openFile(longest, OpenMode::readOnly, true), 0);
    EXPECT_TRUE(host.fileExists(longest));
    EXPECT_EQ(host.openFile(longest + "N", OpenMode::readOnly, true), -1);
    EXPECT_FALSE(host.fileExists(longest + "N"));
    EXPECT_EQ(host.fileSize(measured), 3);
    EXPECT_EQ(host.fileSize(measured + "M"), -1);
    EXPECT_EQ(host.fileSize(longest), -1);
    // The length 5 keeps the NUL in the name; read as a C string it would end there and find CTRL.
    // The last literal is split because C is a hex digit and would be taken into the \x1f escape.
    for (const std::string& name : {std::string("CTRL\0", 5), std::string("CT\tRL"),
                                    std::string("\x1f"
                                                "CTRL")}) {
        EXPECT_FALSE(host.fileExists(name)) << name.size();
        EXPECT_EQ(host.openFile(name, OpenMode::create, false), -1) << name.size();
    }
    // The four long names and CTRL.
    EXPECT_EQ(entries().size(), 5u) << "no file was made";
}

TEST_F(WindowsHostTest, WildcardsMatchEveryKindOfFileInByteOrder) {
    // Each file has a length of its own, from 1 to 5 bytes, so the size a pattern returns tells
    // which file it found first.
    temp.write("b.txt", "4444");
    temp.write("A.TXT", "1");
    temp.write("C.TXT", "22");
    temp.write("D.TXT", "333");
    temp.write("F.DOC", "55555");
    std::filesystem::create_directory(temp.path() / "E.TXT");
    setAttributes("A.TXT", FILE_ATTRIBUTE_HIDDEN);
    setAttributes("C.TXT", FILE_ATTRIBUTE_SYSTEM);
    setAttributes("D.TXT", FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(host.fileSize("*.TXT"), 1) << "A.TXT: hidden, and first in byte order";
    // The pattern ignores case but the order does not: A (0x41) comes before C and D, and b (0x62)
    // after all the capitals.
    EXPECT_EQ(host.fileSize("?.txt"), 1);
    EXPECT_EQ(host.fileSize("c.txt"), 2) << "the file system finds names in any case";
    EXPECT_EQ(host.fileSize("[CD].TXT"), -1) << "no other wildcards";
    EXPECT_EQ(host.fileSize("*.*"), 1);
    EXPECT_TRUE(host.fileExists("D.TXT"));
    EXPECT_FALSE(host.fileExists("E.TXT"));
    EXPECT_EQ(host.fileSize("E.*"), -1) << "directories never match";

    // A, C, then D refuses (read-only): b.txt, after it in byte order, stays.
    host.deleteFiles("*.TXT");
    EXPECT_FALSE(host.fileExists("A.TXT"));
    EXPECT_FALSE(host.fileExists("C.TXT"));
    EXPECT_TRUE(host.fileExists("D.TXT"));
    EXPECT_TRUE(host.fileExists("B.TXT"));
    EXPECT_TRUE(host.fileExists("F.DOC"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "E.TXT"));
}

TEST_F(WindowsHostTest, NameBytesAreOemCharacters) {
    // 130 is "é" in the OEM code pages of DOS boards (437, 850).
    const int slot = host.openFile("\x82T\x82.TXT", OpenMode::create, false);
    ASSERT_GT(slot, 0);
    host.closeFile(slot);
    EXPECT_EQ(entries(), std::vector<std::wstring>{L"\u00e9T\u00e9.TXT"});
    std::ofstream(temp.path() / L"\u4e2d.TXT") << "x";
    EXPECT_TRUE(host.fileExists("?T?.TXT"));
    EXPECT_TRUE(host.fileExists("\x82T\x82.txt"));
    // A name that was converted with some substitute character would match here and be deleted
    // too.
    host.deleteFiles("*.TXT");
    EXPECT_FALSE(host.fileExists("?T?.TXT"));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / L"\u4e2d.TXT"))
        << "a name the code page cannot spell matches no pattern";
}

TEST_F(WindowsHostTest, FileSizeOf2GiBOrMoreIsUnknown) {
    const int slot = host.openFile("BIG", OpenMode::create, false);
    // 0x7fffffff is 2147483647, the largest signed 32-bit number and the last size that fileSize
    // reports.
    ASSERT_TRUE(host.truncateTo(slot, 0x7fffffff));
    EXPECT_EQ(host.fileSize("BIG"), 0x7fffffff);
    // One byte more. The 1 is made 64 bits wide before the shift, so the value stays positive, and
    // lengthOf still gives it in full.
    ASSERT_TRUE(host.truncateTo(slot, std::int64_t{1} << 31));
    EXPECT_EQ(host.lengthOf(slot), std::int64_t{1} << 31);
    EXPECT_EQ(host.fileSize("BIG"), -1);
    EXPECT_EQ(host.fileSize("B*"), -1);
    host.closeFile(slot);
}

TEST_F(WindowsHostTest, MakesADirectoryOnce) {
    EXPECT_TRUE(host.makeDirectory("WORK"));
    EXPECT_TRUE(host.makeDirectory("work")) << "it exists afterwards";
    temp.write("FILE", "");
    // Only a directory that is already there counts as success; a file in its place does not.
    EXPECT_FALSE(host.makeDirectory("FILE"));
    EXPECT_FALSE(host.makeDirectory("NONE\\WORK")) << "no parents";
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "WORK"));
}

// --- Process ----------------------------------------------------------------

TEST(WindowsHostProcess, CommandTailIsTheLineAfterTheProgramName) {
    // The program name ends at the first blank or tab, or at its closing quote even if the tail
    // follows directly. Blanks and tabs before the tail go, later ones stay: in the third row a
    // blank, a tab and a blank are dropped and the final blank is kept. Quotes inside the tail are
    // left alone, and an unclosed quote takes the whole line, leaving no tail.
    const std::vector<std::pair<std::wstring, std::string>> cases = {
        {L"vkfreq.exe", ""},
        {L"vkfreq.exe U", "U"},
        {L"vkfreq.exe \t U IP=1234  /BATCH ", "U IP=1234  /BATCH "},
        {L"\"C:\\Door Files\\vkfreq.exe\" D", "D"},
        {L"\"C:\\Door Files\\vkfreq.exe\"D", "D"},
        {L"vkfreq \"a  b\" c", "\"a  b\" c"},
        {L"vkfreq\tR", "R"},
        {L"\"unclosed R", ""},
        {L"vkfreq \u00e9", "\x82"},
    };
    for (const auto& [line, tail] : cases) {
        EXPECT_EQ(WindowsHost(line).commandTail(), tail) << std::filesystem::path(line).string();
    }
}

TEST(WindowsHostProcess, EnvironmentValuesAsOemBytes) {
    const ScopedVariable set(L"VKFREQ_TEST_VALUE", L"Node \u00e9");
    const ScopedVariable empty(L"VKFREQ_TEST_EMPTY", L"");
    const ScopedVariable unset(L"VKFREQ_TEST_UNSET", std::nullopt);
    WindowsHost host(L"vkfreq.exe");
    EXPECT_EQ(host.environmentValue("VKFREQ_TEST_VALUE"), "Node \x82");
    EXPECT_EQ(host.environmentValue("vkfreq_test_value"), "Node \x82") << "Windows ignores the case of names";
    EXPECT_EQ(host.environmentValue("VKFREQ_TEST_EMPTY"), "");
    EXPECT_EQ(host.environmentValue("VKFREQ_TEST_UNSET"), "");
    // The 17 letters of the name, a NUL and X make 19. Cut at the NUL, the name would find the
    // value set above.
    EXPECT_EQ(host.environmentValue(std::string("VKFREQ_TEST_VALUE\0X", 19)), "");
}

TEST_F(WindowsHostTest, FreeMemoryTellsWhetherTheInterpreterCanRun) {
    // Begins with the MZ of a program and has the right extension, so neither may be enough to
    // count as an interpreter that can run.
    temp.write("plain.exe", "MZ but no program");
    std::filesystem::create_directory(temp.path() / "bin");
    const std::vector<std::pair<std::optional<std::wstring>, std::int32_t>> cases = {
        {systemInterpreter(), kConventionalMemory},
        {(temp.path() / "plain.exe").wstring(), 0},
        {(temp.path() / "bin").wstring(), 0},
        {(temp.path() / "missing.exe").wstring(), 0},
        {L"", 0},
        {std::nullopt, 0},
    };
    for (const auto& [comspec, memory] : cases) {
        // Set after the fixture built the host, so COMSPEC has to be read at the time of the call.
        const ScopedVariable variable(L"COMSPEC", comspec);
        EXPECT_EQ(host.largestFreeMemory(), memory)
            << std::filesystem::path(comspec.value_or(L"(unset)")).string();
    }
}

TEST_F(WindowsHostTest, TheInterpreterRunsTheLineAsItStandsAndIsWaitedFor) {
    const ScopedVariable comspec(L"COMSPEC", systemInterpreter());
    temp.write("SRC.TXT", "source");
    {
        // This handle is not inheritable, so the child's output reaches the file only if the host
        // hands it over in an inheritable form. The block closes the file before it is read below.
        const RedirectedStandardHandle output(STD_OUTPUT_HANDLE, temp.path() / "stdout");
        // The two blanks between A and B show whether the line was split and joined again on the
        // way. NUL swallows what COPY reports, so only the echo is left in the output.
        host.runInterpreter("COPY SRC.TXT DST.TXT >NUL & echo A  B");
        EXPECT_EQ(temp.read("DST.TXT"), "source") << "copied before runInterpreter returned";
    }
    EXPECT_EQ(temp.read("stdout"), "A  B\r\n") << "the interpreter read the line and wrote to our output";
}

TEST_F(WindowsHostTest, NothingRunsWithoutAnInterpreter) {
    temp.write("SRC.TXT", "source");
    // First a file that exists but is no program, then no COMSPEC at all. Falling back on some
    // other interpreter would show up as DST.TXT.
    for (const std::optional<std::wstring>& comspec :
         {std::optional<std::wstring>((temp.path() / "SRC.TXT").wstring()), std::optional<std::wstring>()}) {
        const ScopedVariable variable(L"COMSPEC", comspec);
        host.runInterpreter("COPY SRC.TXT DST.TXT");
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "DST.TXT"));
    }
}

TEST_F(WindowsHostTest, DoorMemoryReadsTheImageFile) {
    temp.write("memory.img", "ABCDEFGH");
    {
        const ScopedVariable image(L"VKFREQ_DOOR_MEMORY", (temp.path() / "memory.img").wstring());
        EXPECT_EQ(host.readDoorMemory(2, 3), "CDE");
        // Two bytes are left at offset 6 and the other two are filled with NUL, so the result
        // keeps the length asked for, as it does far beyond the end.
        EXPECT_EQ(host.readDoorMemory(6, 4), std::string("GH\0\0", 4));
        EXPECT_EQ(host.readDoorMemory(0x10000000, 2), std::string(2, '\0'));
        EXPECT_EQ(host.readDoorMemory(0, 0), "");
    }
    for (const std::optional<std::wstring>& image :
         {std::optional<std::wstring>((temp.path() / "missing.img").wstring()),
          std::optional<std::wstring>(L""), std::optional<std::wstring>()}) {
        const ScopedVariable variable(L"VKFREQ_DOOR_MEMORY", image);
        // Without an image there is no value at all, which differs from the NULs read past the end
        // of one.
        EXPECT_EQ(host.readDoorMemory(0, 1), std::nullopt);
    }
}

// --- Screen -----------------------------------------------------------------

TEST_F(WindowsHostTest, StandardOutputAndErrorGetTheBytesAsTheyAre) {
    {
        const RedirectedStandardHandle output(STD_OUTPUT_HANDLE, temp.path() / "stdout");
        const RedirectedStandardHandle error(STD_ERROR_HANDLE, temp.path() / "stderr");
        // The lone line feed, the 0x1A and the byte 0xC4 would come out changed or cut off if the
        // text went through text mode or a code page conversion.
        host.writeStandardOutput("User name: A\r\nB\n\x1a\xc4");
        host.writeStandardError("DOS: x\r\n");
        EXPECT_EQ(host.boxLineCharacter(), "\xC4") << "no console";
        // Standard error is a file here, so both calls must leave no trace in it; the comparison
        // after the block would show any.
        host.saveAndClearScreen();
        host.restoreScreen();
    }
    EXPECT_EQ(temp.read("stdout"), "User name: A\r\nB\n\x1a\xc4");
    EXPECT_EQ(temp.read("stderr"), "DOS: x\r\n") << "nothing of the screen was saved";
}

// Runs only where standard error is a console (under Wine: from a terminal).
TEST_F(WindowsHostTest, TheConsoleIsSavedAndRestored) {
    const HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (!::GetConsoleScreenBufferInfo(console, &before))
        GTEST_SKIP() << "standard error is no console";
    // Counted from the visible window, not from the start of the buffer, because a console that
    // has scrolled shows a later part of it.
    const COORD corner{before.srWindow.Left, before.srWindow.Top};
    const COORD mark{static_cast<SHORT>(corner.X + 3), static_cast<SHORT>(corner.Y + 2)};
    DWORD done = 0;
    ::WriteConsoleOutputCharacterW(console, L"MARK", 4, mark, &done);
    ::FillConsoleOutputAttribute(console, FOREGROUND_RED | BACKGROUND_BLUE, 4, mark, &done);
    ::SetConsoleCursorPosition(console,
                               {static_cast<SHORT>(corner.X + 10), static_cast<SHORT>(corner.Y + 5)});
    // Size and visibility both differ from the shape set before restoreScreen, so each has to be
    // brought back.
    const CONSOLE_CURSOR_INFO shape{40, TRUE};
    ::SetConsoleCursorInfo(console, &shape);
    // The fifth element stays zero and ends the text. Of the attributes only the first cell's is
    // returned, which stands for four cells filled alike.
    auto cellsAtMark = [&] {
        wchar_t text[5] = {};
        WORD attributes[4] = {};
        ::ReadConsoleOutputCharacterW(console, text, 4, mark, &done);
        ::ReadConsoleOutputAttribute(console, attributes, 4, mark, &done);
        return std::make_pair(std::wstring(text), attributes[0]);
    };
    auto cursor = [&] {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ::GetConsoleScreenBufferInfo(console, &info);
        return std::make_pair(info.dwCursorPosition.X, info.dwCursorPosition.Y);
    };

    host.saveAndClearScreen();
    EXPECT_EQ(cellsAtMark().first, L"    ");
    // Clearing also moves the cursor to the top left of the window.
    EXPECT_EQ(cursor(), std::make_pair(corner.X, corner.Y));
    ::WriteConsoleOutputCharacterW(console, L"JUNK", 4, mark, &done);
    const CONSOLE_CURSOR_INFO other{100, FALSE};
    ::SetConsoleCursorInfo(console, &other);
    host.restoreScreen();

    // Text and colours are compared together: JUNK must be gone and the red on blue back.
    EXPECT_EQ(cellsAtMark(),
              std::make_pair(std::wstring(L"MARK"), static_cast<WORD>(FOREGROUND_RED | BACKGROUND_BLUE)));
    EXPECT_EQ(cursor(), std::make_pair(static_cast<SHORT>(corner.X + 10), static_cast<SHORT>(corner.Y + 5)));
    CONSOLE_CURSOR_INFO after{};
    ::GetConsoleCursorInfo(console, &after);
    EXPECT_EQ(after.dwSize, shape.dwSize);
    EXPECT_EQ(after.bVisible, shape.bVisible);
}

TEST_F(WindowsHostTest, TheBoxLineIsSpelledInTheConsoleCodePage) {
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &console)) {
        GTEST_SKIP() << "standard error is no console";
    }
    // The code page belongs to the console and outlives the test, so it is noted here and set
    // again after the loop.
    const UINT codePage = ::GetConsoleOutputCP();
    // The line is U+2500, three bytes in UTF-8 and the single byte 0xC4 in code pages 437 and 866.
    const std::vector<std::pair<UINT, std::string>> cases = {
        {437, "\xC4"},
        {CP_UTF8, "\xE2\x94\x80"},
        {866, "\xC4"},
        {1252, "\xC4"},  // it has no such character: the byte of the DOS screen
    };
    for (const auto& [page, bytes] : cases) {
        ::SetConsoleOutputCP(page);
        // The page changes while the host lives, so it has to be asked for at each call. EXPECT
        // rather than ASSERT lets the loop go on to where the old page is restored.
        EXPECT_EQ(host.boxLineCharacter(), bytes) << page;
    }
    ::SetConsoleOutputCP(codePage);
}

}  // namespace
}  // namespace vkfreq::platform
