#include "delivery/packet_copy.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {

using namespace packet_copy;

namespace {

// Bytes that name files and mean nothing else to the interpreter; anything
// else (blanks, "&", "|", ">", "%" ...) could start a command of its own. An
// interpreter whose switches start with "/" reads ../WORK/A.ZIP as ".." and
// switches, and copies the file somewhere else.
bool isSafeNameByte(char c, bool slashIsSwitch) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 128)
        return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    if (c == '/')
        return !slashIsSwitch;
    return std::string_view("\\:._-~#").find(c) != std::string_view::npos;
}

bool isSafeName(std::string_view name, bool slashIsSwitch) {
    return std::all_of(name.begin(), name.end(), [&](char c) { return isSafeNameByte(c, slashIsSwitch); });
}

// The temporary name beside `destination`: in its directory, or on its drive.
// Found from the end byte by byte: a search for any of a set of bytes looks
// each byte up in the set by a call.
std::string temporaryCopyBeside(std::string_view destination) {
    const auto end = std::find_if(destination.rbegin(), destination.rend(),
                                  [](char c) { return c == '\\' || c == '/' || c == ':'; });
    const auto directory = static_cast<std::size_t>(destination.rend() - end);
    std::string temporary;
    temporary.reserve(directory + kTemporaryCopyName.size());
    temporary.append(destination.substr(0, directory)).append(kTemporaryCopyName);
    return temporary;
}

}  // namespace

std::string copyCommandLine(platform::Host& host, std::string_view doorHomeDir, std::string_view source,
                            std::string_view destination) {
    std::string batchFile = std::string(doorHomeDir) + std::string(kCopyBatchFile);
    std::string line = host.fileExists(batchFile) ? batchFile : std::string(kCopyCommand);
    line += kBlank;
    line += source;
    line += kBlank;
    line += destination;
    return line;
}

CommandRefusal commandRefusal(std::string_view commandLine, std::string_view source,
                              std::string_view destination, bool slashIsSwitch) {
    if (commandLine.size() > kLongestCommandLine)
        return CommandRefusal::tooLong;
    if (!isSafeName(source, slashIsSwitch) || !isSafeName(destination, slashIsSwitch))
        return CommandRefusal::unsafeName;
    return CommandRefusal::none;
}

CopyPlan planCopy(platform::Host& host, std::string_view doorHomeDir, std::string_view source,
                  std::string_view destination) {
    CopyPlan plan;
    plan.destinationIsLink = host.isLink(destination);
    plan.commandLine = copyCommandLine(host, doorHomeDir, source, destination);
    plan.refusal =
        host.largestFreeMemory() > kShellMemoryThreshold
            ? commandRefusal(plan.commandLine, source, destination, host.interpreterSwitchIsSlash())
            : CommandRefusal::noInterpreter;
    return plan;
}

PacketCopy copyIntoPacket(platform::Host& host, const CopyPlan& plan, std::string_view source,
                          std::string_view destination, std::optional<std::int32_t> sourceSize) {
    if (plan.destinationIsLink)
        return {};
    PacketCopy copy;
    // Nothing there, or a directory, measures -1 too and removes nothing (the
    // directory stays, and the copy then fails). A name with a wildcard would
    // remove every file it matches; none reaches a copy.
    const bool plainName =
        std::none_of(destination.begin(), destination.end(), [](char c) { return c == '*' || c == '?'; });
    // Known to stand empty when nothing changed it since it was found so.
    bool knownEmpty = false;
    if (sourceSize && plainName) {
        if (host.fileSize(destination) == *sourceSize) {
            copy.size = sourceSize;
        } else {
            host.deleteFiles(destination);
            // One that stays would pass for the copy.
            if (host.fileExists(destination))
                return {};
            knownEmpty = true;
        }
    }
    if (plan.refusal == CommandRefusal::none) {
        runShellCommand(host, plan.commandLine);
        copy.size.reset();
        knownEmpty = false;
    }
    // Whatever the command left at the destination is the copy.
    if (knownEmpty || !host.fileExists(destination))
        copy.size = copyFileDirect(host, source, destination);
    copy.arrived = host.fileExists(destination);
    if (!copy.arrived)
        copy.size.reset();
    return copy;
}

bool liesAtDestination(platform::Host& host, std::string_view destination, std::int32_t sourceSize) {
    if (host.isLink(destination) || !host.fileExists(destination))
        return false;
    return sourceSize < 0 || host.fileSize(destination) == sourceSize;
}

void runShellCommand(platform::Host& host, std::string_view commandLine) {
    if (commandLine.empty())
        return;
    host.saveAndClearScreen();
    std::string header(kHeaderPrefix);
    header += commandLine.substr(0, kHeaderCommandWidth);
    header += kLineEnd;
    host.writeStandardError(header);
    std::string rule;
    std::string box = host.boxLineCharacter();
    for (std::size_t i = 0; i < kHeaderRuleWidth; ++i) rule += box;
    rule += kLineEnd;
    host.writeStandardError(rule);
    host.runInterpreter(commandLine);
    host.restoreScreen();
}

std::optional<std::int32_t> copyFileDirect(platform::Host& host, std::string_view source,
                                           std::string_view destination) {
    if (source.size() > platform::kMaxMeasuredNameLength ||
        destination.size() > platform::kMaxMeasuredNameLength) {
        return std::nullopt;
    }
    OpenFile from(host, source, platform::OpenMode::readOnly, true);
    if (!from.isOpen())
        return std::nullopt;
    // The temporary name lies in the packet work directory too, where the
    // caller's upload may have put a link of that name.
    const std::string temporary = temporaryCopyBeside(destination);
    OpenFile to(host, temporary, platform::OpenMode::create, false, platform::Links::refuse);
    if (!to.isOpen())
        return std::nullopt;
    std::int64_t copied = 0;
    // Every byte of it is written before it is read.
    const auto buffer = std::make_unique_for_overwrite<char[]>(kCopyBlockSize);
    for (;;) {
        from.readBlock(buffer.get(), kCopyBlockSize);
        const auto got = static_cast<std::size_t>(from.currentOffset() - copied);
        if (got == 0)
            break;
        if (!to.writeBlock(std::string_view(buffer.get(), got))) {
            to.closeAndRemove();
            return std::nullopt;
        }
        copied += static_cast<std::int64_t>(got);
    }
    // A read that failed half way looks like the end of the file.
    if (copied != from.fileLength()) {
        to.closeAndRemove();
        return std::nullopt;
    }
    to.copyModificationTimeFrom(from);
    // Closed first: an open file cannot be renamed on every system.
    to.close();
    if (host.renameFile(temporary, destination))
        return copied <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(copied) : -1;
    host.deleteFiles(temporary);
    return std::nullopt;
}

void removeUnfinishedCopy(platform::Host& host, std::string_view directory) {
    host.deleteFiles(std::string(directory) + std::string(kTemporaryCopyName));
}

}  // namespace vkfreq
