// The Host of Windows systems.
//
// Open files are handles read and written at the offsets callers keep, each
// operation one call, so nothing is buffered between calls. Sharing is
// Windows' own: an open without `shared` lets others read only (or nothing
// when it writes), and an open that conflicts with another one fails as a
// sharing violation. Device errors fail the operation instead of asking the
// operator.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/joined_prefixes.h"
#include "platform/native_host.h"
#include "platform/windows_names.h"

namespace vkfreq::platform {

class WindowsHost final : public NativeHost {
public:
    // `commandLine` is the process's whole command line, program name first,
    // as GetCommandLineW gives it.
    explicit WindowsHost(std::wstring_view commandLine);
    ~WindowsHost() override;
    WindowsHost(const WindowsHost&) = delete;
    void takeRelativeNamesFrom(std::string directory) override {
        names_.takeRelativeNamesFrom(std::move(directory));
    }
    WindowsHost& operator=(const WindowsHost&) = delete;

    int openFile(std::string_view name, OpenMode mode, bool shared, Links links = Links::follow) override;
    int freeChannel() const override;
    void closeFile(int slot) override;
    void closeAndRemove(int slot) override;

    std::int64_t readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) override;
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override;
    std::int64_t lengthOf(int slot) override;
    bool truncateTo(int slot, std::int64_t length) override;
    bool copyModificationTime(int fromSlot, int toSlot) override;
    std::optional<FileIdentity> fileIdentity(int slot) override;

    bool fileExists(std::string_view pattern) override;
    // Windows finds a name in one call whatever its letter case: a name in
    // a held prefix is tested whole.
    int holdPrefix(std::string_view prefix) override { return prefixes_.hold(prefix); }
    std::size_t firstPrefixHolding(std::span<const int> prefixes, std::string_view name) override {
        return prefixes_.firstHolding(prefixes, name,
                                      [&](std::string_view joined) { return fileExists(joined); });
    }
    bool isLink(std::string_view name) override;
    bool mayNameOneFile(std::string_view first, std::string_view second) override;
    void deleteFiles(std::string_view pattern) override;
    std::int32_t fileSize(std::string_view pattern) override;
    bool renameFile(std::string_view from, std::string_view to) override;
    bool moveFile(int slot, std::string_view to) override;

    std::string commandTail() override;
    std::string environmentValue(std::string_view name) override;
    std::int32_t largestFreeMemory() override;
    void runInterpreter(std::string_view commandLine) override;
    // The interpreter is a DOS-style one: COPY A ../B reads "/B" as a switch.
    bool interpreterSwitchIsSlash() override { return true; }
    std::optional<std::string> readDoorMemory(std::uint32_t address, std::size_t count) override;

    void writeStandardOutput(std::string_view text) override;
    void writeStandardError(std::string_view text) override;
    std::string boxLineCharacter() override;
    void saveAndClearScreen() override;
    void restoreScreen() override;

    Outcome<Done> makeDirectory(std::string_view name) override;
    Outcome<std::vector<std::string>> regularFilesIn(std::string_view directory) override;
    Outcome<std::string> hostPathOf(std::string_view name) override;

private:
    struct Slot {
        void* handle = nullptr;
        std::wstring path;     // the path it was opened on, for closeAndRemove
        bool movable = false;  // opened with the right to move and delete it
    };
    struct SavedScreen;

    // The handle of an open slot, or nullptr.
    void* handleOf(int slot) const;
    // COMSPEC when it names a program Windows can start, else "".
    std::wstring runnableInterpreter() const;
    // Keeps why an operation failed; the system's reason when `reason` is empty.
    void failed(std::string reason = {});

    std::string commandTail_;
    WindowsNames names_;
    JoinedPrefixes prefixes_;
    std::array<Slot, kFileSlots> slots_{};
    std::unique_ptr<SavedScreen> savedScreen_;
};

}  // namespace vkfreq::platform
