// The report VEKTA4.TXT that tells the caller what became of the requests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "session/textio.h"

namespace vkfreq {

inline constexpr std::string_view kReportFile = "VEKTA4.TXT";

class ReportFile {
public:
    explicit ReportFile(platform::Host& host) : host_(host) {}

    // Creates the report anew and copies the (resolved) display file into it.
    void openReport(std::string_view displayFile);
    bool reportOpen() const { return reportOpen_; }

    // The message for a request state; counts "Request processed".
    std::string stateMessage(int state);
    std::uint16_t processedCount() const { return processedCount_; }

    void writeIntakeLine(std::int16_t conference, std::string_view name, std::string_view message);
    void writeDeliveryLine(std::string_view nameField, std::string_view message);

    // Both do nothing when the report was never opened.
    void finishIntakeReport();
    void finishDeliveryReport();

private:
    platform::Host& host_;
    OpenFile file_;
    bool reportOpen_ = false;
    std::uint16_t processedCount_ = 0;
};

}  // namespace vkfreq
