// Writes a board for the measurements of bench/measure: the sample board, or
// the large board in the shape the arguments give. Prints the environment the
// door gives vkfreq on it, one NAME=VALUE a line, and the command line of
// mode U as COMMAND=.
//
//   bench_board sample DIR [batch] [dos]
//   bench_board large DIR [name=value ...]   (the fields of LargeBoardShape; batch, hostNames)
//   bench_board before-delivery DIR          (the sysop removes a file, as in the demo)
//   bench_board before-completion DIR        (the protocol's log of the queue, if any)
//   bench_board requests FILE COUNT KIND      (a request file of COUNT entries)
//   bench_board list FILE COUNT KIND [other]  (a request list of the large board's caller, or of another)
//   bench_board parked-name                   (the name of that caller's list in the park)
//
// KIND of the request file and the list: "distinct" names found nowhere,
// "repeated" one found file again and again, "conferences" that file in
// conference after conference of 10,000. Both are written as they are made,
// so a file of any size takes no memory.
#include <charconv>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kit/kit_file.h"
#include "kit/large_board.h"
#include "kit/request_file_writer.h"
#include "kit/sample_board.h"
#include "platform/posix_host.h"
#include "records/parked_lists.h"
#include "records/request_list.h"
#include "text/text.h"
#include "text/textio.h"

namespace {

using vkfreq::kit::LargeBoardShape;

// Reads the whole text as a decimal int or throws. from_chars takes a leading minus but no plus
// sign or blanks, and it reports empty text and values beyond int as errors.
int number(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters: for "12x" from_chars succeeds with 12 but stops
    // at the x, short of the end.
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("not a number");
    return value;
}

void setShape(LargeBoardShape& shape, std::string_view assignment) {
    const std::size_t equals = assignment.find('=');
    const std::string_view name = assignment.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? "" : assignment.substr(equals + 1);
    const std::map<std::string_view, int LargeBoardShape::*> fields = {
        {"conferences", &LargeBoardShape::conferences},
        {"pathListLines", &LargeBoardShape::pathListLines},
        {"poolDirectories", &LargeBoardShape::poolDirectories},
        {"filesPerDirectory", &LargeBoardShape::filesPerDirectory},
        {"archiveNames", &LargeBoardShape::archiveNames},
        {"securityEntries", &LargeBoardShape::securityEntries},
        {"earlierRecords", &LargeBoardShape::earlierRecords},
        {"requests", &LargeBoardShape::requests},
        {"prefixNamesPerDirectory", &LargeBoardShape::prefixNamesPerDirectory},
        {"repeatedRequests", &LargeBoardShape::repeatedRequests},
    };
    if (name == "batch") {
        shape.batchTransfer = true;
        return;
    }
    if (name == "hostNames") {
        shape.hostNames = true;
        return;
    }
    const auto field = fields.find(name);
    if (field == fields.end())
        throw std::invalid_argument("no shape field " + std::string(name));
    shape.*(field->second) = number(value);
}

constexpr int kManyConferences = 10000;
// The file the large board's first conference finds on its first line.
constexpr std::string_view kFoundName = "F0000000.ZIP";
constexpr std::string_view kFoundPath = "C:\\CD01\\D000\\F0000000.ZIP";

// "X" and eleven digits: twelve letters, as long as a requested name may be.
std::string distinctName(long long k) {
    char name[24];
    std::snprintf(name, sizeof name, "X%011lld", k % 100000000000LL);
    return name;
}

std::int16_t conferenceOf(std::string_view kind, long long k) {
    return kind == "conferences" ? static_cast<std::int16_t>(k % kManyConferences) : 0;
}

// Writes `count` pieces made by `piece(k)` to `file`, a buffer at a time.
template <class Piece>
void writeMany(const std::string& file, std::string_view head, long long count, Piece piece) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        throw std::invalid_argument("cannot create " + file);
    std::string buffer(head);
    for (long long k = 0; k < count; ++k) {
        buffer += piece(k);
        if (buffer.size() >= (1 << 20) || k + 1 == count) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size())
                throw std::invalid_argument("cannot write " + file);
            buffer.clear();
        }
    }
    if (std::fclose(out) != 0)
        throw std::invalid_argument("cannot write " + file);
}

void writeRequests(const std::string& file, long long count, std::string_view kind) {
    writeMany(file, "", count, [&](long long k) {
        const std::string name = kind == "distinct" ? distinctName(k) : std::string(kFoundName);
        return vkfreq::kit::requestEntryBytes({name, conferenceOf(kind, k)});
    });
}

// Another caller than the large board's, whose list a mode parks.
constexpr std::string_view kOtherCaller = "ANOTHER CALLER";

void writeList(const std::string& file, long long count, std::string_view kind, bool otherCaller) {
    using vkfreq::RequestRecord;
    const std::string header =
        vkfreq::fixedWidth(otherCaller ? kOtherCaller : vkfreq::kit::large_board::kCallerName,
                           vkfreq::request_list::kHeaderSize);
    writeMany(file, header, count, [&](long long k) {
        RequestRecord record;
        record.conference = conferenceOf(kind, k);
        if (kind == "distinct") {
            record.state = vkfreq::RequestState::fileNotFound;
            record.fileName = distinctName(k);
            record.fullPath = record.fileName;
        } else {
            const bool first = k < (kind == "conferences" ? kManyConferences : 1);
            record.deliveryStatus = first ? vkfreq::DeliveryStatus::pending : vkfreq::DeliveryStatus::refused;
            record.state = first ? vkfreq::RequestState::accepted : vkfreq::RequestState::duplicateRequest;
            record.fileName = kFoundName;
            record.fullPath = kFoundPath;
        }
        return record.encode();
    });
}

long long count(std::string_view text) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        throw std::invalid_argument("not a count");
    return value;
}

void print(const std::map<std::string, std::string>& environment, const std::string& command) {
    // The map yields the variables sorted by name, so the output order is the same for the same
    // environment.
    for (const auto& [name, value] : environment) std::printf("%s=%s\n", name.c_str(), value.c_str());
    std::printf("COMMAND=%s\n", command.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc < 3 && std::string_view(argv[1]) != "parked-name")) {
        std::fprintf(stderr, "usage: bench_board sample|large DIR [options]\n");
        return 2;
    }
    try {
        vkfreq::platform::PosixHost host{""};
        const std::string_view kind = argv[1];
        if (kind == "sample") {
            vkfreq::kit::SampleBoardOptions options;
            for (int i = 3; i < argc; ++i) {
                const std::string_view option = argv[i];
                if (option == "batch")
                    options.batchTransfer = true;
                else if (option == "dos")
                    options.dosNames = true;
                else
                    throw std::invalid_argument("no sample option " + std::string(option));
            }
            const vkfreq::kit::SampleBoard board = vkfreq::kit::writeSampleBoard(argv[2], options);
            print(board.environment, board.commandLine('U'));
        } else if (kind == "large") {
            LargeBoardShape shape;
            for (int i = 3; i < argc; ++i) setShape(shape, argv[i]);
            const vkfreq::kit::LargeBoard board = vkfreq::kit::writeLargeBoard(argv[2], shape);
            print(board.environment, board.commandLine('U'));
        } else if (kind == "before-delivery") {
            host.deleteFiles(std::string(argv[2]) + "/" +
                             std::string(vkfreq::kit::sample_board::kRemovedBeforeDelivery));
        } else if (kind == "before-completion") {
            const std::string root = argv[2];
            vkfreq::OpenFile queue(host, root + "/VKDSZ.LST", vkfreq::platform::OpenMode::readOnly, true);
            if (queue.isOpen()) {
                const std::string lines = queue.readBytes(static_cast<std::size_t>(queue.fileLength()));
                vkfreq::kit::writeKitFile(host,
                                          root + "/" + std::string(vkfreq::kit::sample_board::kProtocolLog),
                                          vkfreq::kit::sampleProtocolLog(lines, "STUCK.ZIP"));
            }
        } else if (kind == "parked-name") {
            std::printf("%s\n", vkfreq::parked_list::fileName(
                                    vkfreq::fixedWidth(vkfreq::kit::large_board::kCallerName,
                                                       vkfreq::request_list::kHeaderSize),
                                    0)
                                    .c_str());
        } else if ((kind == "requests" && argc == 5) || (kind == "list" && (argc == 5 || argc == 6))) {
            const std::string_view what = argv[4];
            if (what != "distinct" && what != "repeated" && what != "conferences")
                throw std::invalid_argument("no kind " + std::string(what));
            if (argc == 6 && std::string_view(argv[5]) != "other")
                throw std::invalid_argument("no owner " + std::string(argv[5]));
            if (kind == "requests") {
                writeRequests(argv[2], count(argv[3]), what);
            } else {
                writeList(argv[2], count(argv[3]), what, argc == 6);
            }
        } else {
            throw std::invalid_argument("no board kind " + std::string(kind));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_board: %s\n", error.what());
        return 1;
    }
    return 0;
}
