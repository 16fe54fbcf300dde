// A host that records which file each numbered file operation touches, so a
// fault injected at operation n can be named ("the open of VK-FREQS.LST"),
// and that keeps the screen quiet while runs repeat by the thousand.
#pragma once

#include <string>
#include <vector>

#include "platform/forwarding_host.h"

namespace vkfreq::testing {

struct FileOperation {
    enum class Kind {
        open,
        read,
        write,
        length,
        truncation,
        timeCopy,
        existenceTest,
        deletion,
        sizeQuery,
        removal,
        rename
    };
    Kind kind = Kind::open;
    // The name as the program gave it, or the one the slot was opened on; of
    // a rename, the new name.
    std::string file;
    platform::OpenMode mode = platform::OpenMode::readOnly;  // of an open
    bool shared = false;                                     // of an open
};

// Numbers the same operations, in the same order, as InstrumentedHost does:
// under it, operation n of the trace is the one its fault n meets.
class TracingHost final : public platform::ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;

    const std::vector<FileOperation>& operations() const { return operations_; }
    void clear() { operations_.clear(); }

    int openFile(std::string_view name, platform::OpenMode mode, bool shared) override;
    void closeAndRemove(int slot) override;
    std::int64_t readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) override;
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override;
    std::int64_t lengthOf(int slot) override;
    bool truncateTo(int slot, std::int64_t length) override;
    bool copyModificationTime(int fromSlot, int toSlot) override;
    bool fileExists(std::string_view pattern) override;
    void deleteFiles(std::string_view pattern) override;
    std::int32_t fileSize(std::string_view pattern) override;
    bool renameFile(std::string_view from, std::string_view to) override;

    void writeStandardOutput(std::string_view) override {}
    void writeStandardError(std::string_view) override {}

private:
    void record(FileOperation::Kind kind, std::string_view file);
    std::string fileOf(int slot) const;

    std::vector<FileOperation> operations_;
    std::vector<std::string> slotFiles_ = std::vector<std::string>(platform::kFileSlots + 1);
};

}  // namespace vkfreq::testing
