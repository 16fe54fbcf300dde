// The caller's upload, through a whole intake and delivery on the sample
// board: the request file, and the links an unpacker that keeps them may
// leave in the packet work directory, symbolic ones or second names of the
// board's files (hard links).
//
// Input: one byte choosing the links (kLinks, one bit each, and the highest
// bit: hard links instead of symbolic ones), then the request file. Before each run the packet work directory
// holds only what the board gave it, and the files intake writes are put back as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "board_harness.h"
#include "delivery/attachment_lists.h"
#include "delivery/packet_copy.h"
#include "intake/index_hit_log.h"
#include "records/report_file.h"
#include "text/text.h"

namespace vkfreq::fuzz {
namespace {

namespace sample = kit::sample_board;

const std::string kWorkDirectory = std::string(sample::kPacketWorkDir) + "/";

// Links the caller's upload may hold, each aimed at a file of the board that
// the run must leave alone. A name of "" is the input's first requested name.
// A hard link is planted only where its target is there.
struct PlantedLink {
    std::string_view name;
    std::string_view target;  // relative to the packet work directory
};
constexpr PlantedLink kLinks[] = {
    {kAttachedListFile, "../USERS.SYS"},
    {kSessionTextFile, "../PCBOARD.DAT"},
    {"DEMO.REQ", "../USERS.SYS"},
    {"", "../DOOR/COPY.BAT"},  // dangling: a copy through it would make the door's batch file
    {"", "../PCBOARD.SYS"},
    {"session.txt", "../LOGS/CALLER1"},                     // the list in other letter case
    {packet_copy::kTemporaryCopyName, "../DOOR/COPY.BAT"},  // where the direct copy is made
};
constexpr std::uint8_t kHardLinks = 0x80;
static_assert(std::size(kLinks) < 8);

// Files of the download areas named like the files of the packet work
// directory, and like a batch file the door would run.
constexpr std::string_view kTrapFiles[] = {"DL/MAIN/attached.lst", "DL/MAIN/Session.Txt", "DL/MAIN/demo.req",
                                           "DL/MAIN/TOOLS.BAT"};

struct DeliveryBoard {
    HarnessHost host;
    kit::SampleBoard sample;
    std::optional<Session> intake;
    std::optional<Session> delivery;
    std::string hitLog;
    std::string opening;
    std::string closing;
};

DeliveryBoard& deliveryBoard() {
    static DeliveryBoard* board = [] {
        auto* made = new DeliveryBoard;
        made->sample = enterSampleBoard(made->host, "delivery", {});
        for (std::string_view trap : kTrapFiles) kit::writeKitFile(made->host, trap, "0 ,0,TRAP,TRAP\r\n");
        made->intake = startMode(made->host, made->sample.commandLine('U'));
        made->delivery = startMode(made->host, made->sample.commandLine('D'));
        made->hitLog = indexHitLogName(made->intake->context.nodeText);
        made->opening = readWholeFile(made->host, "DOOR/TEXT/F-VEKTA1").value_or("");
        made->closing = readWholeFile(made->host, "DOOR/TEXT/F-VEKTA2").value_or("");
        return made;
    }();
    return *board;
}

// The packet work directory as the board made it: empty but the directory in
// which no copy of STUCK.ZIP can be made.
void emptyWorkDirectory() {
    for (const fs::directory_entry& entry : fs::directory_iterator(kWorkDirectory)) {
        if (!entry.is_directory() || entry.is_symlink())
            fs::remove(entry.path());
    }
}

// A plain name, as the request file's first entry gives it, for a link.
std::string firstRequestedName(std::string_view requests) {
    const std::string name = trimRight(requests.substr(0, 12));
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    return plain ? name : "";
}

// A file of one name, not reached through a link.
std::optional<std::string> readPlainFile(const std::string& name) {
    if (fs::is_symlink(name) || !fs::is_regular_file(name) || fs::hard_link_count(name) > 1)
        return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every record delivered into the packet has a copy there that holds the
// bytes of a file delivered under its name: not what a link leads to, nor a
// file that lay there before. (Two records of one name share one copy.)
void requireCopiesOfDeliveredFiles(const std::vector<RequestRecord>& records) {
    std::map<std::string, std::set<std::string>> sources;
    for (const RequestRecord& record : records) {
        if (record.deliveryStatus != DeliveryStatus::included)
            continue;
        std::string source = trimBoth(record.fullPath);
        std::replace(source.begin(), source.end(), '\\', '/');
        sources[trimBoth(record.fileName)].insert(readPlainFile(source).value_or(""));
    }
    for (const auto& [name, delivered] : sources) {
        const std::optional<std::string> copy = readPlainFile(kWorkDirectory + name);
        require(copy && delivered.contains(*copy), "the copy of " + name + " holds a file delivered as it");
    }
}

}  // namespace
}  // namespace vkfreq::fuzz

using namespace vkfreq;
using namespace vkfreq::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    keepPathsAbsolute(argc, argv);
    deliveryBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    DeliveryBoard& board = deliveryBoard();
    const std::uint8_t links = data[0];
    const std::string requests(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const std::string& name : {std::string(kRequestListFile), std::string(kReportFile), board.hitLog})
        board.host.deleteFiles(name);
    emptyWorkDirectory();
    kit::writeKitFile(board.host, sample::kRequestFile, requests);
    for (std::size_t bit = 0; bit < std::size(kLinks); ++bit) {
        if ((links & (1u << bit)) == 0)
            continue;
        const std::string name =
            kLinks[bit].name.empty() ? firstRequestedName(requests) : std::string(kLinks[bit].name);
        if (name.empty())
            continue;
        std::error_code error;
        fs::remove(kWorkDirectory + name, error);
        if ((links & kHardLinks) != 0) {
            fs::create_hard_link(kWorkDirectory + std::string(kLinks[bit].target), kWorkDirectory + name,
                                 error);
        } else {
            fs::create_symlink(kLinks[bit].target, kWorkDirectory + name, error);
        }
    }
    const Listing before = listWorkDirectory();

    runRequestIntake(board.host, *board.intake);
    runDelivery(board.host, *board.delivery);

    requireAllFilesClosed(board.host);
    // What the two modes may write: the list, the report, the index hit log,
    // the two lists and the copies of deliverable requests in the packet
    // work directory; never an entry that was a link, nor what a link leads to.
    const std::optional<std::string> list = readPlainFile(std::string(kRequestListFile));
    std::vector<RequestRecord> records;
    std::set<std::string> allowed = {std::string(kRequestListFile), std::string(kReportFile), board.hitLog,
                                     kWorkDirectory + std::string(kAttachedListFile),
                                     kWorkDirectory + std::string(kSessionTextFile)};
    if (list) {
        requireNothingBroken(testing::offTheRecordGrid(*list));
        records = recordsOf(*list);
        for (const RequestRecord& record : records) {
            if (record.state == RequestState::accepted || record.state == RequestState::acceptedFree)
                allowed.insert(kWorkDirectory + trimBoth(record.fileName));
        }
    }
    std::erase_if(allowed, [&](const std::string& name) {
        const auto entry = before.find(name);
        return entry != before.end() && entry->second.isLink();
    });
    requireOnlyChanged(before, listWorkDirectory(), allowed);

    const std::optional<std::string> attached =
        readPlainFile(kWorkDirectory + std::string(kAttachedListFile));
    const std::optional<std::string> session = readPlainFile(kWorkDirectory + std::string(kSessionTextFile));
    if (attached && session)
        requireListsAccountedFor(*attached, *session, board.opening, board.closing, records);
    requireCopiesOfDeliveredFiles(records);
    return 0;
}
