#include "intake/download_path_list.h"

#include <optional>

namespace vkfreq {

void PathList::cut(std::string text, bool kept) {
    text_ = std::move(text);
    lines_.clear();
    TextLines lines(text_);
    while (!lines.atEnd()) lines_.push_back(lines.readLine());
    held_.assign(kept ? lines_.size() : 0, -1);
    runEnd_.assign(held_.size(), 0);
    // Taken from the end: the first line after each that is no directory.
    auto end = static_cast<std::uint32_t>(runEnd_.size());
    for (std::size_t k = runEnd_.size(); k-- > 0;) {
        const std::string_view line = lines_[k];
        if (line.empty() || line.front() == kIndexLineMark)
            end = static_cast<std::uint32_t>(k);
        runEnd_[k] = end;
    }
}

void PathList::holdRun(platform::Host& host, std::size_t k) {
    if (k >= held_.size())
        return;
    // Numbers are the host's own: another host holds the lines anew.
    if (heldBy_ != &host) {
        held_.assign(held_.size(), -1);
        heldBy_ = &host;
    }
    for (std::size_t line = k; line < runEnd_[k]; ++line) {
        if (held_[line] < 0)
            held_[line] = host.holdPrefix(lines_[line]);
    }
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
