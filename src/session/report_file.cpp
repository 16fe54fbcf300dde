/*
 * Writes a report in one of two shapes to a single file: openReport creates it and copies the
 * heading text in, the line methods append, and the finish method of the same shape adds an empty
 * line and closes it. The intake shape also ends with a count, which stateMessage gathers as a
 * side effect, so the messages must be fetched before finishIntakeReport runs.
 */
#include "session/report_file.h"

#include "session/display_file.h"
#include "session/text.h"

namespace vkfreq {
namespace {

// Intake lines put the message in 1-based column 45; delivery lines start
// with this indent.
constexpr int kIntakeMessageColumn = 45;
constexpr std::string_view kDeliveryIndent = "      ";
constexpr std::string_view kProcessedLabel = "file(s) processed";

}  // namespace

void ReportFile::openReport(std::string_view displayFile) {
    file_ = OpenFile(host_, kReportFile, OpenMode::create, false);
    reportOpen_ = true;
    copyDisplayFile(host_, displayFile, file_);
}

std::string ReportFile::stateMessage(int state) {
    switch (state) {
        case 1:
            return "Conference out of range";
        case 2:
            return "Download path not available";
        case 3:
            return "File not found";
        case 4:
            return "Insufficient security";
        case 5:
            return "Duplicate request";
        default:
            // Each state outside 1 to 5 lands here, 0 and negative ones included. Asking twice for
            // one request counts it twice.
            ++processedCount_;
            return "Request processed";
    }
}

void ReportFile::writeIntakeLine(std::int16_t conference, std::string_view name, std::string_view message) {
    file_.writeZoned("");
    file_.writeText(decimalText(conference));
    file_.writeZoned(" ");
    file_.writeText(name);
    file_.padToColumn(kIntakeMessageColumn);
    file_.writeLine(message);
}

void ReportFile::writeDeliveryLine(std::string_view nameField, std::string_view message) {
    file_.writeText(kDeliveryIndent);
    file_.writeZoned(nameField);
    file_.writeLine(message);
}

void ReportFile::finishIntakeReport() {
    if (!reportOpen_)
        return;
    file_.writeLine("");
    // The count is a 16-bit integer of the format: past 32767 it wraps.
    file_.writeNumber(static_cast<std::int16_t>(processedCount_));
    file_.writeLine(kProcessedLabel);
    // reportOpen_ stays set after the close: it tells that a report was started, not that its file
    // is still open.
    file_.close();
}

void ReportFile::finishDeliveryReport() {
    if (!reportOpen_)
        return;
    file_.writeLine("");
    file_.close();
}

}  // namespace vkfreq
