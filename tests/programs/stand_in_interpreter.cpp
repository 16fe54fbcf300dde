// A stand-in for the command interpreter, for the tests that run vkfreq with
// one. It logs the command tail it was given, "/C" and the line, as
// "[/C][line]" in interpreter.log, then plays COPY.BAT SOURCE DESTINATION:
// the copy it makes says who made it, so a copy of vkfreq's own shows. A
// backslash of the destination separates directories, as it does for DOS.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system_host.h"

int main(int argc, char** argv) {
    const std::string tail = vkfreq::platform::makeSystemHost(argc, argv)->commandTail();
    const std::size_t blank = tail.find(' ');
    const std::string line = blank == std::string::npos ? "" : tail.substr(blank + 1);
    std::ofstream("interpreter.log", std::ios::binary | std::ios::app)
        << "[" << tail.substr(0, blank) << "][" << line << "]\n";
    std::istringstream words(line);
    std::vector<std::string> command{std::istream_iterator<std::string>(words),
                                     std::istream_iterator<std::string>()};
    if (command.size() == 3) {
        std::replace(command[2].begin(), command[2].end(), '\\', '/');
        std::ofstream(command[2], std::ios::binary) << "copied by " << command[0];
    }
    return 0;
}
