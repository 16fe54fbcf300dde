/*
 * Reads a command's input whole, from the stream for "-" and through the host for a file, and
 * turns each failure into a CommandError that names the input.
 */
#include "common/input_file.h"

#include <iterator>

#include "common/command.h"
#include "common/name_translation.h"

namespace vkfreq::tool {

std::string readInput(platform::ToolHost& host, std::istream& in, const std::string& name) {
    if (name == "-") {
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad())
            throw CommandError("cannot read standard input");
        return bytes;
    }
    // Opening is tried on its own first, so that its failure is told with the drive hint; the read
    // after it can still fail.
    const std::string opening = openFailure(host, name);
    if (!opening.empty())
        throw CommandError("cannot open " + name + ": " + opening);
    platform::Outcome<std::string> bytes = host.readWholeFile(name);
    if (!bytes)
        throw CommandError("cannot read " + name + ": " + bytes.reason());
    return std::move(*bytes);
}

}  // namespace vkfreq::tool
