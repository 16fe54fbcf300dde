// The line, field and byte readers over any file: each read moves the
// position forward, never past the end, by the bytes it consumed, with a
// bounded number of platform reads; lines read as the line rule says.
//
// Input: one byte whose value modulo 16 is the length of a script, the script
// (one byte per read, cycled: its value modulo 6 picks the read), and the
// rest as the file.
#include <cstddef>
#include <cstdint>

#include "board_harness.h"
#include "support/recording_host.h"
#include "text/text.h"

namespace vkfreq::fuzz {
namespace {

HarnessHost& textHost() {
    return hostInEmptyDirectory("text-readers");
}

constexpr std::string_view kTextFile = "TEXT";
constexpr std::size_t kLongestScript = 15;

enum Read { line, textField, int16Field, int32Field, skip, bytes, kReadKinds };

// The line at `position` and the position after it: up to a CR (consumed,
// with an LF right after it), a Ctrl-Z (left) or the end.
std::pair<std::string_view, std::size_t> expectedLine(std::string_view content, std::size_t position) {
    std::size_t end = position;
    while (end < content.size() && content[end] != kCarriageReturn && content[end] != kEndOfText) ++end;
    std::string_view text = content.substr(position, end - position);
    if (end < content.size() && content[end] == kCarriageReturn) {
        ++end;
        if (end < content.size() && content[end] == kLineFeed)
            ++end;
    }
    return {text, end};
}

bool isDelimiter(char c) {
    return c == ',' || c == kCarriageReturn || c == kLineFeed || c == kBlank;
}

// What ended a field agrees with the bytes consumed: a comma or a line end
// just before the new position, or, for none, no delimiter left at it.
void requireFieldEnd(std::string_view content, std::size_t after, FieldEnd end) {
    switch (end) {
        case FieldEnd::comma:
            require(after > 0 && content[after - 1] == ',', "a field ended by a comma consumed it");
            break;
        case FieldEnd::lineEnd:
            require(after > 0 && (content[after - 1] == kCarriageReturn || content[after - 1] == kLineFeed),
                    "a field ended by a line end consumed it");
            break;
        case FieldEnd::none:
            require(after == content.size() || !isDelimiter(content[after]),
                    "a field without a delimiter leaves none to read");
            break;
    }
}

// Reads once as `kind` says; the length of what it gave (0 for a number).
std::size_t readOnce(OpenFile& file, std::string_view content, int kind, int argument) {
    FieldEnd end = FieldEnd::none;
    std::size_t given = 0;
    switch (kind) {
        case line: {
            const auto [text, after] = expectedLine(content, static_cast<std::size_t>(file.currentOffset()));
            const std::string read = file.readLine();
            require(read == text && file.currentOffset() == static_cast<std::int64_t>(after),
                    "a line is read up to its end and no further");
            return read.size();
        }
        case textField:
            given = file.readField(&end).size();
            break;
        case int16Field:
            file.readInt16Field(&end);
            break;
        case int32Field:
            file.readInt32Field(&end);
            break;
        case skip:
            file.skipLine();
            return 0;
        default: {
            const auto count = static_cast<std::size_t>(argument) + 1;
            const auto position = static_cast<std::size_t>(file.currentOffset());
            const std::string read = file.readBytes(count);
            require(read == content.substr(position, count), "bytes are read as the file holds them");
            return read.size();
        }
    }
    requireFieldEnd(content, static_cast<std::size_t>(file.currentOffset()), end);
    return given;
}

}  // namespace
}  // namespace vkfreq::fuzz

using namespace vkfreq;
using namespace vkfreq::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    keepPathsAbsolute(argc, argv);
    textHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto [script, content] = splitByLengthByte(data, size, kLongestScript);
    kit::writeKitFile(textHost(), kTextFile, content);

    testing::RecordingHost host(textHost());
    OpenFile file(host, kTextFile, platform::OpenMode::readOnly, true);
    require(file.isOpen(), "the text file opens");
    for (std::size_t step = 0; !file.atEnd(); ++step) {
        const int code = script.empty() ? 0 : static_cast<unsigned char>(script[step % script.size()]);
        const std::int64_t before = file.currentOffset();
        const int readsBefore = host.count(testing::Operation::Kind::read);
        const std::size_t given = readOnce(file, content, code % kReadKinds, code / kReadKinds);
        const std::int64_t after = file.currentOffset();
        require(after > before, "a read that is not at the end consumes a byte at least");
        require(after <= static_cast<std::int64_t>(content.size()), "no read goes past the end of the file");
        require(given <= static_cast<std::size_t>(after - before), "a read gives no more than it consumed");
        require(host.count(testing::Operation::Kind::read) - readsBefore <=
                    2 + (after - before) / static_cast<std::int64_t>(kReadChunk),
                "a read asks the platform once per buffer it fills");
    }
    const auto end = static_cast<std::size_t>(file.currentOffset());
    require(end == content.size() || content[end] == kEndOfText, "the readers stop at the end or a Ctrl-Z");
    file.close();
    requireAllFilesClosed(host);
    return 0;
}
