// vkboard index: a file index built from download directories, for the "%"
// lines of the download path lists.
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "kit/file_index_builder.h"
#include "kit/kit_file.h"

namespace vkfreq::tool {
namespace {

// Readers append a file name to the directory as it stands, so it must end
// with a separator: the kind it already holds, else a backslash.
std::string withSeparator(std::string directory) {
    if (directory.empty() || directory.back() == '\\' || directory.back() == '/')
        return directory;
    const bool hostForm =
        directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos;
    directory += hostForm ? '/' : '\\';
    return directory;
}

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

int runIndex(CommandContext& context, std::span<const std::string> arguments) {
    const ParsedArguments parsed = parseArguments(arguments, {});
    if (parsed.operands.size() < 2)
        throw CommandError("expects OUT and at least one DIR");
    std::vector<kit::IndexedDirectory> directories;
    std::size_t names = 0;
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        kit::IndexedDirectory directory{withSeparator(parsed.operands[i]), {}};
        std::optional<std::vector<std::string>> files = context.host.regularFilesIn(directory.directory);
        if (!files)
            throw CommandError("cannot read the directory " + parsed.operands[i]);
        directory.fileNames = std::move(*files);
        // Built alone first, so that a refusal names the directory it concerns.
        try {
            kit::buildFileIndex(std::span(&directory, 1));
        } catch (const std::invalid_argument& refusal) {
            throw CommandError(directory.directory + ": " + refusal.what());
        }
        names += directory.fileNames.size();
        context.err << directory.directory << ": " << counted(directory.fileNames.size(), "file", "files")
                    << "\n";
        directories.push_back(std::move(directory));
    }
    const std::string index = kit::buildFileIndex(directories);
    kit::writeKitFile(context.host, parsed.operands[0], index);
    context.err << parsed.operands[0] << ": " << counted(names, "name", "names") << " from "
                << counted(directories.size(), "directory", "directories") << "\n";
    return kExitOk;
}

}  // namespace vkfreq::tool
