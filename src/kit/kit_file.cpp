/*
 * Turns the host's failed outcomes into exceptions that name the file or directory, so the kit's
 * writers can run straight through. boardHost gives them the host to work with, its relative names
 * already taken from the board's directory.
 */
#include "kit/kit_file.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/system_host.h"

namespace vkfreq::kit {

void writeKitFile(platform::ToolHost& host, std::string_view name, std::string_view bytes) {
    const platform::Outcome<platform::Done> written = host.writeWholeFile(name, bytes);
    if (!written)
        throw std::runtime_error("cannot write " + std::string(name) + ": " + written.reason());
}

void makeKitDirectory(platform::ToolHost& host, std::string_view name) {
    const platform::Outcome<platform::Done> made = host.makeDirectory(name);
    if (!made)
        throw std::runtime_error("cannot create the directory " + std::string(name) + ": " + made.reason());
}

void makeKitDirectories(platform::ToolHost& host, std::string_view relative) {
    while (relative.ends_with('/')) relative.remove_suffix(1);
    // Makes every prefix that ends before a slash, shortest first, so "DOOR/TEXT" makes "DOOR"
    // here and the whole name after the loop. A leading slash would give an empty first name.
    for (std::size_t slash = relative.find('/'); slash != std::string_view::npos;
         slash = relative.find('/', slash + 1)) {
        makeKitDirectory(host, relative.substr(0, slash));
    }
    makeKitDirectory(host, relative);
}

std::unique_ptr<platform::NativeHost> boardHost(std::string_view root) {
    std::filesystem::path directory(root);
    // A root such as "boards/big/" has no last name; dropping the separator keeps the name made
    // below from being empty.
    if (!directory.has_filename())
        directory = directory.parent_path();
    std::unique_ptr<platform::NativeHost> host = platform::makeSystemHost(std::string_view());
    // Made by its own name in the directory above it, whatever lies above.
    host->takeRelativeNamesFrom(directory.parent_path().string());
    const platform::Outcome<platform::Done> made = host->makeDirectory(directory.filename().string());
    if (!made)
        throw std::runtime_error("cannot create the directory " + std::string(root) + ": " + made.reason());
    // Only now may the base move to the root, as the directory has just been made from its parent.
    host->takeRelativeNamesFrom(std::string(root));
    return host;
}

}  // namespace vkfreq::kit
