// A stand-in for the command interpreter, for the tests that run vkfreq with
// one. It logs the command tail it was given, "/C" and the line, as
// "[/C][line]" in interpreter.log, then plays COPY.BAT SOURCE DESTINATION:
// the copy it makes says who made it, so a copy of vkfreq's own shows. A
// backslash of the destination separates directories, as it does for DOS.
//
// STAND_IN_COPY plays other copies, with the names as vkfreq forms them
// (drives mapped as vkfreq maps them):
//   keep     a copy that does not overwrite: a file that lies at the
//            destination stays, and the log line ends with " kept";
//   nothing  a copy that fails: nothing is copied;
//   cut      a copy cut short: the first half of the source's bytes under the
//            destination's name, then the run that started it is ended as a
//            kill ends it (on POSIX systems; elsewhere it only returns).
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system_host.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace {

using vkfreq::platform::Host;
using vkfreq::platform::OpenMode;

std::string readWhole(Host& host, const std::string& name) {
    std::string bytes;
    const int slot = host.openFile(name, OpenMode::readOnly, true);
    const std::int64_t length = slot > 0 ? host.lengthOf(slot) : 0;
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
    const std::int64_t got = slot > 0 ? host.readAt(slot, 0, bytes.data(), bytes.size()) : 0;
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    host.closeFile(slot);
    return bytes;
}

void writeWhole(Host& host, const std::string& name, std::string_view bytes) {
    const int slot = host.openFile(name, OpenMode::create, false);
    if (slot > 0)
        host.writeAt(slot, 0, bytes.data(), bytes.size());
    host.closeFile(slot);
}

void endTheRunThatStartedThis() {
#ifndef _WIN32
    ::kill(::getppid(), SIGKILL);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<Host> host = vkfreq::platform::makeSystemHost(argc, argv);
    const std::string tail = host->commandTail();
    const std::size_t blank = tail.find(' ');
    const std::string line = blank == std::string::npos ? "" : tail.substr(blank + 1);
    std::istringstream words(line);
    std::vector<std::string> command{std::istream_iterator<std::string>(words),
                                     std::istream_iterator<std::string>()};
    const std::string mode = host->environmentValue("STAND_IN_COPY");
    const bool copying = command.size() == 3;
    const bool kept = copying && mode == "keep" && host->fileExists(command[2]);
    std::ofstream("interpreter.log", std::ios::binary | std::ios::app)
        << "[" << tail.substr(0, blank) << "][" << line << "]" << (kept ? " kept" : "") << "\n";
    if (!copying || kept || mode == "nothing")
        return 0;
    if (mode == "cut") {
        const std::string source = readWhole(*host, command[1]);
        writeWhole(*host, command[2], std::string_view(source).substr(0, source.size() / 2));
        endTheRunThatStartedThis();
        return 0;
    }
    if (mode == "keep") {
        writeWhole(*host, command[2], "copied by " + command[0]);
        return 0;
    }
    std::replace(command[2].begin(), command[2].end(), '\\', '/');
    std::ofstream(command[2], std::ios::binary) << "copied by " << command[0];
    return 0;
}
