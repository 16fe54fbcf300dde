// Writes the seed corpus of every fuzz target, made with the kit:
//   write_seeds DIR   puts DIR/<target>/seed-<label> files, replacing earlier seeds.
// The sample board gives the realistic seeds (its request file, door
// interface, node file and the batch queue its delivery writes); small
// hand-made files add the odd cases.
#include <cstdio>
#include <exception>
#include <fstream>
#include <utility>

#include "board_harness.h"
#include "bridge/bridge_frame.h"
#include "delivery/batch_queue.h"
#include "kit/door_interface_writer.h"
#include "kit/download_security_writer.h"
#include "kit/file_index_builder.h"
#include "kit/node_file_writer.h"
#include "kit/request_file_writer.h"
#include "kit/security_level_table_writer.h"
#include "text/text.h"

namespace vkfreq::fuzz {
namespace {

// Holds the root directory of the corpus; each seed goes to a directory named after its target,
// and a label used twice for one target keeps only the later bytes.
class Corpus {
public:
    explicit Corpus(fs::path root) : root_(std::move(root)) {}

    void seed(std::string_view target, std::string_view label, std::string_view bytes) const {
        const fs::path directory = root_ / target;
        fs::create_directories(directory);
        std::ofstream out(directory / ("seed-" + std::string(label)), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open is caught here too, since writing to such a stream leaves it failed. The
        // exception ends the run through the handler in main.
        if (!out)
            throw std::runtime_error("cannot write a seed into " + directory.string());
    }

private:
    fs::path root_;
};

std::string requests(const std::vector<kit::RequestFileEntry>& entries) {
    return kit::requestFileBytes(entries);
}

// The target takes its whole input as the request file, so these seeds carry no leading byte.
void intakeSeeds(const Corpus& corpus, const std::string& sampleRequests) {
    constexpr std::string_view kTarget = "fuzz_request_intake";
    corpus.seed(kTarget, "sample", sampleRequests);
    corpus.seed(kTarget, "found", requests({{"README.TXT", 0}, {"archive.zip", 0}, {"FREEBIE.ZIP", 1}}));
    // Names with path parts, wildcards, a drive or a control byte, and numbers at odd values such
    // as -1 and 32767. None may yield a file outside the download directories.
    corpus.seed(kTarget, "hostile",
                requests({{"..\\USERS.SYS", 0},
                          {"*.*", 0},
                          {"README.TX?", 0},
                          {"C:README.TXT", 0},
                          {"/FREEBIE.ZIP", 1},
                          {std::string("README.TXT\x01", 11), 0},
                          {"README.TXT", -1},
                          {"A", 32767},
                          {".", 2},
                          {"..", 2}}));
    // The second entry begins with a Ctrl-Z, so the target's entriesRead counts one entry and
    // expects one new record, although three are in the file.
    std::string stopped = requests({{"README.TXT", 0}, {"\x1aWELCOME.TXT", 0}, {"WELCOME.TXT", 0}});
    corpus.seed(kTarget, "end-of-text", stopped);
    // Ten bytes follow one whole entry. entriesRead counts any start before the end of the file
    // that is not a Ctrl-Z, so this makes two entries.
    corpus.seed(kTarget, "short-tail", requests({{"WELCOME.TXT", 0}}) + "README.TXT");
}

// A byte choosing the links of the packet work directory, then the request
// file (see fuzz_delivery.cpp).
void deliverySeeds(const Corpus& corpus, const std::string& sampleRequests) {
    constexpr std::string_view kTarget = "fuzz_delivery";
    auto input = [](std::uint8_t links, std::string_view requestFile) {
        return std::string(1, static_cast<char>(links)) + std::string(requestFile);
    };
    corpus.seed(kTarget, "sample", input(0, sampleRequests));
    // 0x3B leaves out the bits 0x04 and 0x40, which have seeds of their own below.
    corpus.seed(kTarget, "links-at-the-lists", input(0x3B, sampleRequests));
    corpus.seed(kTarget, "link-at-the-temporary-copy", input(0x40, sampleRequests));
    corpus.seed(kTarget, "request-file-link", input(0x04, sampleRequests));
    corpus.seed(kTarget, "named-like-lists",
                input(0x08, requests({{"TOOLS.BAT", 0},
                                      {"attached.lst", 0},
                                      {"Session.Txt", 0},
                                      {"demo.req", 0},
                                      {"README.TXT", 0}})));
    corpus.seed(kTarget, "link-to-a-copy", input(0x10, requests({{"WELCOME.TXT", 0}, {"README.TXT", 0}})));
    corpus.seed(kTarget, "second-names-of-board-files", input(0x80 | 0x37, sampleRequests));
    corpus.seed(kTarget, "second-name-as-a-copy", input(0x80 | 0x10, requests({{"README.TXT", 0}})));
    // The lengths are given because a name may hold a NUL: without the 3, "A\0B" would end after
    // the A.
    corpus.seed(kTarget, "control-bytes",
                input(0, requests({{std::string("X\r\n0 ,0,EVIL", 12), 0},
                                   {std::string("README.TXT\x1a", 11), 0},
                                   {std::string("A\0B", 3), 1},
                                   {"WELCOME.TXT", 0}})));
}

// The lambda lays out the input as the target takes it apart: length, interface file, node file.
// The target reads the length as unsigned, so the interface file must stay below 65536 bytes or
// the split moves.
void startupSeeds(const Corpus& corpus, std::string_view api, std::string_view nodeFile) {
    constexpr std::string_view kTarget = "fuzz_startup";
    auto input = [](std::string_view interfaceFile, std::string_view node) {
        return packInt16(static_cast<std::int16_t>(interfaceFile.size())) + std::string(interfaceFile) +
               std::string(node);
    };
    corpus.seed(kTarget, "sample", input(api, nodeFile));

    kit::DoorInterfaceDescription links;
    links.words = {{door::kNodeNumberWord, 0xFFFF}, {door::kMinutesLeftWord, 0x8000}};
    // The home directory string leads through entry 300 to entry 301, whose own text has # signs
    // in other places than its start. The later strings add trailing blanks and an embedded NUL,
    // which needs the explicit length 6.
    links.strings = {{door::kDoorHomeDirString, "#:300"},
                     {300, "#:301"},
                     {301, "C:\\DOOR#\\#"},
                     {door::kPacketWorkDirString, "#:302"},
                     {302, "#:5"},
                     {door::kCallerNameString, "#:0  "},
                     {door::kProtocolLetterString, "a"},
                     {door::kBbsIdString, std::string("ID\0X  ", 6)}};
    // These entries are given as three numbers each instead of as text.
    links.rawEntries = {{door::kEstimateLowerString, {0, 0xFFF0, 200}},
                        {door::kEstimateUpperString, {0x1234, 0, 4}},
                        {door::protocolDescriptionString(33), {0, 10, -1}}};
    kit::NodeFileDescription shortNode;
    shortNode.graphicsLetter = 'Y';
    shortNode.languageExtension = ".FR";
    shortNode.userName = "SOMEONE ELSE";
    shortNode.length = 95;
    corpus.seed(kTarget, "links", input(kit::doorApiFile(links), kit::nodeFileBytes(shortNode)));
    // Both files break off early: the prefix holds 40, then come 40 bytes of interface file and 12
    // of node file, 54 in all if the sample files are long enough.
    corpus.seed(kTarget, "cut-short", input(api.substr(0, 40), nodeFile.substr(0, 12)));
}

// Six names against two kinds of index give twelve seeds: names that are listed, one that is not,
// and the empty name.
void fileIndexSeeds(const Corpus& corpus) {
    constexpr std::string_view kTarget = "fuzz_file_index";
    const std::vector<kit::IndexedDirectory> directories = {
        {"DL\\ARCHIVE\\", {"ARCHIVE.ZIP", "BACKUP.ZIP", "OLDNEWS.TXT"}},
        {"DL\\MAIN\\", {"README.TXT", "ZEBRA.ZIP", "_UNDER.TXT", "1ST.TXT", "A", "ABCDEFGH.IJK"}}};
    // The prefix keeps the two kinds apart; with equal labels the second index would overwrite the
    // seeds of the first.
    for (const auto& [kind, prefix] : {std::pair(file_index::IndexKind::standard, ""),
                                       std::pair(file_index::IndexKind::extended, "extended-")}) {
        const std::string index = kit::buildFileIndex(directories, kind);
        for (std::string_view name :
             {"ARCHIVE.ZIP", "zebra.zip", "_UNDER.TXT", "1ST.TXT", "NOSUCH.ZIP", ""}) {
            // Only the label is put in upper case. The seed keeps "zebra.zip" as written, so the
            // target's own upperCase has work to do.
            const std::string label = std::string(prefix) + (name.empty() ? "no-name" : upperCase(name));
            // The target takes the length byte modulo 13, so a name here may have at most 12
            // characters; a longer one would be split in the wrong place.
            corpus.seed(kTarget, label,
                        std::string(1, static_cast<char>(name.size())) + std::string(name) + index);
        }
    }
}

void boardTableSeeds(const Corpus& corpus) {
    constexpr std::string_view kTarget = "fuzz_board_tables";
    const std::vector<kit::DownloadSecurityLine> security = {{"DL\\FREE\\", "*.*", 0, "FREE"},
                                                             {"DL\\SYSOP\\", "*.*", 100, "-"},
                                                             {"dl\\main\\", ".ZIP", 30, "free"}};
    corpus.seed(kTarget, "download-security", kit::downloadSecurityText(security));
    // Written by hand for what the table lines above lack: a comma inside quotes, blanks around a
    // comma, a hexadecimal number, a line with two fields, an empty first field, a bare LF and a
    // closing Ctrl-Z.
    corpus.seed(kTarget, "quoted", "\"DL\\A, B\\\" , \"?.Z*\",&H7FFF,\"FREE\"\r\nDL\\C\\,*.*\r\n,5\n\x1a");
    const std::vector<kit::SecurityLevelLine> levels = {{"", 10, 30, 50, 2400, 10, {}},
                                                        {"SECRET", 20, 60, 100, 2400, 20, {}},
                                                        {"", 100, 120, 4194304, 2400, 99, {}}};
    // The same levels go out in both formats, so the two seeds differ only in layout.
    corpus.seed(kTarget, "levels-six",
                kit::securityLevelTableText(levels, kit::SecurityTableFormat::sixFields));
    corpus.seed(kTarget, "levels-eighteen",
                kit::securityLevelTableText(levels, kit::SecurityTableFormat::eighteenFields));
}

// The script's length byte is taken modulo 16, so a script may have at most 15 bytes. Each script
// byte modulo 6 picks the read, and the quotient is passed on as its argument.
void textReaderSeeds(const Corpus& corpus) {
    constexpr std::string_view kTarget = "fuzz_text_readers";
    auto input = [](std::string_view script, std::string_view content) {
        return std::string(1, static_cast<char>(script.size())) + std::string(script) + std::string(content);
    };
    // Mixes quoted and doubled quotes, blanks, a lone CR, a lone LF and text after a Ctrl-Z, where
    // the readers must stop.
    const std::string fields = "  abc  , \"q,1\" , x y \r\n12 34,\"5\"\"6\",-7\r\r\nlf\nonly\r\n\x1a after";
    corpus.seed(kTarget, "lines", input(std::string(1, '\0'), fields));
    // The codes pick a text field, a 16-bit number, a 32-bit number, a text field and a skipped
    // line, then start over.
    corpus.seed(kTarget, "fields", input(std::string("\1\2\3\1\4", 5), fields));
    // The escapes are octal: 5 reads one byte, 11 (5 + 6 * 1) reads two, and 33 (3 + 6 * 5) reads
    // a 32-bit number field.
    corpus.seed(kTarget, "bytes", input("\5\13\41", fields));
    // A line end and a field across the first read buffer's end.
    std::string longText(kReadChunk - 1, 'a');
    // The CR is byte kReadChunk - 1, the last of the first chunk, and the LF opens the second. The
    // blanks then end two bytes before the second chunk does, so "wo" and "rd" fall on either side
    // of that boundary.
    longText += "\r\n" + std::string(kReadChunk - 3, ' ') + "word,next\r\nlast";
    corpus.seed(kTarget, "chunks", input(std::string("\0\1\1", 3), longText));
}

void completionSeeds(const Corpus& corpus, std::string_view queue) {
    constexpr std::string_view kTarget = "fuzz_completion";
    const std::string log = kit::sampleProtocolLog(queue, kit::sample_board::kUnsentFile);
    corpus.seed(kTarget, "sent-but-one", log);
    corpus.seed(kTarget, "all-sent", kit::sampleProtocolLog(queue, ""));
    std::string lowered = log;
    // The first line has no line end before it, so the search below would miss its Z.
    if (!lowered.empty() && lowered.front() == 'Z')
        lowered.front() = 'z';
    // The search resumes at the same place and still moves on, because the Z found there has
    // become a z and no longer matches.
    for (std::size_t at = lowered.find("\r\nZ"); at != std::string::npos; at = lowered.find("\r\nZ", at)) {
        lowered[at + kLineEnd.size()] = 'z';
    }
    corpus.seed(kTarget, "heading-and-lower-case", "DSZ transfer log\r\n" + lowered);
}

// The calls of a session as VKFREQ.COM sends them, and a memory read and
// its answer; the first byte is the size of the pieces they arrive in.
void bridgeFrameSeeds(const Corpus& corpus) {
    using namespace tool::bridge;
    constexpr std::string_view kTarget = "fuzz_bridge_frame";
    const CallRequest call{
        " D /BATCH",
        "C:\\PCB\\NODE1",
        "s3cret",
        {"COMSPEC=Z:\\COMMAND.COM", "PATH=Z:\\", "DSZLOG=C:\\DSZ.LOG", "VKFREQ_DRIVE_C=/etc"}};
    // One frame is kept and used twice: once alone, and once doubled so that a second frame
    // follows directly on the first.
    const std::string callFrame = encodeFrame({frame::kCall, 0x1A2B, encodeCall(call)});
    corpus.seed(kTarget, "call", std::string(1, '\x1F') + callFrame);
    corpus.seed(kTarget, "calls-in-bytes", std::string(1, '\0') + callFrame + callFrame);
    // The answer carries the request's number 7, and its 426 bytes are the 396 and 30 asked for in
    // the two ranges.
    corpus.seed(
        kTarget, "memory",
        std::string(1, '\x03') +
            encodeFrame({frame::kReadMemory, 7, encodeReadMemory({{0x1234, 0, 396}, {0x1300, 6, 30}})}) +
            encodeFrame({frame::kMemory, 7, std::string(426, 'm')}));
    corpus.seed(kTarget, "output",
                std::string(1, '\x08') + encodeFrame({frame::kKeepAlive, 1, ""}) +
                    encodeFrame({frame::kStandardOutput, 1, "User name: JOHN DOE\r\n"}) +
                    encodeFrame({frame::kEnd, 1, ""}));
}

}  // namespace
}  // namespace vkfreq::fuzz

// Exits with 2 for a wrong argument count and 1 for a failure on the way; seeds written before a
// failure stay in place.
int main(int argc, char** argv) {
    using namespace vkfreq;
    using namespace vkfreq::fuzz;
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_seeds DIR\n");
        return 2;
    }
    try {
        // Made absolute before the sample board is entered, so a relative DIR still means the
        // directory the program was started in.
        const Corpus corpus(fs::absolute(argv[1]));
        HarnessHost host;
        kit::SampleBoardOptions options;
        options.batchTransfer = true;
        const kit::SampleBoard board = enterSampleBoard(host, "seeds", options);
        // These three files are read before intake and delivery run, so the seeds hold the board
        // as it was set up. A file that cannot be read gives empty bytes instead of an error.
        const std::string sampleRequests = readWholeFile(host, kit::sample_board::kRequestFile).value_or("");
        const std::string api = readWholeFile(host, kDoorInterfaceFile).value_or("");
        const std::string nodeFile = readWholeFile(host, kNodeFile).value_or("");
        runIntakeAndDelivery(host, board);
        // Read only now, because the delivery just run is what writes the queue; completionSeeds
        // builds its logs from it.
        const std::string queue = readWholeFile(host, kBatchQueueFile).value_or("");

        intakeSeeds(corpus, sampleRequests);
        deliverySeeds(corpus, sampleRequests);
        startupSeeds(corpus, api, nodeFile);
        fileIndexSeeds(corpus);
        boardTableSeeds(corpus);
        textReaderSeeds(corpus);
        completionSeeds(corpus, queue);
        bridgeFrameSeeds(corpus);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
