// vkboard index: a file index built from download directories, for the "%"
// lines of the download path lists.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/command.h"
#include "common/index_building.h"
#include "common/text_output.h"
#include "intake/file_index.h"
#include "kit/file_index_builder.h"
#include "kit/kit_file.h"

namespace vkfreq::tool {
namespace {

// The extended kind records each file's size as the directory holds it; a
// file that cannot be opened, or of 4 GiB or more, gets what fits.
std::vector<std::uint32_t> fileSizes(platform::Host& host, const kit::IndexedDirectory& directory) {
    // The result runs parallel to directory.fileNames: a size is pushed for each name, even one
    // that could not be opened, so position i in both vectors means the same file.
    std::vector<std::uint32_t> sizes;
    sizes.reserve(directory.fileNames.size());
    for (const std::string& name : directory.fileNames) {
        // Plain concatenation works because runIndex has already passed the directory through
        // withSeparator.
        const int slot = host.openFile(directory.directory + name, platform::OpenMode::readOnly, true);
        const std::int64_t length = slot < 0 ? 0 : host.lengthOf(slot);
        if (slot >= 0)
            host.closeFile(slot);
        // The clamp comes before the narrowing cast, which would otherwise wrap: a file of
        // 4294967301 bytes is recorded as 4294967295, not as 5. A negative length becomes 0.
        sizes.push_back(static_cast<std::uint32_t>(std::clamp<std::int64_t>(length, 0, UINT32_MAX)));
    }
    return sizes;
}

}  // namespace

// Gathers and checks every directory first and writes OUT last, so a CommandError thrown while
// gathering or checking leaves no index written.
int runIndex(CommandContext& context, std::span<const std::string> arguments) {
    constexpr std::string_view kExtendedOption = "--extended";
    constexpr std::string_view kOptions[] = {kExtendedOption};
    const ParsedArguments parsed = parseArguments(arguments, kOptions);
    if (parsed.operands.size() < 2)
        throw CommandError("expects OUT and at least one DIR");
    const bool extended = parsed.has(kExtendedOption);
    std::vector<kit::IndexedDirectory> directories;
    std::size_t names = 0;
    std::size_t skipped = 0;
    // Operand 0 is OUT, so the directories start at 1.
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        kit::IndexedDirectory directory{withSeparator(parsed.operands[i]), {}};
        platform::Outcome<std::vector<std::string>> files = context.tools.regularFilesIn(directory.directory);
        if (!files)
            throw CommandError("cannot read the directory " + parsed.operands[i] + ": " + files.reason());
        // A name the index cannot hold is left out, so the rest is still found.
        for (std::string& file : *files) {
            // The name is moved only when it fits; the other branch still needs it for its
            // message.
            if (kit::fitsFileIndex(file)) {
                directory.fileNames.push_back(std::move(file));
            } else {
                ++skipped;
                context.err << "vkboard index: " << shown(directory.directory) << ": skipped " << quoted(file)
                            << ": not a file name of at most 8 + 3 characters, which is all an index holds\n";
            }
        }
        // Checked alone first, so that a refusal names the directory it concerns.
        try {
            kit::requireIndexable(directory);
        } catch (const std::invalid_argument& refusal) {
            throw CommandError(directory.directory + ": " + refusal.what());
        }
        // Sizes are read after the filtering above, so that they match the names kept and no
        // skipped file is opened.
        if (extended)
            directory.fileSizes = fileSizes(context.host, directory);
        // The count and the message must come before the push_back below, which moves the
        // directory away.
        names += directory.fileNames.size();
        context.err << shown(directory.directory) << ": "
                    << counted(static_cast<std::int64_t>(directory.fileNames.size()), "file", "files")
                    << "\n";
        directories.push_back(std::move(directory));
    }
    // The limit applies to the sum over all directories, which the check of each one alone cannot
    // see. A name present in two directories counts twice.
    if (!extended && names > static_cast<std::size_t>(file_index::kStandard.maxNames)) {
        throw CommandError("an index holds at most " + std::to_string(file_index::kStandard.maxNames) +
                           " names, not " + std::to_string(names) +
                           ": build it with --extended, whose counts have 4 bytes");
    }
    const std::string index = kit::buildFileIndex(
        directories, extended ? file_index::IndexKind::extended : file_index::IndexKind::standard);
    kit::writeKitFile(context.tools, parsed.operands[0], index);
    context.err << shown(parsed.operands[0]) << ": "
                << counted(static_cast<std::int64_t>(names), "name", "names") << " from "
                << counted(static_cast<std::int64_t>(directories.size()), "directory", "directories")
                << (extended ? ", of the extended kind" : "");
    // Continues the summary line begun above, which gets its newline only after this.
    if (skipped > 0)
        context.err << ", " << counted(static_cast<std::int64_t>(skipped), "name", "names") << " skipped";
    context.err << "\n";
    // Skipped names do not stop the build: OUT is written by now, and the exit code tells a script
    // that it lacks some files.
    return skipped > 0 ? kExitWarnings : kExitOk;
}

}  // namespace vkfreq::tool
