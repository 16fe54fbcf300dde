#include "platform/windows_host.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "platform/windows_code_page.h"
#include "platform/windows_environment.h"

namespace vkfreq::platform {

namespace {

// One ReadFile or WriteFile moves at most this many bytes (its count is 32 bits).
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

constexpr SHORT kScreenColumns = 80;
constexpr SHORT kScreenRows = 25;

// The same horizontal line as an OEM byte and as a character: the byte is sent when standard error
// is no console or its code page lacks the character.
constexpr std::string_view kBoxLineByte = "\xC4";
constexpr wchar_t kBoxLineCharacter = L'\u2500';

// What follows the program name, with the blanks before it dropped and the rest kept as typed,
// inner blanks and quotes included: `vk.exe  A  B` gives `A  B`.
std::string commandTailOf(std::wstring_view commandLine) {
    // The program name ends as the C runtime ends argv[0]: at the closing
    // quote when it begins with one, else at the first blank or tab.
    std::size_t end = 0;
    if (commandLine.starts_with(L'"')) {
        end = commandLine.find(L'"', 1);
        // A quote that is never closed takes the whole line as the program name, which leaves an
        // empty tail.
        end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
    } else {
        // A search that finds nothing returns npos, and remove_prefix may not go past the end, so
        // the size caps it here and below.
        end = std::min(commandLine.find_first_of(L" \t"), commandLine.size());
    }
    commandLine.remove_prefix(end);
    commandLine.remove_prefix(std::min(commandLine.find_first_not_of(L" \t"), commandLine.size()));
    return oemFromWide(commandLine);
}

// Splits a 64-bit offset into the two halves Windows takes: 5 GiB, 0x140000000, becomes Offset
// 0x40000000 and OffsetHigh 1. Passing it with each call spares moving the file pointer first.
OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return position;
}

// One read at `offset`: the number of bytes got, 0 at or past the end of the file, -1 on an error.
// It can return fewer than `count`, so a caller that needs them all has to loop as readDoorMemory
// does.
std::int64_t readOnce(HANDLE file, std::int64_t offset, char* buffer, std::size_t count) {
    OVERLAPPED position = at(offset);
    DWORD got = 0;
    if (::ReadFile(file, buffer, static_cast<DWORD>(std::min(count, kMaxTransfer)), &got, &position))
        return got;
    // With an OVERLAPPED, a read that starts at the end fails with this code instead of succeeding
    // with zero bytes.
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

bool isDiskFull(DWORD error) {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

// Repeats until all of `text` is out, since one call may take only part of it. An error, or a call
// that takes nothing, drops the rest without a report; without the zero test such a call would
// repeat forever.
void writeAll(DWORD standardHandle, std::string_view text) {
    const HANDLE out = ::GetStdHandle(standardHandle);
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(out, text.data(), static_cast<DWORD>(std::min(text.size(), kMaxTransfer)), &written,
                         nullptr) ||
            written == 0) {
            return;
        }
        text.remove_prefix(written);
    }
}

// A reparse point, or a file of more than one name: a hard link, which an
// unpacker can make from an archive as it makes a symbolic one, and through
// which a write reaches the file of the other name just the same.
bool isLinkLike(const BY_HANDLE_FILE_INFORMATION& info) {
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return true;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && info.nNumberOfLinks > 1;
}

// What an entry is: absent, or the file (or directory) it names, opened for
// its attributes only, which conflicts with no other open; no identity when
// it is there but cannot be examined.
struct Examined {
    bool absent = false;
    std::optional<BY_HANDLE_FILE_INFORMATION> identity;
};

Examined examine(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return {error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND, std::nullopt};
    }
    Examined examined;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info))
        examined.identity = info;
    ::CloseHandle(file);
    return examined;
}

// The mode can be read only from a console handle, so output redirected to a file or a pipe gives
// false.
bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// The system's message for an error, without the full stop and line end
// it ends with.
std::string systemMessage(DWORD error) {
    std::string message = std::system_category().message(static_cast<int>(error));
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == '.' ||
                                message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

// What saveAndClearScreen hands to restoreScreen. It exists only between the two calls, and only
// when the save succeeded.
struct WindowsHost::SavedScreen {
    SMALL_RECT window{};
    SMALL_RECT
    region{};  // the cells saved: 80 by 25 from the window's corner, as far as the buffer holds them
    // Laid out as a full 80 by 25 grid even when the region was cut smaller, so reading and
    // writing must both give those dimensions.
    std::vector<CHAR_INFO> cells;
    COORD cursor{};
    CONSOLE_CURSOR_INFO cursorShape{};
};

WindowsHost::WindowsHost(std::wstring_view commandLine) : commandTail_(commandTailOf(commandLine)) {
    // A drive that is not ready fails the operation; without this Windows
    // would stop and ask the operator.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// Slot numbers run from 1 to kFileSlots inclusive; closeFile passes over the free ones.
WindowsHost::~WindowsHost() {
    for (int slot = 1; slot <= kFileSlots; ++slot) closeFile(slot);
}

// --- Open files -----------------------------------------------------------

int WindowsHost::openFile(std::string_view name, OpenMode mode, bool shared, Links links) {
    const int slot = freeChannel();
    if (slot < 0) {
        failed("all " + std::to_string(kFileSlots) + " file slots are in use");
        return -1;
    }
    std::optional<std::wstring> path = names_.hostPath(name);
    if (!path) {
        failed(names_.whyNamesNothing(name));
        return -1;
    }
    const bool movable = mode == OpenMode::movable;
    const bool writing = mode != OpenMode::readOnly && !movable;
    // Moving a file and deleting it through its own handle takes the right
    // to delete it, which no other open may hold meanwhile.
    const DWORD access = writing   ? GENERIC_READ | GENERIC_WRITE
                         : movable ? GENERIC_READ | DELETE
                                   : GENERIC_READ;
    const DWORD sharing = shared               ? FILE_SHARE_READ | FILE_SHARE_WRITE
                          : writing || movable ? 0
                                               : FILE_SHARE_READ;
    // A reparse point is opened as itself, never as what it leads to, and
    // then refused below; a dangling link so creates nothing.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (links == Links::refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // Not CREATE_ALWAYS: it refuses to replace a hidden or system file. The
    // file is emptied only once the open has passed the sharing check, so a
    // refused open leaves another one's file whole.
    const HANDLE file = ::CreateFileW(path->c_str(), access, sharing, nullptr,
                                      writing ? OPEN_ALWAYS : OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failed();
        return -1;
    }
    slots_[static_cast<std::size_t>(slot - 1)] = Slot{file, std::move(*path), movable};
    BY_HANDLE_FILE_INFORMATION info{};
    if (links == Links::refuse && (!::GetFileInformationByHandle(file, &info) || isLinkLike(info))) {
        closeFile(slot);
        failed("a link, which is not followed here");
        return -1;
    }
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        closeFile(slot);
        failed("not a regular file");
        return -1;
    }
    if (mode == OpenMode::create && !truncateTo(slot, 0)) {
        failed();
        closeFile(slot);
        return -1;
    }
    return slot;
}

// The lowest free slot, or -1 when all are taken. Nothing is reserved: the same number comes back
// until openFile fills that slot.
int WindowsHost::freeChannel() const {
    for (int slot = 1; slot <= kFileSlots; ++slot) {
        if (handleOf(slot) == nullptr)
            return slot;
    }
    return -1;
}

void WindowsHost::closeFile(int slot) {
    const HANDLE file = handleOf(slot);
    if (file == nullptr)
        return;
    ::CloseHandle(file);
    // Emptying the slot is what makes freeChannel offer it again; a handle left here would be
    // closed twice.
    slots_[static_cast<std::size_t>(slot - 1)] = Slot{};
}

void WindowsHost::closeAndRemove(int slot) {
    const HANDLE file = handleOf(slot);
    if (file == nullptr)
        return;
    // A file that may be deleted through its handle goes while it is still
    // held: no other open can take it between the close and the deletion.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (slots_[static_cast<std::size_t>(slot - 1)].movable &&
        ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
        closeFile(slot);
        return;
    }
    // A file cannot be deleted while this handle, which does not share
    // deletion, holds it.
    const std::wstring path = std::move(slots_[static_cast<std::size_t>(slot - 1)].path);
    closeFile(slot);
    ::DeleteFileW(path.c_str());
}

std::int64_t WindowsHost::readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) {
    const HANDLE file = handleOf(slot);
    // A free slot or a negative offset gives -1 without touching lastFailure_, so an older reason
    // may still stand there.
    if (file == nullptr || offset < 0)
        return -1;
    const std::int64_t got = readOnce(file, offset, buffer, count);
    if (got < 0)
        failed();
    return got;
}

std::int64_t WindowsHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    const HANDLE file = handleOf(slot);
    // A negative offset must not get through: -1 would set both halves to 0xFFFFFFFF, which
    // WriteFile takes as "append at the end".
    if (file == nullptr || offset < 0)
        return -1;
    // Writes in pieces of at most kMaxTransfer, each placed after the bytes already written: 1.5
    // GiB at offset 0 goes out as 1 GiB at 0 and then 0.5 GiB at 1 GiB.
    std::size_t written = 0;
    while (written < count) {
        OVERLAPPED position = at(offset + static_cast<std::int64_t>(written));
        DWORD n = 0;
        const bool ok = ::WriteFile(
            file, data + written, static_cast<DWORD>(std::min(count - written, kMaxTransfer)), &n, &position);
        written += n;
        // A call that succeeds but moves nothing does not continue, as it might repeat without
        // end.
        if (ok && n > 0)
            continue;
        // What reached the file counts; a full disk is a short write, not an error.
        if (!ok)
            failed();
        if (!ok && written == 0 && !isDiskFull(::GetLastError()))
            return -1;
        break;
    }
    return static_cast<std::int64_t>(written);
}

std::int64_t WindowsHost::lengthOf(int slot) {
    const HANDLE file = handleOf(slot);
    LARGE_INTEGER length{};
    if (file == nullptr || !::GetFileSizeEx(file, &length))
        return -1;
    return length.QuadPart;
}

// Sets the end of the file directly, without moving a file pointer. A length beyond the present
// end makes the file longer. The reason for a failure is left to the caller to record, as openFile
// does.
bool WindowsHost::truncateTo(int slot, std::int64_t length) {
    const HANDLE file = handleOf(slot);
    if (file == nullptr || length < 0)
        return false;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return ::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
}

// Copies only the last-write time; the null arguments leave creation and access times alone.
// `toSlot` must have been opened for writing, since a read-only handle may not set times.
bool WindowsHost::copyModificationTime(int fromSlot, int toSlot) {
    const HANDLE from = handleOf(fromSlot);
    const HANDLE to = handleOf(toSlot);
    FILETIME written{};
    return from != nullptr && to != nullptr && ::GetFileTime(from, nullptr, nullptr, &written) &&
           ::SetFileTime(to, nullptr, nullptr, &written);
}

// Volume serial number and file index tell which file it is; size and last-write time tell whether
// it changed. Each 64-bit value is joined from two halves: high 2 and low 5 give 0x200000005.
std::optional<FileIdentity> WindowsHost::fileIdentity(int slot) {
    const HANDLE file = handleOf(slot);
    BY_HANDLE_FILE_INFORMATION info{};
    if (file == nullptr || !::GetFileInformationByHandle(file, &info))
        return std::nullopt;
    return FileIdentity{
        info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow),
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime)};
}

// Maps slot 1 to index 0 and so on; a number out of range reads as a free slot, so callers need
// only the null test. Null can mark a free slot because CreateFileW reports failure as
// INVALID_HANDLE_VALUE, not as null.
void* WindowsHost::handleOf(int slot) const {
    if (slot < 1 || slot > kFileSlots)
        return nullptr;
    return slots_[static_cast<std::size_t>(slot - 1)].handle;
}

// --- Names ----------------------------------------------------------------

bool WindowsHost::fileExists(std::string_view pattern) {
    return !names_.matchingFiles(pattern).empty();
}

bool WindowsHost::isLink(std::string_view name) {
    const std::optional<std::wstring> path = names_.hostPath(name);
    if (!path)
        return false;
    // The attributes of a reparse point are its own, not those of its target.
    const DWORD attributes = ::GetFileAttributesW(path->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Its count of names: reading attributes conflicts with no other open.
    const HANDLE file = ::CreateFileW(path->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return true;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool link = !::GetFileInformationByHandle(file, &info) || isLinkLike(info);
    ::CloseHandle(file);
    return link;
}

bool WindowsHost::mayNameOneFile(std::string_view first, std::string_view second) {
    const std::optional<std::wstring> one = names_.hostPath(first);
    const std::optional<std::wstring> other = names_.hostPath(second);
    if (!one || !other)
        return false;
    // The program opens the names as they stand, the interpreter's COPY as
    // the system reads them: A.REQ. there is A.REQ.
    const std::wstring oneRead = systemReading(*one);
    const std::wstring otherRead = systemReading(*other);
    if (!oneRead.empty() &&
        ::CompareStringOrdinal(oneRead.c_str(), -1, otherRead.c_str(), -1, TRUE) == CSTR_EQUAL) {
        return true;
    }
    // A short name opens the file of its long one.
    const Examined a = examine(*one);
    const Examined b = a.absent ? Examined{} : examine(*other);
    if (a.absent || b.absent)
        return false;
    if (!a.identity || !b.identity)
        return true;
    return a.identity->dwVolumeSerialNumber == b.identity->dwVolumeSerialNumber &&
           a.identity->nFileIndexHigh == b.identity->nFileIndexHigh &&
           a.identity->nFileIndexLow == b.identity->nFileIndexLow;
}

// Works through a list gathered beforehand and stops at the first file that cannot be deleted,
// leaving the later matches in place.
void WindowsHost::deleteFiles(std::string_view pattern) {
    for (const MatchedFile& file : names_.matchingFiles(pattern)) {
        if (!::DeleteFileW(file.path.c_str()))
            return;
    }
}

// The size of the first match, or -1 when the pattern is empty or too long, nothing matches, or
// the size does not fit: 2147483647 bytes are still reported, one more gives -1.
std::int32_t WindowsHost::fileSize(std::string_view pattern) {
    if (pattern.empty() || pattern.size() > kMaxMeasuredNameLength)
        return -1;
    const std::vector<MatchedFile> matches = names_.matchingFiles(pattern);
    if (matches.empty() || matches.front().size > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(matches.front().size);
}

bool WindowsHost::renameFile(std::string_view from, std::string_view to) {
    const std::optional<std::wstring> source = names_.hostPath(from);
    const std::optional<std::wstring> target = names_.hostPath(to);
    if (!source || !target)
        return false;
    // Only a file is renamed; a directory or a reparse point of that name stays.
    const DWORD attributes = ::GetFileAttributesW(source->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }
    // An existing target file is replaced. Copying is not allowed for, so a move to another volume
    // fails.
    return ::MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool WindowsHost::moveFile(int slot, std::string_view to) {
    const HANDLE file = handleOf(slot);
    if (file == nullptr || !slots_[static_cast<std::size_t>(slot - 1)].movable)
        return false;
    const std::optional<std::wstring> target = names_.hostPath(to);
    if (!target) {
        failed(names_.whyNamesNothing(to));
        return false;
    }
    // Through the handle, so it is the open file that moves; the name ends
    // the structure, so the structure is made with room for it.
    const std::size_t nameBytes = target->size() * sizeof(wchar_t);
    const std::size_t size = sizeof(FILE_RENAME_INFO) + nameBytes;
    std::vector<std::uint64_t> storage((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, target->c_str(), nameBytes + sizeof(wchar_t));
    if (!::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size))) {
        failed();
        return false;
    }
    slots_[static_cast<std::size_t>(slot - 1)].path = *target;
    return true;
}

// --- Process --------------------------------------------------------------

std::string WindowsHost::commandTail() {
    return commandTail_;
}

std::string WindowsHost::environmentValue(std::string_view name) {
    // The wide name would end at a NUL and find another variable.
    if (name.find('\0') != std::string_view::npos)
        return {};
    // The name goes out and the value comes back through the OEM code page; an unset variable and
    // an empty one both give "".
    return oemFromWide(environmentVariable(wideFromOem(name)).value_or(std::wstring()));
}

// COMSPEC when it names something Windows can execute, else empty. Both largestFreeMemory and
// runInterpreter ask here, so they judge the interpreter by the same test.
std::wstring WindowsHost::runnableInterpreter() const {
    std::wstring interpreter = environmentVariable(L"COMSPEC").value_or(std::wstring());
    DWORD type = 0;
    // GetBinaryType holds only for a regular file in a format Windows runs.
    if (interpreter.empty() || !::GetBinaryTypeW(interpreter.c_str(), &type))
        return {};
    return interpreter;
}

// Not a measurement: a fixed amount when a command could be run, and 0 when there is no
// interpreter to run it.
std::int32_t WindowsHost::largestFreeMemory() {
    return runnableInterpreter().empty() ? 0 : kConventionalMemory;
}

// Runs one command and waits for it to end. With no usable interpreter, or when the start fails,
// it returns silently, and the command's exit code is not read.
void WindowsHost::runInterpreter(std::string_view commandLine) {
    const std::wstring interpreter = runnableInterpreter();
    if (interpreter.empty())
        return;
    // Output still buffered here would otherwise appear after the command's own.
    std::fflush(stdout);
    // The interpreter reads its command line whole, so the line follows "/C"
    // as it stands, not quoted as one argument.
    std::wstring line = L"\"" + interpreter + L"\" /C " + wideFromOem(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    // The interpreter gets the standard handles only when they are
    // inheritable, as the slots' handles never are.
    for (const HANDLE standard : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        ::SetHandleInformation(standard, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION child{};
    // The line is passed as a writable buffer because CreateProcessW may alter it in place.
    // Inheritance has to be on (TRUE) for the child to receive the three standard handles.
    if (!::CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &child)) {
        return;
    }
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
}

// Reads from the image file the variable names, using `address` as the offset in it. Nullopt means
// no image or a read error.
std::optional<std::string> WindowsHost::readDoorMemory(std::uint32_t address, std::size_t count) {
    const std::wstring image = environmentVariable(L"VKFREQ_DOOR_MEMORY").value_or(std::wstring());
    if (image.empty())
        return std::nullopt;
    const HANDLE file =
        ::CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // Starts as zeros, and what lies past the end of the image stays so: address 96 and count 8 in
    // a 100-byte image give four bytes read and four zeros.
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const std::int64_t n = readOnce(file, std::int64_t{address} + static_cast<std::int64_t>(got),
                                        bytes.data() + got, count - got);
        if (n < 0) {
            ::CloseHandle(file);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::CloseHandle(file);
    return bytes;
}

// --- Screen ---------------------------------------------------------------

void WindowsHost::writeStandardOutput(std::string_view text) {
    writeAll(STD_OUTPUT_HANDLE, text);
}

void WindowsHost::writeStandardError(std::string_view text) {
    writeAll(STD_ERROR_HANDLE, text);
}

std::string WindowsHost::boxLineCharacter() {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!isConsole(error))
        return std::string(kBoxLineByte);
    // A console shows the bytes written to it in its output code page: the
    // line character as that page spells it, when it has it.
    const UINT codePage = ::GetConsoleOutputCP();
    const bool utf8 = codePage == CP_UTF8;
    char bytes[4] = {};
    BOOL usedDefault = FALSE;
    // For UTF-8 Windows demands a zero flag and no default-character report, hence the two cases.
    // The character takes three bytes there, so four are room enough.
    const int length = ::WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, &kBoxLineCharacter, 1,
                                             bytes, sizeof bytes, nullptr, utf8 ? nullptr : &usedDefault);
    if (length <= 0 || usedDefault)
        return std::string(kBoxLineByte);
    return std::string(bytes, static_cast<std::size_t>(length));
}

void WindowsHost::saveAndClearScreen() {
    // Without a console nothing is saved or cleared, and the later restoreScreen finds nothing to
    // do.
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
    if (!isConsole(error) || !::GetConsoleScreenBufferInfo(error, &buffer))
        return;
    auto saved = std::make_unique<SavedScreen>();
    saved->window = buffer.srWindow;
    saved->cursor = buffer.dwCursorPosition;
    ::GetConsoleCursorInfo(error, &saved->cursorShape);
    const SHORT left = buffer.srWindow.Left;
    const SHORT top = buffer.srWindow.Top;
    // Both corners are inclusive: a window starting at column 0, row 100 gives columns 0 to 79 and
    // rows 100 to 124.
    saved->region = {left, top, static_cast<SHORT>(left + kScreenColumns - 1),
                     static_cast<SHORT>(top + kScreenRows - 1)};
    saved->cells.resize(static_cast<std::size_t>(kScreenColumns) * kScreenRows);
    // The region comes back cut to what the buffer holds.
    if (!::ReadConsoleOutputW(error, saved->cells.data(), {kScreenColumns, kScreenRows}, {0, 0},
                              &saved->region))
        return;
    // Taken from the region after the read, so only saved cells are cleared: a buffer 60 columns
    // wide, with the window at column 0, gives 60.
    const DWORD width = static_cast<DWORD>(saved->region.Right - saved->region.Left + 1);
    for (SHORT row = saved->region.Top; row <= saved->region.Bottom; ++row) {
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(error, L' ', width, {left, row}, &done);
        ::FillConsoleOutputAttribute(error, buffer.wAttributes, width, {left, row}, &done);
    }
    ::SetConsoleCursorPosition(error, {left, top});
    // Kept only now that the cells have been read; a failed read returned earlier, with the screen
    // untouched.
    savedScreen_ = std::move(saved);
}

void WindowsHost::restoreScreen() {
    if (!savedScreen_)
        return;
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    SavedScreen& saved = *savedScreen_;
    ::WriteConsoleOutputW(error, saved.cells.data(), {kScreenColumns, kScreenRows}, {0, 0}, &saved.region);
    // The command's output may have scrolled the window away.
    ::SetConsoleWindowInfo(error, TRUE, &saved.window);
    ::SetConsoleCursorPosition(error, saved.cursor);
    ::SetConsoleCursorInfo(error, &saved.cursorShape);
    // Dropping the copy makes a second restore do nothing until the screen is saved again.
    savedScreen_.reset();
}

// --- For the tools --------------------------------------------------------

Outcome<Done> WindowsHost::makeDirectory(std::string_view name) {
    const std::optional<std::wstring> path = names_.hostPath(name);
    if (!path)
        return Outcome<Done>::failure(names_.whyNamesNothing(name));
    if (::CreateDirectoryW(path->c_str(), nullptr))
        return Done{};
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(path->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Done{};
    return Outcome<Done>::failure(systemMessage(error));
}

Outcome<std::vector<std::string>> WindowsHost::regularFilesIn(std::string_view directory) {
    std::optional<std::vector<std::string>> names = names_.regularFilesIn(directory);
    if (names)
        return std::move(*names);
    const std::string pattern = std::string(directory) + "\\*";
    return Outcome<std::vector<std::string>>::failure(
        names_.hostPath(pattern) ? "no directory of that name can be read" : names_.whyNamesNothing(pattern));
}

Outcome<std::string> WindowsHost::hostPathOf(std::string_view name) {
    const std::optional<std::wstring> path = names_.hostPath(name);
    if (!path)
        return Outcome<std::string>::failure(names_.whyNamesNothing(name));
    // Shown as Windows writes paths, without the extended prefix.
    return oemFromWide(ordinaryPath(*path));
}

void WindowsHost::failed(std::string reason) {
    keepFailure(reason.empty() ? systemMessage(::GetLastError()) : std::move(reason));
}

}  // namespace vkfreq::platform
