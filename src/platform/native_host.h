// The host of the system the process runs on: the program's seam and the
// tools' calls over one translation of names, so that what a tool reports is
// what vkfreq meets. The system's hosts (PosixHost, WindowsHost) derive from
// it; the calls that only put the seam's operations together live here once.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/tool_host.h"

namespace vkfreq::platform {

class NativeHost : public Host, public ToolHost {
public:
    // From now on, for the rest of the run, the host keeps the directories
    // it looks names up in. Windows finds a name whatever the case of its
    // letters, so its host has none to keep.
    virtual void keepDirectories() {}
    // From now on names without a drive and without a leading separator
    // start in the host directory `directory`, not in the process's working
    // directory: a tool works on a board wherever it lies by the names the
    // board's files use, as vkfreq running in the board's directory takes
    // them, and only those names are held to the limit of names.
    virtual void takeRelativeNamesFrom(std::string directory) = 0;

    Outcome<Done> openToRead(std::string_view name) override;
    Outcome<std::string> readWholeFile(std::string_view name) override;
    Outcome<Done> writeWholeFile(std::string_view name, std::string_view bytes) override;

protected:
    // The system's hosts keep here why their last operation failed.
    void keepFailure(std::string reason) { lastFailure_ = std::move(reason); }
    // A failure with the reason kept since `forgetFailure`.
    template <typename T>
    Outcome<T> lastFailed() const {
        return Outcome<T>::failure(lastFailure_.empty() ? "it failed" : lastFailure_);
    }
    void forgetFailure() { lastFailure_.clear(); }

private:
    std::string lastFailure_;
};

}  // namespace vkfreq::platform
