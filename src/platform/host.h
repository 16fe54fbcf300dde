// The one seam between vkfreq and the operating system.
//
// Every file, process and screen operation of the program goes through a Host;
// the tools that make and explain boards ask a few more (tool_host.h).
// The system's own (PosixHost, WindowsHost) calls the OS; tests wrap it (the
// test support's RecordingHost) to count operations and to make a chosen one
// fail. Nothing above this layer calls the OS, and nothing above it knows
// which OS it runs on.
//
// Names handed to a Host are the names as the program formed them, in DOS form
// (C:\PCB\CNAMES) or host form (/srv/bbs/CNAMES); the Host translates them.
// A name whose last component is a DOS device name (CON, AUX, COM1 ...)
// names no file on any system: DOS and Windows would open the device.
// Failures cross the seam as return values, never as exceptions.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vkfreq::platform {

enum class OpenMode {
    readOnly,  // the file must exist; reading only
    create,    // truncated or created; reading and writing
    append,    // created when missing; reading and writing
    update,    // created when missing; reading and writing at position 0
    movable,   // the file must exist; reading only, and moving it (moveFile)
};

// How an open takes a name whose last component is a link: a symbolic link
// (on Windows, any reparse point), dangling or not, or a file that has more
// than one name (a hard link), whose other name may lie anywhere.
enum class Links {
    follow,  // the link is opened as the file it leads to
    refuse,  // the open fails: a directory the caller's upload filled may hold
             // links placed to aim a write or a read at another file
};

// At most this many files are open at once; slots number 1 to kFileSlots.
inline constexpr int kFileSlots = 15;

// A name longer than this (as formed, before translation) names no file for
// opening, deleting and testing existence. It is never cut.
inline constexpr std::size_t kMaxNameLength = 79;

// A name longer than this cannot be measured (fileSize) or counted.
inline constexpr std::size_t kMaxMeasuredNameLength = 64;

// Sharing. Two unshared opens (without `shared`) of one file stand side by
// side only when both are readOnly; two shared opens always do. Where a shared
// and an unshared open meet, the systems differ:
//   POSIX: a shared open neither takes nor meets a lock (unshared opens take
//     flock locks, a writer an exclusive one, a reader a shared one), so it
//     opens beside any other open and refuses none.
//   Windows: the share modes hold both ways, so a shared and an unshared open
//     stand side by side only when neither of them writes.
// The program opens its own files unshared, so that no second run works on
// them meanwhile, and the board's and the door's files shared. A `movable`
// open without `shared` is held as a writing one is, so that no other open
// takes the file while it moves. A refused open fails as a missing file does
// and changes nothing: a refused `create` empties no file. Nothing waits for
// a lock.

// Largest conventional-memory block reported when the interpreter can run.
inline constexpr std::int32_t kConventionalMemory = 655360;

// Which file an open slot holds, and its size and last change as the open
// found them: two opens with equal identities found the same contents.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // in the system's own units
    auto operator<=>(const FileIdentity&) const = default;
};

class Host {
public:
    virtual ~Host() = default;

    // --- Open files -------------------------------------------------------
    // Opens a file in a free slot and returns the slot (1..kFileSlots), or -1
    // when the name names no file, no slot is free, the file is missing
    // (readOnly), cannot be created, another open refuses it (see Sharing
    // above), or `links` refuses the link that stands there.
    virtual int openFile(std::string_view name, OpenMode mode, bool shared, Links links = Links::follow) = 0;
    // The lowest free slot, or -1 when all are in use.
    virtual int freeChannel() const = 0;
    // Closes the slot; a slot that is not open is left alone.
    virtual void closeFile(int slot) = 0;
    // Closes the slot and removes the file it was opened on (a partial copy).
    virtual void closeAndRemove(int slot) = 0;

    // One positioned read of up to `count` bytes at `offset`: the count read
    // (0 at the end of the file), or -1 on an error or a slot not open.
    virtual std::int64_t readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) = 0;
    // One positioned write that reaches the file before it returns: the count
    // written (fewer when the disk is full), or -1 on an error.
    virtual std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) = 0;
    // The file's length in bytes, or -1.
    virtual std::int64_t lengthOf(int slot) = 0;
    // Cuts or extends the file to `length`; false on failure.
    virtual bool truncateTo(int slot, std::int64_t length) = 0;
    // Gives the file in `toSlot` the modification time of the one in `fromSlot`.
    virtual bool copyModificationTime(int fromSlot, int toSlot) = 0;
    // The identity of the file open in the slot, as of its open; nullopt when
    // the slot is not open or the system cannot tell.
    virtual std::optional<FileIdentity> fileIdentity(int slot) = 0;

    // --- Names ------------------------------------------------------------
    // True when at least one regular file matches (wildcards in the last
    // component).
    virtual bool fileExists(std::string_view pattern) = 0;
    // True when the entry the name names, found as an open finds it, is a
    // link as Links::refuse takes links: a symbolic link, dangling or not (on
    // Windows, any reparse point), or a file of more than one name; also when
    // the entry is there but cannot be examined. False for a name that names
    // no file.
    virtual bool isLink(std::string_view name) = 0;
    // True when the two names may name one file by the system's own reading
    // of names: they lead to one path once the system has normalised them
    // (on Windows it drops a component's trailing dots and blanks and takes
    // letters in either case), or both name one existing file (on Windows a
    // short 8.3 name stands for a long one). True also when an entry is there
    // but cannot be examined; false for a name that names no file.
    virtual bool mayNameOneFile(std::string_view first, std::string_view second) = 0;
    // A prefix that names are joined to as they stand, such as a download
    // directory that name after name is tested in: held for the rest of the
    // run, so that firstPrefixHolding need not translate it again for each
    // name. The number to test names in it with.
    virtual int holdPrefix(std::string_view prefix) = 0;
    // The position of the first of the held prefixes `prefixes`, tested in
    // their order, for which fileExists finds a file of that prefix followed
    // directly by `name`; prefixes.size() when none does. A number
    // holdPrefix did not give holds nothing. The search tests one name in
    // the directory lines of a list one after the other: the name is
    // checked once for them all.
    virtual std::size_t firstPrefixHolding(std::span<const int> prefixes, std::string_view name) = 0;
    // Deletes the matching files in byte order of their names; stops at the
    // first that cannot be deleted.
    virtual void deleteFiles(std::string_view pattern) = 0;
    // Size of the first matching file; -1 when nothing matches, the name is
    // empty or longer than kMaxMeasuredNameLength, the size does not fit 31
    // bits, or the device fails.
    virtual std::int32_t fileSize(std::string_view pattern) = 0;
    // Gives the file `from` names the name `to` in one step, replacing a file
    // of that name: whoever opens `to` finds the old file or the whole new
    // one, never a piece, however the process ends. Both lie in the same
    // directory. False when nothing was renamed.
    virtual bool renameFile(std::string_view from, std::string_view to) = 0;
    // Gives the file open in `slot`, opened `movable`, the name `to`, which
    // may lie in another directory of the same volume, in one step: whoever
    // looks finds the file under one of the two names, never under both or
    // neither, however the process ends. The slot stays open on the file
    // under its new name. False, and nothing moved, when a file of the name
    // `to` exists, the two names lie on different volumes, or the slot's old
    // name no longer stands for the open file.
    virtual bool moveFile(int slot, std::string_view to) = 0;

    // --- Process ----------------------------------------------------------
    virtual std::string commandTail() = 0;
    // "" when the variable is not set.
    virtual std::string environmentValue(std::string_view name) = 0;
    // The largest block of conventional memory: kConventionalMemory when the
    // command interpreter can be started, else 0.
    virtual std::int32_t largestFreeMemory() = 0;
    // Runs `commandLine` through the command interpreter ("/C" and the line)
    // and waits for it. Standard output is flushed first.
    virtual void runInterpreter(std::string_view commandLine) = 0;
    // True when the interpreter reads "/" as the start of a switch wherever it
    // stands (the DOS-style interpreters of Windows), so that a name holding
    // one is not the name it handles.
    virtual bool interpreterSwitchIsSlash() = 0;

    // Reads `count` bytes of the door's memory at `address`; bytes past the
    // image read as 0. nullopt when the door's memory cannot be read at all.
    virtual std::optional<std::string> readDoorMemory(std::uint32_t address, std::size_t count) = 0;

    // --- Screen -----------------------------------------------------------
    virtual void writeStandardOutput(std::string_view text) = 0;
    virtual void writeStandardError(std::string_view text) = 0;
    // The horizontal line character (code 196) as this screen shows it.
    virtual std::string boxLineCharacter() = 0;
    // Saves the screen and cursor and clears the screen, for a command to run.
    virtual void saveAndClearScreen() = 0;
    // Restores what saveAndClearScreen saved.
    virtual void restoreScreen() = 0;
};

}  // namespace vkfreq::platform
