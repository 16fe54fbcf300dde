// How the tools show what they read: names and texts quoted so that no byte
// of a caller's or a board's making reaches the terminal raw, counts with
// their nouns, places in files, and commands a sysop can run as shown.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vkfreq::tool {

// Appends the byte as the tools show it: printable ASCII as it stands, every
// other byte as \xHH. A file name or a caller's text may hold ESC, CR or
// bytes that a terminal takes for controls; none reaches it raw.
void appendShown(std::string& out, char byte);
// The text with each byte as appendShown shows it.
std::string shown(std::string_view text);
// The text in double quotes, each byte as appendShown shows it.
std::string quoted(std::string_view text);
// Writes a report to the terminal: each byte as appendShown shows it, but
// for the line ends that lay the report out. Text already shown passes as it
// stands.
void writeShown(std::ostream& out, std::string_view report);

// A stream that passes what is written to it on to `target` as writeShown
// shows it, a piece at a time: a report of any length is never held whole.
class ShownStream final : public std::ostream {
public:
    explicit ShownStream(std::ostream& target);
    ~ShownStream() override;
    ShownStream(const ShownStream&) = delete;
    ShownStream& operator=(const ShownStream&) = delete;

private:
    class Buffer final : public std::streambuf {
    public:
        explicit Buffer(std::ostream& target);

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        std::ostream& target_;
        char room_[4096];
    };
    Buffer buffer_;
};

// "1 name", "2 names".
std::string counted(std::int64_t count, std::string_view singular, std::string_view plural);
// Ascending numbers kept as their runs, so that a count of numbers without
// end takes the memory of the gaps between them.
class NumberRuns {
public:
    // `number` is larger than every number added before.
    void add(std::int64_t number);
    std::int64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // "3", "3-5", "3-5, 9": the numbers with their runs joined.
    std::string text() const;

private:
    std::vector<std::pair<std::int64_t, std::int64_t>> runs_;  // first and last of each
    std::int64_t count_ = 0;
};
// The same of ascending numbers given at once.
std::string numberRuns(const std::vector<std::int64_t>& numbers);
std::string linePlace(int line);
std::string offsetPlace(std::int64_t offset);

// The argument as a command line takes it back, in a POSIX shell and in
// Windows' command interpreter alike where the text allows: as it stands
// when it holds no byte either would read, else in double quotes; single
// quotes (a POSIX shell's only) for what double quotes cannot carry.
std::string commandWord(std::string_view argument);

}  // namespace vkfreq::tool
