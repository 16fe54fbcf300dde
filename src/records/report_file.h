// The report VEKTA4.TXT that tells the caller what became of the requests:
// a line for each request intake judged, or for each record delivery walked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "records/request_list.h"
#include "text/textio.h"

namespace vkfreq {

inline constexpr std::string_view kReportFile = "VEKTA4.TXT";

class ReportFile {
public:
    explicit ReportFile(platform::Host& host) : host_(host) {}

    // Creates the report anew and copies the (resolved) display file into it.
    void openReport(std::string_view displayFile);
    bool reportOpen() const { return reportOpen_; }

    // The message the report gives for a request state.
    static std::string_view stateMessage(RequestState state);

    // The line of a request intake judged, with its state's message. The
    // requests whose message is "Request processed" are counted for the
    // closing line.
    void writeIntakeLine(std::int16_t conference, std::string_view name, RequestState state);
    void writeDeliveryLine(std::string_view nameField, std::string_view message);

    // Both do nothing when the report was never opened.
    void finishIntakeReport();
    void finishDeliveryReport();

private:
    platform::Host& host_;
    OpenFile file_;
    bool reportOpen_ = false;
    std::int64_t processedCount_ = 0;
};

// An intake line as the report holds it, without its line end. The requested
// name stands line-safe (lineSafe), as in every line of the report: a
// control byte of the caller's could start a line of the caller's making.
std::string intakeLine(std::int16_t conference, std::string_view name, std::string_view message);

}  // namespace vkfreq
