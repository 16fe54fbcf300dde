/*
 * Settles which directory a board command works in and moves the process there for a limited
 * scope. boardDirectory checks and normalises the operand; WorkingDirectory makes a directory
 * current and returns to the earlier one when destroyed.
 */
#include "common/board_directory.h"

#include <system_error>

#include "common/command.h"

namespace vkfreq::tool {

namespace fs = std::filesystem;

fs::path boardDirectory(std::span<const std::string> operands) {
    if (operands.size() > 1)
        throw CommandError("expects at most one DIR");
    std::error_code error;
    fs::path directory = fs::absolute(operands.empty() ? fs::path(".") : fs::path(operands[0]), error);
    directory = directory.lexically_normal();
    // "/b/x/" has an empty last part and loses its separator here; a bare root has no relative
    // part and stays whole.
    if (!directory.has_filename() && directory.has_relative_path())
        directory = directory.parent_path();
    // The error from absolute is tested first, because is_directory overwrites it.
    if (error || !fs::is_directory(directory, error))
        throw CommandError(directory.string() + " is not a directory");
    return directory;
}

WorkingDirectory::WorkingDirectory(const fs::path& directory) : saved_(fs::current_path()) {
    std::error_code error;
    fs::current_path(directory, error);
    if (error)
        throw CommandError("cannot change to " + directory.string() + ": " + error.message());
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    fs::current_path(saved_, ignored);
}

}  // namespace vkfreq::tool
