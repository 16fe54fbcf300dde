#include "intake/download_path_list.h"

#include <optional>

namespace vkfreq {

void PathList::cut(std::string text, bool kept) {
    text_ = std::move(text);
    lines_.clear();
    TextLines lines(text_);
    while (!lines.atEnd()) lines_.push_back(lines.readLine());
    held_.assign(kept ? lines_.size() : 0, -1);
}

int PathList::holdPrefix(platform::Host& host, std::size_t k) {
    if (held_.empty())
        return -1;
    // Numbers are the host's own: another host holds the lines anew.
    if (heldBy_ != &host) {
        held_.assign(held_.size(), -1);
        heldBy_ = &host;
    }
    int& held = held_[k];
    if (held < 0)
        held = host.holdPrefix(lines_[k]);
    return held;
}

PathList& PathListLines::listOf(OpenFile& list) {
    const std::optional<platform::FileIdentity> identity = list.identity();
    if (identity) {
        if (const auto kept = kept_.find(*identity); kept != kept_.end())
            return kept->second;
    }
    std::optional<std::string> text = list.readToEnd();
    if (!identity || !text) {
        unkept_.cut(std::move(text).value_or(std::string()), false);
        return unkept_;
    }
    // Cut where it is kept: its lines point into its text.
    PathList& kept = kept_[*identity];
    kept.cut(std::move(*text), true);
    return kept;
}

}  // namespace vkfreq
