/*
 * Builds the caller's report line by line in one file, held open from openReport until a finish
 * call closes it. An intake line takes its message from the request's state, and that same message
 * decides whether the request is counted; a delivery line is handed its message. The line writers
 * do not test reportOpen_, so openReport has to come before them.
 */
#include "records/report_file.h"

#include "session/display_file.h"
#include "text/text.h"

namespace vkfreq {
namespace {

// Intake lines put the message in 1-based column 45; delivery lines start
// with this indent.
constexpr int kIntakeMessageColumn = 45;
constexpr std::string_view kDeliveryIndent = "      ";
constexpr std::string_view kProcessedMessage = "Request processed";
constexpr std::string_view kProcessedLabel = "file(s) processed";

// Shared by intakeLine and writeIntakeLine, so the text handed out and the line in the report keep
// one layout.
LineText intakeLineText(std::int16_t conference, std::string_view name, std::string_view message) {
    // A name that has passed the message's column is followed by it directly.
    LineText line;
    line.zoned("")
        .text(decimalText(conference))
        .zoned(" ")
        .safeText(name)
        .padToColumn(kIntakeMessageColumn)
        .text(message);
    return line;
}

}  // namespace

std::string intakeLine(std::int16_t conference, std::string_view name, std::string_view message) {
    return intakeLineText(conference, name, message).take();
}

void ReportFile::openReport(std::string_view displayFile) {
    file_ = OpenFile(host_, kReportFile, platform::OpenMode::create, false);
    // Tells that openReport has run, not that the file could be created; the finish calls go by
    // it.
    reportOpen_ = true;
    copyDisplayFile(host_, displayFile, file_);
}

std::string_view ReportFile::stateMessage(RequestState state) {
    switch (state) {
        case RequestState::conferenceOutOfRange:
            return "Conference out of range";
        case RequestState::downloadPathNotAvailable:
            return "Download path not available";
        case RequestState::fileNotFound:
            return "File not found";
        case RequestState::insufficientSecurity:
            return "Insufficient security";
        case RequestState::duplicateRequest:
            return "Duplicate request";
        default:
            // Every other code, also one no mode writes.
            return kProcessedMessage;
    }
}

void ReportFile::writeIntakeLine(std::int16_t conference, std::string_view name, RequestState state) {
    const std::string_view message = stateMessage(state);
    // Compared by text, so whatever falls to the default in stateMessage counts: 0, 254, 255 or an
    // unlisted 7, but not 1 to 5.
    if (message == kProcessedMessage)
        ++processedCount_;
    file_.writeLine(intakeLineText(conference, name, message));
}

void ReportFile::writeDeliveryLine(std::string_view nameField, std::string_view message) {
    file_.writeLine(LineText().text(kDeliveryIndent).safeZoned(nameField).text(message));
}

void ReportFile::finishIntakeReport() {
    if (!reportOpen_)
        return;
    file_.writeLine("");
    // Written even when nothing was counted, as 0.
    file_.writeNumber(processedCount_);
    file_.writeLine(kProcessedLabel);
    file_.close();
}

void ReportFile::finishDeliveryReport() {
    if (!reportOpen_)
        return;
    file_.writeLine("");
    file_.close();
}

}  // namespace vkfreq
