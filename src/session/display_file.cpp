#include "session/display_file.h"

namespace vkfreq {
namespace {
constexpr std::string_view kGraphicsVariant = "G";
}  // namespace

std::string resolveDisplayFile(platform::Host& host, const SessionContext& context, std::string_view base) {
    std::string name(base);
    // The graphics variant counts only in the caller's language: there is no
    // fallback to a name without the extension.
    if (!name.empty() && context.graphicsMode &&
        host.fileExists(name + std::string(kGraphicsVariant) + context.languageExtension)) {
        name += kGraphicsVariant;
    }
    return name + context.languageExtension;
}

void copyDisplayFile(platform::Host& host, std::string_view displayFile, OpenFile& into) {
    if (!host.fileExists(displayFile))
        return;
    OpenFile text(host, displayFile, platform::OpenMode::readOnly, true);
    while (!text.atEnd()) into.writeLine(text.readLine());
}

}  // namespace vkfreq
