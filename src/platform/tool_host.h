// What the tools that make and explain boards (vkboard and the kit) ask of
// the system besides what the program asks: the program never makes a
// directory, lists one, or needs to know why an operation failed, so these
// calls stay off its seam. Each one says why it failed, in the system's
// words ("No such file or directory") or the name's ("drive D: is not
// ready").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vkfreq::platform {

// A value, or why there is none.
template <typename T>
class Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}
    static Outcome failure(std::string reason) {
        Outcome outcome;
        outcome.reason_ = std::move(reason);
        return outcome;
    }

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::optional<T>& value() const& { return value_; }
    std::optional<T>&& value() && { return std::move(value_); }
    // "" when the value is there.
    const std::string& reason() const { return reason_; }

private:
    Outcome() = default;

    std::optional<T> value_;
    std::string reason_;
};

// The value of an operation that yields nothing but its success.
struct Done {};

class ToolHost {
public:
    virtual ~ToolHost() = default;

    // Creates the directory (not its parents); done when it exists afterwards.
    virtual Outcome<Done> makeDirectory(std::string_view name) = 0;
    // The names of the regular files (also through symbolic links) in the
    // directory `directory` names, which may end with a separator, in byte
    // order.
    virtual Outcome<std::vector<std::string>> regularFilesIn(std::string_view directory) = 0;
    // The host path `name` stands for, as an open would take it: its drive
    // mapped, each component's letter case as the disk has it.
    virtual Outcome<std::string> hostPathOf(std::string_view name) = 0;
    // Opens the file to be read, shared, as the board's files are, and closes
    // it again: whether vkfreq could.
    virtual Outcome<Done> openToRead(std::string_view name) = 0;
    // The whole file, read shared.
    virtual Outcome<std::string> readWholeFile(std::string_view name) = 0;
    // Creates (or replaces) the file with exactly `bytes`.
    virtual Outcome<Done> writeWholeFile(std::string_view name, std::string_view bytes) = 0;
};

}  // namespace vkfreq::platform
