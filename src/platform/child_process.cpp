#include "platform/child_process.h"

namespace vkfreq::platform {
namespace {

// Collects both streams into the result.
class CollectedOutput : public ChildOutput {
public:
    explicit CollectedOutput(ChildResult& result) : result_(result) {}
    void standardOutput(std::string_view bytes) override { result_.standardOutput.append(bytes); }
    void standardError(std::string_view bytes) override { result_.standardError.append(bytes); }

private:
    ChildResult& result_;
};

}  // namespace

ChildResult runChildProcess(const ChildRequest& request) {
    ChildResult result;
    CollectedOutput output(result);
    ChildResult run = runChildProcess(request, output);
    run.standardOutput = std::move(result.standardOutput);
    run.standardError = std::move(result.standardError);
    return run;
}

}  // namespace vkfreq::platform
