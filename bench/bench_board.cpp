// Writes a board for the measurements of bench/measure: the sample board, or
// the large board in the shape the arguments give. Prints the environment the
// door gives vkfreq on it, one NAME=VALUE a line, and the command line of
// mode U as COMMAND=.
//
//   bench_board sample DIR [batch] [dos]
//   bench_board large DIR [name=value ...]   (the fields of LargeBoardShape; batch, hostNames)
//   bench_board before-delivery DIR          (the sysop removes a file, as in the demo)
//   bench_board before-completion DIR        (the protocol's log of the queue, if any)
#include <charconv>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kit/kit_file.h"
#include "kit/large_board.h"
#include "kit/sample_board.h"
#include "platform/posix_host.h"
#include "text/textio.h"

namespace {

using vkfreq::kit::LargeBoardShape;

int number(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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

void print(const std::map<std::string, std::string>& environment, const std::string& command) {
    for (const auto& [name, value] : environment) std::printf("%s=%s\n", name.c_str(), value.c_str());
    std::printf("COMMAND=%s\n", command.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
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
        } else {
            throw std::invalid_argument("no board kind " + std::string(kind));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_board: %s\n", error.what());
        return 1;
    }
    return 0;
}
