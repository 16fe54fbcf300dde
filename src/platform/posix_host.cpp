/*
 * Carries out the host's file, process and screen operations with POSIX calls. openFile resolves a
 * name through names_, checks what it opened and keeps the descriptor in a slot numbered from 1,
 * which the other slot calls reach through descriptorOf. Operations that add or remove directory
 * entries report it to names_, whose kept directories would otherwise go stale. isLink leaves the
 * size it saw in examined_ for a following fileSize, so whatever may change a file's size or name
 * clears it first.
 */
#include "platform/posix_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

// POSIX leaves this declaration to the program; runInterpreter hands the environment on to the
// child.
extern char** environ;

namespace vkfreq::platform {

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Entering the alternate screen keeps the cursor where it was, so saving it
// there saves the position of the screen left behind.
constexpr std::string_view kSaveAndClear =
    "\x1b[?1049h\x1b"
    "7\x1b[2J\x1b[H";
// The literal is split after the escape byte because a hex escape takes in every hex digit that
// follows, and the 8 would become part of it. The alternate screen is left first, then the cursor
// goes back to its saved place.
constexpr std::string_view kRestore =
    "\x1b[?1049l\x1b"
    "8";
constexpr std::string_view kBoxLineByte = "\xC4";
constexpr std::string_view kBoxLineUtf8 = "\xE2\x94\x80";  // U+2500

std::string environmentString(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

timespec modificationTime(const struct stat& status) {
#if defined(__APPLE__)
    return status.st_mtimespec;
#else
    return status.st_mtim;
#endif
}

// The identity of the regular file open on `fd`, and its status; nullopt
// for anything else.
std::optional<FileIdentity> regularFileIdentity(int fd, struct stat& status) {
    // The status comes from the descriptor, not the name, so it describes the file really opened
    // even if the name has since been given to another. The caller goes on to use it for the count
    // of links.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // The time becomes one count of nanoseconds: 2 seconds and 5 nanoseconds give 2000000005. The
    // seconds are widened before the multiplication so that it is done in 64 bits.
    const timespec modified = modificationTime(status);
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::int64_t>(status.st_size),
                        static_cast<std::int64_t>(modified.tv_sec) * 1000000000 + modified.tv_nsec};
}

// A regular file with more than one name: a hard link, which an unpacker
// can make from an archive as it makes a symbolic one, and through which a
// write reaches the file of the other name just the same.
bool hasOtherNames(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_nlink > 1;
}

bool lockFile(int fd, bool exclusive) {
    // LOCK_NB makes a held lock an immediate failure instead of a wait. The lock goes with the
    // open descriptor, so closing the slot gives it up.
    return ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}

// rename, but failing where a file of the new name exists: rename alone
// would replace it.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
#if defined(__APPLE__)
    return ::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0;
#else
    // The test for the new name and the rename are one system call, so a file that appears at the
    // last moment is not replaced.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
#endif
}

// A used-up quota counts as a full disk, since in both cases there is no room for more bytes.
bool isDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// pread takes its own offset and leaves the descriptor's position alone. Only a read broken off by
// a signal is repeated; a short count goes back to the caller as it is.
std::int64_t readRetrying(int fd, char* buffer, std::size_t count, std::int64_t offset) {
    ssize_t n = 0;
    do {
        n = ::pread(fd, buffer, count, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    return n;
}

// Writes straight to the descriptor, going on after a partial write or a signal. On any other
// error the rest of the text is dropped without a report.
void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The locale variables in the order POSIX gives them precedence.
bool localeIsUtf8() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value = environmentString(variable);
        // An empty variable counts as unset, and the first one with a value decides alone:
        // LC_ALL=C gives false even when LANG is en_US.UTF-8.
        if (value.empty())
            continue;
        // Only ASCII letters are raised, so both common spellings are found in any letter case:
        // en_US.utf8 becomes EN_US.UTF8.
        for (char& c : value) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return value.find("UTF-8") != std::string::npos || value.find("UTF8") != std::string::npos;
    }
    return false;
}

}  // namespace

// Leading blanks and tabs are dropped while trailing ones stay. Arguments of nothing but blanks
// leave the tail empty.
PosixHost::PosixHost(std::string_view arguments) {
    const std::size_t start = arguments.find_first_not_of(" \t");
    if (start != std::string_view::npos)
        commandTail_ = arguments.substr(start);
}

PosixHost::~PosixHost() {
    for (int slot = 1; slot <= kFileSlots; ++slot) closeFile(slot);
}

// --- Open files -----------------------------------------------------------

int PosixHost::openFile(std::string_view name, OpenMode mode, bool shared, Links links) {
    // The slot is found before anything is opened, so a full table cannot leave a file created or
    // a descriptor without an owner.
    const int slot = freeChannel();
    if (slot < 0) {
        failed("all " + std::to_string(kFileSlots) + " file slots are in use");
        return -1;
    }
    std::optional<HostName> path = names_.resolve(name);
    if (!path) {
        failed(names_.whyNamesNothing(name));
        return -1;
    }
    // A movable open only reads the contents, yet further down it asks for an exclusive lock like
    // a writing one.
    const bool writing = mode != OpenMode::readOnly && mode != OpenMode::movable;
    if (writing)
        examined_.reset();
    // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below like
    // every file that is not regular, and regular files ignore the flag.
    // O_NOFOLLOW fails the open of a link itself, so a dangling one cannot
    // create the file it names either.
    const int flags = (writing ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                      (links == Links::refuse ? O_NOFOLLOW : 0);
    // The process's umask cuts the mode 0666 of a new file. Close-on-exec keeps the descriptor,
    // and with it the lock, from being inherited by the interpreter that runInterpreter starts.
    const int fd = ::open(path->path.c_str(), flags, 0666);
    if (fd < 0) {
        failed(links == Links::refuse && errno == ELOOP ? "a symbolic link, which is not followed here" : "");
        return -1;
    }
    // This is reported before the checks below, because a file the open has just created stays in
    // its directory even when the open is then refused.
    if (writing && !path->existing)
        names_.changed(DirectoryChange::added, path->path);
    // Through a link the create may have made a file anywhere.
    if (writing && path->mayBeLink && links == Links::follow)
        names_.changed(DirectoryChange::anything);
    // Truncating only once the lock is held keeps a failing open from
    // emptying a file that another open has locked.
    struct stat status {};
    std::optional<FileIdentity> identity = regularFileIdentity(fd, status);
    std::string refusal;
    // The first check that fails gives the refusal and the later ones are not run. A shared open
    // takes no lock; otherwise reading takes a shared lock, and writing or movable an exclusive
    // one.
    if (!identity) {
        refusal = "not a regular file";
    } else if (links == Links::refuse && hasOtherNames(status)) {
        refusal = "a file of more than one name, which counts as a link here";
    } else if (!shared && !lockFile(fd, writing || mode == OpenMode::movable)) {
        refusal = "locked by another process";
    } else if (mode == OpenMode::create && ::ftruncate(fd, 0) != 0) {
        refusal = std::generic_category().message(errno);
    }
    // All refusals end here, the one place where the descriptor is closed before a slot owns it.
    if (!refusal.empty()) {
        ::close(fd);
        failed(std::move(refusal));
        return -1;
    }
    // The identity was read before the file was emptied, so its size has to be set to match.
    if (mode == OpenMode::create)
        identity->size = 0;
    // From here the slot owns the descriptor. The path is kept for closeAndRemove and moveFile,
    // which work on the name.
    slots_[static_cast<std::size_t>(slot - 1)] =
        Slot{fd, std::move(path->path), *identity, mode == OpenMode::movable};
    return slot;
}

// Gives the lowest free slot, or -1 when all are taken. A slot is free while its descriptor is
// negative.
int PosixHost::freeChannel() const {
    for (int slot = 1; slot <= kFileSlots; ++slot) {
        if (descriptorOf(slot) < 0)
            return slot;
    }
    return -1;
}

// Closing a free slot or a number out of range does nothing, which lets the destructor go through
// all the slots.
void PosixHost::closeFile(int slot) {
    const int fd = descriptorOf(slot);
    if (fd < 0)
        return;
    ::close(fd);
    slots_[static_cast<std::size_t>(slot - 1)] = Slot{};
}

void PosixHost::closeAndRemove(int slot) {
    if (descriptorOf(slot) < 0)
        return;
    examined_.reset();
    const std::string& path = slots_[static_cast<std::size_t>(slot - 1)].path;
    // The name is removed while the file is still open, so a lock on it holds until the name is
    // gone. The path is a reference into the slot and must be used before closeFile clears it.
    if (::unlink(path.c_str()) == 0)
        names_.changed(DirectoryChange::removed, path);
    closeFile(slot);
}

std::int64_t PosixHost::readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) {
    const int fd = descriptorOf(slot);
    if (fd < 0 || offset < 0)
        return -1;
    // One read only: the count may be less than asked for, and 0 means the end of the file. A bad
    // slot or a negative offset gives -1 without a new failure reason.
    const std::int64_t got = readRetrying(fd, buffer, count, offset);
    if (got < 0)
        failed();
    return got;
}

std::int64_t PosixHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    const int fd = descriptorOf(slot);
    if (fd < 0 || offset < 0)
        return -1;
    examined_.reset();
    std::size_t written = 0;
    // Each turn goes on where the last one stopped. If 600 of 1000 bytes are written and the next
    // call fails, the result is 600, whatever the error was.
    while (written < count) {
        const off_t at = static_cast<off_t>(offset) + static_cast<off_t>(written);
        const ssize_t n = ::pwrite(fd, data + written, count - written, at);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // What reached the file counts; a full disk is a short write, not an error.
        if (n < 0)
            failed();
        if (written == 0 && n < 0 && !isDiskFull(errno))
            return -1;
        break;
    }
    return static_cast<std::int64_t>(written);
}

std::int64_t PosixHost::lengthOf(int slot) {
    const int fd = descriptorOf(slot);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return -1;
    // Asked of the system on each call, so it follows writes and truncations, unlike the size in
    // fileIdentity.
    return status.st_size;
}

bool PosixHost::truncateTo(int slot, std::int64_t length) {
    examined_.reset();
    const int fd = descriptorOf(slot);
    // A length beyond the end makes the file longer, and the added part reads as zeros.
    return fd >= 0 && length >= 0 && ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool PosixHost::copyModificationTime(int fromSlot, int toSlot) {
    const int from = descriptorOf(fromSlot);
    const int to = descriptorOf(toSlot);
    struct stat status {};
    if (from < 0 || to < 0 || ::fstat(from, &status) != 0)
        return false;
    // The first entry is the access time, which UTIME_OMIT leaves as it is; the second carries the
    // modification time with its full precision.
    const timespec times[2] = {{0, UTIME_OMIT}, modificationTime(status)};
    return ::futimens(to, times) == 0;
}

std::optional<FileIdentity> PosixHost::fileIdentity(int slot) {
    if (descriptorOf(slot) < 0)
        return std::nullopt;
    // This is the identity taken when the slot was opened; later writes through the slot do not
    // update it.
    return slots_[static_cast<std::size_t>(slot - 1)].identity;
}

// Slots count from 1 and the array from 0. Numbers out of range give -1 just as a free slot does,
// so callers need only one test before they index slots_.
int PosixHost::descriptorOf(int slot) const {
    if (slot < 1 || slot > kFileSlots)
        return -1;
    return slots_[static_cast<std::size_t>(slot - 1)].fd;
}

// --- Names ----------------------------------------------------------------

bool PosixHost::fileExists(std::string_view pattern) {
    return names_.namesRegularFile(pattern);
}

bool PosixHost::isLink(std::string_view name) {
    examined_.reset();
    std::optional<std::string> path = names_.hostPath(name);
    if (!path)
        return false;
    struct stat status {};
    // A name that is not there is no link. When lstat fails for another reason, such as a
    // directory that may not be searched, the answer is true, because a link cannot be ruled out.
    if (::lstat(path->c_str(), &status) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    const bool link = S_ISLNK(status.st_mode) || hasOtherNames(status);
    // Only a regular file with a single name is remembered, so the size kept here is that of the
    // file itself and not of a link.
    if (!link && S_ISREG(status.st_mode))
        examined_ = ExaminedFile{std::move(*path), status.st_size};
    return link;
}

bool PosixHost::mayNameOneFile(std::string_view first, std::string_view second) {
    // The letter-case rule already led both to the entries that stand there.
    HostName& one = resolved_[0];
    HostName& other = resolved_[1];
    if (!names_.resolveInto(first, one) || !names_.resolveInto(second, other))
        return false;
    if (one.path == other.path)
        return true;
    // Where the kept directories tell that no entry stands there, the disk
    // is not asked; nor where they listed both as regular files of one
    // directory, which are one file when the directory gave them one number.
    if (!one.existing || !other.existing)
        return false;
    // A file number of 0 settles nothing here and leaves the question to stat.
    if (one.listedIn != nullptr && one.listedIn == other.listedIn && one.fileNumber != 0 &&
        other.fileNumber != 0)
        return one.fileNumber == other.fileNumber;
    struct stat oneStatus {};
    struct stat otherStatus {};
    // As in isLink, only a missing file gives a sure no; any other failure answers that the two
    // may be one file.
    if (::stat(one.path.c_str(), &oneStatus) != 0 || ::stat(other.path.c_str(), &otherStatus) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    return oneStatus.st_dev == otherStatus.st_dev && oneStatus.st_ino == otherStatus.st_ino;
}

void PosixHost::deleteFiles(std::string_view pattern) {
    examined_.reset();
    // The first file that cannot be removed ends the work. Those already removed stay removed, and
    // each was reported to names_ as it went.
    for (const std::string& path : names_.matchingFiles(pattern)) {
        if (::unlink(path.c_str()) != 0)
            return;
        names_.changed(DirectoryChange::removed, path);
    }
}

std::int32_t PosixHost::fileSize(std::string_view pattern) {
    if (pattern.empty() || pattern.size() > kMaxMeasuredNameLength)
        return -1;
    std::string& match = resolved_[0].path;
    if (!names_.firstRegularFile(pattern, match))
        return -1;
    std::int64_t size = 0;
    // The size isLink has just seen saves a second look at the disk, but only when the pattern
    // leads to exactly that path.
    if (examined_ && examined_->path == match) {
        size = examined_->size;
    } else {
        struct stat status {};
        if (::stat(match.c_str(), &status) != 0)
            return -1;
        size = status.st_size;
    }
    // The result has 32 bits, so a file of more than 2147483647 bytes gives -1 like one that is
    // not found, rather than a wrapped number.
    if (size > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(size);
}

bool PosixHost::renameFile(std::string_view from, std::string_view to) {
    examined_.reset();
    if (!names_.resolveInto(from, resolved_[0]) || !names_.resolveInto(to, resolved_[1]))
        return false;
    const std::string& source = resolved_[0].path;
    const std::string& target = resolved_[1].path;
    struct stat status {};
    // Only a file is renamed; a directory or a link of that name stays.
    if (::lstat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (::rename(source.c_str(), target.c_str()) != 0)
        return false;
    // names_ hears of the change only after the rename has succeeded; a failed one leaves both
    // directories as they were.
    names_.changed(DirectoryChange::removed, source);
    names_.changed(DirectoryChange::added, target);
    return true;
}

bool PosixHost::moveFile(int slot, std::string_view to) {
    examined_.reset();
    const int fd = descriptorOf(slot);
    if (fd < 0)
        return false;
    // Only a slot opened as movable can be moved; any other gives false and leaves the failure
    // reason untouched.
    Slot& open = slots_[static_cast<std::size_t>(slot - 1)];
    if (!open.movable)
        return false;
    const std::optional<std::string> target = names_.hostPath(to);
    if (!target) {
        failed(names_.whyNamesNothing(to));
        return false;
    }
    // The name is moved, so it must still stand for the open file and be no
    // link: a link would move and leave the file where it is.
    struct stat named {};
    struct stat held {};
    // Device and inode together identify a file. lstat does not follow a link, so a link put in
    // place of the name shows its own inode and the comparison fails.
    if (::lstat(open.path.c_str(), &named) != 0 || ::fstat(fd, &held) != 0 || named.st_dev != held.st_dev ||
        named.st_ino != held.st_ino) {
        failed("the name no longer stands for the open file");
        return false;
    }
    if (!renameWithoutReplacing(open.path, *target)) {
        failed();
        return false;
    }
    names_.changed(DirectoryChange::removed, open.path);
    names_.changed(DirectoryChange::added, *target);
    // The slot has to follow the file, or a later closeAndRemove or second move would work on the
    // old name. The old path is reported above, before it is overwritten here.
    open.path = *target;
    return true;
}

// --- Process --------------------------------------------------------------

std::string PosixHost::commandTail() {
    return commandTail_;
}

std::string PosixHost::environmentValue(std::string_view name) {
    return environmentString(std::string(name).c_str());
}

std::string PosixHost::runnableInterpreter() const {
    std::string interpreter = environmentString("COMSPEC");
    struct stat status {};
    // stat follows links, so COMSPEC may name a link to the program. An unset variable, a
    // directory or a file without execute permission all give an empty string.
    const bool runnable = !interpreter.empty() && ::stat(interpreter.c_str(), &status) == 0 &&
                          S_ISREG(status.st_mode) && ::access(interpreter.c_str(), X_OK) == 0;
    return runnable ? interpreter : std::string();
}

std::int32_t PosixHost::largestFreeMemory() {
    // Memory is reported only when there is an interpreter to run, and runInterpreter makes the
    // same test again.
    return runnableInterpreter().empty() ? 0 : kConventionalMemory;
}

void PosixHost::runInterpreter(std::string_view commandLine) {
    examined_.reset();
    std::string interpreter = runnableInterpreter();
    if (interpreter.empty())
        return;
    // Text still in the stdio buffer would otherwise appear after the interpreter's own output.
    std::fflush(stdout);
    std::string option = "/C";
    std::string line(commandLine);
    // The command line is passed as one argument, with its blanks and quotes untouched. The
    // strings are local copies because the argument array needs writable characters.
    char* arguments[] = {interpreter.data(), option.data(), line.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, interpreter.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return;
    int status = 0;
    // A signal must not end the wait early, or names_ would be told of changes while the
    // interpreter is still making them. Its exit status is not used.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The interpreter may have changed any directory.
    names_.changed(DirectoryChange::anything);
}

std::optional<std::string> PosixHost::readDoorMemory(std::uint32_t address, std::size_t count) {
    const std::string image = environmentString("VKFREQ_DOOR_MEMORY");
    if (image.empty())
        return std::nullopt;
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    // The buffer starts as zeros, so what lies past the end of the image reads as zero. With an
    // image of 1000 bytes, address 990 and count 16 give 10 bytes of the image and 6 zeros.
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        // The address is widened to 64 bits before the addition, so a range near the top of the
        // 32-bit addresses does not wrap to the start.
        const std::int64_t at = std::int64_t{address} + static_cast<std::int64_t>(got);
        const std::int64_t n = readRetrying(fd, bytes.data() + got, count - got, at);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// --- Screen ---------------------------------------------------------------

void PosixHost::writeStandardOutput(std::string_view text) {
    writeAll(kStandardOutput, text);
}

void PosixHost::writeStandardError(std::string_view text) {
    writeAll(kStandardError, text);
}

std::string PosixHost::boxLineCharacter() {
    // The terminal test is on standard error, where the screen sequences go too. With it
    // redirected, the single byte is given whatever the locale says.
    const bool utf8Terminal = ::isatty(kStandardError) == 1 && localeIsUtf8();
    return std::string(utf8Terminal ? kBoxLineUtf8 : kBoxLineByte);
}

void PosixHost::saveAndClearScreen() {
    if (::isatty(kStandardError) != 1)
        return;
    writeAll(kStandardError, kSaveAndClear);
    // Set only when the sequence was sent, so restoreScreen writes nothing without a save before
    // it and nothing on a second call.
    screenSaved_ = true;
}

void PosixHost::restoreScreen() {
    if (!screenSaved_)
        return;
    writeAll(kStandardError, kRestore);
    screenSaved_ = false;
}

// --- For the tools --------------------------------------------------------

Outcome<Done> PosixHost::makeDirectory(std::string_view name) {
    const std::optional<std::string> path = names_.hostPath(name);
    if (!path)
        return Outcome<Done>::failure(names_.whyNamesNothing(name));
    names_.changed(DirectoryChange::anything);
    examined_.reset();
    struct stat status {};
    if (::mkdir(path->c_str(), 0777) == 0)
        return Done{};
    // The stat below may overwrite errno, so the reason mkdir failed is saved first. A directory
    // that already stands there counts as success, while a file of that name gives mkdir's error.
    const int error = errno;
    if (::stat(path->c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return Done{};
    return Outcome<Done>::failure(std::generic_category().message(error));
}

Outcome<std::vector<std::string>> PosixHost::regularFilesIn(std::string_view directory) {
    // Cleared so that an error left by an earlier call is not reported as the reason for this one.
    errno = 0;
    std::optional<std::vector<std::string>> names = names_.regularFilesIn(directory);
    if (names)
        return std::move(*names);
    const int error = errno;
    // The added part makes a file pattern of the directory, so that names_ can say what is wrong
    // with it. Only when it finds nothing wrong does the saved system error serve.
    std::string why = names_.whyNamesNothing(std::string(directory) + "/*");
    if (why.empty())
        why = error != 0 ? std::generic_category().message(error) : "it failed";
    return Outcome<std::vector<std::string>>::failure(std::move(why));
}

Outcome<std::string> PosixHost::hostPathOf(std::string_view name) {
    std::optional<std::string> path = names_.hostPath(name);
    if (!path)
        return Outcome<std::string>::failure(names_.whyNamesNothing(name));
    return std::move(*path);
}

// An empty reason stands for the system's error. It is read from errno at once, so this has to be
// called before anything else can change errno.
void PosixHost::failed(std::string reason) {
    const int error = errno;
    if (reason.empty())
        reason = error != 0 ? std::generic_category().message(error) : "it failed";
    keepFailure(std::move(reason));
}

}  // namespace vkfreq::platform
