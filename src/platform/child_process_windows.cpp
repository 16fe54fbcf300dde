#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/child_process.h"
#include "platform/windows_code_page.h"

namespace vkfreq::platform {
namespace {

// An argument as the C runtime splits a command line back into argv: in
// quotes when it holds a blank, a tab or a quote (or is empty); a quote
// inside escaped with a backslash, and the backslashes right before a quote,
// the closing one included, doubled.
std::wstring quotedArgument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        return std::wstring(argument);
    }
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L'"';
}

// The program's name (which holds no quote) always quoted: the host takes
// the command tail from after its closing quote.
std::wstring commandLineOf(const ChildRequest& request) {
    std::wstring line = L"\"" + request.program.wstring() + L"\"";
    for (const std::string& argument : request.arguments)
        line += L" " + quotedArgument(wideFromOem(argument));
    if (!request.commandTail.empty())
        line += L" " + wideFromOem(request.commandTail);
    return line;
}

// NAME=VALUE strings, each ending with a NUL, and a NUL after the last.
// Windows wants the block sorted by name without regard to letter case.
std::wstring environmentBlockOf(const ChildRequest& request) {
    std::vector<std::pair<std::wstring, std::wstring>> variables;
    for (const auto& [name, value] : request.environment)
        variables.emplace_back(wideFromOem(name), wideFromOem(value));
    std::ranges::sort(variables, [](const auto& a, const auto& b) {
        return ::CompareStringOrdinal(a.first.c_str(), -1, b.first.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const auto& [name, value] : variables) block += name + L'=' + value + L'\0';
    if (block.empty())
        block += L'\0';
    return block + L'\0';
}

SECURITY_ATTRIBUTES inheritable() {
    return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

// One of the child's output streams: a pipe whose end the child writes to
// (inheritable) and whose end we read from with overlapped reads, so one
// wait serves both streams and the deadline, as poll does on POSIX.
class OutputPipe {
public:
    OutputPipe() { overlapped_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~OutputPipe() {
        stopReading();
        close(childEnd_);
        close(ourEnd_);
        if (overlapped_.hEvent != nullptr)
            ::CloseHandle(overlapped_.hEvent);
    }
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    bool open() {
        // Anonymous pipes cannot be read overlapped; a named pipe of a name
        // used once can.
        static std::atomic<unsigned> serial{0};
        const std::wstring name = L"\\\\.\\pipe\\vkfreq-child-" + std::to_wstring(::GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(serial++);
        ourEnd_ = ::CreateNamedPipeW(
            name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 0, 0, nullptr);
        if (ourEnd_ == INVALID_HANDLE_VALUE || overlapped_.hEvent == nullptr)
            return false;
        SECURITY_ATTRIBUTES security = inheritable();
        childEnd_ = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &security, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        return childEnd_ != INVALID_HANDLE_VALUE;
    }

    HANDLE childEnd() const { return childEnd_; }
    // Once the child holds its copy, ours would keep the stream from ending.
    void closeChildEnd() { close(childEnd_); }

    // Starts the next read; false when the stream has ended.
    bool startRead() {
        ::ResetEvent(overlapped_.hEvent);
        if (::ReadFile(ourEnd_, buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr, &overlapped_) ||
            ::GetLastError() == ERROR_IO_PENDING) {
            reading_ = true;
        }
        return reading_;
    }
    HANDLE readDone() const { return overlapped_.hEvent; }
    // Appends what the finished read got; false when the stream has ended.
    bool finishRead(std::string& sink) {
        DWORD got = 0;
        const bool ok = ::GetOverlappedResult(ourEnd_, &overlapped_, &got, FALSE) != 0;
        reading_ = false;
        sink.append(buffer_.data(), got);
        return ok;
    }

private:
    static void close(HANDLE& handle) {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    // The buffer and OVERLAPPED belong to a pending read until it is done.
    void stopReading() {
        if (!reading_)
            return;
        DWORD ignored = 0;
        ::CancelIoEx(ourEnd_, &overlapped_);
        ::GetOverlappedResult(ourEnd_, &overlapped_, &ignored, TRUE);
        reading_ = false;
    }

    HANDLE ourEnd_ = INVALID_HANDLE_VALUE;
    HANDLE childEnd_ = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped_{};
    std::array<char, 4096> buffer_{};
    bool reading_ = false;
};

DWORD millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INFINITE - 1));
}

}  // namespace

ChildResult runChildProcess(const ChildRequest& request, ChildOutput& output) {
    ChildResult result;
    OutputPipe out, err;
    SECURITY_ATTRIBUTES security = inheritable();
    const HANDLE nullInput = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &security, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (nullInput == INVALID_HANDLE_VALUE)
        return result;
    if (!out.open() || !err.open()) {
        ::CloseHandle(nullInput);
        return result;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullInput;
    startup.hStdOutput = out.childEnd();
    startup.hStdError = err.childEnd();
    std::wstring line = commandLineOf(request);
    std::wstring environment = environmentBlockOf(request);
    const std::wstring directory = request.workingDirectory.wstring();
    PROCESS_INFORMATION child{};
    // The child's standard handles are ours; without a console of its own
    // none is made for it (by a console host process, which under load
    // sometimes fails the start). A group of its own takes no Ctrl-C.
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS |
                        (request.keepRunningAlone ? CREATE_NEW_PROCESS_GROUP : 0);
    const bool started = ::CreateProcessW(request.program.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                                          environment.data(), directory.empty() ? nullptr : directory.c_str(),
                                          &startup, &child) != 0;
    ::CloseHandle(nullInput);
    out.closeChildEnd();
    err.closeChildEnd();
    if (!started)
        return result;
    ::CloseHandle(child.hThread);
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + request.timeout;
    std::array<OutputPipe*, 2> streams{&out, &err};
    std::array<std::string, 2> arrived;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (streams[i]->startRead())
            open.push_back(i);
    }
    while (!open.empty() && !result.timedOut) {
        std::vector<HANDLE> events;
        for (std::size_t i : open) events.push_back(streams[i]->readDone());
        const DWORD left = millisecondsLeft(deadline);
        const bool quietEnds = output.quietInterval.count() > 0 && output.quietInterval.count() < left;
        const DWORD ready =
            ::WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                                     quietEnds ? static_cast<DWORD>(output.quietInterval.count()) : left);
        if (ready == WAIT_TIMEOUT && quietEnds) {
            output.quiet();
        } else if (ready == WAIT_TIMEOUT) {
            result.timedOut = true;
        } else if (ready >= WAIT_OBJECT_0 && ready < WAIT_OBJECT_0 + events.size()) {
            const auto which = open.begin() + static_cast<std::ptrdiff_t>(ready - WAIT_OBJECT_0);
            std::string& bytes = arrived[*which];
            bytes.clear();
            const bool more = streams[*which]->finishRead(bytes);
            if (*which == 0) {
                output.standardOutput(bytes);
            } else {
                output.standardError(bytes);
            }
            if (!more || !streams[*which]->startRead())
                open.erase(which);
        } else {
            break;
        }
    }
    if (!result.timedOut &&
        ::WaitForSingleObject(child.hProcess, millisecondsLeft(deadline)) == WAIT_TIMEOUT) {
        result.timedOut = true;
    }
    if (result.timedOut) {
        ::TerminateProcess(child.hProcess, 1);
        ::WaitForSingleObject(child.hProcess, INFINITE);
    }
    DWORD code = 0;
    // A code past INT_MAX is the status of an exception that ended the
    // child, not an exit of its own.
    if (!result.timedOut && ::GetExitCodeProcess(child.hProcess, &code) && code <= INT_MAX) {
        result.exitCode = static_cast<int>(code);
    }
    ::CloseHandle(child.hProcess);
    return result;
}

std::size_t longestWorkingDirectory() {
    // A current directory holds a separator at its end and a NUL within MAX_PATH.
    return MAX_PATH - 2;
}

std::filesystem::path siblingProgram(const std::string& name, const char*) {
    std::wstring self(MAX_PATH, L'\0');
    DWORD length = 0;
    // The size is too small when the whole buffer is used.
    while ((length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) ==
           self.size()) {
        self.resize(2 * self.size());
    }
    self.resize(length);
    return std::filesystem::path(self).parent_path() / (name + ".exe");
}

std::filesystem::path programOnSearchPath(const std::string& name) {
    const std::wstring file = wideFromOem(name) + L".exe";
    const DWORD length = ::SearchPathW(nullptr, file.c_str(), nullptr, 0, nullptr, nullptr);
    if (length == 0)
        return {};
    std::wstring found(length, L'\0');
    const DWORD written = ::SearchPathW(nullptr, file.c_str(), nullptr, length, found.data(), nullptr);
    found.resize(written);
    return written == 0 ? std::filesystem::path() : std::filesystem::path(found);
}

}  // namespace vkfreq::platform
