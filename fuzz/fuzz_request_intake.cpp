// The caller's request file, through a whole intake on the sample board.
//
// The board's list already holds the caller's requests of an earlier intake,
// so every run also meets the duplicate rule. Before each run the files that
// intake writes are put back as they were.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "board_harness.h"
#include "intake/index_hit_log.h"
#include "intake/request_file.h"
#include "records/report_file.h"
#include "text/text.h"

namespace vkfreq::fuzz {
namespace {

// The directories the sample board's path lists and file indexes name; a
// request may yield a file in these and nowhere else.
constexpr std::array<std::string_view, 6> kDownloadDirectories = {
    "DL\\MAIN\\", "DL\\ARCHIVE\\", "DL\\FREE\\", "DL\\SYSOP\\", "DL\\GAMES\\", "DL\\CDROM\\"};

struct IntakeBoard {
    HarnessHost host;
    kit::SampleBoard sample;
    std::optional<Session> session;
    std::string hitLog;
    // What intake writes, as it stands before each run.
    std::map<std::string, std::optional<std::string>> written;
};

IntakeBoard& intakeBoard() {
    static IntakeBoard* board = [] {
        auto* made = new IntakeBoard;
        made->sample = enterSampleBoard(made->host, "intake", {});
        made->session = startMode(made->host, made->sample.commandLine('U'));
        runRequestIntake(made->host, *made->session);
        made->hitLog = indexHitLogName(made->session->context.nodeText);
        for (std::string name : {std::string(kRequestListFile), std::string(kReportFile), made->hitLog}) {
            made->written[name] = readWholeFile(made->host, name);
        }
        require(made->written[std::string(kRequestListFile)].has_value(), "the first intake made the list");
        return made;
    }();
    return *board;
}

// The entries intake reads: the first one always, then each that does not
// begin with a Ctrl-Z.
std::size_t entriesRead(std::string_view requests) {
    std::size_t count = 0;
    std::size_t offset = 0;
    if (requests.empty())
        return 0;
    do {
        ++count;
        offset += request_file::kEntrySize;
    } while (offset < requests.size() && requests[offset] != kEndOfText);
    return count;
}

bool namesFoundFile(RequestState state) {
    return state == RequestState::accepted || state == RequestState::acceptedFree ||
           state == RequestState::insufficientSecurity || state == RequestState::duplicateRequest;
}

// A found file lies directly in one of the download directories, as a file of
// that directory's own listing.
void requireInDownloadArea(platform::ToolHost& host, const std::string& fullPath) {
    for (std::string_view directory : kDownloadDirectories) {
        if (!fullPath.starts_with(directory))
            continue;
        std::string name = upperCase(std::string_view(fullPath).substr(directory.size()));
        require(!name.empty() && name.find_first_of("\\/") == std::string::npos,
                "a found file is named directly in its download directory");
        const platform::Outcome<std::vector<std::string>> files = host.regularFilesIn(directory);
        require(files && std::any_of(files->begin(), files->end(),
                                     [&](const std::string& file) { return upperCase(file) == name; }),
                "a found file exists in its download directory");
        return;
    }
    fail("a request yielded " + fullPath + ", outside the download directories");
}

}  // namespace
}  // namespace vkfreq::fuzz

using namespace vkfreq;
using namespace vkfreq::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    keepPathsAbsolute(argc, argv);
    intakeBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IntakeBoard& board = intakeBoard();
    const std::string requests(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, bytes] : board.written) restoreFile(board.host, name, bytes);
    kit::writeKitFile(board.host, kit::sample_board::kRequestFile, requests);
    const std::string listBefore = *board.written[std::string(kRequestListFile)];
    const Listing before = listWorkDirectory();

    runRequestIntake(board.host, *board.session);

    requireAllFilesClosed(board.host);
    requireOnlyChanged(before, listWorkDirectory(),
                       {std::string(kRequestListFile), std::string(kReportFile), board.hitLog});
    const std::string list = readWholeFile(board.host, kRequestListFile).value_or("");
    requireNothingBroken(testing::offTheRecordGrid(list));
    require(list.starts_with(listBefore), "intake only appends to the caller's list");
    const std::size_t oldRecords = recordsOf(listBefore).size();
    const std::vector<RequestRecord> records = recordsOf(list);
    require(records.size() == oldRecords + entriesRead(requests), "every entry read gets one record");
    for (std::size_t k = oldRecords; k < records.size(); ++k) {
        const RequestRecord& record = records[k];
        const bool accepted =
            record.state == RequestState::accepted || record.state == RequestState::acceptedFree;
        require(record.deliveryStatus == (accepted ? DeliveryStatus::pending : DeliveryStatus::refused),
                "a new record is pending exactly when it was accepted");
        if (namesFoundFile(record.state))
            requireInDownloadArea(board.host, trimRight(record.fullPath));
    }
    return 0;
}
