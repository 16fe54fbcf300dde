// What intake's search, index lookup and decisions report while they run,
// for a tool that shows a sysop why a request came out as it did. vkfreq
// itself passes the observer that does nothing: each report is one empty
// virtual call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vkfreq {

struct DownloadSecurityEntry;

class IntakeObserver {
public:
    virtual ~IntakeObserver() = default;

    // The one that ignores every report.
    static IntakeObserver& none();

    // The conference's download path list, and whether a file of that name exists.
    virtual void pathListNamed(std::string_view /*pathList*/, bool /*exists*/) {}
    // A line of the path list (numbered from 1 as the lines are read) that names a file index,
    // and whether the index opened.
    virtual void indexConsulted(int /*line*/, std::string_view /*indexFile*/, bool /*opened*/) {}
    // The entries of the name's first-letter bucket that the binary search starts from; a `low`
    // of 0 means the letter has no names and no entry is read.
    virtual void indexRange(int /*bucket*/, std::int64_t /*low*/, std::int64_t /*high*/) {}
    // One name entry read by the binary search: its number and key, and how it compares with
    // the name's key (below 0: it sorts before it).
    virtual void indexProbe(std::int64_t /*entry*/, std::string_view /*key*/, int /*order*/) {}
    // The entry that matched: its path number and the directory that path entry holds, as read.
    virtual void indexHit(std::int64_t /*pathNumber*/, std::string_view /*directory*/) {}
    // False for an observer that ignores directoryTried: the search then tells it only of the
    // directory where the name is found.
    virtual bool watchesTries() const { return true; }
    // A directory tried for the name on path-list line `line` (from the line itself, or from the
    // index the line names), the full path formed, and whether a file exists there.
    virtual void directoryTried(int /*line*/, std::string_view /*directory*/, std::string_view /*fullPath*/,
                                bool /*exists*/) {}
    // The access check of the directory the file was found in: the entry that decided (numbered
    // from 1 in file order), or nullptr when no entry names the directory.
    virtual void accessChecked(const DownloadSecurityEntry* /*entry*/, std::size_t /*number*/,
                               bool /*allowed*/, bool /*free*/) {}
    // The earlier record of the request list that makes the request a duplicate.
    virtual void duplicateFound(std::int32_t /*recordNumber*/) {}
};

}  // namespace vkfreq
