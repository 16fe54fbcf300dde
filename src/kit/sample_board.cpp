/*
 * Writes a small board whose requests are chosen to meet different outcomes, and returns it with
 * those requests and a text on what becomes of each. A request's outcome rests on several places
 * at once: the size and directory of its file, the security entries, the path list of its
 * conference and the caller's limits. Changing one of them can make a request's text untrue.
 * writeSampleBoard runs the steps through one BoardWriter, while sampleProtocolLog stands apart
 * and turns a queue of paths into a transfer log.
 */
#include "kit/sample_board.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <stdexcept>

#include "kit/board_writer.h"
#include "kit/conference_file_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/file_index_builder.h"
#include "kit/kit_file.h"
#include "kit/request_file_writer.h"
#include "session/board_config.h"
#include "session/door_interface.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

using namespace sample_board;

// A download file of `size` bytes whose content says what it is.
std::string downloadFile(std::string_view name, std::size_t size) {
    std::string line = "This is " + std::string(name) + ", a file of the sample board.\r\n";
    std::string bytes;
    while (bytes.size() < size) bytes += line;
    // The loop overshoots by less than one line, and this cuts the content to exactly `size`; a
    // size of 0 gives an empty file.
    bytes.resize(size);
    return bytes;
}

std::string displayText(std::string_view title, std::string_view body) {
    return "*** " + std::string(title) + " ***\r\n" + std::string(body) + "\r\n";
}

void writeBasics(BoardWriter& board) {
    BoardBasics basics;
    basics.door.words = {{door::kNodeNumberWord, static_cast<std::uint16_t>(kNodeNumber)},
                         {door::kUserSecurityWord, static_cast<std::uint16_t>(kCallerSecurity)},
                         {door::kTransferRateWord, 240},  // bytes per second of a 2400 bps line
                         {door::kMinutesLeftWord, 30}};
    // Comes to 26, the place of Z in the alphabet, and selects the description and log variable
    // that go with the protocol letter set below.
    constexpr int kZmodem = 'Z' - 64;
    basics.door.strings = {{door::kPacketWorkDirString, board.boardName("WORK#/")},
                           {door::kEstimateLowerString, "0"},
                           {door::kEstimateUpperString, "0"},
                           {door::kCallerNameString, std::string(kCallerName)},
                           {door::kProtocolLetterString, "Z"},
                           {door::kBbsIdString, "DEMO"},
                           {door::protocolDescriptionString(kZmodem), "Zmodem batch"},
                           {door::protocolLogVariableString(kZmodem), std::string(kProtocolLogVariable)}};
    basics.displayTexts = {displayText("File requests", "What became of the files you asked for:"),
                           displayText("File delivery", "The files of this mail packet:"),
                           displayText("Files attached", "Requested files in this packet:"),
                           "End of the requested files.\r\n"};
    basics.callerName = std::string(kCallerName);
    basics.users = kUsersBefore;
    // An earlier caller's line, and the Ctrl-Z the board leaves at the end.
    basics.callerLog = "      (D) OLDFILE.ZIP Completed via Vekta Door                 \r\n\x1a";
    basics.levels = {
        {"", 10, 30, 50, 2400, 10, {}}, {"", 20, 60, 100, 2400, 20, {}}, {"", 100, 120, 10000, 2400, 99, {}}};
    // SECRET.ZIP depends on the level of 100 here, and FREEBIE.ZIP and MOVIE.ZIP on the FREE mark.
    basics.security = {{board.boardName("DL/FREE/"), "*.*", 0, "FREE"},
                       {board.boardName("DL/SYSOP/"), "*.*", 100, "-"}};
    writeBoardBasics(board, std::move(basics));
}

void writeDownloadAreas(BoardWriter& board) {
    struct Download {
        std::string_view path;
        std::size_t size;
    };
    // Some sizes carry an outcome. MOVIE.ZIP at 600,000 bytes needs 2,500 seconds at 240 bytes per
    // second, about 42 minutes, while the door leaves the caller 30. FREEBIE.ZIP at 120,000 bytes
    // takes under 9 minutes and fits.
    constexpr Download kDownloads[] = {
        {"DL/MAIN/README.TXT", 2000},     {"DL/MAIN/WELCOME.TXT", 800},    {"DL/ARCHIVE/ARCHIVE.ZIP", 30000},
        {"DL/ARCHIVE/BACKUP.ZIP", 12000}, {"DL/FREE/FREEBIE.ZIP", 120000}, {"DL/FREE/MOVIE.ZIP", 600000},
        {"DL/SYSOP/SECRET.ZIP", 4000},    {"DL/GAMES/BIGGAME.ZIP", 90000}, {"DL/GAMES/GONE.ZIP", 3000},
        {"DL/GAMES/STUCK.ZIP", 5000},     {"DL/CDROM/CDGUIDE.TXT", 1500},  {"DL/CDROM/DISK1.ZIP", 7000}};
    // Made ahead of the files that go into them; DL/INDEX stays empty until the two indexes are
    // written below.
    for (std::string_view directory :
         {"DL/MAIN", "DL/ARCHIVE", "DL/FREE", "DL/SYSOP", "DL/GAMES", "DL/CDROM", "DL/INDEX"}) {
        board.directory(directory);
    }
    for (const Download& download : kDownloads) {
        board.file(download.path,
                   downloadFile(download.path.substr(download.path.rfind('/') + 1), download.size));
    }
    // The archive directory is reached only through the index.
    std::vector<IndexedDirectory> indexed = {
        {board.boardName("DL/ARCHIVE/"), {"ARCHIVE.ZIP", "BACKUP.ZIP", "OLDNEWS.TXT"}}};
    // OLDNEWS.TXT is in this index but not among the downloads, so the index holds one name with
    // no file behind it.
    board.file("DL/INDEX/MAIN.IDX", buildFileIndex(indexed));
    // A CD-ROM's directory, reached through an index of the extended kind, as
    // a collection of more than 65,535 names needs.
    IndexedDirectory cdrom{board.boardName("DL/CDROM/"), {"CDGUIDE.TXT", "DISK1.ZIP"}};
    for (const std::string& name : cdrom.fileNames) {
        const std::string path = "DL/CDROM/" + name;
        // Every name in cdrom.fileNames needs its entry in kDownloads under "DL/CDROM/", because
        // the size is read straight from what the search finds: 1500 for CDGUIDE.TXT, 7000 for
        // DISK1.ZIP.
        const auto download = std::find_if(std::begin(kDownloads), std::end(kDownloads),
                                           [&](const Download& d) { return d.path == path; });
        cdrom.fileSizes.push_back(static_cast<std::uint32_t>(download->size));
    }
    board.file("DL/INDEX/CDROM.IDX", buildFileIndex(std::span(&cdrom, 1), file_index::IndexKind::extended));

    std::vector<std::string> conferences;
    // Each call adds the next conference, so the order of the calls sets the numbers from 0. A
    // list without lines is still named in the conference file, but no file is written for it.
    auto conference = [&](std::string_view listName, const std::vector<std::string>& lines) {
        conferences.push_back(board.boardName(listName));
        if (!lines.empty())
            board.file(listName, downloadPathListText(lines));
    };
    conference("DLPATH.0", {board.boardName("DL/MAIN/"), indexLine(board.boardName("DL/INDEX/MAIN.IDX")),
                            indexLine(board.boardName("DL/INDEX/CDROM.IDX"))});
    conference("DLPATH.1", {board.boardName("DL/FREE/"), board.boardName("DL/SYSOP/")});
    conference("DLPATH.2", {board.boardName("DL/GAMES/")});
    conference("DLPATH.3", {});  // named, but the sysop never made it
    board.file(std::string(board_files::kConferenceFile) + std::string(kConferenceFileSuffix),
               conferenceFileBytes(conferences));
}

// Names and conference numbers must match the download areas above; the texts only describe. The
// batch option changes the wording for STUCK.ZIP and MOVIE.ZIP, not what is asked for.
std::vector<SampleRequest> sampleRequests(bool batchTransfer) {
    return {
        {0, "README.TXT", "found in a download directory, delivered"},
        {0, "archive.zip", "asked in lower case, found through the file index, delivered"},
        {0, "CDGUIDE.TXT", "found through the CD-ROM's extended file index, delivered"},
        {1, "FREEBIE.ZIP", "in the FREE directory: delivered beyond the byte limit, not charged"},
        {2, "BIGGAME.ZIP", "accepted, but exceeds the byte limit left"},
        {1, "SECRET.ZIP", "needs security 100: refused"},
        {0, "NOSUCH.ZIP", "in no download area: not found"},
        {3, "ANYTHING.ZIP", "conference 3 has no download path list"},
        {12, "FARAWAY.ZIP", "no conference 12 on this board"},
        {0, "README.TXT", "asked twice: a duplicate"},
        {0, "", "a blank entry: ignored"},
        {2, "GONE.ZIP", "accepted, then removed by the sysop before delivery"},
        {2, "STUCK.ZIP",
         batchTransfer ? "queued, but the protocol fails to send it"
                       : "accepted, but its copy cannot be made"},
        {1, "MOVIE.ZIP",
         batchTransfer ? "free, but too long to send in the time left; a piece in the packet is no copy of it"
                       : "free, delivered over the piece of it an earlier delivery left"},
        {0, "..\\USERS.SYS", "a name that climbs out of the download area: not found"},
    };
}

}  // namespace

std::string SampleBoard::commandLine(char mode) const {
    return std::string(1, mode) + (options.batchTransfer ? " /BATCH" : "");
}

SampleBoard writeSampleBoard(std::string_view root, const SampleBoardOptions& options) {
    const std::unique_ptr<platform::NativeHost> host = boardHost(root);
    // With DOS names the board's files speak of drive C, which means something only together with
    // the VKFREQ_DRIVE_C variable set at the end of this function.
    BoardWriter board(*host, options.dosNames ? "C:\\" : "", BoardWriter::DiskCase::asWritten);
    writeBasics(board);
    writeDownloadAreas(board);

    SampleBoard sample;
    sample.root = std::string(root);
    sample.options = options;
    sample.requests = sampleRequests(options.batchTransfer);
    board.directory(kPacketWorkDir);
    // A directory where the copy of the unsent file would go: no file can be
    // made there.
    board.directory(std::string(kPacketWorkDir) + "/" + std::string(kUnsentFile));
    // What an earlier delivery, cut short as it copied, left of a file the
    // caller asks for again.
    board.file(kCutShortCopy, downloadFile("MOVIE.ZIP", kCutShortCopySize));
    // Entries keep the order of sample.requests, so a position in the file leads back to its text,
    // and the second README.TXT comes after the one it duplicates.
    std::vector<RequestFileEntry> entries;
    for (const SampleRequest& request : sample.requests)
        entries.push_back({request.name, request.conference});
    board.file(kRequestFile, requestFileBytes(entries));

    sample.environment[std::string(kProtocolLogVariable)] = board.boardName(kProtocolLog);
    if (options.dosNames)
        sample.environment["VKFREQ_DRIVE_C"] = sample.root;
    return sample;
}

// Gives one log line for each path in the queue, in the queue's order. A path that contains
// failedName anywhere gets an error line beginning with E, the others a success line beginning
// with Z.
std::string sampleProtocolLog(std::string_view queue, std::string_view failedName) {
    std::string log;
    std::size_t start = 0;
    while (start < queue.size()) {
        std::size_t end = queue.find(kLineEnd, start);
        // The last path may lack a line end and then runs to the end of the queue. The next start
        // lies beyond the queue's size, which ends the loop.
        if (end == std::string_view::npos)
            end = queue.size();
        std::string_view path = queue.substr(start, end - start);
        start = end + kLineEnd.size();
        // Two line ends in a row, or one at the very start, leave an empty path, which gets no log
        // line.
        if (path.empty())
            continue;
        // An empty failedName must be ruled out first: find reports an empty text at position 0 of
        // any path, so every transfer would count as failed.
        bool failed = !failedName.empty() && path.find(failedName) != std::string_view::npos;
        // The figures are fixed: a sent file is logged with 12345 whatever its real size, a failed
        // one with 0.
        log += failed ? "E      0  2400 bps    0 cps   3 errors    0 1024 "
                      : "Z  12345  2400 bps  240 cps   0 errors    0 1024 ";
        log += std::string(path) + " -1\r\n";
    }
    return log;
}

}  // namespace vkfreq::kit
