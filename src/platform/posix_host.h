// The Host of POSIX systems.
//
// Open files are plain descriptors without a position of their own: callers
// read and write at offsets they keep, so nothing is buffered between calls.
// An open without `shared` holds a flock on the file until it is closed.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/dos_names.h"
#include "platform/native_host.h"

namespace vkfreq::platform {

class PosixHost final : public NativeHost {
public:
    // `arguments`: the program's arguments joined by single blanks; the
    // command tail is what follows their leading blanks and tabs.
    explicit PosixHost(std::string_view arguments);
    ~PosixHost() override;
    // From now on, for the rest of the run, the directories names are looked
    // up in are kept (see DirectoryCache); the host's own creates and
    // removals go into them, and a command it runs drops them.
    void keepDirectories() override { names_.keepDirectories(); }
    void takeRelativeNamesFrom(std::string directory) override {
        names_.takeRelativeNamesFrom(std::move(directory));
    }
    PosixHost(const PosixHost&) = delete;
    PosixHost& operator=(const PosixHost&) = delete;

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
    int holdPrefix(std::string_view prefix) override { return names_.holdPrefix(prefix); }
    std::size_t firstPrefixHolding(std::span<const int> prefixes, std::string_view name) override {
        return names_.firstPrefixHolding(prefixes, name);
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
    bool interpreterSwitchIsSlash() override { return false; }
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
        int fd = -1;
        std::string path;  // the host path it was opened on or moved to, for closeAndRemove
        FileIdentity identity;
        bool movable = false;
    };

    // The descriptor of an open slot, or -1.
    int descriptorOf(int slot) const;
    // COMSPEC when it names a regular file this process may execute, else "".
    std::string runnableInterpreter() const;
    // Keeps why an operation failed; the system's reason when `reason` is empty.
    void failed(std::string reason = {});

    std::string commandTail_;
    DosNames names_;
    std::array<Slot, kFileSlots> slots_{};
    bool screenSaved_ = false;
    // The plain regular file (no link, one name) that isLink examined last,
    // with its size: a copy's destination, measured right after its link
    // test, is not asked again. Dropped at every change the run makes.
    struct ExaminedFile {
        std::string path;
        std::int64_t size = 0;
    };
    std::optional<ExaminedFile> examined_;
    // Room for the names a call resolves and lets go of as it returns: a
    // copy measures its source and destination, compares its destination
    // with each list of the packet, and renames its temporary file to it.
    std::array<HostName, 2> resolved_;
};

}  // namespace vkfreq::platform
