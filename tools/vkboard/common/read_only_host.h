// The real host for a tool that runs vkfreq's own code on a live board and
// must change nothing: every read goes through as vkfreq makes it, no write
// reaches a file, and nothing is locked, so a running door session is
// neither disturbed nor waited for.
#pragma once

#include "platform/forwarding_host.h"

namespace vkfreq::tool {

class ReadOnlyHost final : public platform::ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;

    // Every open is read-only and shared; an open that would create the
    // file fails, as it does for a file that is missing.
    int openFile(std::string_view name, platform::OpenMode mode, bool shared,
                 platform::Links links = platform::Links::follow) override;
    void closeAndRemove(int slot) override { closeFile(slot); }
    std::int64_t writeAt(int, std::int64_t, const char*, std::size_t) override { return -1; }
    bool truncateTo(int, std::int64_t) override { return false; }
    bool copyModificationTime(int, int) override { return false; }
    void deleteFiles(std::string_view) override {}
    bool renameFile(std::string_view, std::string_view) override { return false; }
    bool moveFile(int, std::string_view) override { return false; }
    void runInterpreter(std::string_view) override {}

    void writeStandardOutput(std::string_view) override {}
    void writeStandardError(std::string_view) override {}
    void saveAndClearScreen() override {}
    void restoreScreen() override {}
};

}  // namespace vkfreq::tool
