#include "intake/download_path_list.h"

#include <optional>

namespace vkfreq {

void PathListLines::cut(Cut& into, std::string text) {
    into.text = std::move(text);
    into.lines.clear();
    TextLines lines(into.text);
    while (!lines.atEnd()) into.lines.push_back(lines.readLine());
}

const std::vector<std::string_view>& PathListLines::linesOf(OpenFile& list) {
    const std::optional<platform::FileIdentity> identity = list.identity();
    if (identity) {
        if (const auto kept = kept_.find(*identity); kept != kept_.end())
            return kept->second.lines;
    }
    std::optional<std::string> text = list.readToEnd();
    if (!identity || !text) {
        cut(unkept_, std::move(text).value_or(std::string()));
        return unkept_.lines;
    }
    // Cut where it is kept: its lines point into its text.
    Cut& kept = kept_[*identity];
    cut(kept, std::move(*text));
    return kept.lines;
}

}  // namespace vkfreq
